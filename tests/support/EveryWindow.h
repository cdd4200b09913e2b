// Every window of the program, opened as the user opens it, for the tests that go through
// them all.
#pragma once

#include <QWidget>
#include <functional>

#include "ui/alarms/AlarmListWindow.h"
#include "ui/alarms/AlarmsDialog.h"
#include "ui/app/MainWindow.h"
#include "ui/chart/ChartSettingsDialog.h"
#include "ui/chart/ChartWindow.h"
#include "ui/dialogs/MonitorDialog.h"
#include "ui/dialogs/RadioListDialog.h"
#include "ui/dialogs/SettingsDialog.h"
#include "ui/meter/MeterWindow.h"
#include "ui/reports/OpNotesWindow.h"
#include "ui/reports/SnapshotWindow.h"

// Pairs a label with a function that opens one window through the main window, as its menu does,
// and returns it.
struct ProgramWindow {
    const char *name;
    std::function<QWidget *(TMain &)> show;
};

// Every window of the program, opened as the user opens it.
inline const ProgramWindow EveryWindow[] = {
    {"main", [](TMain &m) -> QWidget * { return &m; }},
    {"meter window", [](TMain &m) -> QWidget * { return m.NewMeterWindow(); }},
    {"chart",
     [](TMain &m) -> QWidget * {
         // The chart's menu handler opens the chart, and Plot holds it afterwards.
         m.Chart1Click();
         return m.Plot.get();
     }},
    {"chart settings",
     [](TMain &m) -> QWidget * {
         // The settings dialog is shown directly through Plot, so Plot must already exist, as
         // after the chart entry has run.
         m.Plot->PlotDlg->show();
         return m.Plot->PlotDlg;
     }},
    {"settings dialog",
     [](TMain &m) -> QWidget * {
         // Each remaining entry calls the main window's own handler, then returns the member that
         // handler fills.
         m.Setup1Click();
         return m.SetupDlg;
     }},
    {"alarms dialog",
     [](TMain &m) -> QWidget * {
         m.Alarms1Click();
         return m.AlarmsDlg;
     }},
    {"alarm list",
     [](TMain &m) -> QWidget * {
         m.AlarmList1Click();
         return m.AlarmList;
     }},
    {"station monitoring",
     [](TMain &m) -> QWidget * {
         m.Monitoring1Click();
         return m.MonitorDlg;
     }},
    {"snapshot",
     [](TMain &m) -> QWidget * {
         m.Snapshot1Click();
         return m.SnapShot;
     }},
    {"op notes",
     [](TMain &m) -> QWidget * {
         m.OpNotes1Click();
         return m.OpNotes;
     }},
    {"radio list",
     [](TMain &m) -> QWidget * {
         // The radio list opens through ShowRadioList and is kept in Discover.
         m.ShowRadioList();
         return m.Discover;
     }},
};
