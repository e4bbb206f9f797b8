/*
 * Hands the command line to RunTarvel and returns its result as exit code.
 */
#include "Startup.h"

int main(int argc, char** argv) { return RunTarvel(argc, argv); }
