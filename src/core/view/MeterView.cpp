#include "view/MeterView.h"

#include <limits>

#include <QLoggingCategory>

#include "alarms/AlarmEngine.h"
#include "alarms/AlarmWords.h"
#include "base/IniFile.h"
#include "chart/StripChart.h"

Q_LOGGING_CATEGORY(lcView, "dorv.view")

namespace {
constexpr char KeySource[] = "Source";
constexpr char KeyName[] = "Name";
constexpr char KeyNumber[] = "Number";
constexpr char KeyResponse[] = "Response";
constexpr char KeyChartOpen[] = "ChartOpen";
}  // namespace

const QString MeterView::NoNumber = QStringLiteral("--");
const QString MeterView::FirstText = QStringLiteral("0.00");

MeterView::MeterView(RadioSession &session, Settings &settings, Kind kind, QObject *parent)
    : QObject(parent),
      Selection(session.Meters),
      Reading(settings),
      session_(session),
      settings_(settings),
      kind_(kind) {
    ResetReadout();
    Selection.OnMeterSelected = [this] { ApplyMeterSelection(); };
    connect(&Peaktimer, &QTimer::timeout, this, &MeterView::PeaktimerTimer);
    freshnessCheck_.setInterval(FreshnessCheckMs);
    connect(&freshnessCheck_, &QTimer::timeout, this, &MeterView::CheckFreshness);
    settingsNotice_.setSingleShot(true);
    settingsNotice_.setInterval(SettingsNoticeMs);
    connect(&settingsNotice_, &QTimer::timeout, this, [this] {
        settingsProblem_.clear();
        emit StatusChanged();
    });

    connect(&settings_, &Settings::Changed, this, &MeterView::OnSettingChanged);
    // Once (the store reports the first failure only): every later change fails the same way.
    connect(&settings_, &Settings::WriteFailed, this, [this](const QString &reason) {
        settingsProblem_ = reason;
        noticeKind_ = StatusLine::Kind::SettingsNotSaved;
        settingsNotice_.start();
        emit StatusChanged();
    });
    connect(&session_, &RadioSession::CatalogueReset, this, &MeterView::OnCatalogueReset);
    connect(&session_, &RadioSession::CatalogueChanged, this, &MeterView::RefreshMeterLists);
    connect(&session_, &RadioSession::CatalogueCompleted, this, [this] {
        if (!listsHeld_) return;
        listsHeld_ = false;
        RefreshMeterLists();
    });
    // Whether a meter chosen but not described is still awaited or not offered follows these.
    connect(&session_, &RadioSession::StatusChanged, this, &MeterView::StatusChanged);
    // A lost radio's last value is not charted on as if it still came.
    connect(&session_, &RadioSession::StateChanged, this, [this](RadioSession::State s) {
        if (s != RadioSession::State::Lost) return;
        MarkChartGap();
        if (chart_) chart_->SampleChanged();
    });

    if (kind_ == Kind::Main) {
        // The main window's reading follows every meter datagram.
        session_.Stream.ReadingUpdate = [this] { UpdateReading(); };
        chart_ = std::make_unique<StripChart>(
            session_.Meters, settings_, [this] { return Selection.CurrentMeter; },
            Reading.ChartSample, session_.Stream.SampleCount);
    }
    ApplySettings();
}

void MeterView::ApplySettings() {
    ApplyHoldTime();
    if (kind_ == Kind::Main) {
        Reading.Response = static_cast<ResponseMode>(settings_->Response);
        emit ResponseChanged();
    }
}

MeterView::~MeterView() {
    session_.Stream.Unwatch(this);
    if (kind_ == Kind::Main) session_.Stream.ReadingUpdate = nullptr;
}

// --- What is shown ---

const TMeterRec *MeterView::CurrentMeterRec() const {
    const int cm = Selection.CurrentMeter;
    if (cm < 1 || !session_.Meters.contains(cm)) return nullptr;
    const TMeterRec &m = session_.Meters[cm];
    // The table is rebuilt at every subscription: the number may now be another meter's.
    if (m.Source != LastSource() || m.Name != LastName() || m.Number != LastNumber())
        return nullptr;
    return &m;
}

