#include "ui/dialogs/RadioListDialog.h"

#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QResizeEvent>
#include <QShowEvent>
#include <QStyledItemDelegate>

#include "radio/RadioSession.h"
#include "ui/common/FitText.h"
#include "ui/common/FormState.h"

namespace {
// The list's entries with what tells radios apart first: a nickname and the "(connected)" mark
// are seen at the list's size, the address, model and serial after them, cut if need be.
class RadioEntryDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        const QString shown = index.data(RadioList::ShownTextRole).toString();
        if (!shown.isEmpty()) option->text = shown;
    }
};

constexpr int ClientWidth = 392;
constexpr int ClientHeight = 171;
constexpr int Margin = 8;
constexpr QSize ListSize(376, 124);
constexpr QSize ButtonSize(75, 25);
constexpr QPoint ButtonPos(309, 138);

// "model nickname (serial)" for the questions, leaving out what the radio does not say.
QString RadioName(const TRadioRec &r) {
    QStringList parts;
    for (const Str32 *f : {&r.model, &r.nickname})
        if (!f->isEmpty()) parts.append(f->text());
    if (!r.serial.isEmpty()) parts.append(QStringLiteral("(%1)").arg(r.serial.text()));
    if (parts.isEmpty()) parts.append(r.ip.text());
    return parts.join(QLatin1Char(' '));
}
}  // namespace

TDiscover::TDiscover(RadioSession &session, QWidget *parent) : QDialog(parent), session_(session) {
    setObjectName(QStringLiteral("Discover"));
    setWindowTitle(tr("Available Radios"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);
    setFixedSize(ClientWidth, ClientHeight);

    RadioListBox = new QListView(this);
    RadioListBox->setObjectName(QStringLiteral("RadioListBox"));
    RadioListBox->setAccessibleName(tr("Available radios"));
    RadioListBox->setModel(&session_.Radios);
    RadioListBox->setSelectionMode(QAbstractItemView::SingleSelection);
    RadioListBox->setEditTriggers(QAbstractItemView::NoEditTriggers);
    RadioListBox->setGeometry(QRect(QPoint(Margin, Margin), ListSize));
    RadioListBox->setItemDelegate(new RadioEntryDelegate(RadioListBox));
    RadioListBox->setTextElideMode(Qt::ElideRight);
    // A double click on an entry is Connect (Enter goes to Connect as the default button).
    connect(RadioListBox, &QListView::doubleClicked, this, &TDiscover::ConnectBtnClick);
    connect(&session_.Radios, &QAbstractItemModel::rowsInserted, this, &TDiscover::OnRadioListed);

    ConnectBtn = new QPushButton(tr("Connect"), this);
    ConnectBtn->setObjectName(QStringLiteral("ConnectBtn"));
    ConnectBtn->setGeometry(QRect(ButtonPos, ButtonSize));
    ConnectBtn->setDefault(true);
    connect(ConnectBtn, &QPushButton::clicked, this, &TDiscover::ConnectBtnClick);
    // Laid out for the design's small face; larger as the desktop's font needs.
    GrowToFit(this);
}

void TDiscover::OnRadioListed() {
    SelectEntry(0);
    FocusConnect();
}

void TDiscover::SelectEntry(int row) {
    if (row >= 0 && row < session_.Radios.rowCount())
        RadioListBox->setCurrentIndex(session_.Radios.index(row));
}

int TDiscover::SelectedRow() const {
    const QModelIndex i = RadioListBox->currentIndex();
    return i.isValid() ? i.row() : -1;
}

void TDiscover::FocusConnect() {
    ConnectBtn->setFocus(Qt::OtherFocusReason);
}

void TDiscover::ConnectBtnClick() {
    const int row = SelectedRow();
    switch (row >= 0 ? session_.ChooseListed(row) : RadioSession::Choice::NotListed) {
        case RadioSession::Choice::AlreadyConnected:
            Tell(tr("Dorv Meter is already connected to %1.")
                     .arg(RadioName(session_.Radios.Radio(row))));
            return;
        case RadioSession::Choice::NeedsSwitch:
            AskToSwitch(row);
            return;
        case RadioSession::Choice::Connecting:
        case RadioSession::Choice::NotListed:
            break;
    }
    close();
}

void TDiscover::AskToSwitch(int row) {
    const TRadioRec to = session_.Radios.Radio(row);
    const QString text = tr("Connect to %1 instead?").arg(RadioName(to));
    auto *box = new QMessageBox(QMessageBox::Question, tr("Switch Radio"), text,
                                QMessageBox::Yes | QMessageBox::No, this);
    box->setInformativeText(
        tr("The meters of the radio connected now are unsubscribed and its connection is "
           "closed."));
    box->setDefaultButton(QMessageBox::No);
    box->setAttribute(Qt::WA_DeleteOnClose);
    const QByteArray serial = to.serial.bytes();
    connect(box, &QMessageBox::finished, this, [this, row, serial](int result) {
        if (result != QMessageBox::Yes) return;
        // The list may have changed while the question was open: the radio is found again.
        int now = session_.Radios.RowOfSerial(serial);
        if (now < 0) now = row;
        session_.SwitchTo(now);
        close();
    });
    message_ = box;
    box->open();  // modal to the list without a loop of its own
}

void TDiscover::Tell(const QString &text) {
    auto *box =
        new QMessageBox(QMessageBox::Information, windowTitle(), text, QMessageBox::Ok, this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    message_ = box;
    box->open();
}

void TDiscover::showEvent(QShowEvent *event) {
    if (QWidget *owner = parentWidget()) CentreOver(this, owner);
    QDialog::showEvent(event);
    // While the list is open every radio heard is listed, connected or not.
    if (!event->spontaneous()) session_.SetListOpen(true);
}

void TDiscover::hideEvent(QHideEvent *event) {
    QDialog::hideEvent(event);
    if (!event->spontaneous()) session_.SetListOpen(false);
}

void TDiscover::resizeEvent(QResizeEvent *event) {
    QDialog::resizeEvent(event);
    // The list follows every edge, the button the bottom-right corner. The first size is the
    // one the controls were placed (and grown for the font) for.
    if (!event->oldSize().isValid()) return;
    const QSize grow = event->size() - event->oldSize();
    RadioListBox->resize(RadioListBox->size() + grow);
    ConnectBtn->move(ConnectBtn->pos() + QPoint(grow.width(), grow.height()));
}
