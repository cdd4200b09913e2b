// The operating-notes window: a fixed text for the user, readable, copyable and printable.
#pragma once

#include <QPrinter>
#include <QWidget>

class QPlainTextEdit;
class QPushButton;

class TOpNotes : public QWidget {
    Q_OBJECT

public:
    explicit TOpNotes(QWidget *parent = nullptr);

    // Prints the whole notes text in its font, as the job "OpNotes".
    bool PrintNotes(QPrinter &printer);
    // The printer the Print button uses; its settings last from print to print.
    QPrinter &Printer() { return printer_; }

    // The notes as the program ships them.
    static QString NotesText();

    QPlainTextEdit *OpNotesEdit = nullptr;
    QPushButton *PrintBtn = nullptr;
    QPushButton *CloseBtn = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void PrintBtnClick();
    void CloseBtnClick();
    void LayoutControls();

    QPrinter printer_;
    bool shownOnce_ = false;
};
