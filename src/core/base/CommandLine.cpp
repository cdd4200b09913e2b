/*
 * Handles the command line before the rest of the program runs. ParseCommandLine adds its own help
 * and version options, parses the arguments, and itself prints errors, usage or the version,
 * returning whether the program should go on and setting the exit code (2 on error, 0 otherwise).
 * WithoutToolkitOptions drops the options the toolkit takes, with their values, from an argument
 * list. ArgumentList turns argv into strings, and PreferRepaintsThroughConnection adjusts one
 * environment variable.
 */
#include "base/CommandLine.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <cstdio>

namespace {
// Local 8-bit encoding, flushed at once so the text appears even if the program ends right after.
void Print(FILE *to, const QString &text) {
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), to);
    std::fflush(to);
}
}  // namespace

// Fails on text that is not a decimal integer or lies outside lowest..highest inclusive, leaving
// out unchanged.
bool ParseOptionNumber(const QString &text, int lowest, int highest, int &out) {
    bool ok = false;
    const int v = text.toInt(&ok);
    if (!ok || v < lowest || v > highest) return false;
    out = v;
    return true;
}

// Same form and exit code 2 as ParseCommandLine's own errors; the program is named by the file
// name of the first argument.
void RefuseArgument(const QStringList &arguments, const QString &text, int &exitCode) {
    Print(stderr, QFileInfo(arguments.value(0)).fileName() + QStringLiteral(": ") + text +
                      QLatin1Char('\n'));
    exitCode = 2;
}

bool ParseCommandLine(QCommandLineParser &parser, const QStringList &arguments, int &exitCode) {
    // Not addHelpOption(): the --help-all it adds as well would only be answered by the toolkit's
    // application object, which starts the program (or fails without a display) instead.
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Displays help on commandline options."));
    parser.addOption(help);
    const QCommandLineOption version = parser.addVersionOption();
    exitCode = 0;
    QString error;
    if (!parser.parse(arguments)) {
        error = parser.errorText();
    } else if (!parser.positionalArguments().isEmpty()) {
        // Only the first unexpected positional argument is named.
        error = QStringLiteral("Unexpected argument '%1'.").arg(parser.positionalArguments()[0]);
    }
    // The usage line names the program by its file name, with or without an application object.
    const QString program = QFileInfo(arguments.value(0)).fileName();
    QString usage = parser.helpText();
    const QLatin1String usagePrefix("Usage: ");
    if (usage.startsWith(usagePrefix)) {
        // Replaces the first word after "Usage: " with the file name, e.g. "Usage: /usr/bin/x
        // [options]" becomes "Usage: x [options]".
        const qsizetype end = usage.indexOf(QLatin1Char(' '), usagePrefix.size());
        if (end > 0) usage.replace(usagePrefix.size(), end - usagePrefix.size(), program);
    }
    if (!error.isEmpty()) {
        Print(stderr, program + QStringLiteral(": ") + error + QLatin1Char('\n') + usage);
        exitCode = 2;
        return false;
    }
    // Help and version return false with exit code 0: the caller stops, and the run counts as a
    // success.
    if (parser.isSet(help)) {
        Print(stdout, usage);
        return false;
    }
    if (parser.isSet(version)) {
        Print(stdout, QCoreApplication::applicationName() + QLatin1Char(' ') +
                          QCoreApplication::applicationVersion() + QLatin1Char('\n'));
        return false;
    }
    return true;
}

QStringList WithoutToolkitOptions(const QStringList &arguments) {
    static const QStringList WithValue = {
        QStringLiteral("platform"),      QStringLiteral("platformpluginpath"),
        QStringLiteral("platformtheme"), QStringLiteral("plugin"),
        QStringLiteral("qmljsdebugger"), QStringLiteral("qwindowgeometry"),
        QStringLiteral("qwindowicon"),   QStringLiteral("qwindowtitle"),
        QStringLiteral("session"),       QStringLiteral("style"),
        QStringLiteral("stylesheet"),    QStringLiteral("display"),
        QStringLiteral("geometry"),      QStringLiteral("dialogs"),
        QStringLiteral("fontengine")};
    static const QStringList Flags = {QStringLiteral("reverse"), QStringLiteral("widgetcount"),
                                      QStringLiteral("nograb"), QStringLiteral("dograb"),
                                      QStringLiteral("sync")};
    QStringList out;
    for (int i = 0; i < arguments.size(); ++i) {
        const QString &a = arguments[i];
        // The program path, non-options and "--" itself are kept as they are.
        if (i == 0 || !a.startsWith(QLatin1Char('-')) || a == QLatin1String("--")) {
            out.append(a);
            continue;
        }
        // Both one and two dashes are matched, so "-style=fusion" and "--style fusion" are both
        // removed.
        QString name = a.mid(a.startsWith(QLatin1String("--")) ? 2 : 1);
        const qsizetype eq = name.indexOf(QLatin1Char('='));
        const bool inlineValue = eq >= 0;
        if (inlineValue) name.truncate(eq);
        // A flag written with "=value", such as "--sync=1", does not match and is kept.
        if (Flags.contains(name) && !inlineValue) continue;
        if (WithValue.contains(name)) {
            // A value option at the end with nothing after it just ends the loop.
            if (!inlineValue) ++i;  // the value follows as the next argument
            continue;
        }
        out.append(a);
    }
    return out;
}

QStringList ArgumentList(int argc, char **argv) {
    QStringList list;
    for (int i = 0; i < argc; ++i)
        list.append(QString::fromLocal8Bit(argv[i]));
    return list;
}

void PreferRepaintsThroughConnection() {
    // Sets the variable to 1 when unset; an explicit "0" removes it, and any other value is left
    // as the user gave it.
    if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM"))
        qputenv("QT_XCB_NO_MITSHM", "1");
    else if (qgetenv("QT_XCB_NO_MITSHM") == "0")
        qunsetenv("QT_XCB_NO_MITSHM");
}
