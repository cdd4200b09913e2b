/*
 * Builds the About dialog on the heap: the program's icon beside a rich-text block with the name,
 * the file and product version texts and the licence, above an OK button that accepts it. The
 * dialog is sized to its contents, centred over the main window when one is given, and opened
 * without blocking.
 */
#include "ui/app/AboutBox.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "ui/app/AppIcon.h"
#include "ui/common/FormState.h"

void ShowAboutBox(QWidget *mainWindow) {
    // Modal to the main window, without a loop of its own; it goes when closed.
    auto *dialog = new QDialog(mainWindow);
    // Deletes the dialog once it closes; nothing else keeps the pointer.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QDialog &box = *dialog;
    box.setObjectName(QStringLiteral("About"));
    box.setWindowTitle(QObject::tr("About Dorv Meter"));
    auto *icon = new QLabel(&box);
    icon->setPixmap(AppIcon().pixmap(64, 64));
    auto *text = new QLabel(&box);
    text->setObjectName(QStringLiteral("AboutText"));
    text->setTextFormat(Qt::RichText);
    text->setText(QObject::tr("<b>Dorv Meter</b><br>"
                              "Live meters of a networked transceiver<br><br>"
                              "File version %1<br>Product version %2<br><br>"
                              "Licensed under the GNU GPL, version 3 or later.")
                      .arg(QLatin1String(FileVersionText), QLatin1String(ProductVersionText)));
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok, &box);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &box, &QDialog::accept);
    auto *row = new QHBoxLayout;
    row->addWidget(icon, 0, Qt::AlignTop);
    row->addSpacing(12);
    row->addWidget(text, 1);
    auto *layout = new QVBoxLayout(&box);
    layout->addLayout(row);
    layout->addWidget(buttons);
    // Sized before centring, so the placement uses the final size.
    box.adjustSize();
    // Without a main window the window system places the box.
    if (mainWindow) CentreOver(&box, mainWindow);
    // open() rather than exec(): window-modal, and the call returns at once.
    box.open();
}
