/*
 * Builds the snapshot report as a list of ReportLines made of formatted runs. Build goes in a
 * fixed order: meter readings, then the "info" and "version" replies awaited one after the other
 * through SendCommand, then the API version and the discovered radios. LinesAdded fires after each
 * stage and done fires at the end. append copies the current format_ into each new line, so a
 * heading changes the format of every line after it. PlainText joins the line texts with newlines.
 */
#include "reports/SnapshotReport.h"

#include <QCoreApplication>

#include "base/TextUtil.h"
#include "base/Version.h"
#include "reports/ReportNumber.h"

namespace {

// The context lupdate files these texts under.
struct Words {
    Q_DECLARE_TR_FUNCTIONS(SnapshotReport)
};

const QLatin1Char Tab('\t');

// Labels of a radio block, each padded to 24 characters (longer translations to one space more);
// a tab follows.
constexpr int RadioLabelWidth = 24;
struct RadioField {
    const char *label;
    // A pointer to member, read as radio.*field for each table row in EndReport.
    Str32 TRadioRec::*field;
};
const RadioField RadioFields[] = {
    {QT_TRANSLATE_NOOP("SnapshotReport", "Radio Model:"), &TRadioRec::model},
    {QT_TRANSLATE_NOOP("SnapshotReport", "Radio Software Version:"), &TRadioRec::version},
    {QT_TRANSLATE_NOOP("SnapshotReport", "Radio Callsign:"), &TRadioRec::callsign},
    {QT_TRANSLATE_NOOP("SnapshotReport", "Radio IP:"), &TRadioRec::ip},
    {QT_TRANSLATE_NOOP("SnapshotReport", "Radio Port:"), &TRadioRec::port},
    {QT_TRANSLATE_NOOP("SnapshotReport", "Radio Status:"), &TRadioRec::status},
    {QT_TRANSLATE_NOOP("SnapshotReport", "Connected IP:"), &TRadioRec::inuse_ip},
    {QT_TRANSLATE_NOOP("SnapshotReport", "Connected Host:"), &TRadioRec::inuse_host},
    {QT_TRANSLATE_NOOP("SnapshotReport", "Discovery Version:"),
     &TRadioRec::discovery_protocol_version},
};

// Names shorter than this get three spaces after the number, to keep the readings in line.
constexpr int ShortNameLength = 7;

// Each byte becomes one character, with no UTF-8 decoding.
QString Latin1(QByteArrayView bytes) {
    return QString::fromLatin1(bytes.data(), bytes.size());
}

}  // namespace

QString ReportLine::text() const {
    QString out;
    for (const ReportRun &run : runs)
        out += run.text;
    return out;
}

void SnapshotReport::Build(std::function<void()> done) {
    BeginReport();
    linesAdded();
    // The version request is sent only from inside the info callback, so the sections keep their
    // order even when replies arrive later. this is captured, so the report has to outlive both
    // replies.
    ask("info", [this, done = std::move(done)](bool success, const QByteArray &reply) {
        AddRadioInfo(success, reply);
        linesAdded();
        ask("version", [this, done](bool success, const QByteArray &reply) {
            AddFirmwareVersions(success, reply);
            EndReport();
            linesAdded();
            if (done) done();
        });
    });
}

void SnapshotReport::ask(QByteArrayView command, CommandDone done) {
    // Without a sender, the callback runs at once with failure, so Build completes synchronously
    // and the reply sections hold only their headings.
    if (SendCommand)
        SendCommand(command, std::move(done));
    else
        done(false, {});
}

void SnapshotReport::linesAdded() {
    if (LinesAdded) LinesAdded();
}

void SnapshotReport::BeginReport() {
    lines_.clear();
    scrollToTop_ = false;

    ReportLine title;
    title.runs.append({TitleText(), true, TitlePointSize});
    title.runs.append({Tab + DateTimeText, true, DatePointSize});
    lines_.append(title);
    // The blank line after the title keeps the bold date size; the next heading replaces format_.
    format_ = {QString(), true, DatePointSize};
    append(QString());

    heading(Words::tr("Meter Readings:"));
    // Slot 0 is never listed, and meters with an empty name are skipped.
    for (int i = 1; i < meters_.count(); ++i) {
        if (!meters_[i].Name.isEmpty()) append(MeterLine(i, meters_[i]));
    }
}

void SnapshotReport::AddRadioInfo(bool success, const QByteArray &reply) {
    append(QString());
    heading(Words::tr("Radio Info:"));
    addReplyItems(success, reply, ',', &SnapshotReport::InfoLine);
}

