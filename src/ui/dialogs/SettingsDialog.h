// The settings dialog: reading and start-up options. No Cancel: each change goes to the settings
// store, which writes it at once and announces it to whatever it affects; "OK" only closes.
#pragma once

#include <QDialog>

#include "base/Settings.h"
#include "ui/common/FormState.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QGroupBox;
class QPushButton;
class RangeSpinBox;

class TSetupDlg : public QDialog {
    Q_OBJECT

public:
    // mainWindow: the parent, over which the dialog is centred until its placement is saved.
    TSetupDlg(Settings &settings, QWidget *mainWindow);

    // Shows mode as the chosen response, without running the response handler again.
    void SetResponseItem(int mode);

    QGroupBox *MeterResponseGrp = nullptr;
    QGroupBox *ResponseGrp = nullptr;
    QButtonGroup *ResponseButtons = nullptr;  // ids 0 Normal, 1 Averaged, 2 Peak Hold
    RangeSpinBox *AverageCntEdit = nullptr;
    RangeSpinBox *PeakHoldEdit = nullptr;
    RangeSpinBox *DpEdit = nullptr;
    RangeSpinBox *FontSizeEdit = nullptr;
    QGroupBox *RadioDiscoveryGrp = nullptr;
    QCheckBox *AutoRunSingleChk = nullptr;
    QCheckBox *StayOnTopChk = nullptr;
    QCheckBox *PlotEnableChk = nullptr;
    QLabel *ColoursLbl = nullptr;
    QComboBox *ColoursCombo = nullptr;  // "Colours:" System, Light, Dark
    QPushButton *OKBtn = nullptr;

    void setVisible(bool visible) override;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void BuildControls();
    void FormShow();
    void AverageCntEditChange(int value);
    void PeakHoldEditChange(int value);
    void DpEditChange(int value);
    void FontSizeEditChange(int value);
    void ResponseGrpClick(int index);
    void AutoRunSingleChkClick(bool checked);
    void StayOnTopChkClick(bool checked);
    void PlotEnableChkClick(bool checked);
    void OKBtnClick();

    Settings &settings_;
    QWidget *mainWindow_;
    FormState formState_;
};
