#include "ui/common/StatusText.h"

#include <QCoreApplication>
#include <QLabel>
#include <QStatusBar>
#include <QStringList>

#include "ui/alarms/AlarmBanner.h"
#include "view/MeterView.h"

namespace {
// The context lupdate files these texts under.
struct Words {
    Q_DECLARE_TR_FUNCTIONS(StatusText)
};
}  // namespace

QString StatusText(const StatusLine &line) {
    using Kind = StatusLine::Kind;
    switch (line.kind) {
        case Kind::Description:
            return {};
        case Kind::Alarm:
            return line.text;
        case Kind::SettingsNotSaved:
            return Words::tr("The settings cannot be saved: %1").arg(line.text);
        case Kind::JournalNotWritten:
            return Words::tr("The alarm journal cannot be written: %1").arg(line.text);
        case Kind::CannotListen:
            return Words::tr("Cannot listen for radios on UDP port %1").arg(line.first);
        case Kind::ConnectFailed:
            return Words::tr("Cannot connect to the radio: %1").arg(line.text);
        case Kind::NoMeterPort:
            return Words::tr("No free UDP port for the meter stream (%1 to %2): no readings")
                .arg(line.first)
                .arg(line.last);
        case Kind::Searching:
            return Words::tr("Searching for radios...");
        case Kind::Connecting: {
            QStringList who;
            for (const Str32 *f : {&line.radio.model, &line.radio.nickname})
                if (!f->isEmpty()) who.append(f->text());
            who.append(QStringLiteral("(%1)").arg(QString::fromLatin1(line.host)));
            return Words::tr("Connecting to %1...").arg(who.join(QLatin1Char(' ')));
        }
        case Kind::Lost:
            return Words::tr("Connection lost; waiting for the radio...");
        case Kind::ChooseMeter:
            return Words::tr("Connected. Choose a meter with Source, Name and Number.");
        case Kind::WaitingForMeter:
            return Words::tr("Waiting for the radio to describe %1...").arg(line.text);
        case Kind::NotOffered:
            return Words::tr("%1 is not offered by this radio").arg(line.text);
        case Kind::NotDescribed:
            // The meter first, as "not offered" says it: the rest may be cut at the bar's end.
            return Words::tr(
                       "%1 is not known: the radio has not described its meters (no "
                       "answer to \"sub meter all\")")
                .arg(line.text);
        case Kind::Stale:
            return Words::tr("No data since %1")
                .arg(line.since.toString(QStringLiteral("HH:mm:ss")));
    }
    return {};
}

void ShowViewStatus(const MeterView &view, QStatusBar *bar, QLabel *descriptionPane,
                    AlarmBanner *banner) {
    const QString description = view.Description();
    if (descriptionPane->text() != description) descriptionPane->setText(description);
    const StatusLine line = view.Status();
    // An alarm takes the whole bar, in its own words and colour.
    const bool alarm = banner && line.kind == StatusLine::Kind::Alarm;
    const QString text = alarm ? QString() : StatusText(line);
    if (text.isEmpty())
        bar->clearMessage();
    else if (bar->currentMessage() != text)
        bar->showMessage(text);
    // After the bar's own hiding and showing of its widgets, which would otherwise leave the
    // description under a message: one text at a time. The meter's description shows whenever
    // nothing else needs saying.
    if (banner) banner->ShowSentence(alarm ? line.text : QString());
    descriptionPane->setVisible(!alarm && text.isEmpty());
}