QByteArray MeterView::LastSource() const {
    return kind_ == Kind::Main ? settings_->LastSource : source_;
}
QByteArray MeterView::LastName() const {
    return kind_ == Kind::Main ? settings_->LastName : name_;
}
QByteArray MeterView::LastNumber() const {
    return kind_ == Kind::Main ? settings_->LastNumber : number_;
}

QString MeterView::MeterText() const {
    return QString::fromLatin1(LastSource() + ' ' + LastName() + ' ' + LastNumber()).simplified();
}

QString MeterView::Description() const {
    const TMeterRec *m = CurrentMeterRec();
    return m ? m->Description.text() : QString();
}

MeterView::Situation MeterView::situation() const {
    if (CurrentMeterRec()) return freshness_.Stale() ? Situation::Stale : Situation::Live;
    if (LastSource().isEmpty() && LastName().isEmpty() && LastNumber().isEmpty())
        return Situation::NoMeter;
    // Until the radio has answered the subscription, its list of meters is not complete.
    if (!session_.CatalogueComplete()) return Situation::Waiting;
    // Only a radio that answered has said which meters it offers.
    return session_.CatalogueDescribed() ? Situation::NotOffered : Situation::NotDescribed;
}

QString MeterView::ReadoutText() const {
    const Situation s = situation();
    if (s == Situation::NotOffered || s == Situation::NotDescribed) return NoNumber;
    if (kind_ == Kind::Window && (s == Situation::NoMeter || s == Situation::Waiting))
        return NoNumber;
    return readout_;
}

StatusLine MeterView::Status() const {
    StatusLine line;
    // An alarm goes before everything else: it is what the operator must see.
    if (const int a = StatusAlarm(); a >= 0) {
        line.kind = StatusLine::Kind::Alarm;
        line.text = AlarmSentence(alarms_->Rules()[a], alarms_->StatusOf(a));
        if (!line.text.isEmpty()) return line;
        line = StatusLine();
    }
    if (!settingsProblem_.isEmpty()) {
        line.kind = noticeKind_;
        line.text = settingsProblem_;
        return line;
    }
    const RadioSession::Status &s = session_.status();
    switch (s.problem) {
        case RadioSession::Problem::CannotListen:
            line.kind = StatusLine::Kind::CannotListen;
            line.first = s.firstPort;
            return line;
        case RadioSession::Problem::ConnectFailed:
            line.kind = StatusLine::Kind::ConnectFailed;
            line.text = s.reason;
            return line;
        case RadioSession::Problem::NoMeterPort:
            line.kind = StatusLine::Kind::NoMeterPort;
            line.first = s.firstPort;
            line.last = s.lastPort;
            return line;
        case RadioSession::Problem::None:
            break;
    }
    switch (s.state) {
        case RadioSession::State::Searching:
            line.kind = StatusLine::Kind::Searching;
            return line;
        case RadioSession::State::Connecting:
            line.kind = StatusLine::Kind::Connecting;
            line.radio = s.radio;
            line.host = s.host;
            return line;
        case RadioSession::State::Lost:
            line.kind = StatusLine::Kind::Lost;
            return line;
        default:
            break;
    }
    const bool connected = s.state == RadioSession::State::Connected;
    switch (situation()) {
        case Situation::Stale:
            line.kind = StatusLine::Kind::Stale;
            line.since = freshness_.LastValueTime();
            return line;
        case Situation::NotOffered:
            line.kind = StatusLine::Kind::NotOffered;
            line.text = MeterText();
            return line;
        case Situation::NotDescribed:
            line.kind = StatusLine::Kind::NotDescribed;
            line.text = MeterText();
            return line;
        case Situation::NoMeter:
            if (connected) line.kind = StatusLine::Kind::ChooseMeter;
            return line;
        case Situation::Waiting:
            if (connected) {
                line.kind = StatusLine::Kind::WaitingForMeter;
                line.text = MeterText();
            }
            return line;
        case Situation::Live:
            break;
    }
    line.text = Description();
    return line;
}

