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
    // Sends a command and waits for its reply; true when the success reply "R<n>|0|..." came,
    // with *reply the reply line, trimmed.
    using CommandFunction = std::function<bool(QByteArrayView cmd, QByteArray *reply)>;

    static constexpr int InfoKeyWidth = 15;

    SnapshotReport(const MeterTable &meters, const RadioTable &radios)
        : meters_(meters), radios_(radios) {}

    QByteArray ApiVersionText;
    CommandFunction SendCommand;  // unset: no radio to ask, both reply sections stay empty
    QString DateTimeText;         // see ReportDateTimeText
    QString GroupSeparator = QLocale::system().groupSeparator();

    // Builds the whole report afresh. The steps below are its parts in order, for a caller
    // that shows the report while the command replies are awaited; each appends whole lines.
    void Build();
    void BeginReport();  // title, meter readings
    void AddRadioInfo();
    void AddFirmwareVersions();
    void EndReport();  // API version, discovered radios

    const QList<ReportLine> &Lines() const { return lines_; }
    // The lines joined by "\n", without a final line end.
    QString PlainText() const;
    // Whether the window should show the report from its top (a radio block was listed).
    bool ScrollToTop() const { return scrollToTop_; }

    // Single lines, as listed.
    QString MeterLine(int index, const TMeterRec &meter) const;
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
    void addReplyItems(QByteArrayView command, char delimiter,
                       QString (*line)(QByteArrayView, QByteArrayView));

    const MeterTable &meters_;
    const RadioTable &radios_;
    QList<ReportLine> lines_;
    ReportRun format_;  // the insertion format, carried from line to line
    bool scrollToTop_ = false;
};
