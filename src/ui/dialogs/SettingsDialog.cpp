/*
 * Builds the fixed-layout settings window and writes each control's change straight to the
 * Settings store, one handler per control. Controls are placed and given design values in
 * BuildControls before any signal is connected, so building writes nothing. Each showing runs
 * FormShow, which loads the store's values with the controls' signals blocked so nothing is
 * written back. The response choice is shown separately through SetResponseItem. formState_
 * restores the window's placement before it appears and saves it when the program hides it.
 */
#include "ui/dialogs/SettingsDialog.h"

#include "ui/common/FitText.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHideEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QSignalBlocker>

#include "ui/common/ColorScheme.h"
#include "ui/common/RangeSpinBox.h"

namespace {

// Design size. BuildControls makes it taller when the right column needs it, and GrowToFit
// enlarges it for the desktop font.
constexpr QSize ClientSize(424, 144);
constexpr int EditLeft = 200;  // number boxes, in the "Meter " group
constexpr int EditWidth = 48;
constexpr int EditHeight = 21;
constexpr int LabelGap = 4;  // between a label's right end and its box
constexpr int RightColumn = 279;
constexpr int RightWidth = 138;

// Places a right-aligned caption ending LabelGap before the box, with the box at EditLeft, on one
// row of group. With these values the caption spans x 8 to 196 and the box spans x 200 to 248. The
// design value is set before any handler is connected.
RangeSpinBox *NumberBox(QWidget *group, int top, int lowest, int highest, int design,
                        const QString &caption, const char *name) {
    auto *label = new QLabel(caption, group);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setGeometry(8, top, EditLeft - LabelGap - 8, EditHeight);
    auto *box = new RangeSpinBox(lowest, highest, group);
    box->setObjectName(QString::fromLatin1(name));
    box->setGeometry(EditLeft, top, EditWidth, EditHeight);
    box->setValue(design);
    label->setBuddy(box);
    return box;
}

}  // namespace

// Not modal and kept above other windows; setFixedSize stops the user from resizing it.
TSetupDlg::TSetupDlg(Settings &settings, QWidget *mainWindow)
    : QDialog(mainWindow, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint |
                              Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      settings_(settings),
      mainWindow_(mainWindow),
      formState_(settings.Ini(), "Setup", this, false) {
    setObjectName(QStringLiteral("SetupDlg"));
    setWindowTitle(tr("Dorv Meter Settings"));
    setModal(false);
    setFixedSize(ClientSize);
    setSizeGripEnabled(false);
    BuildControls();

    connect(AverageCntEdit, &QSpinBox::valueChanged, this, &TSetupDlg::AverageCntEditChange);
    connect(PeakHoldEdit, &QSpinBox::valueChanged, this, &TSetupDlg::PeakHoldEditChange);
    connect(DpEdit, &QSpinBox::valueChanged, this, &TSetupDlg::DpEditChange);
    connect(FontSizeEdit, &QSpinBox::valueChanged, this, &TSetupDlg::FontSizeEditChange);
    // idToggled also fires for the button being unchecked, so only the newly checked id is
    // written.
    connect(ResponseButtons, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
        if (checked) ResponseGrpClick(id);
    });
    connect(AutoRunSingleChk, &QCheckBox::toggled, this, &TSetupDlg::AutoRunSingleChkClick);
    connect(StayOnTopChk, &QCheckBox::toggled, this, &TSetupDlg::StayOnTopChkClick);
    connect(PlotEnableChk, &QCheckBox::toggled, this, &TSetupDlg::PlotEnableChkClick);
    connect(OKBtn, &QPushButton::clicked, this, &TSetupDlg::OKBtnClick);
    // Writes the combo's index as the colours setting; FormShow maps the stored value back through
    // ColorScheme::ChoiceOf.
    connect(ColoursCombo, &QComboBox::currentIndexChanged, this,
            [this](int index) { settings_.Set(SettingKey::Colours, index); });
}

