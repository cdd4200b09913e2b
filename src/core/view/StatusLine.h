// What a meter window's status bar says, as a value: the most pressing of the session's state,
// the settings store's trouble and the meter's own state. Windows turn it into words.
#pragma once

#include <QByteArray>
#include <QString>
#include <QTime>

#include "meters/MeterRecords.h"

struct StatusLine {
    enum class Kind {
        Description,        // nothing else to say: the meter's description (text), maybe empty
        Alarm,              // text: the alarm's sentence (it goes before everything else)
        SettingsNotSaved,   // text: why
        JournalNotWritten,  // text: why the alarm journal cannot be written
        CannotListen,       // first: the discovery port
        ConnectFailed,      // text: why
        NoMeterPort,        // first to last: the ports tried
        Searching,
        Connecting,  // radio (when known) and host
        Lost,
        ChooseMeter,      // connected, and no meter chosen yet
        WaitingForMeter,  // text: the meter chosen, which the radio has not described yet
        NotOffered,       // text: the meter chosen, which the radio does not offer
        NotDescribed,     // text: the meter chosen; the radio did not answer for its meters
        Stale,            // since: the time of day of the meter's last value
    };
    Kind kind = Kind::Description;
    QString text;
    int first = 0;
    int last = 0;
    TRadioRec radio;
    QByteArray host;
    QTime since;

    bool operator==(const StatusLine &o) const {
        return kind == o.kind && text == o.text && first == o.first && last == o.last &&
               radio.model == o.radio.model && radio.nickname == o.radio.nickname &&
               host == o.host && since == o.since;
    }
    bool operator!=(const StatusLine &o) const { return !(*this == o); }
};
