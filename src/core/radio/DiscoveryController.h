// What happens with each discovery datagram: connect to the first radio heard (AutoRun), or
// list every distinct radio for the user to choose from. Once a radio has been connected, that
// radio (by its serial number, whatever its address) is the one connected again after a loss;
// others are only listed, for the user to choose.
#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QObject>
#include <functional>

#include "meters/RadioTable.h"
#include "radio/Discovery.h"

class DiscoveryController : public QObject {
    Q_OBJECT

public:
    // Distinct radios listed at most; more are ignored, so a flood cannot grow the list forever.
    static constexpr int MaxRadios = 256;

    DiscoveryController(RadioTable &radios, QByteArrayList &tokenList, QObject *parent = nullptr);

    DiscoveryListener DiscoveryUDPport;
    // Datagrams are taken only while set.
    bool DiscoveryOpen = false;

    // The "AutoRun" setting.
    std::function<bool()> AutoRun;
    // Connects to a radio (TMain::ConnectRadio, which also stops listening): its address and
    // port as announced, and its record.
    std::function<void(const QByteArray &ip, const QByteArray &port, const TRadioRec &radio)>
        ConnectRadio;
    // The serial number of the radio last connected; empty until one was. Set by the owner
    // when a connection comes up.
    QByteArray PreferredSerial;
    // The radio list (TDiscover::Attach sets these): whether it holds a text (compared as
    // SameDisplayText does), appending an entry with its radio table index, emptying it,
    // selecting an entry and moving the focus to the Connect button.
    std::function<bool(const QByteArray &displayText)> ListContains;
    std::function<void(const QByteArray &displayText, int index)> AddListEntry;
    std::function<void()> ClearList;
    std::function<void(int row)> SelectEntry;
    std::function<void()> FocusConnect;

    // Empties the list, sets DiscoveryOpen and starts listening; returns whether listening.
    bool StartDiscovery();
    // After a lost connection: listening again; the radios already listed stay listed.
    bool Reopen();
    void StopListening();
    // Connect chosen in the radio list: connects to the radio at that table index and clears
    // DiscoveryOpen. An index that is not a listed radio does nothing.
    void ConnectListed(int index);

    void OnDiscoveryData(const QByteArray &datagram);

private:
    RadioTable &radios_;
    QByteArrayList &tokenList_;
};
