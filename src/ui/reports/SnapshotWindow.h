// The snapshot window: shows the report that SnapshotReport builds, lets it be edited in place
// and printed. Built afresh each time the window goes from hidden to shown.
#pragma once

#include <QByteArray>
#include <QLocale>
#include <QPrinter>
#include <functional>
#include <memory>

#include "reports/SnapshotReport.h"
#include "ui/common/FormState.h"
#include "ui/reports/ReportWindow.h"

class IniFile;
class QTextEdit;

class TSnapShot : public ReportWindow {
    Q_OBJECT

public:
    // mainWindow: the window whose always-on-top style is copied at each show, and the parent;
    // may be null. apiVersionText is read when the report reaches its API version line.
    TSnapShot(const MeterTable &meters, const RadioTable &radios,
              std::function<QByteArray()> apiVersionText,
              SnapshotReport::CommandFunction sendCommand, IniFile &ini, QWidget *mainWindow);

    // Shows the window, or brings it to the front when it is already shown or being built.
    void ShowReport();
    bool Building() const { return building_; }

    // Prints the report as it stands (edits included), titled for the current date and time.
    bool PrintReport(QPrinter &printer) { return PrintText(printer); }

    // The thousands separator of the readings; the system's (see ReportGroupSeparator) unless set.
    QString GroupSeparator = ReportGroupSeparator();

    QTextEdit *RptMemo = nullptr;

    void setVisible(bool visible) override;

signals:
    // The report is complete in RptMemo.
    void ReportBuilt();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    QString JobTitle() const override;

private:
    void FormShow();
    int TitleLineWidth() const;
    void ApplyMainStyle();
    void AppendLines(const SnapshotReport &report, int from);

    const MeterTable &meters_;
    const RadioTable &radios_;
    std::function<QByteArray()> apiVersionText_;
    SnapshotReport::CommandFunction sendCommand_;
    QWidget *mainWindow_;
    FormState formState_;
    std::unique_ptr<SnapshotReport> report_;  // the report being built, or the last one
    int linesShown_ = 0;
    bool building_ = false;
    bool shownOnce_ = false;
};
