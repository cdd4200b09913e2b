// Settings > Alarms...: the alarm rules, listed, added, edited and removed. As in the other
// settings dialogs each change is kept at once (through the owner's Commit); the rule editor
// alone has OK and Cancel, since a rule is only taken once its values make sense.
#pragma once

#include <QDialog>
#include <functional>

#include "alarms/AlarmRule.h"

class MeterTable;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

// One rule's editor.
class TAlarmRuleDlg : public QDialog {
    Q_OBJECT

public:
    // meters: the radio's meters, offered in the lists (any other meter may be typed in).
    TAlarmRuleDlg(const MeterTable &meters, QWidget *parent = nullptr);

    void SetRule(const AlarmRule &rule);
    // The rule as the fields give it; why it cannot be kept in *why (empty when it can).
    AlarmRule Rule(QString *why = nullptr) const;

    QComboBox *SourceCombo = nullptr;
    QComboBox *NameCombo = nullptr;
    QComboBox *NumberCombo = nullptr;
    QLineEdit *AboveEdit = nullptr;
    QLineEdit *BelowEdit = nullptr;
    QLineEdit *DeadbandEdit = nullptr;
    QLineEdit *DelayEdit = nullptr;
    QCheckBox *StaleChk = nullptr;
    QCheckBox *SoundChk = nullptr;
    QCheckBox *EnabledChk = nullptr;
    QLabel *ErrorLbl = nullptr;
    QPushButton *OKBtn = nullptr;

    // OK: taken only when the values make sense; else the reason is shown and the dialog stays.
    void accept() override;

private:
    void FillNames();
    void FillNumbers();

    const MeterTable &meters_;
};

class TAlarmsDlg : public QDialog {
    Q_OBJECT

public:
    // rules: the rules as they stand; commit: keeps a changed list (false when the settings
    // file could not be written; the change holds for this run all the same).
    TAlarmsDlg(const MeterTable &meters, std::function<QList<AlarmRule>()> rules,
               std::function<bool(const QList<AlarmRule> &)> commit, QWidget *parent = nullptr);

    QTreeWidget *RuleList = nullptr;
    QPushButton *AddBtn = nullptr;
    QPushButton *EditBtn = nullptr;
    QPushButton *RemoveBtn = nullptr;
    QPushButton *CloseBtn = nullptr;
    QLabel *ProblemLbl = nullptr;

    // The sections of the settings file that are not watched, listed after the rules.
    void SetRefused(std::function<QList<RefusedAlarmRule>()> refused);
    // Shows the list as the rules stand.
    void ShowRules();
    // The rule editor: a new rule (prefilled with meter, when given), or rule i.
    void AddRule(const AlarmRule &prefill = {});
    void EditRule(int i);
    void RemoveRule(int i);

    // Opens the editor for a rule on the meter (source, name, number): its first rule there,
    // or a new one prefilled with it.
    void RuleForMeter(const AlarmRule &meter);

    // The editor while it is open (tests).
    TAlarmRuleDlg *Editor() const { return editor_; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void Fill();
    void SyncButtons();
    // Opens the editor on rule; done(rule) once OK took it.
    void OpenEditor(const AlarmRule &rule, std::function<void(const AlarmRule &)> done);
    void Commit(const QList<AlarmRule> &rules);

    const MeterTable &meters_;
    std::function<QList<AlarmRule>()> rules_;
    std::function<bool(const QList<AlarmRule> &)> commit_;
    std::function<QList<RefusedAlarmRule>()> refused_;
    TAlarmRuleDlg *editor_ = nullptr;
};
