/*
 * A top-level window that mirrors the alarm engine row for row: row i of AlarmTable is rule i of
 * engine_.Rules(). Refresh rebuilds texts, emphasis, the summary and column widths, and it runs on
 * every Changed signal, on each Looked signal while shown, and on show. The buttons and shelve
 * actions act on the current row through the engine and never change the table directly; the
 * engine's next Changed signal brings the table up to date. SyncButtons enables each control from
 * the current row's status and the announcer's state.
 */
#include "ui/alarms/AlarmListWindow.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <iterator>

#include "alarms/AlarmWords.h"
#include "base/Version.h"
#include "ui/alarms/AlarmAnnouncer.h"
#include "ui/common/Accessibility.h"
#include "ui/common/FormState.h"

namespace {
// An absent time gives an empty cell; a present one is shown in local time as hours, minutes and
// seconds.
QString TimeText(const std::optional<QDateTime> &when) {
    return when ? when->toLocalTime().time().toString(QStringLiteral("HH:mm:ss")) : QString();
}
}  // namespace

TAlarmList::TAlarmList(AlarmEngine &engine, AlarmAnnouncer *announcer, IniFile &ini,
                       QWidget *parent)
    : QWidget(parent, Qt::Window), engine_(engine), announcer_(announcer) {
    setObjectName(QStringLiteral("AlarmList"));
    setWindowTitle(VersionedTitle(tr("Alarms")));
    MarkAsWindow(this);

    SummaryLbl = new QLabel(this);
    SummaryLbl->setObjectName(QStringLiteral("SummaryLbl"));
    SummaryLbl->setTextFormat(Qt::PlainText);

    AlarmTable = new QTreeWidget(this);
    AlarmTable->setObjectName(QStringLiteral("AlarmTable"));
    AlarmTable->setRootIsDecorated(false);
    AlarmTable->setUniformRowHeights(true);
    AlarmTable->setAllColumnsShowFocus(true);
    AlarmTable->setHeaderLabels({tr("Meter"), tr("Watches"), tr("State"), tr("Value"), tr("Raised"),
                                 tr("Cleared"), tr("Acknowledged")});
    AlarmTable->setAccessibleName(tr("Alarms"));
    AlarmTable->header()->setStretchLastSection(false);
    // The filter lets Enter on the table acknowledge the current alarm (see eventFilter).
    AlarmTable->installEventFilter(this);
    SummaryLbl->setBuddy(AlarmTable);

    AckBtn = new QPushButton(tr("&Acknowledge"), this);
    AckBtn->setObjectName(QStringLiteral("AckBtn"));
    AckAllBtn = new QPushButton(tr("Acknowledge A&ll"), this);
    AckAllBtn->setObjectName(QStringLiteral("AckAllBtn"));
    MuteBtn = new QPushButton(tr("&Mute Sound"), this);
    MuteBtn->setObjectName(QStringLiteral("MuteBtn"));
    MuteBtn->setCheckable(true);
    ShelveBtn = new QPushButton(tr("S&helve"), this);
    ShelveBtn->setObjectName(QStringLiteral("ShelveBtn"));
    auto *shelveMenu = new QMenu(ShelveBtn);
    Shelve15 = shelveMenu->addAction(tr("For &15 Minutes"));
    Shelve60 = shelveMenu->addAction(tr("For an &Hour"));
    ShelveUntilEnd = shelveMenu->addAction(tr("Until the Program &Ends"));
    shelveMenu->addSeparator();
    Unshelve = shelveMenu->addAction(tr("&Return to Service"));
    ShelveBtn->setMenu(shelveMenu);
    RulesBtn = new QPushButton(tr("&Rules..."), this);
    RulesBtn->setObjectName(QStringLiteral("RulesBtn"));
    CloseBtn = new QPushButton(tr("&Close"), this);
    CloseBtn->setObjectName(QStringLiteral("CloseBtn"));
    for (QPushButton *b : {AckBtn, AckAllBtn, MuteBtn, ShelveBtn, RulesBtn, CloseBtn})
        b->setAutoDefault(false);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(AckBtn);
    buttons->addWidget(AckAllBtn);
    buttons->addWidget(MuteBtn);
    buttons->addWidget(ShelveBtn);
    buttons->addStretch(1);
    buttons->addWidget(RulesBtn);
    buttons->addWidget(CloseBtn);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(SummaryLbl);
    layout->addWidget(AlarmTable, 1);
    layout->addLayout(buttons);
    resize(800, 260);  // every column at its usual width

    connect(AckBtn, &QPushButton::clicked, this, &TAlarmList::AcknowledgeChosen);
    connect(AckAllBtn, &QPushButton::clicked, &engine_, &AlarmEngine::AcknowledgeAll);
    // The mute button only asks the announcer; its checked state follows back through
    // MutedChanged.
    connect(MuteBtn, &QPushButton::toggled, this, [this](bool on) {
        if (announcer_) announcer_->SetMuted(on);
    });
    if (announcer_)
        connect(announcer_, &AlarmAnnouncer::MutedChanged, this, [this](bool muted) {
            // The blocker stops setChecked from emitting toggled, which would call SetMuted again
            // with the value just reported.
            const QSignalBlocker block(MuteBtn);
            MuteBtn->setChecked(muted);
            SyncButtons();
        });
    connect(Shelve15, &QAction::triggered, this,
            [this] { ShelveChosen(AlarmEngine::ShelveShortMs); });
    connect(Shelve60, &QAction::triggered, this,
            [this] { ShelveChosen(AlarmEngine::ShelveLongMs); });
    connect(ShelveUntilEnd, &QAction::triggered, this, [this] { ShelveChosen(std::nullopt); });
    connect(Unshelve, &QAction::triggered, this, [this] {
        // indexOfTopLevelItem gives -1 with no current item; SyncButtons keeps this action
        // disabled unless a shelved row is chosen.
        engine_.Unshelve(AlarmTable->indexOfTopLevelItem(AlarmTable->currentItem()));
    });
    connect(RulesBtn, &QPushButton::clicked, this, &TAlarmList::RulesWanted);
    connect(CloseBtn, &QPushButton::clicked, this, &QWidget::close);
    connect(AlarmTable, &QTreeWidget::currentItemChanged, this, &TAlarmList::SyncButtons);
    // Changed always refreshes, even while hidden, so the window opens on current rows; Looked
    // refreshes only a shown window.
    connect(&engine_, &AlarmEngine::Changed, this, &TAlarmList::Refresh);
    connect(&engine_, &AlarmEngine::Looked, this, [this] {
        if (isVisible()) Refresh();
    });

    // formState_ must exist before ShowList calls Restore and before closeEvent calls Save.
    formState_ = std::make_unique<FormState>(ini, "AlarmList", this, true);
    Refresh();
}

