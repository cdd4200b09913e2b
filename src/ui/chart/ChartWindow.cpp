#include "ui/chart/ChartWindow.h"

#include "base/Version.h"
#include "ui/common/Accessibility.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "chart/ChartCsvExport.h"
#include "chart/ChartPacer.h"
#include "ui/chart/ChartPlot.h"
#include "ui/chart/ChartSave.h"
#include "ui/chart/ChartSettingsDialog.h"
#include "ui/common/WinColor.h"

namespace {
constexpr int PanePadding = 3;
constexpr int RatePaneWidth = 90;
constexpr int ScrollPaneWidth = 84;

// The file type each format is saved with, in the order of SaveFormat.
const char *const SaveSuffixes[] = {"png", "pdf", "csv", "csv"};

void FitPaneWidth(QLabel *pane, const QString &widest, int designWidth) {
    pane->setText(widest);
    pane->setFixedWidth(std::max(designWidth, pane->sizeHint().width() + 2 * PanePadding));
    pane->clear();
}
}  // namespace

QStringList TPlot::SaveFilters() {
    return {tr("PNG image (*.png)"), tr("PDF document (*.pdf)"), tr("CSV, points in view (*.csv)"),
            tr("CSV, whole buffer (*.csv)")};
}

void ClickLabel::mousePressEvent(QMouseEvent *event) {
    if (event->button() == Qt::LeftButton) emit clicked();
    QLabel::mousePressEvent(event);
}

