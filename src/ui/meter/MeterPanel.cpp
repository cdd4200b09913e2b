#include "ui/meter/MeterPanel.h"

#include <algorithm>
#include <cmath>

#include <QAbstractItemView>
#include <QAccessible>
#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLoggingCategory>
#include <QMenu>
#include <QShortcut>
#include <QToolButton>

#include "ui/common/FitText.h"
#include "ui/common/Fonts.h"
#include "ui/meter/LevelMeter.h"

Q_LOGGING_CATEGORY(lcPanel, "dorv.ui.panel")

namespace {
// Form geometry at 96 dots per inch.
constexpr int PanelMargin = 3;
constexpr int PanelHeight = 46;
constexpr int LevelLblLeft = 9;
constexpr int GaugeSideMargin = 3;
constexpr int BottomRowHeight = 45;
constexpr int ComboLefts[] = {8, 71, 157};
constexpr int ComboWidths[] = {57, 80, 49};
constexpr int ButtonLefts[] = {212, 250, 288};
constexpr int ButtonWidth = 32;
constexpr int ButtonHeight = 21;
constexpr int CaptionHeight = 15;  // a list's caption, above it
constexpr int MinGaugeHeight = 80;
// Largest readout size, as the settings dialog offers; a larger size from a hand-edited
// settings file would ask for glyphs far beyond any screen.
constexpr int MaxReadoutFontSize = 100;
// A screen reader hears a changing reading at most this often.
constexpr int AnnounceMs = 1000;
}  // namespace

MeterPanel::MeterPanel(MeterView &view, QWidget *parent) : QWidget(parent), View(view) {
    pacer_ = new FramePacer(this);
    BuildLayout();
    BuildPopup();
    announceTimer_.setSingleShot(true);
    announceTimer_.setInterval(AnnounceMs);
    connect(&announceTimer_, &QTimer::timeout, this, &MeterPanel::FlushAnnouncement);
    connect(&View, &MeterView::ListsChanged, this, &MeterPanel::MirrorCombos);
    connect(&View, &MeterView::RangeChanged, this, &MeterPanel::ApplyMeterRange);
    connect(&View, &MeterView::MeterChanged, this, &MeterPanel::ShowMeter);
    connect(&View, &MeterView::ReadingChanged, this, &MeterPanel::ShowReading);
    connect(&View, &MeterView::ButtonsChanged, this, &MeterPanel::SyncReadingButtons);
    connect(&View, &MeterView::ResponseChanged, this, [this] { ShowResponse(View.Response()); });
    connect(&View, &MeterView::StatusChanged, this, &MeterPanel::ShowFreshness);
    connect(&View, &MeterView::AlarmChanged, this, &MeterPanel::ShowAlarm);
    ApplyColours(colours_);
    ShowResponse(View.Response());
    MirrorCombos();
    ApplyMeterRange();
    NameGauge();
    ShowFreshness();
}