TAlarmList::~TAlarmList() = default;

void TAlarmList::ShowList() {
    // The saved place is restored on the first showing only; later showings leave the window where
    // the operator left it.
    if (!placed_) {
        placed_ = true;
        if (!formState_->Restore() && parentWidget()) CentreOver(this, parentWidget());
    }
    show();
    raise();
    activateWindow();
    Refresh();
    // The keyboard starts on the alarm that asks most.
    const int most = engine_.MostSevere();
    // A negative MostSevere falls back to row 0; an empty table gives no item, so no row becomes
    // current.
    if (QTreeWidgetItem *item = AlarmTable->topLevelItem(most >= 0 ? most : 0))
        AlarmTable->setCurrentItem(item);
    AlarmTable->setFocus(Qt::OtherFocusReason);
}

void TAlarmList::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // Also covers a plain show() that does not go through ShowList.
    Refresh();
}

void TAlarmList::closeEvent(QCloseEvent *event) {
    formState_->Save();
    QWidget::closeEvent(event);
}

bool TAlarmList::eventFilter(QObject *watched, QEvent *event) {
    // Return and Enter are consumed, so the table never acts on them itself.
    if (watched == AlarmTable && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            AcknowledgeChosen();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TAlarmList::AcknowledgeChosen() {
    const int row = AlarmTable->indexOfTopLevelItem(AlarmTable->currentItem());
    // With no current item the row is -1 and nothing is acknowledged.
    if (row >= 0) engine_.Acknowledge(row);
}

void TAlarmList::ShelveChosen(std::optional<qint64> forMs) {
    const int row = AlarmTable->indexOfTopLevelItem(AlarmTable->currentItem());
    if (row >= 0) engine_.Shelve(row, forMs);
}

void TAlarmList::Refresh() {
    const QList<AlarmRule> &rules = engine_.Rules();
    // Existing items are reused and only the surplus removed or the shortfall added, so the
    // current row and scroll position survive each refresh.
    while (AlarmTable->topLevelItemCount() > rules.size())
        delete AlarmTable->takeTopLevelItem(AlarmTable->topLevelItemCount() - 1);
    while (AlarmTable->topLevelItemCount() < rules.size())
        AlarmTable->addTopLevelItem(new QTreeWidgetItem);
    int asking = 0;
    int holding = 0;
    int shelved = 0;
    bool textsChanged = false;
    for (int i = 0; i < rules.size(); ++i) {
        const AlarmRule &r = rules[i];
        const AlarmEngine::Status s = engine_.StatusOf(i);
        QTreeWidgetItem *item = AlarmTable->topLevelItem(i);
        // The texts follow the Column enum order, MeterCol to AckedCol.
        const QString texts[] = {
            r.MeterText(),
            r.Enabled ? AlarmLimitsText(r) : tr("%1 (off)").arg(AlarmLimitsText(r)),
            AlarmStateText(s),
            // A value is shown only while it is current.
            s.hasValue && !s.radioLost && !s.noData ? AlarmValueText(s.value, r)
            : s.radioLost                           ? tr("radio lost")
                                                    : QStringLiteral("--"),
            TimeText(s.raisedAt),
            TimeText(s.clearedAt),
            TimeText(s.acknowledgedAt),
        };
        // Only changed cells are set; textsChanged records whether columns need measuring again.
        for (int c = 0; c < int(std::size(texts)); ++c)
            if (item->text(c) != texts[c]) {
                item->setText(c, texts[c]);
                textsChanged = true;
            }
        // An alarm asks for acknowledgement while Raised or Cleared; holding counts Raised or
        // Acknowledged. With one Raised and one Acknowledged rule, asking is 1 and holding is 2,
        // and the summary reports the one waiting.
        const bool alarm = s.state == AlarmState::Raised || s.state == AlarmState::Cleared;
        // The words say it; the colour and weight help it stand out.
        QFont f = AlarmTable->font();
        f.setBold(alarm);
        const QBrush ink =
            alarm
                ? QBrush(ReadableShade(colours_.alarm, AlarmTable->palette().color(QPalette::Base)))
                : QBrush();
        // Fonts and brushes are compared before being set, so unchanged items are not touched on
        // each refresh.
        for (int c = 0; c < int(std::size(texts)); ++c) {
            if (item->font(c) != f) item->setFont(c, f);
            if (item->foreground(c) != ink) item->setForeground(c, ink);
        }
        if (alarm) ++asking;
        if (s.shelved) ++shelved;
        if (s.state == AlarmState::Raised || s.state == AlarmState::Acknowledged) ++holding;
    }
    QString summary;
    // The first case that holds wins: no rules, then alarms asking, then alarms holding, then
    // shelved rules, then all rules watching.
    if (rules.isEmpty())
        summary = tr("No alarm rules. Add them with Rules... or Settings > Alarms...");
    else if (asking > 0)
        summary = tr("%n alarm(s) waiting for acknowledgement", nullptr, asking);
    else if (holding > 0)
        summary = tr("%n alarm(s) acknowledged and still holding", nullptr, holding);
    else if (shelved > 0)
        summary = tr("No alarm asking: %n rule(s) shelved", nullptr, shelved);
    else
        summary = tr("No alarm: %n rule(s) watching", nullptr, int(rules.size()));
    if (SummaryLbl->text() != summary) SummaryLbl->setText(summary);
    // Columns grow to fit what they show but never shrink under the operator's eyes; measured
    // only when a text changed (the list is refreshed four times a second while it is shown).
    if (textsChanged)
        for (int c = 0; c < AlarmTable->columnCount(); ++c) {
            // For example, a column 120 wide whose contents now need 90 is set back to 120, while
            // one whose contents need 150 grows to 150.
            const int had = AlarmTable->columnWidth(c);
            AlarmTable->resizeColumnToContents(c);
            if (AlarmTable->columnWidth(c) < had) AlarmTable->setColumnWidth(c, had);
        }
    SyncButtons();
}

void TAlarmList::SyncButtons() {
    const int row = AlarmTable->indexOfTopLevelItem(AlarmTable->currentItem());
    const AlarmState st = engine_.StatusOf(row).state;
    AckBtn->setEnabled(row >= 0 && (st == AlarmState::Raised || st == AlarmState::Cleared));
    bool any = false;
    // Stops at the first alarm that asks for acknowledgement.
    for (int i = 0; i < engine_.count() && !any; ++i) {
        const AlarmState s = engine_.StatusOf(i).state;
        any = s == AlarmState::Raised || s == AlarmState::Cleared;
    }
    AckAllBtn->setEnabled(any);
    const AlarmEngine::Status chosen = engine_.StatusOf(row);
    ShelveBtn->setEnabled(row >= 0);
    for (QAction *a : {Shelve15, Shelve60, ShelveUntilEnd})
        a->setEnabled(row >= 0 && chosen.refused.isEmpty());
    Unshelve->setEnabled(row >= 0 && chosen.shelved);
    // Mute is enabled while the sound repeats, and also while muted, so the operator can always
    // unmute.
    MuteBtn->setEnabled(announcer_ && (announcer_->Sounding() || announcer_->Muted()));
}

void TAlarmList::ApplyColours(const ColorScheme &scheme) {
    // The scheme is stored before Refresh, which reads colours_.alarm for the alarm rows.
    colours_ = scheme;
    Refresh();
}