TPlot::TPlot(StripChart &chart, IniFile &ini, QWidget *mainWindow, const QByteArray &section)
    : QWidget(nullptr, Qt::Window),
      chart_(chart),
      mainWindow_(mainWindow),
      formState_(ini, section, this, true),
      keepsPlacement_(!section.isEmpty()) {
    MarkAsWindow(this);
    setWindowTitle(tr("Dorv Meter %1 Chart").arg(QLatin1String(ProductVersionText)));
    resize(ClientWidth, ClientHeight);

    XYplot = new ChartPlot(chart_, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(XYplot, 1);
    BuildStatusBar();
    layout->addWidget(StatusBar);
    BuildMenu();

    PlotDlg = new TPlotDlg(chart_, this);
    CsvExport = new ChartCsvExport(chart_.Channel, this);
    connect(CsvExport, &ChartCsvExport::Finished, this,
            [this](ChartCsvExport::Outcome outcome, const QString &error) {
                CsvSaveFinished(int(outcome), error);
            });

    redrawTimer_ = new QTimer(this);
    redrawTimer_->setTimerType(Qt::PreciseTimer);  // a coarse timer may fire early
    redrawTimer_->setSingleShot(true);
    connect(redrawTimer_, &QTimer::timeout, this, &TPlot::RedrawIfChanged);
    connect(&chart_, &StripChart::Changed, this, &TPlot::ScheduleRedraw);
    connect(&chart_, &StripChart::Sampled, this, &TPlot::FollowSample);
    connect(&chart_, &StripChart::StatusChanged, this, &TPlot::RefreshStatus);
    connect(&chart_, &StripChart::ReopenRequested, this, &TPlot::ShowChartWindow);
    connect(XYplot, &ChartPlot::MouseMoveDataView, this, &TPlot::XYplotMouseMoveDataView);

    // Key preview: the window sees every key before its controls do.
    installEventFilter(this);
    for (QWidget *w : findChildren<QWidget *>())
        w->installEventFilter(this);
    XYplot->setFocusPolicy(Qt::StrongFocus);
    setFocusProxy(XYplot);

    RefreshStatus();
}

TPlot::~TPlot() {
    chart_.SetPacer(nullptr);  // the picture goes with the window
}

void TPlot::BuildStatusBar() {
    StatusBar = new QWidget(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    auto *row = new QHBoxLayout(StatusBar);
    row->setContentsMargins(2, 1, 15, 1);
    row->setSpacing(2);
    StatusPane = new QLabel(StatusBar);
    StatusPane->setAlignment(Qt::AlignCenter);
    RatePane = new QLabel(StatusBar);
    RatePane->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    ScrollPane = new ClickLabel(StatusBar);
    ScrollPane->setAlignment(Qt::AlignCenter);
    for (QLabel *pane : {StatusPane, RatePane, static_cast<QLabel *>(ScrollPane)})
        pane->setFrameShape(QFrame::StyledPanel);
    // Fixed widths that hold their widest text with a little space on either side, so that the
    // panes never shift as the texts change; a fallback font may need more than the design widths.
    FitPaneWidth(RatePane, RateText(9999), RatePaneWidth);
    FitPaneWidth(ScrollPane, ScrollText(false), ScrollPaneWidth);
    row->addWidget(StatusPane, 1);
    row->addWidget(RatePane);
    row->addWidget(ScrollPane);
    connect(ScrollPane, &ClickLabel::clicked, this, &TPlot::ScrollPaneClick);
}

void TPlot::BuildMenu() {
    image = new QMenu(this);
    Active1 = image->addAction(tr("Active"));
    Active1->setCheckable(true);
    Active1->setChecked(true);
    AutoScroll1 = image->addAction(tr("Auto Scroll"));
    AutoScroll1->setCheckable(true);
    Clear1 = image->addAction(tr("Clear"));
    Reset1 = image->addAction(tr("Reset"));
    image->addSeparator();  // the view commands above, printing below
    Print1 = image->addAction(tr("Print"));
    SaveAs1 = image->addAction(tr("Save As..."));
    image->addSeparator();  // the settings last
    Settings1 = image->addAction(tr("Settings"));

    connect(image, &QMenu::aboutToShow, this, &TPlot::imagePopup);
    connect(Active1, &QAction::triggered, this, &TPlot::Active1Click);
    connect(AutoScroll1, &QAction::triggered, this, &TPlot::AutoScroll1Click);
    connect(Clear1, &QAction::triggered, this, &TPlot::Clear1Click);
    connect(Reset1, &QAction::triggered, this, &TPlot::Reset1Click);
    connect(Print1, &QAction::triggered, this, &TPlot::Print1Click);
    connect(SaveAs1, &QAction::triggered, this, &TPlot::SaveAs1Click);
    connect(Settings1, &QAction::triggered, this, &TPlot::Settings1Click);

    XYplot->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(XYplot, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { image->popup(XYplot->mapToGlobal(pos)); });
}

void TPlot::setVisible(bool visible) {
    if (visible && !isVisible()) {
        // The main window's always-on-top style, taken while hidden so that nothing flickers.
        const bool onTop =
            mainWindow_ && mainWindow_->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
        setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
    }
    QWidget::setVisible(visible);
}

void TPlot::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    if (event->spontaneous()) return;
    // While shown, the sample clock wakes for the ticks this picture can show.
    chart_.SetPacer(&Pacer());
    shownOnce_ = true;
    if (keepsPlacement_) formState_.Restore();
    FormShow();
}

void TPlot::hideEvent(QHideEvent *event) {
    QWidget::hideEvent(event);
    if (event->spontaneous()) return;
    redrawTimer_->stop();
    chart_.SetPacer(nullptr);
}

void TPlot::closeEvent(QCloseEvent *event) {
    FormClose();
    // A window never shown in this run has no placement of its own to keep.
    if (shownOnce_ && keepsPlacement_) formState_.Save();
    event->accept();  // hidden, not destroyed
}

void TPlot::FormShow() {
    chart_.SetupChart();
    chart_.UpdateChartStatus();
    chart_.ApplyRingBufferSize();
    active_ = true;
    Active1->setChecked(true);
    RedrawIfChanged();
}

void TPlot::FormClose() {
    chart_.SetEnabled2(false);
    chart_.SetEnabled1(false);
}

void TPlot::ShowChartWindow() {
    if (isVisible()) {
        raise();
        activateWindow();
    } else {
        show();
    }
}

void TPlot::imagePopup() {
    active_ = chart_.Enabled1();
}

void TPlot::Active1Click() {
    ToggleActive();
}

void TPlot::ToggleActive() {
    active_ = !active_;
    if (!active_) chart_.Clock().CatchUp();  // the ticks due before the pause keep their points
    chart_.SetEnabled1(active_);
    chart_.SetEnabled2(active_);
    Active1->setChecked(active_);
}

void TPlot::AutoScroll1Click() {
    ToggleAutoScroll();
}
void TPlot::ScrollPaneClick() {
    ToggleAutoScroll();
}
void TPlot::SetAutoScroll(bool on) {
    chart_.SetAutoScroll(on);
}
void TPlot::ToggleAutoScroll() {
    chart_.ToggleAutoScroll();
}
void TPlot::Clear1Click() {
    chart_.ClearChart();
}
void TPlot::Reset1Click() {
    chart_.ResetChart();
}
void TPlot::Settings1Click() {
    PlotDlg->open();
}
void TPlot::XYplotMouseMoveDataView() {
    chart_.UpdateChartStatus();
}

void TPlot::FormKeyDown(int key, Qt::KeyboardModifiers modifiers) {
    chart_.KeyDown(key, modifiers);
}

bool TPlot::eventFilter(QObject *watched, QEvent *event) {
    auto *widget = qobject_cast<QWidget *>(watched);
    // The popup menu and the settings dialog are windows of their own and keep their keys.
    if (!widget || widget->window() != this) return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // The keyboard's ways to the popup menu: the Menu key and Shift+F10.
        if (key->key() == Qt::Key_Menu ||
            (key->key() == Qt::Key_F10 && key->modifiers() == Qt::ShiftModifier)) {
            image->popup(XYplot->mapToGlobal(XYplot->rect().center()));
            return true;
        }
        FormKeyDown(key->key(), key->modifiers());
        return true;  // consumed, listed key or not
    }
    if (event->type() == QEvent::ChildAdded) {
        if (auto *child = qobject_cast<QWidget *>(static_cast<QChildEvent *>(event)->child()))
            child->installEventFilter(this);
    }
    return QWidget::eventFilter(watched, event);
}

