// Printing of the text views (snapshot, notes): the system's print dialog, then the whole text
// over as many pages as it needs.
#pragma once

#include <QString>
#include <functional>

class QPrinter;
class QTextDocument;
class QWidget;

// Prints doc to printer as a job titled jobTitle; false (logged) when the printer failed.
bool PrintTextDocument(const QTextDocument &doc, QPrinter &printer, const QString &jobTitle);

// Tells the user, without waiting for an answer, that printing failed and why.
void ShowPrintFailure(QWidget *parent, const QString &reason);

// Opens the print dialog for printer over parent and returns at once; print runs when the user
// chooses to print.
void OpenPrintDialog(QPrinter &printer, QWidget *parent, std::function<void()> print);