void MeterPanel::BuildLayout() {
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    // The panel's own background shows through, in the same colour: were the readout's panel
    // (or the gauge) opaque, a repaint of the panel's changed parts would leave them out.
    Panel1->setPalette(pal);
    LevelLbl = new ReadoutLabel(Panel1);
    LevelLbl->setObjectName(QStringLiteral("LevelLbl"));
    QFont readout = CourierFont();
    readout.setBold(true);
    LevelLbl->setFont(readout);
    LevelLbl->setTextFormat(Qt::PlainText);  // the units text comes from the radio
    LevelLbl->move(LevelLblLeft, 0);
    // Its name is the reading, renewed at most once a second (a label would announce every
    // new text); the description says what it is.
    LevelLbl->setAccessibleDescription(tr("Meter reading"));

    LevelLbl->SetFramePacer(pacer_);

    LevelMeterGauge = new LevelMeter(this);
    LevelMeterGauge->SetFramePacer(pacer_);
    LevelMeterGauge->setObjectName(QStringLiteral("LevelMeter"));
    LevelMeterGauge->SetMinimum(0);
    LevelMeterGauge->SetMaximum(1);

    const QString captions[] = {tr("Source"), tr("Name"), tr("Number")};
    // The captions with their access keys (Alt+O, Alt+M, Alt+U), unique in the window.
    const QString keyed[] = {tr("S&ource"), tr("Na&me"), tr("N&umber")};
    QComboBox **combos[] = {&SourceCombo, &NameCombo, &NumberCombo};
    const char *names[] = {"SourceCombo", "NameCombo", "NumberCombo"};
    for (int i = 0; i < 3; ++i) {
        auto *label = new QLabel(keyed[i], this);
        label->setObjectName(QStringLiteral("Label%1").arg(i + 1));
        auto *combo = new QComboBox(this);
        label->setBuddy(combo);
        combo->setObjectName(QLatin1String(names[i]));
        combo->setEditable(false);
        combo->setAccessibleName(captions[i]);
        combo->setSizeAdjustPolicy(QComboBox::AdjustToContentsOnFirstShow);
        combo->view()->setMinimumWidth(120);  // the drop-down may be wider than the box
        // Only the closed list: in a dropped-down one the arrows move through it and Enter picks.
        combo->installEventFilter(this);
        *combos[i] = combo;
    }
    setTabOrder(SourceCombo, NameCombo);
    setTabOrder(NameCombo, NumberCombo);
    connect(SourceCombo, &QComboBox::activated, &View, &MeterView::ChooseSource);
    connect(NameCombo, &QComboBox::activated, &View, &MeterView::ChooseName);
    connect(NumberCombo, &QComboBox::activated, &View, &MeterView::ChooseNumber);

    // Access keys Alt+D, Alt+I, Alt+X; each takes the focus in the tab order.
    const QString btnCaptions[] = {tr("&Delta"), tr("M&in"), tr("Ma&x")};
    QToolButton **buttons[] = {&DeltaBtn, &MinBtn, &MaxBtn};
    const char *btnNames[] = {"DeltaBtn", "MinBtn", "MaxBtn"};
    for (int i = 0; i < 3; ++i) {
        auto *b = new QToolButton(this);
        b->setObjectName(QLatin1String(btnNames[i]));
        b->setText(btnCaptions[i]);
        b->setCheckable(true);
        b->setFixedSize(ButtonWidth, ButtonHeight);
        b->setFocusPolicy(Qt::StrongFocus);
        b->installEventFilter(this);
        *buttons[i] = b;
    }
    setTabOrder(NumberCombo, DeltaBtn);
    setTabOrder(DeltaBtn, MinBtn);
    setTabOrder(MinBtn, MaxBtn);
    setTabOrder(MaxBtn, LevelMeterGauge);
    connect(DeltaBtn, &QToolButton::clicked, &View, &MeterView::DeltaBtnClick);
    connect(MinBtn, &QToolButton::clicked, &View, &MeterView::MinBtnClick);
    connect(MaxBtn, &QToolButton::clicked, &View, &MeterView::MaxBtnClick);
}

void MeterPanel::PopupAtFocus() {
    QWidget *at = focusWidget() && isAncestorOf(focusWidget()) ? focusWidget() : LevelMeterGauge;
    MainPop->popup(at->mapToGlobal(at->rect().center()));
}

void MeterPanel::BuildPopup() {
    // The keyboard's ways to the popup: the Menu key and Shift+F10.
    for (const QKeySequence &key :
         {QKeySequence(Qt::Key_Menu), QKeySequence(Qt::SHIFT | Qt::Key_F10)}) {
        auto *shortcut = new QShortcut(key, this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, &MeterPanel::PopupAtFocus);
    }
    MainPop = new QMenu(this);
    MainPop->setObjectName(QStringLiteral("MainPop"));
    // The arrows step over the heading (see eventFilter).
    MainPop->installEventFilter(this);
    QAction *heading = MainPop->addAction(tr("Meter Response"));
    heading->setObjectName(QStringLiteral("MeterResponse1"));
    heading_ = heading;
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    MainPop->addSeparator();
    auto *group = new QActionGroup(this);
    Fast1 = MainPop->addAction(tr("Normal"));
    Average1 = MainPop->addAction(tr("Averaged"));
    Peak1 = MainPop->addAction(tr("Peak Hold"));
    const char *names[] = {"Fast1", "Average1", "Peak1"};
    QAction *items[] = {Fast1, Average1, Peak1};
    for (int mode = 0; mode < 3; ++mode) {
        items[mode]->setObjectName(QLatin1String(names[mode]));
        items[mode]->setCheckable(true);
        group->addAction(items[mode]);
        connect(items[mode], &QAction::triggered, this,
                [this, mode] { View.SetResponseMode(mode); });
    }
    MainPop->addSeparator();
    AlarmOnMeter1 = MainPop->addAction(tr("&Alarm on this meter..."));
    AlarmOnMeter1->setObjectName(QStringLiteral("AlarmOnMeter1"));
    connect(AlarmOnMeter1, &QAction::triggered, this, &MeterPanel::AlarmWanted);
    connect(MainPop, &QMenu::aboutToShow, this, [this] {
        AlarmOnMeter1->setEnabled(!View.LastSource().isEmpty() || !View.LastName().isEmpty());
    });
}