void TPlot::ApplyColours(const ColorScheme &scheme) {
    colours_ = scheme;
    XYplot->ApplyColours(scheme);
    QPalette pal = StatusBar->palette();
    pal.setColor(QPalette::Window, scheme.statusBackground);
    pal.setColor(QPalette::WindowText, scheme.chartText);
    StatusBar->setAutoFillBackground(true);
    StatusBar->setPalette(pal);
    for (QLabel *pane : {StatusPane, RatePane, static_cast<QLabel *>(ScrollPane)})
        pane->setPalette(pal);
    RefreshStatus();
}

QString TPlot::BufferTimeText(qint64 seconds) {
    const BufferTime t = StripChart::SplitBufferTime(seconds);
    return tr("%1 d %2 h %3 m ").arg(t.days).arg(t.hours).arg(t.minutes);
}

QString TPlot::StatusText(const ChartStatus &status) {
    const QString size = status.limited ? tr("%1 MB (limited)").arg(status.bufferMB)
                                        : tr("%1 MB").arg(status.bufferMB);
    return tr("Update Interval: %1 ms      Buffer Size: %2        Buffer Time: %3")
        .arg(status.intervalMs)
        .arg(size, BufferTimeText(status.bufferSeconds));
}

QString TPlot::RateText(std::optional<qint32> rate) {
    return rate ? tr("Samples/Sec: %1").arg(*rate) : QString();
}

QString TPlot::ScrollText(bool autoScroll) {
    return autoScroll ? tr("Auto Scroll: ON") : tr("Auto Scroll: OFF");
}

void TPlot::RefreshStatus() {
    const ChartStatus &status = chart_.Status();
    // While no value comes the trace has a gap: said in place of the settings, so it is not
    // taken for a fault of the chart.
    StatusPane->setText(!status.taken ? QString()
                        : chart_.SamplingGap()
                            ? tr("No data: the trace breaks until values come again")
                            : StatusText(status));
    RatePane->setText(RateText(chart_.DatagramRate()));
    ScrollPane->setText(status.taken ? ScrollText(status.autoScroll) : QString());
    QPalette p = ScrollPane->palette();
    // Green when on, blue when off: in the shades that read on the status bar's background.
    p.setColor(QPalette::WindowText, status.autoScroll ? colours_.scrollOn : colours_.scrollOff);
    ScrollPane->setPalette(p);
    AutoScroll1->setChecked(status.autoScroll);
}

bool TPlot::RedrawPending() const {
    return redrawTimer_->isActive();
}

ChartPacer &TPlot::Pacer() {
    return XYplot->Pacer();
}

qint64 TPlot::ClockMs() const {
    // The chart's clock, which the sample clock's wake-ups follow too.
    return chart_.Clock().ClockMs();
}

void TPlot::MarkRedrawn() {
    // A tick sooner than the next redraw could show waits with its wake-up until then.
    Pacer().Redrawn(ClockMs());
}

void TPlot::ScheduleRedraw() {
    // Nothing polls: a change starts one wait, to its end when several changes make one
    // command, and at least until the last redraw is old enough.
    if (!isVisible() || redrawTimer_->isActive()) return;
    redrawTimer_->start(int(Pacer().RedrawWaitMs(ClockMs())));
}

