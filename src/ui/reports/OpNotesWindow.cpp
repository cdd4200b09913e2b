#include "ui/reports/OpNotesWindow.h"

#include "base/Version.h"
#include "ui/common/ColorScheme.h"
#include "ui/common/Fonts.h"

#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>

namespace {

constexpr QSize ClientSize(629, 406);
constexpr int ButtonRight = 8;  // from the client area's right edge to the Close button's

}  // namespace

// Outside any namespace, as the resource system requires.
static void InitNotesResource() {
    Q_INIT_RESOURCE(reports);
}

TOpNotes::TOpNotes(QWidget *parent) : ReportWindow(parent, ClientSize, ButtonRight) {
    InitNotesResource();
    setObjectName(QStringLiteral("OpNotes"));
    setWindowTitle(VersionedTitle(tr("Op Notes")));

    OpNotesEdit = new QPlainTextEdit(this);
    OpNotesEdit->setObjectName(QStringLiteral("OpNotesEdit"));
    OpNotesEdit->setAccessibleName(tr("Operating notes"));
    OpNotesEdit->setReadOnly(true);
    OpNotesEdit->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    OpNotesEdit->setLineWrapMode(QPlainTextEdit::NoWrap);
    OpNotesEdit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    OpNotesEdit->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    QFont notes = TahomaFont(12);
    notes.setPointSizeF(notes.pointSizeF() * DesktopFontScale());
    OpNotesEdit->setFont(notes);
    ApplyNotesPalette();
    OpNotesEdit->setPlainText(NotesText());
    SetTextBox(OpNotesEdit, OpNotesEdit->document());

    setTabOrder(CloseBtn, OpNotesEdit);
    setTabOrder(OpNotesEdit, PrintBtn);
}

QString TOpNotes::NotesText() {
    QFile f(QStringLiteral(":/reports/opnotes.txt"));
    if (!f.open(QIODevice::ReadOnly)) return {};
    QString text =
        QString::fromUtf8(f.readAll())
            .replace(QLatin1String("@PRODUCT_VERSION@"), QLatin1String(ProductVersionText));
    if (text.endsWith(QLatin1Char('\n'))) text.chop(1);
    return text;
}

void TOpNotes::ApplyNotesPalette() {
    QPalette pal = palette();  // the window's: the program's, with no roles of its own
    const QColor highlight = pal.color(QPalette::Light);  // the button-highlight colour
    // On a dark desktop that colour is a mid grey, against which the palette's light text
    // cannot be read: the text then takes black or white, whichever reads better on it.
    QColor text = pal.color(QPalette::Text);
    if (ContrastRatio(text, highlight) < 4.5)
        text = ContrastRatio(Qt::black, highlight) >= ContrastRatio(Qt::white, highlight)
                   ? QColor(Qt::black)
                   : QColor(Qt::white);
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        pal.setColor(g, QPalette::Base, highlight);
        pal.setColor(g, QPalette::Text, text);
    }
    OpNotesEdit->setPalette(pal);
}

void TOpNotes::changeEvent(QEvent *event) {
    ReportWindow::changeEvent(event);
    // The program's scheme or the desktop's changed: the box's own colours follow.
    if (event->type() == QEvent::PaletteChange) ApplyNotesPalette();
}

void TOpNotes::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // First in the tab order, so Enter closes the notes straight away.
    if (!shownOnce_ && !event->spontaneous()) {
        shownOnce_ = true;
        CloseBtn->setFocus(Qt::OtherFocusReason);
    }
}
