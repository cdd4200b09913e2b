#include "ui/reports/SnapshotWindow.h"

#include "ui/common/Fonts.h"

#include <QCloseEvent>
#include <QDateTime>
#include <QFontMetricsF>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <cmath>

#include "base/Version.h"
#include "reports/ReportNumber.h"

namespace {

constexpr QSize ClientSize(423, 476);
constexpr int ButtonRight = 11;  // from the client area's right edge to the Close button's
// Tab stops of the report, as a rich-text box sets them: every half inch.
constexpr double TabStopInches = 0.5;

QTextCharFormat RunFormat(const ReportRun &run) {
    QTextCharFormat format;
    format.setFontFamilies(CourierFont().families());
    format.setFontStyleHint(QFont::TypeWriter);
    format.setFontFixedPitch(true);
    format.setFontWeight(run.bold ? QFont::Bold : QFont::Normal);
    format.setFontPointSize(run.pointSize);
    return format;
}

}  // namespace

TSnapShot::TSnapShot(const MeterTable &meters, const RadioTable &radios,
                     std::function<QByteArray()> apiVersionText,
                     SnapshotReport::CommandFunction sendCommand, IniFile &ini, QWidget *mainWindow)
    : ReportWindow(mainWindow, ClientSize, ButtonRight),
      meters_(meters),
      radios_(radios),
      apiVersionText_(std::move(apiVersionText)),
      sendCommand_(std::move(sendCommand)),
      mainWindow_(mainWindow),
      formState_(ini, "Snapshot", this, true) {
    setObjectName(QStringLiteral("SnapShot"));
    setWindowTitle(tr("Dorv Meter Snapshot"));

    RptMemo = new QTextEdit(this);
    RptMemo->setObjectName(QStringLiteral("RptMemo"));
    RptMemo->setAccessibleName(tr("Snapshot report"));
    RptMemo->setAcceptRichText(true);
    RptMemo->setLineWrapMode(QTextEdit::NoWrap);
    RptMemo->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    RptMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    RptMemo->setFont(CourierFont());
    RptMemo->setTabStopDistance(TabStopInches * RptMemo->logicalDpiX());
    SetTextBox(RptMemo, RptMemo->document());

    setTabOrder(RptMemo, PrintBtn);
    setTabOrder(PrintBtn, CloseBtn);
    // Wide enough at first for the title line with its date, whatever the date format.
    resize(qMax(ClientSize.width(), TitleLineWidth()), ClientSize.height());
}

int TSnapShot::TitleLineWidth() const {
    const QFont title = RunFormat({QString(), true, SnapshotReport::TitlePointSize}).font();
    const QFont date = RunFormat({QString(), true, SnapshotReport::DatePointSize}).font();
    const QString titleText = SnapshotReport::TitleText();
    // The widest digits in every place of a date and time in the system's format.
    const QString dateText = ReportDateTimeText(QDateTime(QDate(2088, 12, 28), QTime(23, 58, 58)));
    const qreal tab = RptMemo->tabStopDistance();
    const qreal titleWidth = QFontMetricsF(title).horizontalAdvance(titleText);
    const qreal atTab = (std::floor(titleWidth / tab) + 1) * tab;
    const qreal text = atTab + QFontMetricsF(date).horizontalAdvance(dateText);
    // The text box's margins and frame, a vertical scroll bar, and the window's margins.
    const int around = 2 * (int(RptMemo->document()->documentMargin()) + RptMemo->frameWidth()) +
                       RptMemo->verticalScrollBar()->sizeHint().width() + 2 * 8;
    return int(std::ceil(text)) + around;
}

void TSnapShot::ShowReport() {
    if (isMinimized()) setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
}

void TSnapShot::setVisible(bool visible) {
    if (visible && !isVisible()) {
        ApplyMainStyle();
        formState_.Restore();
        shownOnce_ = true;
    }
    QWidget::setVisible(visible);
}

void TSnapShot::ApplyMainStyle() {
    const bool onTop = mainWindow_ && mainWindow_->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
    if (windowFlags().testFlag(Qt::WindowStaysOnTopHint) != onTop)
        setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
}

void TSnapShot::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // A window restored from the task bar keeps its report; a re-request during the command
    // waits joins the report being built.
    if (event->spontaneous() || building_) return;
    building_ = true;
    RptMemo->clear();
    // Built once the window is on screen, so it stays responsive while the radio is asked.
    QMetaObject::invokeMethod(this, &TSnapShot::FormShow, Qt::QueuedConnection);
}

void TSnapShot::FormShow() {
    building_ = true;
    RptMemo->clear();
    RptMemo->setFont(CourierFont());

    report_ = std::make_unique<SnapshotReport>(meters_, radios_);
    report_->SendCommand = sendCommand_;
    report_->ApiVersion = apiVersionText_;
    report_->GroupSeparator = GroupSeparator;
    report_->DateTimeText = ReportDateTimeText(QDateTime::currentDateTime());
    // The meter lines are taken before the radio is asked; each section is shown as soon as
    // it is known, and the window stays usable meanwhile.
    linesShown_ = 0;
    report_->LinesAdded = [this] {
        AppendLines(*report_, linesShown_);
        linesShown_ = int(report_->Lines().size());
    };
    report_->Build([this] {
        QTextCursor cursor(RptMemo->document());
        cursor.movePosition(report_->ScrollToTop() ? QTextCursor::Start : QTextCursor::End);
        RptMemo->setTextCursor(cursor);
        RptMemo->ensureCursorVisible();
        if (report_->ScrollToTop()) RptMemo->horizontalScrollBar()->setValue(0);
        building_ = false;
        emit ReportBuilt();
    });
}

void TSnapShot::AppendLines(const SnapshotReport &report, int from) {
    const QList<ReportLine> &lines = report.Lines();
    QTextCursor cursor(RptMemo->document());
    cursor.movePosition(QTextCursor::End);
    cursor.beginEditBlock();
    for (int i = from; i < lines.size(); ++i) {
        const ReportLine &line = lines[i];
        const QTextCharFormat first = RunFormat(line.runs.value(0));
        // The first line fills the empty document's only block; every later one starts a block.
        if (i == 0) {
            cursor.setBlockCharFormat(first);
            cursor.setCharFormat(first);
        } else {
            cursor.insertBlock(QTextBlockFormat(), first);
        }
        for (const ReportRun &run : line.runs)
            cursor.insertText(run.text, RunFormat(run));
    }
    cursor.endEditBlock();
}

QString TSnapShot::JobTitle() const {
    return tr("Dorv Meter Report %1").arg(ReportDateTimeText(QDateTime::currentDateTime()));
}

void TSnapShot::closeEvent(QCloseEvent *event) {
    // A window never shown this run has no placement of its own to keep.
    if (shownOnce_) formState_.Save();
    event->accept();
}
