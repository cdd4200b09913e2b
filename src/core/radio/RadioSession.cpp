#include "radio/RadioSession.h"

#include <QElapsedTimer>
#include <QLoggingCategory>
#include <algorithm>
#include <utility>

#include "base/TextUtil.h"
#include "meters/MeterStatusParser.h"

Q_LOGGING_CATEGORY(lcSession, "dorv.radio.session")

namespace {
constexpr int HighestPort = 65535;
// How often silence is looked for: a fraction of the time-out, at most a second.
constexpr int SilenceChecksPerTimeout = 10;

bool WaitingForARadio(RadioSession::State s) {
    return s == RadioSession::State::Searching || s == RadioSession::State::Lost;
}

// Meters the table holds a description of (numbers may have gaps, so not its size).
int DescribedMeters(const MeterTable &table) {
    int n = 0;
    for (int m = 1; m < table.count(); ++m)
        if (!table[m].Name.isEmpty()) ++n;
    return n;
}
}  // namespace

RadioSession::RadioSession(QObject *parent) : QObject(parent) {
    AutoRun = [] { return true; };
    connect(&Channel, &CommandChannel::Connected, this, &RadioSession::OnTcpConnected);
    connect(&Channel, &CommandChannel::ConnectionLost, this, &RadioSession::OnConnectionLost);
    connect(&Channel, &CommandChannel::ConnectFailed, this, &RadioSession::OnConnectFailed);
    connect(&silenceWatch_, &QTimer::timeout, this, &RadioSession::CheckSilence);
    connect(&DiscoveryUDPport, &DiscoveryListener::DatagramReceived, this,
            &RadioSession::OnDiscoveryData);
    // The radio's own lines are gathered (see CatalogueChanged).
    Channel.HandleMeterStatus = [this](const QByteArray &line) {
        const quint64 refused = Meters.Refused;
        const size_t before = batchMeters_.size();
        const StatusResult r = ParseMeterStatus(line, Meters, Overrides, Channel.ApiVersionNumber,
                                                TokenList, &batchMeters_);
        // Only a whole line is told (as HandleMeterStatus does); a failed one's changes wait
        // for the whole table to be looked at.
        if (r == StatusResult::Failed) {
            batchMeters_.resize(before);
            batchUnknown_ = true;
        }
        if (r == StatusResult::NotStatus) return false;
        // A line whose meter is beyond the table's reach changed nothing to tell.
        if (r == StatusResult::Parsed && Meters.Refused == refused) {
            catalogueChanged_ = true;
            if (!catalogueBatch_.isActive()) catalogueBatch_.start();
        }
        return true;
    };
    catalogueBatch_.setSingleShot(true);
    catalogueBatch_.setInterval(CatalogueBatchMs);
    connect(&catalogueBatch_, &QTimer::timeout, this, &RadioSession::FlushCatalogueChange);
    // The SWR gauge's scale ends at 5 whatever the radio says (it reports up to 999): one table
    // for every program on the session, the desktop's and the headless one alike.
    Overrides.AddRangeOverride("SWR", "HI", 5);
}

void RadioSession::SetOptions(const Options &options) {
    DiscoveryUDPport.Port = options.discoveryPort;
    FirstPort = options.firstMeterPort;
    MeterPort = options.firstMeterPort - 1;
    MaxMeterPort = options.maxMeterPort;
    SilenceTimeoutMs = options.silenceTimeoutMs;
    Channel.ReplyTimeoutMs = options.replyTimeoutMs;
}

void RadioSession::SetState(State state, Problem problem) {
    const bool changed = state != status_.state;
    status_.state = state;
    status_.problem = problem;
    if (changed) {
        qCDebug(lcSession) << "state" << state;
        emit StateChanged(state);
    }
    emit StatusChanged();
}

// --- Discovery ---

bool RadioSession::StartDiscovery() {
    if (status_.state != State::Idle) return Listening();
    Radios.Clear();
    SetState(State::Searching);
    UpdateListening();
    return Listening();
}

void RadioSession::UpdateListening() {
    const State s = status_.state;
    const bool wanted =
        WaitingForARadio(s) || (listOpen_ && (s == State::Connecting || s == State::Connected));
    if (!wanted) {
        DiscoveryUDPport.Stop();
        return;
    }
    if (DiscoveryUDPport.Active() || DiscoveryUDPport.Start()) return;
    qCInfo(lcSession) << "cannot listen for radios on UDP port" << DiscoveryUDPport.Port;
    status_.firstPort = DiscoveryUDPport.Port;
    SetState(s, Problem::CannotListen);
}

