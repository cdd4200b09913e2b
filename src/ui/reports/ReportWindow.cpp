#include "ui/reports/ReportWindow.h"

#include <QKeyEvent>
#include <QPushButton>

#include "ui/common/Accessibility.h"
#include "ui/common/FitText.h"
#include "ui/reports/PrintText.h"

namespace {
constexpr int Margin = 8;
constexpr QSize ButtonSize(75, 25);
constexpr int ButtonGap = 6;     // between the buttons, and between the text and them
constexpr int ButtonBottom = 8;  // from the client area's bottom edge to the buttons'
}  // namespace

ReportWindow::ReportWindow(QWidget *parent, QSize clientSize, int buttonRight)
    : QWidget(parent, Qt::Window), buttonRight_(buttonRight) {
    MarkAsWindow(this);
    resize(clientSize);
    PrintBtn = new QPushButton(tr("Print"), this);
    PrintBtn->setObjectName(QStringLiteral("PrintBtn"));
    PrintBtn->setAutoDefault(true);  // Enter on a focused button presses that button
    CloseBtn = new QPushButton(tr("Close"), this);
    CloseBtn->setObjectName(QStringLiteral("CloseBtn"));
    CloseBtn->setDefault(true);
    connect(PrintBtn, &QPushButton::clicked, this, &ReportWindow::PrintBtnClick);
    connect(CloseBtn, &QPushButton::clicked, this, &QWidget::close);
}

void ReportWindow::SetTextBox(QWidget *box, QTextDocument *document) {
    textBox_ = box;
    document_ = document;
    LayoutControls();
}

bool ReportWindow::PrintText(QPrinter &printer) {
    return document_ && PrintTextDocument(*document_, printer, JobTitle());
}

void ReportWindow::PrintBtnClick() {
    OpenPrintDialog(printer_, this, [this] {
        if (!PrintText(printer_))
            ShowPrintFailure(this, tr("the printer could not print the document"));
    });
}

void ReportWindow::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    LayoutControls();
}

// The controls keep their distances to the client area's edges, as when anchored.
void ReportWindow::LayoutControls() {
    const int w = width();
    const int h = height();
    // The design's buttons, larger where the desktop's font needs it.
    const QSize button = ButtonSize.expandedTo(TextRoom(PrintBtn)).expandedTo(TextRoom(CloseBtn));
    const int buttonTop = h - ButtonBottom - button.height();
    if (textBox_)
        textBox_->setGeometry(Margin, Margin, w - 2 * Margin, buttonTop - ButtonGap - Margin);
    CloseBtn->setGeometry(QRect(QPoint(w - buttonRight_ - button.width(), buttonTop), button));
    PrintBtn->setGeometry(
        QRect(QPoint(CloseBtn->x() - ButtonGap - button.width(), buttonTop), button));
}

void ReportWindow::keyPressEvent(QKeyEvent *event) {
    // An Enter that the text box left (it is read-only, or the focus is elsewhere) presses the
    // default button; Esc closes, as in a dialog.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ||
        event->key() == Qt::Key_Escape) {
        CloseBtn->click();
        return;
    }
    QWidget::keyPressEvent(event);
}
