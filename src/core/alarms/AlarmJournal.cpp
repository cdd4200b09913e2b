#include "alarms/AlarmJournal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QStandardPaths>

Q_LOGGING_CATEGORY(lcJournal, "dorv.alarms.journal")

namespace {
QByteArray Number(std::optional<double> v) {
    return v ? QByteArray::number(*v, 'g', 10) : QByteArray();
}
}  // namespace

QString AlarmJournal::DefaultPath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/DorvMeter/alarms.csv");
}

QByteArray AlarmJournal::Field(QByteArrayView text) {
    // A spreadsheet opening the file must not run a meter's name ("=1+2") as a formula.
    const bool formula = !text.isEmpty() && QByteArrayView("=+-@\t\r").contains(text.front());
    if (!formula && !text.contains(',') && !text.contains('"') && !text.contains('\n') &&
        !text.contains('\r'))
        return text.toByteArray();
    QByteArray out = formula ? "\"'" : "\"";
    for (char c : text) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + '"';
}

const char *AlarmJournal::EventName(AlarmEvent event) {
    switch (event) {
        case AlarmEvent::Raised:
            return "raised";
        case AlarmEvent::Acknowledged:
            return "acknowledged";
        case AlarmEvent::Cleared:
            return "cleared";
        case AlarmEvent::Shelved:
            return "shelved";
        case AlarmEvent::Unshelved:
            return "unshelved";
        case AlarmEvent::DataLost:
            return "no data";
        case AlarmEvent::Restored:
            return "restored";
    }
    return "";
}

QByteArray AlarmJournal::Line(const QDateTime &when, int ruleNumber, const AlarmRule &rule,
                              AlarmEvent event, std::optional<double> value,
                              std::optional<double> limit) {
    QByteArray line = when.toUTC().toString(Qt::ISODateWithMs).toLatin1();
    line += ',' + QByteArray::number(ruleNumber);
    line += ',' + Field(rule.Source) + ',' + Field(rule.Name) + ',' + Field(rule.Number);
    line += ',' + QByteArray(EventName(event));
    line += ',' + Number(value) + ',' + Number(limit) + '\n';
    return line;
}

QByteArray AlarmJournal::GapLine(const QDateTime &when, int lost) {
    return when.toUTC().toString(Qt::ISODateWithMs).toLatin1() + ",,,,,gap," +
           QByteArray::number(lost) + ",\n";
}

bool AlarmJournal::Append(const QDateTime &when, int ruleNumber, const AlarmRule &rule,
                          AlarmEvent event, std::optional<double> value,
                          std::optional<double> limit) {
    return Write(Line(when, ruleNumber, rule, event, value, limit));
}

bool AlarmJournal::Write(const QByteArray &line) {
    const auto failed = [this](const char *what) {
        if (lost_ == 0) qCWarning(lcJournal) << what << path_ << error_;
        ++lost_;
        return false;
    };
    QDir().mkpath(QFileInfo(path_).absolutePath());
    QFile file(path_);
    // Unbuffered: the line goes to the file in one write, at once.
    if (!file.open(QIODevice::ReadWrite | QIODevice::Append | QIODevice::Unbuffered)) {
        error_ = file.errorString();
        return failed("cannot open");
    }
    const qint64 size = file.size();
    QByteArray text;
    if (size == 0) {
        text = Header;  // a new journal names its columns first
    } else {
        // A line cut short (a disk that was full) is ended, so the next one stands alone.
        char last = '\n';
        if (file.seek(size - 1) && file.read(&last, 1) == 1 && last != '\n') text = "\n";
    }
    // Events that could not be written leave a mark where they are missing.
    if (lost_ > 0) text += GapLine(QDateTime::currentDateTimeUtc(), lost_);
    text += line;
    if (file.write(text) != text.size()) {
        error_ = file.errorString();
        // What part of the line went is taken back: a line is whole or absent.
        file.resize(size);
        return failed("cannot write");
    }
    if (lost_ > 0) qCInfo(lcJournal) << "writing" << path_ << "again;" << lost_ << "events lost";
    lost_ = 0;
    error_.clear();
    return true;
}