void RadioSession::SetListOpen(bool open) {
    listOpen_ = open;
    UpdateListening();
}

void RadioSession::OnDiscoveryData(const QByteArray &datagram) {
    const State s = status_.state;
    const bool waiting = WaitingForARadio(s);
    if (!waiting && !(listOpen_ && (s == State::Connecting || s == State::Connected))) return;
    DiscoveryValues v;
    if (!ParseDiscovery(datagram, TokenList, v)) return;
    if (waiting)
        TakeAnnouncement(v);
    else
        Radios.Add(v);  // connected or connecting: only listed, for the user to choose
}

void RadioSession::TakeAnnouncement(const DiscoveryValues &v) {
    // The radio connected before comes back: connected again, wherever it is now. Until then
    // every other radio is only listed.
    if (!connectedSerial_.isEmpty()) {
        if (v.serial != connectedSerial_) {
            Radios.Add(v);
            return;
        }
        // Marked where it is listed as it is now: a new address is a new entry.
        int row = Radios.Add(v);
        if (row < 0) row = Radios.RowOfText(DisplayText(v));
        if (row < 0) row = Radios.RowOfSerial(v.serial);
        // The values as received, not cut to the record's 32 characters.
        StartConnect(v.ip, v.port, ToRadioRec(v), row);
        return;
    }
    if (AutoRun() && (OnlySerial.isEmpty() || v.serial == OnlySerial)) {
        // The first radio heard is the one: the table holds it alone.
        Radios.ReplaceWith(v);
        StartConnect(v.ip, v.port, Radios.Radio(0), 0);
        return;
    }
    Radios.Add(v);
}

// --- Connecting ---

bool RadioSession::ConnectRadio(const QByteArray &host, const QByteArray &portText,
                                const TRadioRec &radio) {
    const State s = status_.state;
    if (s == State::Closing || s == State::Closed || s == State::Connecting ||
        Channel.IsConnected())
        return false;
    StartConnect(host, portText, radio, Radios.RowOfSerial(radio.serial.bytes()));
    return true;
}

void RadioSession::StartConnect(const QByteArray &host, const QByteArray &portText,
                                const TRadioRec &radio, int row) {
    qint32 port = 0;
    // Not an integer, or no port number at all: port 0, which fails to connect.
    if (!ParseInt32(portText, port) || port < 0 || port > HighestPort) port = 0;
    Radios.SetConnectedRow(-1);
    connectingRow_ = row;
    connectingHost_ = host;
    connectingRadio_ = radio;
    status_.radio = radio;
    status_.host = host;
    status_.catalogueComplete = false;
    status_.catalogueDescribed = false;
    Channel.ConnectToRadio(QString::fromLatin1(host), static_cast<quint16>(port));
    Stream.RadioAddress = host;
    SetState(State::Connecting);
    UpdateListening();
}

void RadioSession::ConnectRow(int row) {
    const TRadioRec r = Radios.Radio(row);
    StartConnect(r.ip.bytes(), r.port.bytes(), r, row);
}

RadioSession::Choice RadioSession::ChooseListed(int row) {
    const State s = status_.state;
    if (!Radios.IsListed(row) || s == State::Closing || s == State::Closed)
        return Choice::NotListed;
    if (s == State::Connected || s == State::Connecting) {
        const int current = switchTo_ >= 0          ? switchTo_
                            : s == State::Connected ? Radios.ConnectedRow()
                                                    : connectingRow_;
        return row == current ? Choice::AlreadyConnected : Choice::NeedsSwitch;
    }
    ConnectRow(row);
    return Choice::Connecting;
}

void RadioSession::SwitchTo(int row) {
    const State s = status_.state;
    if (!Radios.IsListed(row) || s == State::Closing || s == State::Closed) return;
    if (!Channel.IsConnected()) {
        // Nothing to leave: an attempt still under way is dropped.
        Channel.Close();
        ConnectRow(row);
        return;
    }
    const bool leaving = switchTo_ < 0;
    switchTo_ = row;
    const TRadioRec next = Radios.Radio(row);
    status_.radio = next;
    status_.host = next.ip.bytes();
    status_.catalogueComplete = false;
    status_.catalogueDescribed = false;
    Radios.SetConnectedRow(-1);
    SetState(State::Connecting);
    UpdateListening();
    if (!leaving) return;  // the radio is being left already; the newest choice is taken
    silenceWatch_.stop();
    // The radio is left as at the end: unsubscribed, then closed, whatever its answer.
    Channel.SendLastCommand("unsub meter all", this, [this](const CommandResult &) {
        const int to = std::exchange(switchTo_, -1);
        if (status_.state != State::Connecting || to < 0) return;
        Channel.Close();
        ReleaseMeterPort();
        ConnectRow(to);
    });
}