void SnapshotReport::AddFirmwareVersions(bool success, const QByteArray &reply) {
    append(QString());
    heading(Words::tr("Firmware Versions:"));
    addReplyItems(success, reply, '#', &SnapshotReport::VersionLine);
}

void SnapshotReport::EndReport() {
    if (ApiVersion) ApiVersionText = ApiVersion();
    append(QString());
    heading(Words::tr("API Version:"));
    append(Latin1(ApiVersionText));

    append(QString());
    heading(Words::tr("Discovered Radios:"));
    // The table may have grown while the replies were awaited; list only complete records.
    const int count = qMin(radios_.RadioCount, static_cast<int>(radios_.radios.size()));
    for (int i = 0; i < count; ++i) {
        const TRadioRec &radio = radios_.radios[i];
        append(Words::tr("Radio: %1").arg(i + 1));
        for (const RadioField &f : RadioFields)
            append(Words::tr(f.label).leftJustified(RadioLabelWidth - 1) + QLatin1Char(' ') + Tab +
                   (radio.*f.field).text());
        // Set only when at least one radio is listed.
        scrollToTop_ = true;
    }
}

QString SnapshotReport::TitleText() {
    return VersionedTitle(Words::tr("Snapshot"));
}

QString SnapshotReport::PlainText() const {
    QStringList texts;
    texts.reserve(lines_.size());
    for (const ReportLine &line : lines_)
        texts.append(line.text());
    return texts.join(QLatin1Char('\n'));
}

QString SnapshotReport::MeterLine(int index, const TMeterRec &meter) const {
    // A meter the radio never gave a scale has no reading of its own: show its raw value.
    const double scale = meter.Scale == 0.0 ? 1.0 : meter.Scale;
    QString line = QString::number(index) + QLatin1Char(' ') + meter.Source.text();
    line += Tab + meter.Name.text() + QLatin1Char(' ') + meter.Number.text();
    if (meter.Name.size() < ShortNameLength) line += QLatin1String("   ");
    // Two decimals with the report's group separator: 1206.5 reads "1,206.50" when the separator
    // is ','.
    line += Tab + FormatReading(meter.RawValue / scale, GroupSeparator);
    line += QLatin1Char(' ') + meter.Units.text();
    line += Tab + QString::number(meter.Low);
    line += Tab + QString::number(meter.High);
    line += Tab + meter.Description.text();
    return line;
}

QString SnapshotReport::InfoLine(QByteArrayView key, QByteArrayView value) {
    // Keys shorter than InfoKeyWidth are padded after the colon; longer keys get no padding.
    const int pad = qMax(0, InfoKeyWidth - static_cast<int>(key.size()));
    return Latin1(key) + QLatin1Char(':') + QString(pad, QLatin1Char(' ')) + Tab + Latin1(value);
}

QString SnapshotReport::VersionLine(QByteArrayView key, QByteArrayView value) {
    return Latin1(key) + QLatin1String(":       ") + Tab + Latin1(value);
}

QByteArray SnapshotReport::ReplyBody(const QByteArray &reply) {
    // Shorter replies cannot carry an item.
    constexpr int MinReplyLength = 11;
    if (reply.size() < MinReplyLength) return {};
    const qsizetype bar = reply.indexOf('|');
    // The body starts two bytes past '|' and is taken only when the byte after '|' is '0'.
    // "R1|0|a=1,b=2" gives "a=1,b=2".
    if (bar < 0 || bar + 1 >= reply.size() || reply[bar + 1] != '0') return {};
    return reply.mid(bar + 3);
}

void SnapshotReport::append(const QString &text) {
    ReportRun run = format_;
    run.text = text;
    // Each append adds one line with a single run; only the title line has two runs.
    lines_.append(ReportLine{{run}});
}

void SnapshotReport::heading(const QString &text) {
    // The heading size stays in format_, so lines appended after a heading share it until the next
    // heading.
    format_ = {QString(), true, HeadingPointSize};
    append(text);
}

void SnapshotReport::addReplyItems(bool success, const QByteArray &reply, char delimiter,
                                   QString (*line)(QByteArrayView, QByteArrayView)) {
    // A failed request leaves the section with just its heading.
    if (!success) return;
    QByteArrayList items;
    SplitDelimited(delimiter, ReplyBody(reply), items);
    for (const QByteArray &item : items) {
        const qsizetype eq = item.indexOf('=');
        // Items without '=' are dropped. The key is everything before the first '=', and the value
        // is the rest, which may contain further '='.
        if (eq < 0) continue;
        append(line(QByteArrayView(item).first(eq), QByteArrayView(item).sliced(eq + 1)));
    }
}
