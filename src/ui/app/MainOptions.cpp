/*
 * Parses dorvmeter's three options into a TMainOptions that starts from its defaults.
 * ParseCommandLine deals with help, version and malformed input first; each option given is then
 * checked, and a bad value is reported through RefuseArgument, which sets exitCode, and nothing is
 * returned.
 */
#include "ui/app/MainOptions.h"

#include <QCommandLineParser>
#include <QFileInfo>

#include "base/CommandLine.h"

std::optional<TMainOptions> ParseProgramOptions(const QStringList &arguments, int &exitCode) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Shows any meter of a networked transceiver live on a gauge, a readout "
                       "and a strip chart."));
    const QCommandLineOption settings(
        QStringLiteral("settings"),
        QStringLiteral("Keep the settings in <file> instead of the user's settings file."),
        QStringLiteral("file"));
    const QCommandLineOption discoveryPort(
        QStringLiteral("discovery-port"),
        QStringLiteral("Listen for radio announcements on UDP <port> (default 4992)."),
        QStringLiteral("port"));
    const QCommandLineOption replyTimeout(
        QStringLiteral("reply-timeout"),
        QStringLiteral("Wait at most <ms> for the radio's reply to a command (default 5000)."),
        QStringLiteral("ms"));
    parser.addOptions({settings, discoveryPort, replyTimeout});
    // false: help, the version or an error has already been printed and exitCode is set.
    if (!ParseCommandLine(parser, arguments, exitCode)) return std::nullopt;

    TMainOptions o;
    if (parser.isSet(settings)) {
        o.settingsPath = parser.value(settings);
        // An empty value or an existing folder is refused; the settings need a file path.
        if (o.settingsPath.isEmpty() || QFileInfo(o.settingsPath).isDir()) {
            RefuseArgument(arguments, QStringLiteral("--settings needs the path of a file"),
                           exitCode);
            return std::nullopt;
        }
    }
    // Shared by both numeric options; it reaches a field only after its range check passed.
    int number = 0;
    if (parser.isSet(discoveryPort)) {
        if (!ParseOptionNumber(parser.value(discoveryPort), 1, 65535, number)) {
            RefuseArgument(arguments,
                           QStringLiteral("--discovery-port takes a port number from 1 to 65535"),
                           exitCode);
            return std::nullopt;
        }
        // The checked range keeps the value within quint16.
        o.discoveryPort = quint16(number);
    }
    if (parser.isSet(replyTimeout)) {
        // Allows from 1 ms up to 600000 ms, ten minutes.
        if (!ParseOptionNumber(parser.value(replyTimeout), 1, 600000, number)) {
            RefuseArgument(
                arguments,
                QStringLiteral("--reply-timeout takes a number of milliseconds from 1 to 600000"),
                exitCode);
            return std::nullopt;
        }
        o.replyTimeoutMs = number;
    }
    // Options not given keep the struct's defaults.
    return o;
}