void RadioSession::OnConnectFailed(const QString &reason) {
    if (status_.state != State::Connecting) return;
    status_.reason = reason;
    connectingRow_ = -1;
    SetState(everConnected_ ? State::Lost : State::Searching, Problem::ConnectFailed);
    UpdateListening();
}

void RadioSession::OnTcpConnected() {
    if (status_.state != State::Connecting || switchTo_ >= 0) return;
    connectedSerial_ = connectingRadio_.serial.bytes();
    everConnected_ = true;
    SetState(State::Connected);
    MarkConnectedRow();
    UpdateListening();

    ReleaseMeterPort();  // each connection searches from the first port
    if (!OpenMeterPort()) {
        status_.firstPort = FirstPort;
        status_.lastPort = qMin(MaxMeterPort, HighestPort);
        SetState(State::Connected, Problem::NoMeterPort);
        emit MeterPortFailed(status_.firstPort, status_.lastPort);
        return;
    }
    // The reply is not looked at: the subscription follows however "client udpport" ended,
    // unless the connection ended or was left meanwhile.
    Channel.SendCommand("client udpport " + QByteArray::number(MeterPort), this,
                        [this](const CommandResult &r) {
                            if (r.outcome == CommandResult::NotSent) return;
                            if (status_.state == State::Connected && switchTo_ < 0) Subscribe();
                        });
}

void RadioSession::MarkConnectedRow() {
    int row = connectingRow_;
    if (!Radios.IsListed(row)) row = Radios.RowOfSerial(connectedSerial_);
    Radios.SetConnectedRow(row);
}

void RadioSession::Subscribe() {
    // The radio describes every meter anew after "sub meter all": the table is rebuilt from
    // that, so meters it numbered differently or no longer has leave nothing behind.
    const QByteArray radio =
        connectedSerial_.isEmpty() ? "host " + connectingHost_ : "serial " + connectedSerial_;
    const bool another = !catalogueOf_.isEmpty() && catalogueOf_ != radio;
    catalogueOf_ = radio;
    catalogueBatch_.stop();
    catalogueChanged_ = false;  // the table they changed is gone
    batchMeters_.clear();
    batchUnknown_ = false;
    Meters.Clear();
    Meters.Refused = 0;
    status_.catalogueComplete = false;
    status_.catalogueDescribed = false;
    emit CatalogueReset(another);
    const qint32 n = Channel.SendCommand("sub meter all", this, [this](const CommandResult &r) {
        // The reply follows the last status line of the answer; without it, the deadline.
        if (r.outcome == CommandResult::NotSent || status_.state != State::Connected) return;
        FlushCatalogueChange();
        if (Meters.Refused > 0)
            qCWarning(lcSession) << Meters.Refused << "status lines described meters numbered"
                                 << "above" << MeterTable::MaxMeterNumber
                                 << "(more than a meter datagram carries): left out";
        status_.catalogueComplete = true;
        status_.catalogueDescribed = r.ok();
        if (!r.ok())
            qCInfo(lcSession) << "the radio did not answer \"sub meter all\":"
                              << DescribedMeters(Meters)
                              << "meters described; the others are not known";
        emit CatalogueCompleted();
        emit StatusChanged();
    });
    if (n < 0) return;
    lastActivity_ = Channel.BytesReceived() + Stream.Accepted;
    sinceActivity_.start();
    silenceWatch_.start(qBound(1, SilenceTimeoutMs / SilenceChecksPerTimeout, 1000));
}

bool RadioSession::OpenMeterPort() {
    MeterUDPport.Deactivate();
    const int last = qMin(MaxMeterPort, HighestPort);
    if (MeterPort < 0) MeterPort = 0;  // port 0 would mean "any port"; the first tried is 1
    while (!MeterUDPport.Active()) {
        if (MeterPort >= last) {
            // Leave the counter just past the end, so a later search fails at once too.
            MeterPort = qMax(MeterPort, last + 1);
            qCInfo(lcSession) << "no free meter port up to" << last;
            return false;
        }
        ++MeterPort;
        MeterUDPport.Activate(static_cast<quint16>(MeterPort));
    }
    MeterUDPport.SetDelivery(true);
    return true;
}