QSize MeterPanel::minimumSizeHint() const {
    const int panelH = Panel1->height() > 0 ? Panel1->height() : PanelHeight;
    // The design's width: the bottom row and the margin it has at the left.
    const double grow = RowGrowth();
    const int rowRight = int(std::ceil((ButtonLefts[2] + ButtonWidth) * grow)) + 2 * PanelMargin;
    return {rowRight,
            2 * PanelMargin + panelH + MinGaugeHeight + int(std::ceil(BottomRowHeight * grow))};
}

int MeterPanel::DesignMinimumHeight() {
    return 2 * PanelMargin + PanelHeight + MinGaugeHeight + BottomRowHeight;
}

double MeterPanel::RowGrowth() const {
    double grow = 1.0;
    const auto need = [&grow](const QSize &room, int width, int height) {
        if (room.isValid())
            grow = std::max({grow, double(room.width()) / width, double(room.height()) / height});
    };
    const QComboBox *combos[] = {SourceCombo, NameCombo, NumberCombo};
    for (int i = 0; i < 3; ++i) {
        // A caption has the room up to the next one; a list, the design's height.
        const int next = i < 2 ? ComboLefts[i + 1] : ButtonLefts[0];
        if (const QLabel *l = findChild<QLabel *>(QStringLiteral("Label%1").arg(i + 1)))
            need(l->sizeHint(), next - ComboLefts[i] - 2, CaptionHeight);
        need({1, combos[i]->minimumSizeHint().height()}, 1, ButtonHeight + 1);
    }
    for (const QToolButton *b : {DeltaBtn, MinBtn, MaxBtn})
        need(TextRoom(b), ButtonWidth, ButtonHeight);
    return grow;
}

void MeterPanel::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    LayoutBottomRow();
}

void MeterPanel::LayoutBottomRow() {
    const int w = width();
    const int h = height();
    const int panelH = Panel1->height() > 0 ? Panel1->height() : PanelHeight;
    Panel1->setGeometry(PanelMargin, PanelMargin, qMax(0, w - 2 * PanelMargin), panelH);
    const int gaugeTop = PanelMargin + panelH + PanelMargin;
    const double grow = RowGrowth();
    const auto grown = [grow](int v) { return int(std::ceil(v * grow)); };
    const int rowTop = h - grown(BottomRowHeight);
    LevelMeterGauge->setGeometry(GaugeSideMargin, gaugeTop, qMax(0, w - 2 * GaugeSideMargin),
                                 qMax(0, rowTop - gaugeTop));
    QComboBox *combos[] = {SourceCombo, NameCombo, NumberCombo};
    for (int i = 0; i < 3; ++i) {
        combos[i]->setGeometry(grown(ComboLefts[i]), rowTop + grown(18), grown(ComboWidths[i]),
                               grown(ButtonHeight + 1));
        if (QLabel *l = findChild<QLabel *>(QStringLiteral("Label%1").arg(i + 1)))
            l->move(grown(ComboLefts[i]), rowTop + grown(3));
    }
    QToolButton *buttons[] = {DeltaBtn, MinBtn, MaxBtn};
    for (int i = 0; i < 3; ++i) {
        buttons[i]->setFixedSize(grown(ButtonWidth), grown(ButtonHeight));
        buttons[i]->move(grown(ButtonLefts[i]), rowTop + grown(18));
    }
}

void MeterPanel::changeEvent(QEvent *event) {
    QWidget::changeEvent(event);
    // The desktop's font changed: the row grows or shrinks with it, and the window with it.
    if (event->type() == QEvent::FontChange) {
        LayoutBottomRow();
        updateGeometry();
    }
}

