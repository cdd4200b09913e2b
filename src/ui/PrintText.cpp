/*
 * Prints a text document on a printer already set up, under a job title, returning false when the
 * printer ends in its error state, and shows the print dialog that sets that printer up.
 */
#include "ui/PrintText.h"

#include <QLoggingCategory>
#include <QPrintDialog>
#include <QPrinter>
#include <QTextDocument>

Q_LOGGING_CATEGORY(lcPrint, "dorv.reports.print")

bool PrintTextDocument(const QTextDocument &doc, QPrinter &printer, const QString &jobTitle) {
    printer.setDocName(jobTitle);
    doc.print(&printer);
    // The state is read after print returns, so only an error the printer still holds counts.
    if (printer.printerState() == QPrinter::Error) {
        qCWarning(lcPrint) << "printing" << jobTitle << "failed";
        return false;
    }
    return true;
}

bool ConfirmPrint(QPrinter &printer, QWidget *parent) {
    QPrintDialog dialog(&printer, parent);
    return dialog.exec() == QDialog::Accepted;
}