// --- The meter choice ---

void MeterView::ChooseSource(int index) {
    listsHeld_ = false;  // the user's choice counts from now, on the lists as they stand
    Selection.Sources.choose(index);
    Selection.SourceComboChange();
    emit ListsChanged();
}

void MeterView::ChooseName(int index) {
    listsHeld_ = false;
    Selection.Names.choose(index);
    Selection.NameComboChange();
    emit ListsChanged();
}

void MeterView::ChooseNumber(int index) {
    listsHeld_ = false;
    Selection.Numbers.choose(index);
    Selection.NumberComboChange();
    emit ListsChanged();
}

void MeterView::RefreshMeterLists() {
    // The session's batch, when this comes from one: the lists take it alone where they can.
    Selection.TakeBatch(session_.CatalogueBatch());
    emit RangeChanged();
    if (listsHeld_ && !session_.CatalogueComplete()) {
        // The lists still show the meter chosen; it is shown again as soon as it is described.
        if (const int found = Selection.FindMeter(LastSource(), LastName(), LastNumber()))
            Selection.SelectMeter(found);
        emit StatusChanged();
        return;
    }
    listsHeld_ = false;
    Selection.FillSourceCombo();
    Selection.ShowMeterInCombos(Selection.FindMeter(LastSource(), LastName(), LastNumber()));
    emit ListsChanged();
    emit StatusChanged();
}

void MeterView::ApplyMeterSelection() {
    Reading.ReadoutWidth = 0;
    const QByteArray source = Selection.Sources.chosenText();
    const QByteArray name = Selection.Names.chosenText();
    const QByteArray number = Selection.Numbers.chosenText();
    if (kind_ == Kind::Main) {
        settings_.Set(SettingKey::LastSource, source);
        settings_.Set(SettingKey::LastName, name);
        settings_.Set(SettingKey::LastNumber, number);
    } else {
        source_ = source;
        name_ = name;
        number_ = number;
        // A new meter window's first reading is its meter's own.
        hasReading_ = false;
        readout_ = NoNumber;
    }
    emit RangeChanged();
    Reading.ReleaseForNewMeter();
    emit ButtonsChanged();
    Watch();
    freshness_.Restart(CurrentMeterRec());
    if (!freshnessCheck_.isActive()) freshnessCheck_.start();
    if (chart_ && settings_->ChartEnabled && (kind_ == Kind::Main || chartShown_))
        chart_->SetupChart();
    emit MeterChanged();
    OnAlarms();
    emit StatusChanged();
    // Its chart reopens with the window's meter, as the main chart does with the main one's.
    if (chartOpenAtStart_ && Selection.CurrentMeter >= 1) {
        chartOpenAtStart_ = false;
        emit ChartWanted();
    }
}

void MeterView::Watch() {
    if (kind_ != Kind::Window) return;
    // Told only of datagrams that carry its meter.
    session_.Stream.Unwatch(this);
    watching_ = Selection.CurrentMeter;
    if (watching_ >= 1) session_.Stream.Watch(watching_, this);
}

void MeterView::OnCatalogueReset(bool anotherRadio) {
    // The same radio describes its meters again, one line at a time: lists refilled at each
    // line would grow item by item and lose their choice until the meter chosen comes, a storm
    // of changes for a screen reader. While they show the meter chosen they are kept as they
    // are until the description is complete (or the user chooses), then refilled once.
    const MeterSelection &s = Selection;
    listsHeld_ = !anotherRadio && s.Sources.chosen() >= 0 && s.Names.chosen() >= 0 &&
                 s.Numbers.chosen() >= 0 && s.Sources.chosenView() == LastSource() &&
                 s.Names.chosenView() == LastName() && s.Numbers.chosenView() == LastNumber();
    emit RangeChanged();
    emit StatusChanged();
    if (!anotherRadio) return;  // the same radio: its meters are found again by their names
    // Another radio's meters are not this one's: nothing on show until it describes them.
    session_.Stream.Unwatch(this);
    watching_ = 0;
    Selection.CurrentMeter = -1;
    Selection.FillSourceCombo();
    Reading.ReleaseForNewMeter();
    ResetReadout();
    freshness_.Restart(nullptr);
    freshnessCheck_.stop();
    // The chart sampled the old radio's meter; the next meter chosen sets it up again.
    if (chart_) {
        chart_->SetEnabled1(false);
        chart_->SetEnabled2(false);
    }
    emit ButtonsChanged();
    emit ListsChanged();
    emit MeterChanged();
    emit ReadingChanged();
    emit StatusChanged();
}

