#include "alarms/AlarmJournal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QStandardPaths>

Q_LOGGING_CATEGORY(lcJournal, "dorv.alarms.journal")

namespace {
// A CSV field: quoted when it holds a comma, a quote or a line break (the radio's names may).
QByteArray Field(QByteArrayView text) {
    if (!text.contains(',') && !text.contains('"') && !text.contains('\n') && !text.contains('\r'))
        return text.toByteArray();
    QByteArray out = "\"";
    for (char c : text) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + '"';
}

QByteArray Number(std::optional<double> v) {
    return v ? QByteArray::number(*v, 'g', 10) : QByteArray();
}
}  // namespace

QString AlarmJournal::DefaultPath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/DorvMeter/alarms.csv");
}

const char *AlarmJournal::EventName(AlarmEvent event) {
    switch (event) {
        case AlarmEvent::Raised:
            return "raised";
        case AlarmEvent::Acknowledged:
            return "acknowledged";
        case AlarmEvent::Cleared:
            return "cleared";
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

bool AlarmJournal::Append(const QDateTime &when, int ruleNumber, const AlarmRule &rule,
                          AlarmEvent event, std::optional<double> value,
                          std::optional<double> limit) {
    QDir().mkpath(QFileInfo(path_).absolutePath());
    QFile file(path_);
    // Unbuffered: the line goes to the file in one write, at once.
    if (!file.open(QIODevice::ReadWrite | QIODevice::Append | QIODevice::Unbuffered)) {
        error_ = file.errorString();
        qCWarning(lcJournal) << "cannot open" << path_ << error_;
        return false;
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
    text += Line(when, ruleNumber, rule, event, value, limit);
    if (file.write(text) != text.size()) {
        error_ = file.errorString();
        qCWarning(lcJournal) << "cannot write" << path_ << error_;
        // What part of the line went is taken back: a line is whole or absent.
        file.resize(size);
        return false;
    }
    error_.clear();
    return true;
}
