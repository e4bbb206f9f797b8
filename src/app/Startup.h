#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// Whether the arguments (without the program path) hold the start-up switch "/m", in any letter case.
bool hasStartupSwitch(const QStringList& arguments);

// What the command line asks for.
enum class CommandLineRequest { Run, Help, Version, ToggleLock, UnknownOption };

struct CommandLine {
    CommandLineRequest request = CommandLineRequest::Run;
    bool startHidden = false; // the start-up switch
    QString unknownOption;    // the argument that was not understood
};

// Reads the arguments (without the program path). The first of --help, -h, --version, --toggle-lock or an unknown
// option (any other argument starting with "-") decides; other words, such as the "m" the start entry passes after
// "/m", are taken and left alone.
CommandLine parseCommandLine(const QStringList& arguments);

// The program: start-up, the event loop, the exit code.
int runTarvel(int argc, char** argv);