void MeterView::ResetReadout() {
    gauge_ = 0.0;
    hasReading_ = false;
    readout_ = kind_ == Kind::Main ? FirstText : NoNumber;
}

// --- The reading ---

void MeterView::UpdateReading() {
    double gauge = 0.0;
    const TMeterRec *meter = CurrentMeterRec();
    if (Reading.UpdateReading(meter, gauge, readout_)) {
        gauge_ = gauge;
        hasReading_ = true;
        // A stale reading comes back with the first value of its meter.
        if (freshness_.Stale() && freshness_.Check(meter)) emit StatusChanged();
        emit ReadingChanged();
    }
    MarkChartGap();
    if (chart_) chart_->SampleChanged();
}

bool MeterView::ChartGap() const {
    return freshness_.Stale() || session_.state() == RadioSession::State::Lost;
}

void MeterView::MarkChartGap() {
    // While no value comes, the chart samples a gap: the last value is not a reading of now.
    if (ChartGap()) Reading.ChartSample = std::numeric_limits<double>::quiet_NaN();
}

void MeterView::MeterUpdated(int meter) {
    if (meter != Selection.CurrentMeter) return;
    ++sampleCount_;
    UpdateReading();
}

void MeterView::PeaktimerTimer() {
    Reading.PeaktimerTimer();
}

void MeterView::CheckFreshness() {
    if (!freshness_.Check(CurrentMeterRec())) return;
    if (freshness_.Stale()) {
        qCInfo(lcView) << "no value for meter" << CurrentMeter() << "since"
                       << freshness_.LastValueTime().toString(QStringLiteral("HH:mm:ss.zzz"));
        MarkChartGap();
        if (chart_) chart_->SampleChanged();
    }
    emit StatusChanged();
}

void MeterView::MaxBtnClick(bool down) {
    Reading.MaxBtnClick(down);
    emit ButtonsChanged();
}

void MeterView::MinBtnClick(bool down) {
    Reading.MinBtnClick(down);
    emit ButtonsChanged();
}

void MeterView::DeltaBtnClick(bool down) {
    Reading.DeltaBtnClick(down);
    emit ButtonsChanged();
}

void MeterView::SetResponseMode(int mode) {
    if (kind_ == Kind::Main) {
        settings_.Set(SettingKey::Response, mode);  // followed in OnSettingChanged
        return;
    }
    Reading.Response = static_cast<ResponseMode>(mode);
    emit ResponseChanged();
}

// --- Settings ---

void MeterView::OnSettingChanged(SettingKey key) {
    switch (key) {
        case SettingKey::HoldTime:
            ApplyHoldTime();  // restarts the current period
            break;
        case SettingKey::Response:
            if (kind_ != Kind::Main) break;
            Reading.Response = static_cast<ResponseMode>(settings_->Response);
            emit ResponseChanged();
            break;
        case SettingKey::DecimalPoints:
            Reading.ReadoutWidth = 0;  // the padded width is measured afresh
            break;
        case SettingKey::AvgSize:
            Reading.AverageRestart = true;
            break;
        default:
            break;
    }
}

void MeterView::ApplyHoldTime() {
    // Without a period a hold is never released.
    if (const int ms = PeakHoldPeriodMs(settings_->HoldTime))
        Peaktimer.start(ms);
    else
        Peaktimer.stop();
}