bool MeterPanel::eventFilter(QObject *watched, QEvent *event) {
    if (watched == MainPop) {
        if (event->type() != QEvent::KeyPress) return false;
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key != Qt::Key_Up && key != Qt::Key_Down) return false;
        StepPopup(key == Qt::Key_Down ? 1 : -1);
        return true;
    }
    // The arrow keys never reach the closed lists, so the meter cannot be stepped by them.
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Left || key == Qt::Key_Up || key == Qt::Key_Right || key == Qt::Key_Down)
            return true;
    }
    return QWidget::eventFilter(watched, event);
}

void MeterPanel::StepPopup(int step) {
    // The heading says what the items are for and does nothing: it is no stop of the arrows,
    // so the first Down lands on a response. Disabled items are no stops either.
    QList<QAction *> stops;
    for (QAction *a : MainPop->actions())
        if (a != heading_ && !a->isSeparator() && a->isVisible() && a->isEnabled()) stops.append(a);
    if (stops.isEmpty()) return;
    const qsizetype at = stops.indexOf(MainPop->activeAction());
    qsizetype next = 0;
    if (at < 0)
        next = step > 0 ? 0 : stops.size() - 1;
    else
        next = (at + step + stops.size()) % stops.size();
    MainPop->setActiveAction(stops[next]);
}

void MeterPanel::ShowReading() {
    // The needle and the digits of one reading are painted together.
    const FramePacer::Batch together(pacer_);
    LevelMeterGauge->SetValue(View.GaugeValue());
    const QString text = View.ReadoutText();
    LevelLbl->ShowText(text);
    Announce(text);
}

void MeterPanel::ApplyMeterRange() {
    const TMeterRec *m = View.CurrentMeterRec();
    if (!m) {
        LevelMeterGauge->SetMinimum(0);
        LevelMeterGauge->SetMaximum(100);
        return;
    }
    LevelMeterGauge->SetMinimum(m->Low);
    LevelMeterGauge->SetMaximum(m->High);
}

void MeterPanel::MirrorCombos() {
    const MeterSelection &selection = View.Selection;
    const PickList *lists[] = {&selection.Sources, &selection.Names, &selection.Numbers};
    QComboBox *combos[] = {SourceCombo, NameCombo, NumberCombo};
    for (int i = 0; i < 3; ++i) {
        QComboBox *c = combos[i];
        const QSignalBlocker block(c);
        const QByteArrayList &items = lists[i]->items();
        bool same = c->count() == items.size();
        for (int k = 0; same && k < items.size(); ++k)
            same = c->itemText(k) == QString::fromLatin1(items[k]);
        if (!same) {
            // In one insertion: a radio with thousands of meters fills a list at once.
            QStringList texts;
            texts.reserve(items.size());
            for (const QByteArray &item : items)
                texts.append(QString::fromLatin1(item));
            c->clear();
            c->addItems(texts);
        }
        c->setCurrentIndex(lists[i]->chosen());
    }
}

void MeterPanel::ShowAlarm() {
    QList<LevelMeter::Zone> zones;
    constexpr double Far = 1e300;  // the band runs to the end of the scale
    for (const MeterView::AlarmLimit &l : View.AlarmLimits())
        zones.append(l.above ? LevelMeter::Zone{l.value, Far} : LevelMeter::Zone{-Far, l.value});
    LevelMeterGauge->SetAlarmZones(zones);
    const bool alarm = View.InAlarm();
    LevelMeterGauge->SetAlarm(alarm);
    QPalette pal = LevelLbl->palette();
    const QColor text = alarm ? colours_.alarm : colours_.readoutText;
    if (pal.color(QPalette::Active, QPalette::WindowText) != text) {
        for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive})
            pal.setColor(g, QPalette::WindowText, text);
        LevelLbl->setPalette(pal);
    }
}

void MeterPanel::ShowMeter() {
    ApplyMeterRange();
    NameGauge();
    SyncReadingButtons();
    if (View.CurrentMeter() < 1) LevelMeterGauge->SetValue(LevelMeterGauge->Minimum());
    ShowFreshness();
}

