// Printing of the text views (snapshot, notes): the system's print dialog, then the whole text
// over as many pages as it needs.
#pragma once

#include <QString>

class QPrinter;
class QTextDocument;
class QWidget;

// Prints doc to printer as a job titled jobTitle; false (logged) when the printer failed.
bool PrintTextDocument(const QTextDocument &doc, QPrinter &printer, const QString &jobTitle);

// Shows the print dialog for printer over parent; true when the user chose to print.
bool ConfirmPrint(QPrinter &printer, QWidget *parent);