void MeterView::Save(IniFile &ini, const QByteArray &section, bool chartOpen) const {
    ini.WriteString(section, KeySource, LastSource());
    ini.WriteString(section, KeyName, LastName());
    ini.WriteString(section, KeyNumber, LastNumber());
    ini.WriteInteger(section, KeyResponse, qint32(Reading.Response));
    ini.WriteBool(section, KeyChartOpen, chartOpen);
}

void MeterView::Restore(IniFile &ini, const QByteArray &section) {
    source_ = ini.ReadString(section, KeySource, {});
    name_ = ini.ReadString(section, KeyName, {});
    number_ = ini.ReadString(section, KeyNumber, {});
    SetResponseMode(ini.ReadInteger(section, KeyResponse, 0));
    chartOpenAtStart_ = ini.ReadBool(section, KeyChartOpen, false);
    emit StatusChanged();
}

// --- The chart ---

StripChart &MeterView::Chart() {
    if (!chart_) {
        // The chart settings are the main chart's; the rate it shows counts the datagrams that
        // carried this window's meter.
        chart_ = std::make_unique<StripChart>(
            session_.Meters, settings_, [this] { return Selection.CurrentMeter; },
            Reading.ChartSample, sampleCount_);
        chart_->ReopensWithSetting = false;
    }
    return *chart_;
}

// --- Alarms ---

void MeterView::SetAlarms(AlarmEngine *engine) {
    if (alarms_) disconnect(alarms_, nullptr, this, nullptr);
    alarms_ = engine;
    if (alarms_) {
        connect(alarms_, &AlarmEngine::Changed, this, &MeterView::OnAlarms);
        connect(alarms_, &AlarmEngine::Looked, this, &MeterView::OnAlarms);
        connect(alarms_, &QObject::destroyed, this, [this] { alarms_ = nullptr; });
        // The main window says it once when the journal cannot be written.
        if (kind_ == Kind::Main)
            connect(alarms_, &AlarmEngine::JournalFailed, this, [this](const QString &reason) {
                settingsProblem_ = reason;
                noticeKind_ = StatusLine::Kind::JournalNotWritten;
                settingsNotice_.start();
                emit StatusChanged();
            });
    }
    OnAlarms();
}

int MeterView::MeterAlarm() const {
    if (!alarms_) return -1;
    AlarmRule meter;
    meter.Source = LastSource();
    meter.Name = LastName();
    meter.Number = LastNumber();
    if (meter.Source.isEmpty() && meter.Name.isEmpty()) return -1;
    return alarms_->MostSevere(&meter);
}

int MeterView::StatusAlarm() const {
    if (!alarms_) return -1;
    return kind_ == Kind::Main ? alarms_->MostSevere() : MeterAlarm();
}

bool MeterView::InAlarm() const {
    const int a = MeterAlarm();
    if (a < 0) return false;
    const AlarmState s = alarms_->StatusOf(a).state;
    return s == AlarmState::Raised || s == AlarmState::Acknowledged;
}

QList<MeterView::AlarmLimit> MeterView::AlarmLimits() const {
    QList<AlarmLimit> out;
    if (!alarms_) return out;
    AlarmRule meter;
    meter.Source = LastSource();
    meter.Name = LastName();
    meter.Number = LastNumber();
    for (const AlarmRule &r : alarms_->Rules()) {
        if (!r.Enabled || !r.SameMeter(meter)) continue;
        if (r.Above) out.append({*r.Above, true});
        if (r.Below) out.append({*r.Below, false});
    }
    return out;
}

void MeterView::OnAlarms() {
    AlarmShown now;
    now.meterAlarm = MeterAlarm();
    now.inAlarm = InAlarm();
    now.limits = AlarmLimits();
    if (const int a = StatusAlarm(); a >= 0)
        now.sentence = AlarmSentence(alarms_->Rules()[a], alarms_->StatusOf(a));
    if (now == alarmShown_) return;
    const bool marks = now.meterAlarm != alarmShown_.meterAlarm ||
                       now.inAlarm != alarmShown_.inAlarm || now.limits != alarmShown_.limits;
    alarmShown_ = now;
    if (marks) emit AlarmChanged();
    emit StatusChanged();
}
