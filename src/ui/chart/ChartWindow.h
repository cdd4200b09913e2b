// The chart window: the plot, a three-pane status bar and the plot's popup menu. It shows the
// StripChart model in words and colours of its own, sends it keys, menu commands and mouse view
// changes, redraws at the pace its plot's ChartPacer sets, and prints the chart.
#pragma once

#include <QLabel>
#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>

#include "chart/StripChart.h"

#include "ui/common/ColorScheme.h"
#include "ui/common/FormState.h"

class ChartCsvExport;
class ChartPlot;
class IniFile;
class QAction;
class QMenu;
class QPrinter;
class QProgressDialog;
class QTimer;
class TPlotDlg;

// A status pane that reports clicks.
class ClickLabel : public QLabel {
    Q_OBJECT

public:
    using QLabel::QLabel;

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
};

class TPlot : public QWidget {
    Q_OBJECT

public:
    static constexpr int ClientWidth = 752;
    static constexpr int ClientHeight = 339;

    // Shows chart, and shows itself when the chart asks to be reopened; while shown, its plot
    // paces the chart's sample clock. section: where its placement is kept in the settings file;
    // empty keeps none (its owner keeps it).
    TPlot(StripChart &chart, IniFile &ini, QWidget *mainWindow,
          const QByteArray &section = "Chart");
    ~TPlot() override;

    ChartPlot *XYplot = nullptr;
    QWidget *StatusBar = nullptr;
    QLabel *StatusPane = nullptr;
    QLabel *RatePane = nullptr;
    ClickLabel *ScrollPane = nullptr;
    QMenu *image = nullptr;
    QAction *Active1 = nullptr;
    QAction *AutoScroll1 = nullptr;
    QAction *Clear1 = nullptr;
    QAction *Reset1 = nullptr;
    QAction *Print1 = nullptr;
    QAction *SaveAs1 = nullptr;
    QAction *Settings1 = nullptr;
    TPlotDlg *PlotDlg = nullptr;
    // Writes CSV files in slices between the window's other events.
    ChartCsvExport *CsvExport = nullptr;

    // What "Save As..." writes, by the file type chosen in its dialog.
    enum class SaveFormat { Png, Pdf, CsvView, CsvWhole };
    static QStringList SaveFilters();  // in the order of SaveFormat, in the user's language
    // What a name typed in Save As is saved as: its suffix picks the format; a name without one
    // gets the chosen type's; one with a suffix of no format of ours is asked about first
    // (ask), offering the chosen type with its suffix added.
    struct SaveChoice {
        QString path;
        SaveFormat format;
        bool ask;
    };
    static SaveChoice ChooseSaveFormat(const QString &typed, SaveFormat chosen);

    // The chart's colours and the status bar's, from the scheme.
    void ApplyColours(const ColorScheme &scheme);

    void FormShow();
    void FormClose();
    void imagePopup();
    void Active1Click();
    void AutoScroll1Click();
    void ScrollPaneClick();
    void Clear1Click();
    void Reset1Click();
    void Print1Click();
    void SaveAs1Click();
    void Settings1Click();
    void ToggleActive();
    void SetAutoScroll(bool on);
    void ToggleAutoScroll();
    // Every key pressed in the window comes here first and goes no further.
    void FormKeyDown(int key, Qt::KeyboardModifiers modifiers);
    void XYplotMouseMoveDataView();

    // Shows the window, or brings it to the front when it is shown already.
    void ShowChartWindow();

    // The status bar's texts, worded from the chart's status.
    static QString StatusText(const ChartStatus &status);
    static QString RateText(std::optional<qint32> rate);
    static QString ScrollText(bool autoScroll);
    // "<d> d <h> h <m> m " for a buffer time in seconds, the minutes rounded.
    static QString BufferTimeText(qint64 seconds);
    // Whether the chart counts as sampling, for "Active".
    bool ActiveFlag() const { return active_; }

    // The printer "Print" uses, made on first use.
    QPrinter &Printer();
    // Job name, landscape, one-inch margins.
    static void PreparePrinter(QPrinter &printer);
    // Prints the chart on one page; false, with the reason in error, when the printer could not
    // start or finish.
    bool PrintChart(QPrinter &printer, QString *error = nullptr);
    // The print dialog accepted: prints, and shows a failure without holding up the window.
    void PrintAccepted(QPrinter *printer);
    // Shows an error in a message box modal to this window, opened without an event loop of
    // its own.
    void ShowError(const QString &text);
    // Writes the chart to path as format; a CSV file is written over the following events, with
    // a progress dialog that can cancel it, and "Save As..." waits for it.
    void SaveChartAs(const QString &path, SaveFormat format);

    // Whole redraws of the plot since the window was made (the axes or the view changed), and
    // repaints of only the part of the trace that new points changed.
    int RedrawCount() const { return redraws_; }
    int RepaintCount() const { return repaints_; }
    // A change waits for its redraw.
    bool RedrawPending() const;

protected:
    void setVisible(bool visible) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void BuildMenu();
    void BuildStatusBar();
    void RefreshStatus();
    void ScheduleRedraw();
    void FollowSample();
    void RedrawIfChanged();
    void MarkRedrawn();
    ChartPacer &Pacer();
    qint64 ClockMs() const;
    void SaveAsChosen(const QString &path, SaveFormat format);
    void CsvSaveFinished(int outcome, const QString &error);

    StripChart &chart_;
    QWidget *mainWindow_;
    FormState formState_;
    bool keepsPlacement_ = true;
    ColorScheme colours_ = ColorScheme::Light();
    bool shownOnce_ = false;
    std::unique_ptr<QPrinter> printer_;
    QPointer<QProgressDialog> progress_;  // of the CSV file being written
    QString csvPath_;
    QTimer *redrawTimer_ = nullptr;
    quint64 drawnRevision_ = ~quint64(0);
    int redraws_ = 0;
    int repaints_ = 0;
    bool active_ = false;
};
