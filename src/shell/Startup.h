#pragma once

#include <QStringList>

// Whether the arguments (without the program path) hold the start-up switch "/m", in any letter case.
bool HasStartupSwitch(const QStringList& arguments);

// The program: start-up, the event loop, the exit code.
int RunTarvel(int argc, char** argv);