void MeterPanel::ShowResponse(ResponseMode mode) {
    switch (mode) {
        case ResponseMode::Normal:
            Fast1->setChecked(true);
            LevelMeterGauge->SetCaption(QString());
            break;
        case ResponseMode::Averaged:
            Average1->setChecked(true);
            LevelMeterGauge->SetCaption(tr("Averaging On"));
            break;
        case ResponseMode::PeakHold:
            Peak1->setChecked(true);
            LevelMeterGauge->SetCaption(tr("Peak Hold"));
            break;
        default:  // a number from a hand-edited file: reads as Normal, menu and caption stay
            break;
    }
}

void MeterPanel::SetReadoutFontSize(int size) {
    QFont f = LevelLbl->font();
    // The label is hidden below 3 points anyway.
    f.setPointSizeF(qBound(1, size, MaxReadoutFontSize) * DesktopFontScale());
    LevelLbl->setFont(f);
    LevelLbl->setVisible(size > 2);
    LevelLbl->adjustSize();
    Panel1->resize(Panel1->width(), LevelLbl->height() + 1);
    LayoutBottomRow();
    updateGeometry();  // a larger readout asks for a taller window
}

void MeterPanel::ApplyColours(const ColorScheme &scheme) {
    colours_ = scheme;
    // The readout panel and the captions of the lists: the lists and buttons keep the
    // desktop's own look.
    QPalette pal = palette();
    pal.setColor(QPalette::Window, scheme.readoutBackground);
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive}) {
        pal.setColor(g, QPalette::WindowText, scheme.readoutText);
    }
    pal.setColor(QPalette::Disabled, QPalette::WindowText, scheme.staleText);
    setPalette(pal);
    Panel1->setPalette(pal);
    for (QLabel *label : findChildren<QLabel *>())
        label->setPalette(pal);
    LevelMeterGauge->SetColours(scheme);
    ShowAlarm();
}

void MeterPanel::NameGauge() {
    // Named by what the meter measures, as the chart is; by its codes when the radio gives no
    // description (the gauge's description is its reading).
    const TMeterRec *m = View.CurrentMeterRec();
    const QString codes = m ? (m->Source.text() + QLatin1Char(' ') + m->Name.text() +
                               QLatin1Char(' ') + m->Number.text())
                                  .simplified()
                            : QString();
    const QString said = m ? m->Description.text().simplified() : QString();
    const QString meter = said.isEmpty() ? codes : said;
    LevelMeterGauge->setAccessibleName(meter.isEmpty() ? tr("Meter gauge")
                                                       : tr("%1 gauge").arg(meter));
}

void MeterPanel::Announce(const QString &reading) {
    // The dashes mean nothing read aloud.
    pending_ = reading == MeterView::NoNumber ? tr("No reading") : reading.simplified();
    if (!announceTimer_.isActive()) FlushAnnouncement();
}

void MeterPanel::FlushAnnouncement() {
    if (pending_ == announced_) return;
    announced_ = pending_;
    LevelLbl->setAccessibleName(announced_);
    LevelMeterGauge->SetReadoutText(announced_);
    QAccessibleValueChangeEvent changed(LevelMeterGauge, LevelMeterGauge->Value());
    QAccessible::updateAccessibility(&changed);
    announceTimer_.start();  // the next change waits its turn
}

void MeterPanel::SyncReadingButtons() {
    QToolButton *buttons[] = {DeltaBtn, MinBtn, MaxBtn};
    const ReadingPipeline &reading = View.Reading;
    const bool states[] = {reading.DeltaDown, reading.MinDown, reading.MaxDown};
    for (int i = 0; i < 3; ++i) {
        const QSignalBlocker block(buttons[i]);
        buttons[i]->setChecked(states[i]);
    }
}

void MeterPanel::ShowFreshness() {
    const QString text = View.ReadoutText();
    if (LevelLbl->text() != text) {
        LevelLbl->ShowText(text);
        Announce(text);
    }
    const bool dimmed = View.Dimmed();
    LevelLbl->setEnabled(!dimmed);
    LevelMeterGauge->setEnabled(!dimmed);
    // The dimmed look says it to the eye; the gauge's description says it to a screen reader,
    // which otherwise keeps reading the last value as if it were live.
    QString state;
    if (View.Session().status().state == RadioSession::State::Lost)
        state = tr("radio connection lost");
    else if (View.situation() == MeterView::Situation::Stale)
        state =
            tr("no data since %1")
                .arg(View.ReadingFreshness().LastValueTime().toString(QStringLiteral("HH:mm:ss")));
    LevelMeterGauge->SetStateText(state);
}
