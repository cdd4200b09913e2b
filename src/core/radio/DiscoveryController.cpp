/*
 * Decides what each discovery datagram leads to: a connection or a new entry in the radio table
 * and list. OnDiscoveryData acts only while DiscoveryOpen is set; StartDiscovery and Reopen set
 * it, and ConnectListed or an automatic connection clear it. A remembered serial, or else AutoRun,
 * chooses connecting; otherwise a radio not yet listed is appended to radios_ and passed to the
 * list through the callbacks, each of which is called only when set.
 */
#include "radio/DiscoveryController.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcDiscoveryCtl, "dorv.radio.discovery")

DiscoveryController::DiscoveryController(RadioTable &radios, QByteArrayList &tokenList,
                                         QObject *parent)
    : QObject(parent), radios_(radios), tokenList_(tokenList) {
    connect(&DiscoveryUDPport, &DiscoveryListener::DatagramReceived, this,
            &DiscoveryController::OnDiscoveryData);
}

bool DiscoveryController::StartDiscovery() {
    const bool listening = DiscoveryUDPport.Start();
    // The list is emptied and DiscoveryOpen set even when binding failed; the return value alone
    // tells that.
    if (ClearList) ClearList();
    DiscoveryOpen = true;
    return listening;
}

bool DiscoveryController::Reopen() {
    DiscoveryOpen = true;
    return DiscoveryUDPport.Start();
}

void DiscoveryController::StopListening() {
    DiscoveryUDPport.Stop();
}

void DiscoveryController::ConnectListed(int index) {
    // The index must be below both RadioCount and the vector size, so a count ahead of the vector
    // cannot read past it.
    if (index < 0 || index >= radios_.RadioCount || index >= radios_.radios.size()) return;
    // A copy, so the connect callback may change the table without touching r.
    const TRadioRec r = radios_.radios[index];
    if (ConnectRadio) ConnectRadio(r.ip.bytes(), r.port.bytes(), r);
    DiscoveryOpen = false;
}

void DiscoveryController::OnDiscoveryData(const QByteArray &datagram) {
    if (!DiscoveryOpen) return;
    DiscoveryValues v;
    if (!ParseDiscovery(datagram, tokenList_, v)) return;

    // The radio connected before comes back: connected again, wherever it is now. Until
    // then every other radio is only listed.
    const bool waitForPreferred = !PreferredSerial.isEmpty();
    // With a preferred serial, only that serial connects and AutoRun is not asked; e.g. preferred
    // S1 and a datagram from S2 goes to the list even with AutoRun on. Without one, an unset
    // AutoRun counts as on.
    if (waitForPreferred ? v.serial == PreferredSerial : (!AutoRun || AutoRun())) {
        // Cleared before connecting, so no later datagram connects or lists anything.
        DiscoveryOpen = false;
        const TRadioRec record = ToRadioRec(v);
        // The values as received, not cut to the record's 32 characters.
        if (ConnectRadio) ConnectRadio(v.ip, v.port, record);
        // Only under AutoRun does the table shrink to this one radio; a preferred reconnect with
        // AutoRun off keeps the list.
        if (!AutoRun || AutoRun()) {
            radios_.RadioCount = 1;
            radios_.radios.resize(1);
            radios_.radios[0] = record;
            // The list's entries name table rows that are gone now.
            if (ClearList) ClearList();
        }
        return;
    }

    const QByteArray text = DisplayText(v);
    // Case-insensitive comparison, so a repeated broadcast is not listed twice.
    if (ListContains && ListContains(text)) return;
    if (radios_.RadioCount >= MaxRadios) {
        qCInfo(lcDiscoveryCtl) << "radio list full;" << text << "not listed";
        return;
    }
    // The count gives the new row, and the vector is sized to exactly one past it.
    const int index = radios_.RadioCount;
    radios_.radios.resize(index + 1);
    radios_.radios[index] = ToRadioRec(v);
    radios_.RadioCount = index + 1;
    if (AddListEntry) AddListEntry(text, index);
    // Row 0 is selected after every addition, so the first radio listed stays selected.
    if (SelectEntry) SelectEntry(0);
    if (FocusConnect) FocusConnect();
}
