// The frame that the snapshot and the notes windows share: a text box over Print and Close at the
// bottom right, both kept at their distances from the edges as the window is sized; Enter closes
// unless the text box takes it; printing through the system's print dialog.
#pragma once

#include <QPrinter>
#include <QString>
#include <QWidget>

class QPushButton;
class QTextDocument;

class ReportWindow : public QWidget {
    Q_OBJECT

public:
    QPushButton *PrintBtn = nullptr;
    QPushButton *CloseBtn = nullptr;

    // The printer the Print button uses; its settings last from print to print.
    QPrinter &Printer() { return printer_; }
    // Prints the whole text as it stands, as the job JobTitle(); false when the printer failed.
    bool PrintText(QPrinter &printer);

protected:
    // buttonRight: from the client area's right edge to the Close button's.
    ReportWindow(QWidget *parent, QSize clientSize, int buttonRight);

    // The text box above the buttons and the document it shows; set once, before the first show.
    void SetTextBox(QWidget *box, QTextDocument *document);
    virtual QString JobTitle() const = 0;

    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void PrintBtnClick();
    void LayoutControls();

    QWidget *textBox_ = nullptr;
    QTextDocument *document_ = nullptr;
    int buttonRight_;
    QPrinter printer_;
};
