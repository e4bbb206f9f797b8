/*
 * Passes the command line to runTarvel and returns its exit code.
 */
#include "Startup.h"

int main(int argc, char** argv) {
    return runTarvel(argc, argv);
}