void RadioSession::ReleaseMeterPort() {
    MeterUDPport.Deactivate();
    MeterPort = FirstPort - 1;
}

// --- Losing and closing ---

void RadioSession::CheckSilence() {
    const quint64 activity = Channel.BytesReceived() + Stream.Accepted;
    if (activity != lastActivity_) {
        lastActivity_ = activity;
        sinceActivity_.start();
        return;
    }
    if (sinceActivity_.elapsed() < SilenceTimeoutMs) return;
    silenceWatch_.stop();
    qCInfo(lcSession) << "nothing from the radio for" << sinceActivity_.elapsed() << "ms";
    Channel.Abandon(tr("nothing heard from the radio for %1 s").arg(SilenceTimeoutMs / 1000.0));
}

void RadioSession::OnConnectionLost() {
    silenceWatch_.stop();
    ReleaseMeterPort();
    // Leaving for another radio, or closing: the last command's end takes it from here.
    if (switchTo_ >= 0 || status_.state == State::Closing || status_.state == State::Closed) return;
    Radios.SetConnectedRow(-1);
    status_.catalogueComplete = false;
    status_.catalogueDescribed = false;
    // Listen again so that the radio can be connected again when it is heard; the meter port
    // is searched afresh then.
    SetState(State::Lost);
    UpdateListening();
}

void RadioSession::Close() {
    if (status_.state == State::Closing || status_.state == State::Closed) return;
    switchTo_ = -1;
    silenceWatch_.stop();
    SetState(State::Closing);
    DiscoveryUDPport.Stop();
    const auto finish = [this] {
        TokenList.clear();
        ReleaseMeterPort();
        SetState(State::Closed);
        emit Closed();
    };
    if (!Channel.IsConnected()) {
        Channel.Close();  // an attempt still under way never comes up
        QMetaObject::invokeMethod(this, finish, Qt::QueuedConnection);
        return;
    }
    Channel.SendLastCommand("unsub meter all", this, [finish](const CommandResult &) { finish(); });
}

// --- Meter catalogue ---

void RadioSession::FlushCatalogueChange() {
    catalogueBatch_.stop();
    if (!std::exchange(catalogueChanged_, false)) {
        batchMeters_.clear();
        batchUnknown_ = false;
        return;
    }
    // The meters of this batch, for those that take the change alone; none when not known.
    told_.swap(batchMeters_);
    if (std::exchange(batchUnknown_, false)) told_.clear();
    batchMeters_.clear();
    QElapsedTimer took;
    took.start();
    emit CatalogueChanged();
    told_.clear();
    // Whatever the listeners cost, they take at most a tenth of the time: a table so large that
    // looking at it takes long is looked at less often.
    catalogueBatch_.setInterval(
        int(std::clamp<qint64>(10 * took.elapsed(), CatalogueBatchMs, 10 * CatalogueBatchMs)));
}

bool RadioSession::HandleMeterStatus(const QByteArray &line) {
    FlushCatalogueChange();  // in the order the lines came
    const StatusResult r =
        ParseMeterStatus(line, Meters, Overrides, Channel.ApiVersionNumber, TokenList);
    if (r == StatusResult::NotStatus) return false;
    if (r == StatusResult::Parsed) emit CatalogueChanged();
    return true;
}

QByteArray SessionWords(const RadioSession &session) {
    switch (session.state()) {
        case RadioSession::State::Idle:
            return "idle";
        case RadioSession::State::Searching:
            return "searching for radios";
        case RadioSession::State::Connecting:
            return "connecting";
        case RadioSession::State::Connected:
            if (!session.CatalogueComplete())
                return "connected; waiting for the radio to describe its meters";
            if (!session.CatalogueDescribed())
                return "connected; the radio has not described its meters (no answer to \"sub "
                       "meter all\"): meters it did not describe are not known";
            return "connected; " + QByteArray::number(DescribedMeters(session.Meters)) +
                   " meters described";
        case RadioSession::State::Lost:
            return "connection lost; waiting for the radio";
        case RadioSession::State::Closing:
        case RadioSession::State::Closed:
            return "closed";
    }
    return {};
}
