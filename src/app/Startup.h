#pragma once

#include <QStringList>

// Whether the arguments (without the program path) hold the start-up switch "/m", in any letter case.
bool hasStartupSwitch(const QStringList& arguments);

// The program: start-up, the event loop, the exit code.
int runTarvel(int argc, char** argv);
