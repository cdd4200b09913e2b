// The command-line conventions of the programs: --help and --version print and end the program
// with 0; an unknown option or a stray argument prints a one-line error and the usage and ends
// it with 2.
#pragma once

#include <QCommandLineParser>
#include <QStringList>

// Adds --help and --version to parser and parses arguments (the program's name first). Uses the
// application name and version set on QCoreApplication, which need not exist yet. Returns true
// when the program should go on; otherwise exitCode holds its exit code and the texts are
// printed.
bool ParseCommandLine(QCommandLineParser &parser, const QStringList &arguments, int &exitCode);

// argv as a list, for parsing before the application object exists.
QStringList ArgumentList(int argc, char **argv);

// The arguments without the toolkit's own window-system options (-platform name, -style=name,
// -reverse, ...), which the application object takes for itself once it exists.
QStringList WithoutToolkitOptions(const QStringList &arguments);
