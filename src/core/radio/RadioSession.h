// The link to one radio, from its first discovery broadcast to the last command: the radios
// heard, the command channel, the meter port and stream, the meter table built from the radio's
// status lines, and the one state machine that says where the session stands. Windows and the
// headless program present its state; none of its policy lives in them.
#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>
#include <vector>

#include "meters/MeterTable.h"
#include "meters/OverrideTable.h"
#include "radio/CommandChannel.h"
#include "radio/Discovery.h"
#include "radio/MeterStreamReceiver.h"
#include "radio/MeterUdpPort.h"
#include "radio/RadioList.h"

class RadioSession : public QObject {
    Q_OBJECT

public:
    // Idle until started; Searching until a radio is chosen or heard; Connecting until its
    // command connection is up; Connected (the meter port bound and the meters subscribed);
    // Lost when a connection ended or went silent (the same radio is connected again when it is
    // heard); Closing from the close request until the radio answered the unsubscription or
    // its deadline passed; then Closed, for good.
    enum class State { Idle, Searching, Connecting, Connected, Lost, Closing, Closed };
    Q_ENUM(State)

    // A problem worth telling until the state changes.
    enum class Problem { None, CannotListen, ConnectFailed, NoMeterPort };

    // Where the session stands, as windows show it.
    struct Status {
        State state = State::Idle;
        Problem problem = Problem::None;
        QString reason;                  // ConnectFailed: why
        int firstPort = 0;               // CannotListen: the discovery port; NoMeterPort: the range
        int lastPort = 0;                // NoMeterPort
        TRadioRec radio;                 // Connecting, Connected: the radio, when discovery knew it
        QByteArray host;                 // Connecting, Connected: the address connected to
        bool catalogueComplete = false;  // the radio has described its meters since subscribing
        // ... and answered "sub meter all": false when only its deadline came, so the meters
        // it did not describe are unknown rather than absent.
        bool catalogueDescribed = false;
    };

    static constexpr qint32 FirstMeterPort = 4994;
    static constexpr int DefaultMaxMeterPort = 6000;
    // A subscribed radio streams many datagrams a second; this long without a byte from it
    // (no datagram, no line) and the connection counts as lost.
    static constexpr int DefaultSilenceTimeoutMs = 10000;
    static constexpr int MaxRadios = RadioList::MaxRadios;

    // The program's own values; tests and the command line change them before Start.
    struct Options {
        quint16 discoveryPort = DiscoveryListener::DefaultPort;
        qint32 firstMeterPort = FirstMeterPort;
        int maxMeterPort = DefaultMaxMeterPort;
        int replyTimeoutMs = CommandChannel::DefaultReplyTimeoutMs;
        int silenceTimeoutMs = DefaultSilenceTimeoutMs;
    };

    explicit RadioSession(QObject *parent = nullptr);
    void SetOptions(const Options &options);

    // --- The parts, for the windows that show them and for tests ---
    QByteArrayList TokenList;  // the one list the splitter fills, for every caller
    MeterTable Meters;
    OverrideTable Overrides;
    RadioList Radios;
    MeterStreamReceiver Stream{Meters};
    CommandChannel Channel;
    MeterUdpPort MeterUDPport{Stream};
    DiscoveryListener DiscoveryUDPport;
    // The bound meter port, and the counter of the port search: the next search starts one
    // above it. Every new connection searches from FirstPort again.
    qint32 MeterPort = FirstMeterPort - 1;
    qint32 FirstPort = FirstMeterPort;
    int MaxMeterPort = DefaultMaxMeterPort;
    int SilenceTimeoutMs = DefaultSilenceTimeoutMs;

    // The "AutoRun" setting: the first radio heard is connected; otherwise radios are listed
    // for the user to choose.
    std::function<bool()> AutoRun;
    // With AutoRun, only the radio of this serial number is connected (others are listed);
    // empty: the first heard.
    QByteArray OnlySerial;

    State state() const { return status_.state; }
    const Status &status() const { return status_; }
    // Whether "sub meter all" went out on the connection that is up.
    bool Subscribed() const { return silenceWatch_.isActive(); }
    // The radio has described its meters: the reply to "sub meter all" (or its deadline) came.
    bool CatalogueComplete() const { return status_.catalogueComplete; }
    // The radio answered the subscription: a meter it did not describe is one it does not offer.
    bool CatalogueDescribed() const { return status_.catalogueDescribed; }
    // The serial number of the radio connected last; empty until one was.
    QByteArray ConnectedSerial() const { return connectedSerial_; }
    // Whether radios are listened for now.
    bool Listening() const { return DiscoveryUDPport.Active(); }

    // --- Operations ---
    // Starts listening for radios; Searching. Only from Idle. Returns whether listening.
    bool StartDiscovery();
    // Connects to host and the port text (0 when not an integer), taking the host as the only
    // sender of meter datagrams; radio is its record when discovery knows it. Refused (false)
    // while a connection is up or being made, and once closing.
    bool ConnectRadio(const QByteArray &host, const QByteArray &portText,
                      const TRadioRec &radio = {});

