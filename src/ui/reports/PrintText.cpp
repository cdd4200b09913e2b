#include "ui/reports/PrintText.h"

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QTextDocument>
#include <memory>

Q_LOGGING_CATEGORY(lcPrint, "dorv.reports.print")

bool PrintTextDocument(const QTextDocument &doc, QPrinter &printer, const QString &jobTitle) {
    printer.setDocName(jobTitle);
    // Laid out on the printer's own pages: printed as the screen shows it, without the page
    // numbers that printing an unpaged document adds.
    std::unique_ptr<QTextDocument> pages(doc.clone());
    pages->documentLayout()->setPaintDevice(&printer);
    pages->setPageSize(printer.pageLayout().paintRectPixels(printer.resolution()).size());
    pages->print(&printer);
    if (printer.printerState() == QPrinter::Error) {
        qCWarning(lcPrint) << "printing" << jobTitle << "failed";
        return false;
    }
    return true;
}

void ShowPrintFailure(QWidget *parent, const QString &reason) {
    auto *box =
        new QMessageBox(QMessageBox::Warning, parent ? parent->windowTitle() : QString(),
                        QCoreApplication::translate("PrintText", "Error Printing : %1").arg(reason),
                        QMessageBox::Ok, parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

void OpenPrintDialog(QPrinter &printer, QWidget *parent, std::function<void()> print) {
    // Modal to its window, without a loop of its own: readings go on while it is open.
    auto *dialog = new QPrintDialog(&printer, parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(dialog, &QDialog::accepted, dialog, [print = std::move(print)] { print(); });
    dialog->open();
}
