#include "reports/OpNotesU.h"

#include "app/Fonts.h"

#include <QFile>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>

#include "reports/PrintText.h"

namespace {

constexpr QSize ClientSize(629, 406);
constexpr int Margin = 8;
constexpr QSize ButtonSize(75, 25);
constexpr int ButtonGap = 6;     // between the buttons, and between the notes and them
constexpr int ButtonRight = 8;   // from the client area's right edge to the Close button's
constexpr int ButtonBottom = 8;  // from the client area's bottom edge to the buttons'

}  // namespace

// Outside any namespace, as the resource system requires.
static void InitNotesResource() {
    Q_INIT_RESOURCE(reports);
}

TOpNotes::TOpNotes(QWidget *parent) : QWidget(parent, Qt::Window) {
    InitNotesResource();
    setObjectName(QStringLiteral("OpNotes"));
    setWindowTitle(QStringLiteral("Dorv Meter V1.2 Op Notes"));
    setFont(TahomaFont(8));
    resize(ClientSize);

    OpNotesEdit = new QPlainTextEdit(this);
    OpNotesEdit->setObjectName(QStringLiteral("OpNotesEdit"));
    OpNotesEdit->setReadOnly(true);
    OpNotesEdit->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    OpNotesEdit->setLineWrapMode(QPlainTextEdit::NoWrap);
    OpNotesEdit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    OpNotesEdit->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    OpNotesEdit->setFont(TahomaFont(12));
    QPalette pal = OpNotesEdit->palette();
    const QColor highlight = pal.color(QPalette::Light);  // the button-highlight colour
    pal.setColor(QPalette::Active, QPalette::Base, highlight);
    pal.setColor(QPalette::Inactive, QPalette::Base, highlight);
    pal.setColor(QPalette::Disabled, QPalette::Base, highlight);
    OpNotesEdit->setPalette(pal);
    OpNotesEdit->setPlainText(NotesText());

    PrintBtn = new QPushButton(tr("Print"), this);
    PrintBtn->setObjectName(QStringLiteral("PrintBtn"));
    PrintBtn->setAutoDefault(true);
    CloseBtn = new QPushButton(tr("Close"), this);
    CloseBtn->setObjectName(QStringLiteral("CloseBtn"));
    CloseBtn->setDefault(true);

    setTabOrder(CloseBtn, OpNotesEdit);
    setTabOrder(OpNotesEdit, PrintBtn);

    connect(PrintBtn, &QPushButton::clicked, this, &TOpNotes::PrintBtnClick);
    connect(CloseBtn, &QPushButton::clicked, this, &TOpNotes::CloseBtnClick);
    LayoutControls();
}

QString TOpNotes::NotesText() {
    QFile f(QStringLiteral(":/reports/opnotes.txt"));
    if (!f.open(QIODevice::ReadOnly)) return {};
    QString text = QString::fromUtf8(f.readAll());
    if (text.endsWith(QLatin1Char('\n'))) text.chop(1);
    return text;
}

bool TOpNotes::PrintNotes(QPrinter &printer) {
    return PrintTextDocument(*OpNotesEdit->document(), printer, QStringLiteral("OpNotes"));
}

void TOpNotes::PrintBtnClick() {
    if (!ConfirmPrint(printer_, this)) return;
    PrintNotes(printer_);
}

void TOpNotes::CloseBtnClick() {
    close();
}

void TOpNotes::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // First in the tab order, so Enter closes the notes straight away.
    if (!shownOnce_ && !event->spontaneous()) {
        shownOnce_ = true;
        CloseBtn->setFocus(Qt::OtherFocusReason);
    }
}

void TOpNotes::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    LayoutControls();
}

// The controls keep their distances to the client area's edges, as when anchored.
void TOpNotes::LayoutControls() {
    const int w = width();
    const int h = height();
    const int buttonTop = h - ButtonBottom - ButtonSize.height();
    OpNotesEdit->setGeometry(Margin, Margin, w - 2 * Margin, buttonTop - ButtonGap - Margin);
    CloseBtn->setGeometry(
        QRect(QPoint(w - ButtonRight - ButtonSize.width(), buttonTop), ButtonSize));
    PrintBtn->setGeometry(
        QRect(QPoint(CloseBtn->x() - ButtonGap - ButtonSize.width(), buttonTop), ButtonSize));
}

void TOpNotes::keyPressEvent(QKeyEvent *event) {
    // The notes are read-only, so Enter anywhere presses the default button.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        CloseBtn->click();
        return;
    }
    QWidget::keyPressEvent(event);
}
