// Settings > Station Monitoring...: whether and where the desktop program publishes the radio's
// meters (an MQTT broker, a Prometheus endpoint), with what it is doing now. OK takes the
// settings only when they make sense; the reason is shown in the dialog otherwise.
#pragma once

#include <QDialog>
#include <functional>

#include "monitor/MonitorConfig.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class QTimer;

class TMonitorDlg : public QDialog {
    Q_OBJECT

public:
    // commit: takes a changed configuration (saves it, restarts publishing); returns why it
    // could not be used, empty when it could. state: what publishing is doing, in words.
    TMonitorDlg(std::function<MonitorConfig()> config,
                std::function<QString(const MonitorConfig &)> commit,
                std::function<QString()> state, QWidget *parent = nullptr);

    QCheckBox *EnabledChk = nullptr;
    QLineEdit *BrokerEdit = nullptr;
    QLineEdit *PasswordEdit = nullptr;
    QLineEdit *PasswordFileEdit = nullptr;
    QLineEdit *PrefixEdit = nullptr;
    QLineEdit *DiscoveryEdit = nullptr;
    QLineEdit *MetricsEdit = nullptr;
    QSpinBox *PeriodSpin = nullptr;
    QLabel *StateLbl = nullptr;
    QLabel *ErrorLbl = nullptr;

    // Shows the settings as they stand.
    void ShowSettings();
    // The settings as the fields give them.
    MonitorConfig Config() const;
    void accept() override;

private:
    void ShowState();

    std::function<MonitorConfig()> config_;
    std::function<QString(const MonitorConfig &)> commit_;
    std::function<QString()> state_;
    MonitorConfig shown_;
    QTimer *refreshTimer_ = nullptr;
};
