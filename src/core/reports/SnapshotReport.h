// The snapshot report as text and character formats, built from the tables and the radio's
// "info" and "version" replies; the snapshot window only shows and prints what this builds.
#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QByteArrayView>
#include <QList>
#include <QLocale>
#include <QString>
#include <functional>

#include "meters/MeterTable.h"
#include "meters/RadioTable.h"
#include "reports/ReportNumber.h"

// A piece of one report line in one character format.
struct ReportRun {
    QString text;
    bool bold = true;
    int pointSize = 11;
};

// One report line: its runs, without a line end.
struct ReportLine {
    QList<ReportRun> runs;
    QString text() const;
};

class SnapshotReport {
public:
    // How a command ended: success when its reply "R<n>|0|..." came, with that line (trimmed).
    using CommandDone = std::function<void(bool success, const QByteArray &reply)>;
    // Sends a command; done runs once when it has ended (at once, or later from the event loop).
    using CommandFunction = std::function<void(QByteArrayView cmd, CommandDone done)>;

    static constexpr int InfoKeyWidth = 15;

    SnapshotReport(const MeterTable &meters, const RadioTable &radios)
        : meters_(meters), radios_(radios) {}

    QByteArray ApiVersionText;
    // When set, gives ApiVersionText as it stands when the report reaches it.
    std::function<QByteArray()> ApiVersion;
    CommandFunction SendCommand;  // unset: no radio to ask, both reply sections stay empty
    // Runs after each part of the report has been appended, for a window that shows it as it
    // grows.
    std::function<void()> LinesAdded;
    QString DateTimeText;  // see ReportDateTimeText
    QString GroupSeparator = ReportGroupSeparator();

    // Builds the whole report afresh: the meter lines at once, then "info" and, once that has
    // ended, "version" and their sections, then the rest. done runs when it is complete. The
    // steps below are its parts in order; each appends whole lines.
    void Build(std::function<void()> done = {});
    void BeginReport();  // title, meter readings
    void AddRadioInfo(bool success, const QByteArray &reply);
    void AddFirmwareVersions(bool success, const QByteArray &reply);
    void EndReport();  // API version, discovered radios

    const QList<ReportLine> &Lines() const { return lines_; }
    // The lines joined by "\n", without a final line end.
    QString PlainText() const;
    // Whether the window should show the report from its top (a radio block was listed).
    bool ScrollToTop() const { return scrollToTop_; }

    // Single lines, as listed.
    QString MeterLine(int index, const TMeterRec &meter) const;
    // The report's first line: "Dorv Meter V1.2 Snapshot", in the user's language.
    static QString TitleText();
    static QString InfoLine(QByteArrayView key, QByteArrayView value);
    static QString VersionLine(QByteArrayView key, QByteArrayView value);
    // The body after "R<n>|0|" of a reply that passes the report's checks; empty otherwise.
    static QByteArray ReplyBody(const QByteArray &reply);

    static constexpr int TitlePointSize = 14;
    static constexpr int DatePointSize = 10;
    static constexpr int HeadingPointSize = 11;

private:
    void append(const QString &text);
    void heading(const QString &text);
    void addReplyItems(bool success, const QByteArray &reply, char delimiter,
                       QString (*line)(QByteArrayView, QByteArrayView));
    void ask(QByteArrayView command, CommandDone done);
    void linesAdded();

    const MeterTable &meters_;
    const RadioTable &radios_;
    QList<ReportLine> lines_;
    ReportRun format_;  // the insertion format, carried from line to line
    bool scrollToTop_ = false;
};