    // What choosing a listed radio does.
    enum class Choice {
        NotListed,         // no such row: nothing happens
        Connecting,        // no radio was connected: connecting to it now
        AlreadyConnected,  // it is the radio connected: nothing happens
        NeedsSwitch,       // another radio is connected: SwitchTo after the user agreed
    };
    Choice ChooseListed(int row);
    // Leaves the radio connected (unsubscribes, closes) and connects to the listed one.
    void SwitchTo(int row);
    // While the radio list is open, radios are listened for and listed whatever the state, so
    // that the user sees every radio heard and may choose another.
    void SetListOpen(bool open);

    // The close step: every pending command ends unsent; when connected, "unsub meter all" is
    // the last command sent, and Closed follows at its reply or deadline (at once, from the
    // event loop, when not connected). Nothing is sent or connected afterwards.
    void Close();

    // Binds the meter port, searching upward from MeterPort + 1 to MaxMeterPort; true when bound.
    bool OpenMeterPort();
    // The meter port goes, and the next connection searches from FirstPort again.
    void ReleaseMeterPort();
    // Applies one meter status line to the meter table; false when it is not one.
    bool HandleMeterStatus(const QByteArray &line);
    // How long changes to the table from the radio's lines are gathered before they are told,
    // at least; ten times what telling the last batch took when that is longer (at most ten
    // times this), so the listeners never take more than a tenth of the time.
    static constexpr int CatalogueBatchMs = 200;
    // Tells the changes gathered so far now (before the catalogue's end or reset).
    void FlushCatalogueChange();
    // While CatalogueChanged is being told: the meters the lines of the batch changed, in the
    // order they came, so that a listener may take just those. Empty: not known (a line given
    // to HandleMeterStatus, a line that failed halfway): look at the whole table.
    const std::vector<int> &CatalogueBatch() const { return told_; }
    void OnDiscoveryData(const QByteArray &datagram);

Q_SIGNALS:
    void StateChanged(RadioSession::State state);
    // Anything of status() changed.
    void StatusChanged();
    // The meter table was emptied for a new subscription: the radio describes its meters
    // afresh. anotherRadio: they are another radio's meters than the last subscription's.
    void CatalogueReset(bool anotherRadio);
    // Status lines changed the meter table. Lines from the radio are taken together: this comes
    // at most once every CatalogueBatchMs while they stream, and always before
    // CatalogueCompleted, so a radio describing thousands of meters costs the windows one look
    // at the table per batch, not one per line. A line handed to HandleMeterStatus directly
    // tells at once.
    void CatalogueChanged();
    // The radio has described its meters (the subscription's reply or deadline).
    void CatalogueCompleted();
    // No port from FirstPort to MaxMeterPort could be bound: connected, but no meter stream.
    void MeterPortFailed(int first, int last);
    // Closing has ended: the program can end now.
    void Closed();

private:
    void SetState(State state, Problem problem = Problem::None);
    void UpdateListening();
    void OnTcpConnected();
    void Subscribe();
    void OnConnectionLost();
    void OnConnectFailed(const QString &reason);
    void CheckSilence();
    // Starts connecting, whatever the state: the checks are the callers'.
    void StartConnect(const QByteArray &host, const QByteArray &portText, const TRadioRec &radio,
                      int row);
    void ConnectRow(int row);
    void MarkConnectedRow();
    // A radio waiting to be connected is heard.
    void TakeAnnouncement(const DiscoveryValues &values);

    Status status_;
    bool listOpen_ = false;
    QByteArray connectedSerial_;  // of the radio connected last (the one that comes back)
    QByteArray connectingHost_;
    TRadioRec connectingRadio_;
    QByteArray catalogueOf_;  // the radio (serial, else address) the meter table describes
    bool everConnected_ = false;
    int connectingRow_ = -1;  // the listed radio being connected, -1 when not listed
    int switchTo_ = -1;       // the listed radio to connect once the current one is left
    QTimer silenceWatch_;
    QTimer catalogueBatch_;          // gathers the radio's status lines' changes
    bool catalogueChanged_ = false;  // ... and there are some not yet told
    std::vector<int> batchMeters_;   // ... the meters they changed
    bool batchUnknown_ = false;      // ... and some not known
    std::vector<int> told_;          // the batch being told
    QElapsedTimer sinceActivity_;
    quint64 lastActivity_ = 0;
};

// The session in words, as the headless program logs it and publishes it: searching,
// connecting, waiting for the meters, "the radio has not described its meters" (no answer to
// the subscription: meters it did not describe are unknown), how many meters are described,
// lost. Always English, like the log.
QByteArray SessionWords(const RadioSession &session);
