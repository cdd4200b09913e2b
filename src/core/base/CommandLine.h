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

// An option's number: an integer from lowest to highest (into out), else false.
bool ParseOptionNumber(const QString &text, int lowest, int highest, int &out);
// Prints "<program>: <text>" to stderr and sets exitCode to 2, the exit code of a command line
// that was not understood.
void RefuseArgument(const QStringList &arguments, const QString &text, int &exitCode);

// argv as a list, for parsing before the application object exists.
QStringList ArgumentList(int argc, char **argv);

// The arguments without the toolkit's own window-system options (-platform name, -style=name,
// -reverse, ...), which the application object takes for itself once it exists.
QStringList WithoutToolkitOptions(const QStringList &arguments);

// Before the application object: on X11 the windows send their repaints through the connection
// rather than shared memory. The windows repaint small areas many times a second (needle,
// readout, the chart's newest columns), and through shared memory each repaint of an area sent
// before waits on a round trip to the X server. Qt leaves shared memory out whenever
// QT_XCB_NO_MITSHM is set, whatever its value: "0" from the user brings it back.
void PreferRepaintsThroughConnection();
