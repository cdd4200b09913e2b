// The alarm list (Window > Alarms): every rule with its state, value and times, and the
// operator's answers to them: Acknowledge (the alarm chosen, or Enter on it), Acknowledge All,
// Mute Sound, and Shelve (the alarm chosen, for 15 minutes, an hour or until the program ends),
// each with its access key.
#pragma once

#include <QWidget>
#include <memory>

#include "alarms/AlarmEngine.h"
#include "ui/common/ColorScheme.h"

class AlarmAnnouncer;
class FormState;
class IniFile;
class QAction;
class QLabel;
class QPushButton;
class QTreeWidget;

class TAlarmList : public QWidget {
    Q_OBJECT

public:
    enum Column { MeterCol, WatchesCol, StateCol, ValueCol, RaisedCol, ClearedCol, AckedCol };

    TAlarmList(AlarmEngine &engine, AlarmAnnouncer *announcer, IniFile &ini,
               QWidget *parent = nullptr);
    ~TAlarmList() override;

    QLabel *SummaryLbl = nullptr;
    QTreeWidget *AlarmTable = nullptr;
    QPushButton *AckBtn = nullptr;
    QPushButton *AckAllBtn = nullptr;
    QPushButton *MuteBtn = nullptr;
    QPushButton *ShelveBtn = nullptr;
    QAction *Shelve15 = nullptr;
    QAction *Shelve60 = nullptr;
    QAction *ShelveUntilEnd = nullptr;
    QAction *Unshelve = nullptr;
    QPushButton *RulesBtn = nullptr;
    QPushButton *CloseBtn = nullptr;

    // Shows the window over its owner and gives the list the keyboard, on the alarm that asks
    // most.
    void ShowList();
    // Brings the rows up to date with the alarms.
    void Refresh();
    void ApplyColours(const ColorScheme &scheme);

Q_SIGNALS:
    // "Rules...": the rules dialog is wanted.
    void RulesWanted();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void AcknowledgeChosen();
    void ShelveChosen(std::optional<qint64> forMs);
    void SyncButtons();

    AlarmEngine &engine_;
    AlarmAnnouncer *announcer_;
    std::unique_ptr<FormState> formState_;
    ColorScheme colours_ = ColorScheme::Light();
    bool placed_ = false;
};
