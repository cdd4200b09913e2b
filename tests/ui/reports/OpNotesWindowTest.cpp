/*
 * Tests the operating-notes window: the notes text (length, heading, line width, topic order), the
 * window's fixed layout and read-only but selectable editor, Close taking focus at first show,
 * printing to a PDF titled OpNotes with every line in order, cancelling the print dialog, and
 * readable contrast under a dark palette. The tests share no state except the application palette,
 * which the last test replaces and then restores.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "support/PdfTools.h"
#include "support/TestSupport.h"
#include "ui/common/ColorScheme.h"
#include "ui/reports/OpNotesWindow.h"

namespace {

TEST(OpNotes, TextCoversItsTopicsInOrderInHandBrokenLines) {
    const QString text = TOpNotes::NotesText();
    const QStringList lines = text.split(QLatin1Char('\n'));
    EXPECT_GE(lines.size(), 35);
    EXPECT_LE(lines.size(), 55);
    EXPECT_EQ(lines.value(0), QStringLiteral("Dorv Meter V1.2 Op Notes:"));
    EXPECT_EQ(lines.value(1), QString());
    for (const QString &line : lines)
        EXPECT_LE(line.size(), 78) << line.toStdString();

    // Each topic appears after the one before it.
    const char *topics[] = {"Dorv Meter V1.2 Op Notes:",
                            "no support",
                            "source, name and number",
                            "formula",
                            "Connect First Found",
                            "COD, RAD\nand SLC",
                            "+13.8A and +13.8B",
                            "\nNew features in Dorv Meter V1.2:\n",
                            "Right-click the chart",
                            "Ctrl+Up and Ctrl+Down",
                            "memory only",
                            "Delta",
                            "Snapshot window",
                            "delete the settings file",
                            "~/.config/DorvMeter/"};
    // The search starts at -1 so the first topic is found from position 0. Each later topic is
    // searched only past the previous match, so a topic that comes too early fails. A missing
    // topic leaves the position where it was, so the topics after it are still checked. A topic
    // such as "COD, RAD\nand SLC" also fixes where that hand-made line break falls.
    qsizetype at = -1;
    for (const char *topic : topics) {
        const qsizetype next = text.indexOf(QString::fromLatin1(topic), at + 1);
        EXPECT_GE(next, 0) << topic;
        if (next >= 0) at = next;
    }
}

TEST(OpNotes, WindowShowsTheNotesReadOnlyAndSelectable) {
    TOpNotes notes;
    EXPECT_EQ(notes.windowTitle(), QStringLiteral("Dorv Meter V1.2 Op Notes"));
    EXPECT_EQ(notes.size(), QSize(629, 406));
    // The editor is 613 pixels wide, the figure the line-width check below uses. Every line must
    // leave 30 pixels of that width free, because with wrapping off and no horizontal scroll bar a
    // longer line would be cut off.
    EXPECT_EQ(notes.OpNotesEdit->geometry(), QRect(8, 8, 613, 359));
    EXPECT_EQ(notes.PrintBtn->geometry(), QRect(465, 373, 75, 25));
    EXPECT_EQ(notes.CloseBtn->geometry(), QRect(546, 373, 75, 25));
    EXPECT_EQ(notes.OpNotesEdit->toPlainText(), TOpNotes::NotesText());
    EXPECT_EQ(notes.OpNotesEdit->lineWrapMode(), QPlainTextEdit::NoWrap);
    EXPECT_EQ(notes.OpNotesEdit->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(notes.OpNotesEdit->palette().color(QPalette::Base),
              notes.palette().color(QPalette::Light));
    EXPECT_EQ(notes.OpNotesEdit->font().pointSize(), 12);
    // The hand-broken lines fit the box, which has no horizontal scroll bar.
    const QFontMetrics metrics(notes.OpNotesEdit->font());
    for (const QString &line : TOpNotes::NotesText().split(QLatin1Char('\n')))
        EXPECT_LT(metrics.horizontalAdvance(line), 613 - 30) << line.toStdString();

    notes.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&notes));
    notes.OpNotesEdit->setFocus();
    // The typed keys, Delete and Backspace must all leave the text unchanged, which shows the
    // editor rejects edits. Return is not tried here, so typing never reaches the Close button.
    QTest::keyClicks(notes.OpNotesEdit, QStringLiteral("typed"));
    QTest::keyClick(notes.OpNotesEdit, Qt::Key_Delete);
    QTest::keyClick(notes.OpNotesEdit, Qt::Key_Backspace);
    EXPECT_EQ(notes.OpNotesEdit->toPlainText(), TOpNotes::NotesText());
    EXPECT_TRUE(notes.isVisible());  // typing in the notes did not close them

    // Selecting everything and copying must give exactly the notes text, so read-only still allows
    // selection and copying.
    notes.OpNotesEdit->selectAll();
    notes.OpNotesEdit->copy();
    EXPECT_EQ(QApplication::clipboard()->text(), TOpNotes::NotesText());
}

TEST(OpNotes, FirstShowFocusesCloseSoEnterCloses) {
    TOpNotes notes;
    notes.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&notes));
    // Close has focus at first show, so Return presses it and hides the window. Showing it again
    // brings back the same widget with its text unchanged.
    ASSERT_EQ(notes.focusWidget(), notes.CloseBtn);
    QTest::keyClick(notes.CloseBtn, Qt::Key_Return);
    EXPECT_FALSE(notes.isVisible());

    // Shown again: only hidden before, still the same text.
    notes.show();
    EXPECT_EQ(notes.OpNotesEdit->toPlainText(), TOpNotes::NotesText());
}

TEST(OpNotes, PrintsTheWholeNotesAsTheJobOpNotes) {
    QTemporaryDir dir;
    TOpNotes notes;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString pdf = dir.filePath(QStringLiteral("opnotes.pdf"));
    printer.setOutputFileName(pdf);
    ASSERT_TRUE(notes.PrintNotes(printer));

    EXPECT_EQ(PdfInfo(pdf, QStringLiteral("Title")), QStringLiteral("OpNotes"));
    EXPECT_GE(PdfInfo(pdf, QStringLiteral("Pages")).toInt(), 1);
    // Every line of the notes is in the printout, in order.
    const QString printed = PdfText(pdf).simplified();
    // PDF text extraction collapses whitespace, so each line is simplified before it is searched
    // for. Blank lines leave nothing to find and are skipped. The search starts at the last match,
    // so lines printed out of order fail.
    qsizetype at = 0;
    for (const QString &line : TOpNotes::NotesText().split(QLatin1Char('\n'))) {
        if (line.trimmed().isEmpty()) continue;
        const qsizetype next = printed.indexOf(line.simplified(), at);
        EXPECT_GE(next, at) << line.toStdString();
        if (next >= 0) at = next;
    }
    // Only what the screen shows: no page number after the last line.
    const QString lastLine = TOpNotes::NotesText().trimmed().split(QLatin1Char('\n')).last();
    // Ending on the last line shows nothing is printed after the notes, such as a page number.
    EXPECT_TRUE(printed.endsWith(lastLine.simplified())) << printed.right(80).toStdString();
    const QString png = dir.filePath(QStringLiteral("opnotes-page1.png"));
    EXPECT_TRUE(RenderPdfPage(pdf, 1, png));
    KeepSample(png);
}

TEST(OpNotes, CancellingThePrintDialogPrintsNothing) {
    QTemporaryDir dir;
    TOpNotes notes;
    notes.show();
    const QString pdf = dir.filePath(QStringLiteral("cancelled.pdf"));
    notes.Printer().setOutputFormat(QPrinter::PdfFormat);
    notes.Printer().setOutputFileName(pdf);
    // The click must return with the dialog still open, so activeModalWidget can find it.
    // Rejecting it and then processing events must leave no PDF written and the notes still shown.
    notes.PrintBtn->click();
    // The print dialog is modal to the notes but waits for the user without a loop of its own.
    auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    dialog->reject();
    QCoreApplication::processEvents();
    EXPECT_FALSE(QFile::exists(pdf));
    EXPECT_TRUE(notes.isVisible());
}

}  // namespace

// On a dark desktop the notes' background (the button-highlight colour, a mid grey there) takes
// text that can be read on it.
TEST(OpNotes, TheTextReadsOnItsBackgroundOnADarkDesktop) {
    // The application palette is saved here and restored at the end so later tests see the
    // original. The inner braces destroy the window before the palette is restored.
    const QPalette before = QApplication::palette();
    QPalette dark = before;
    dark.setColor(QPalette::Light, QColor(0x97, 0x97, 0x97));
    dark.setColor(QPalette::Text, Qt::white);
    dark.setColor(QPalette::Base, QColor(0x2a, 0x2a, 0x2a));
    QApplication::setPalette(dark);
    {
        TOpNotes notes;
        const QPalette pal = notes.OpNotesEdit->palette();
        EXPECT_EQ(pal.color(QPalette::Base), QColor(0x97, 0x97, 0x97));
        // The editor's background follows the palette's Light colour, here a mid grey, while its
        // text stays white. The contrast must reach 4.5:1, the WCAG AA level for normal text.
        EXPECT_GE(ContrastRatio(pal.color(QPalette::Text), pal.color(QPalette::Base)), 4.5);
    }
    QApplication::setPalette(before);
}