void TSetupDlg::BuildControls() {
    MeterResponseGrp = new QGroupBox(tr("Meter "), this);
    MeterResponseGrp->setObjectName(QStringLiteral("MeterResponseGrp"));
    MeterResponseGrp->setGeometry(8, 8, 265, 125);

    ResponseGrp = new QGroupBox(tr("Response"), MeterResponseGrp);
    ResponseGrp->setObjectName(QStringLiteral("ResponseGrp"));
    ResponseGrp->setGeometry(13, 18, 83, 77);
    ResponseButtons = new QButtonGroup(this);
    const QString items[] = {tr("Normal"), tr("Averaged"), tr("Peak Hold")};
    for (int i = 0; i < 3; ++i) {
        auto *button = new QRadioButton(items[i], ResponseGrp);
        button->setGeometry(8, 17 + i * 19, 72, 17);
        ResponseButtons->addButton(button, i);
    }
    // Checked before idToggled is connected, so nothing is written. FormShow leaves the response
    // buttons alone, and SetResponseItem shows the stored choice.
    ResponseButtons->button(0)->setChecked(true);

    AverageCntEdit = NumberBox(MeterResponseGrp, 14, 0, Settings::MaxAvgSize, 100,
                               tr("Average Points:"), "AverageCntEdit");
    PeakHoldEdit =
        NumberBox(MeterResponseGrp, 41, 0, 100, 10, tr("Peak Hold Sec: "), "PeakHoldEdit");
    DpEdit = NumberBox(MeterResponseGrp, 68, 0, 2, 2, tr("Decimal Points:"), "DpEdit");
    FontSizeEdit =
        NumberBox(MeterResponseGrp, 95, 0, 100, 26, tr("Meter Font Size:"), "FontSizeEdit");

    // The right column: the group sized to hold its box below its title (with whatever font
    // the desktop has), the other controls below it.
    RadioDiscoveryGrp = new QGroupBox(tr("Radio Discovery"), this);
    RadioDiscoveryGrp->setObjectName(QStringLiteral("RadioDiscoveryGrp"));
    RadioDiscoveryGrp->setGeometry(RightColumn, 8, RightWidth, 49);
    AutoRunSingleChk = new QCheckBox(tr("Connect First Found"), RadioDiscoveryGrp);
    AutoRunSingleChk->setObjectName(QStringLiteral("AutoRunSingleChk"));
    const QRect inside = RadioDiscoveryGrp->contentsRect();
    const QSize chk = AutoRunSingleChk->sizeHint();
    // Keeps the box inside the group's contents, at least 8 from the left and 18 from the top, and
    // at most the column width less 12.
    AutoRunSingleChk->setGeometry(qMax(inside.left() + 4, 8), qMax(inside.top() + 2, 18),
                                  qMin(chk.width(), RightWidth - 12), chk.height());
    // Height is the box's bottom edge, plus the group's frame below its contents, plus 4, with a
    // floor of 49. Example: a 17-pixel box at 18 in contents ending 2 pixels above the edge gives
    // 34 + 1 + 2 + 4 = 41, so 49 is kept.
    RadioDiscoveryGrp->setFixedHeight(qMax(49, AutoRunSingleChk->geometry().bottom() + 1 +
                                                   RadioDiscoveryGrp->height() - inside.bottom() -
                                                   1 + 4));

    // Each control below starts after the previous one, and each check box advances y by at least
    // 23, the design's spacing.
    int y = RadioDiscoveryGrp->geometry().bottom() + 1 + 6;
    StayOnTopChk = new QCheckBox(tr("Always On Top"), this);
    StayOnTopChk->setObjectName(QStringLiteral("StayOnTopChk"));
    StayOnTopChk->setGeometry(QRect(QPoint(RightColumn + 15, y), StayOnTopChk->sizeHint()));
    y += qMax(23, StayOnTopChk->height() + 4);
    PlotEnableChk = new QCheckBox(tr("Enable Strip Chart"), this);
    PlotEnableChk->setObjectName(QStringLiteral("PlotEnableChk"));
    PlotEnableChk->setGeometry(QRect(QPoint(RightColumn + 15, y), PlotEnableChk->sizeHint()));
    y += qMax(23, PlotEnableChk->height() + 4);

    ColoursLbl = new QLabel(tr("&Colours:"), this);
    ColoursLbl->setObjectName(QStringLiteral("ColoursLbl"));
    ColoursCombo = new QComboBox(this);
    ColoursCombo->setObjectName(QStringLiteral("ColoursCombo"));
    ColoursCombo->addItems({tr("System"), tr("Light"), tr("Dark")});
    ColoursLbl->setBuddy(ColoursCombo);
    // The combo fills the column from 4 pixels past the label's natural width to the column's
    // right edge.
    const int comboLeft = RightColumn + 15 + ColoursLbl->sizeHint().width() + 4;
    ColoursCombo->setGeometry(comboLeft, y, RightColumn + RightWidth - comboLeft,
                              ColoursCombo->sizeHint().height());
    ColoursLbl->setGeometry(RightColumn + 15, y, ColoursLbl->sizeHint().width(),
                            ColoursCombo->height());
    y += ColoursCombo->height() + 8;

    OKBtn = new QPushButton(tr("OK"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    // The dialog grows past the design height only when y exceeds 111, leaving room for OK's 25
    // pixels and an 8-pixel margin.
    const int height = qMax(ClientSize.height(), y + 25 + 8);
    OKBtn->setGeometry(ClientSize.width() - 8 - 75, height - 8 - 25, 75, 25);
    OKBtn->setDefault(true);
    setFixedSize(ClientSize.width(), height);

    // Laid out for the design's small face; larger as the desktop's font needs.
    GrowToFit(this);

    // OK comes first in the tab order, matching FormShow giving it the focus.
    QWidget *order[] = {OKBtn,
                        ResponseButtons->button(0),
                        ResponseButtons->button(1),
                        ResponseButtons->button(2),
                        AverageCntEdit,
                        PeakHoldEdit,
                        DpEdit,
                        FontSizeEdit,
                        AutoRunSingleChk,
                        StayOnTopChk,
                        PlotEnableChk,
                        ColoursCombo};
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
}

void TSetupDlg::SetResponseItem(int mode) {
    QAbstractButton *button = ResponseButtons->button(mode);
    // An id outside 0 to 2 has no button and is ignored. A button that is already checked needs
    // nothing.
    if (!button || button->isChecked()) return;
    // Blocking the group stops idToggled, so ResponseGrpClick does not write the setting back. The
    // group's exclusivity still unchecks the previously checked button.
    const QSignalBlocker block(ResponseButtons);
    button->setChecked(true);
}

void TSetupDlg::setVisible(bool visible) {
    // Runs only on a change from hidden to shown and before Qt shows the window, so the dialog
    // never appears at its old spot first.
    if (visible && !isVisible()) {
        // Placed before it appears: where the user left it, else over the main window.
        if (!formState_.Restore()) CentreOver(this, mainWindow_);
    }
    QDialog::setVisible(visible);
}

void TSetupDlg::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    // Only a show by the program reloads the controls. A show by the window system, such as a
    // restore after minimising, does not.
    if (!event->spontaneous()) FormShow();
}

void TSetupDlg::hideEvent(QHideEvent *event) {
    // Placement is saved only when the program hides the dialog, not when the window system does,
    // such as on minimising.
    if (!event->spontaneous()) formState_.Save();
    QDialog::hideEvent(event);
}

void TSetupDlg::FormShow() {
    // The controls only take the settings' values here; nothing is applied or written again.
    const SettingValues &c = settings_.Values();
    // Without these blockers, each setValue or setChecked would run its handler and write the
    // value back to the store.
    const QSignalBlocker b1(AverageCntEdit), b2(PeakHoldEdit), b3(AutoRunSingleChk),
        b4(StayOnTopChk), b5(FontSizeEdit), b6(DpEdit), b7(PlotEnableChk), b8(ColoursCombo);
    AverageCntEdit->setValue(c.AvgSize);
    PeakHoldEdit->setValue(c.HoldTime);
    AutoRunSingleChk->setChecked(c.AutoRun);
    StayOnTopChk->setChecked(c.StayOnTop);
    FontSizeEdit->setValue(c.FontSize);
    DpEdit->setValue(c.DecimalPoints);
    PlotEnableChk->setChecked(c.ChartEnabled);
    ColoursCombo->setCurrentIndex(int(ColorScheme::ChoiceOf(c.Colours)));
    // OK is first in the tab order, and where the keyboard starts.
    OKBtn->setFocus(Qt::OtherFocusReason);
}

void TSetupDlg::AverageCntEditChange(int value) {
    // The return stops this outer call from writing again after the nested call has written the
    // maximum.
    if (value > Settings::MaxAvgSize) {
        AverageCntEdit->setValue(Settings::MaxAvgSize);  // runs this handler with 500
        return;
    }
    // A negative value typed on the way to a valid one never reaches the averaging.
    settings_.Set(SettingKey::AvgSize, qBound(0, value, Settings::MaxAvgSize));
}

// Unlike the average, peak hold, decimal points and font size are passed on as the box gives them.
void TSetupDlg::PeakHoldEditChange(int value) {
    settings_.Set(SettingKey::HoldTime, value);
}

void TSetupDlg::DpEditChange(int value) {
    settings_.Set(SettingKey::DecimalPoints, value);
}

void TSetupDlg::FontSizeEditChange(int value) {
    settings_.Set(SettingKey::FontSize, value);
}

void TSetupDlg::ResponseGrpClick(int index) {
    settings_.Set(SettingKey::Response, index);
}

void TSetupDlg::AutoRunSingleChkClick(bool checked) {
    settings_.Set(SettingKey::AutoRun, checked);
}

void TSetupDlg::StayOnTopChkClick(bool checked) {
    settings_.Set(SettingKey::StayOnTop, checked);
}

void TSetupDlg::PlotEnableChkClick(bool checked) {
    settings_.Set(SettingKey::ChartEnabled, checked);
}

void TSetupDlg::OKBtnClick() {
    // close() hides the dialog through the program, so hideEvent saves its placement; the settings
    // are already stored.
    close();
}
