// The operating-notes window: a fixed text for the user, readable, copyable and printable.
#pragma once

#include <QPrinter>

#include "ui/reports/ReportWindow.h"

class QPlainTextEdit;

class TOpNotes : public ReportWindow {
    Q_OBJECT

public:
    explicit TOpNotes(QWidget *parent = nullptr);

    // Prints the whole notes text in its font, as the job "OpNotes".
    bool PrintNotes(QPrinter &printer) { return PrintText(printer); }

    // The notes as the program ships them.
    static QString NotesText();

    QPlainTextEdit *OpNotesEdit = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    QString JobTitle() const override { return QStringLiteral("OpNotes"); }

private:
    // The text box's background and text, from the program's palette as it is now.
    void ApplyNotesPalette();

    bool shownOnce_ = false;
};