void TPlot::FollowSample() {
    // A tick is complete when it reports: its point is looked at in the same pass, without a
    // wake-up of its own, unless the last redraw is too recent. Then only points that change
    // the screen wait for a redraw (while readings come regularly, the next reading's pass
    // draws them); the others only ask for the next tick worth a look.
    if (!isVisible()) return;
    const qint64 now = ClockMs();
    if (Pacer().RedrawNow(now)) {
        redrawTimer_->stop();
        RedrawIfChanged();
    } else if (!redrawTimer_->isActive()) {
        if (XYplot->ChangePending())
            redrawTimer_->start(int(Pacer().RedrawDelayMs(now)));
        else
            chart_.RequestWake();
    }
}

void TPlot::RedrawIfChanged() {
    if (chart_.Revision() != drawnRevision_) {
        drawnRevision_ = chart_.Revision();
        if (XYplot->SyncFromModel()) {
            XYplot->Redraw();
            ++redraws_;
            MarkRedrawn();
        } else if (const QRect damage = XYplot->TakeTraceDamage(); !damage.isEmpty()) {
            // Painted in this pass: a posted update would wake the program once more for it.
            XYplot->repaint(damage);
            ++repaints_;
            MarkRedrawn();
        }
    }
    // The sample clock wakes the program only for the ticks the picture can show.
    if (isVisible()) chart_.RequestWake();
}

QPrinter &TPlot::Printer() {
    if (!printer_) printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return *printer_;
}

void TPlot::PreparePrinter(QPrinter &printer) {
    printer.setDocName(tr("Dorv Meter Chart"));
    printer.setPageOrientation(QPageLayout::Landscape);
    printer.setPageMargins(QMarginsF(1.0, 1.0, 1.0, 1.0), QPageLayout::Inch);
}

bool TPlot::PrintChart(QPrinter &printer, QString *error) {
    QPainter painter;
    if (!painter.begin(&printer)) {
        if (error) *error = tr("the printer could not be started");
        return false;
    }
    const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
    XYplot->PaintChart(painter, QRectF(0, 0, page.width(), page.height()));
    if (painter.end()) return true;
    if (error) *error = tr("the printer could not finish the page");
    return false;
}

void TPlot::Print1Click() {
    for (QPrintDialog *open : findChildren<QPrintDialog *>())
        if (open->isVisible()) {
            open->raise();
            return;
        }
    QPrinter &printer = Printer();
    PreparePrinter(printer);
    // Window-modal and answered through its signal: no event loop of its own.
    auto *dialog = new QPrintDialog(&printer, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, qOverload<QPrinter *>(&QPrintDialog::accepted), this, &TPlot::PrintAccepted);
    dialog->open();
}

void TPlot::PrintAccepted(QPrinter *printer) {
    QString error;
    if (printer && !PrintChart(*printer, &error)) ShowError(tr("Error Printing : %1").arg(error));
}

void TPlot::ShowError(const QString &text) {
    auto *box = new QMessageBox(QMessageBox::Critical, windowTitle(), text, QMessageBox::Ok, this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

void TPlot::SaveAs1Click() {
    for (QFileDialog *open : findChildren<QFileDialog *>())
        if (open->isVisible()) {
            open->raise();
            return;
        }
    auto *dialog = new QFileDialog(this, tr("Save As"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    // Replacing a file is asked here, in a message box without an event loop of its own.
    dialog->setOption(QFileDialog::DontConfirmOverwrite);
    const QStringList filters = SaveFilters();
    dialog->setNameFilters(filters);
    connect(dialog, &QFileDialog::fileSelected, this, [this, dialog, filters](const QString &path) {
        const int i = std::max(0, int(filters.indexOf(dialog->selectedNameFilter())));
        const SaveChoice choice = ChooseSaveFormat(path, SaveFormat(i));
        if (!choice.ask) {
            SaveAsChosen(choice.path, choice.format);
            return;
        }
        // A suffix of no format we write: asked, never a file whose content belies its name.
        const QString type = filters[i].left(filters[i].indexOf(QLatin1String(" (")));
        auto *ask = new QMessageBox(
            QMessageBox::Question, tr("Save As"),
            tr("%1 ends in none of .png, .pdf and .csv.\nSave it as %2 named %3?")
                .arg(QDir::toNativeSeparators(path), type, QDir::toNativeSeparators(choice.path)),
            QMessageBox::Yes | QMessageBox::Cancel, this);
        ask->setAttribute(Qt::WA_DeleteOnClose);
        ask->setDefaultButton(QMessageBox::Yes);
        connect(ask, &QMessageBox::finished, this, [this, ask, choice] {
            if (ask->clickedButton() == ask->button(QMessageBox::Yes))
                SaveAsChosen(choice.path, choice.format);
        });
        ask->open();
    });
    dialog->open();
}

TPlot::SaveChoice TPlot::ChooseSaveFormat(const QString &typed, SaveFormat chosen) {
    const QString suffix = QFileInfo(typed).suffix().toLower();
    const QString chosenSuffix = QLatin1String(SaveSuffixes[int(chosen)]);
    // The file type chosen gives its suffix to a name typed without one.
    if (suffix.isEmpty()) return {typed + u'.' + chosenSuffix, chosen, false};
    // A typed suffix of a format we write picks that format; .csv keeps the CSV chosen.
    if (suffix == chosenSuffix) return {typed, chosen, false};
    if (suffix == QLatin1String("png")) return {typed, SaveFormat::Png, false};
    if (suffix == QLatin1String("pdf")) return {typed, SaveFormat::Pdf, false};
    if (suffix == QLatin1String("csv")) return {typed, SaveFormat::CsvView, false};
    return {typed + u'.' + chosenSuffix, chosen, true};
}

void TPlot::SaveAsChosen(const QString &path, SaveFormat format) {
    if (!QFileInfo::exists(path)) {
        SaveChartAs(path, format);
        return;
    }
    auto *ask = new QMessageBox(
        QMessageBox::Question, tr("Save As"),
        tr("%1 already exists.\nDo you want to replace it?").arg(QDir::toNativeSeparators(path)),
        QMessageBox::Yes | QMessageBox::No, this);
    ask->setAttribute(Qt::WA_DeleteOnClose);
    ask->setDefaultButton(QMessageBox::No);
    connect(ask, &QMessageBox::finished, this, [this, ask, path, format] {
        if (ask->clickedButton() == ask->button(QMessageBox::Yes)) SaveChartAs(path, format);
    });
    ask->open();
}

void TPlot::SaveChartAs(const QString &path, SaveFormat format) {
    const QString where = QDir::toNativeSeparators(path);
    QString error;
    switch (format) {
        case SaveFormat::Png:
        case SaveFormat::Pdf: {
            const bool ok = format == SaveFormat::Png ? SaveChartPng(*XYplot, path, &error)
                                                      : SaveChartPdf(*XYplot, path, &error);
            if (!ok) ShowError(tr("Error Saving : %1: %2").arg(where, error));
            return;
        }
        case SaveFormat::CsvView:
        case SaveFormat::CsvWhole:
            break;
    }
    chart_.Clock().CatchUp();  // the points of ticks due that the picture did not need yet
    const ChartChannel &ch = chart_.Channel;
    const bool whole = format == SaveFormat::CsvWhole;
    const double xLo = whole ? -HUGE_VAL : chart_.XAxis.Min;
    const double xHi = whole ? HUGE_VAL : chart_.XAxis.Min + chart_.XAxis.Span;
    const SeqRange range =
        whole ? SeqRange{ch.HeadSeq(), ch.TailSeq()} : VisibleSeqRange(ch, xLo, xHi);
    if (!CsvExport->Start(path, range, xLo, xHi, chart_.TitleCaption, chart_.YAxis.Title)) {
        ShowError(tr("Error Saving : %1: %2").arg(where, CsvExport->Error()));
        return;
    }
    csvPath_ = where;
    SaveAs1->setEnabled(false);
    // Not modal: a modal progress dialog runs the event loop on every value it is given.
    progress_ = new QProgressDialog(tr("Saving %1 ...").arg(where), tr("Cancel"), 0, 1000, this);
    progress_->setWindowTitle(tr("Save As"));
    progress_->setWindowModality(Qt::NonModal);
    progress_->setAttribute(Qt::WA_DeleteOnClose);
    progress_->setMinimumDuration(300);
    progress_->setValue(0);
    connect(progress_, &QProgressDialog::canceled, CsvExport, &ChartCsvExport::Cancel);
    connect(CsvExport, &ChartCsvExport::Progress, progress_, [this](qint64 done, qint64 total) {
        if (progress_ && total > 0) progress_->setValue(int(done * 1000 / total));
    });
}

void TPlot::CsvSaveFinished(int outcome, const QString &error) {
    SaveAs1->setEnabled(true);
    if (progress_) {
        disconnect(progress_, &QProgressDialog::canceled, CsvExport, &ChartCsvExport::Cancel);
        progress_->close();
        progress_ = nullptr;
    }
    if (ChartCsvExport::Outcome(outcome) == ChartCsvExport::Outcome::Failed)
        ShowError(tr("Error Saving : %1: %2").arg(csvPath_, error));
}
