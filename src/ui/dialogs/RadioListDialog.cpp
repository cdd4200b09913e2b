#include "ui/dialogs/RadioListDialog.h"

#include "ui/common/Fonts.h"

#include <QListWidget>
#include <QPushButton>
#include <QResizeEvent>
#include <QShowEvent>

#include "radio/Discovery.h"
#include "radio/DiscoveryController.h"
#include "ui/common/FormState.h"

namespace {
constexpr int ClientWidth = 392;
constexpr int ClientHeight = 171;
constexpr int Margin = 8;
constexpr QSize ListSize(376, 124);
constexpr QSize ButtonSize(75, 25);
constexpr QPoint ButtonPos(309, 138);
constexpr int IndexRole = Qt::UserRole;
}  // namespace

TDiscover::TDiscover(QWidget *parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Discover"));
    setWindowTitle(tr("Available Radios"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);
    setFont(TahomaFont());
    setFixedSize(ClientWidth, ClientHeight);

    RadioListBox = new QListWidget(this);
    RadioListBox->setObjectName(QStringLiteral("RadioListBox"));
    RadioListBox->setAccessibleName(tr("Available radios"));
    RadioListBox->setSortingEnabled(false);
    RadioListBox->setGeometry(QRect(QPoint(Margin, Margin), ListSize));

    ConnectBtn = new QPushButton(tr("Connect"), this);
    ConnectBtn->setObjectName(QStringLiteral("ConnectBtn"));
    ConnectBtn->setGeometry(QRect(ButtonPos, ButtonSize));
    ConnectBtn->setDefault(true);
    connect(ConnectBtn, &QPushButton::clicked, this, &TDiscover::ConnectBtnClick);
}

void TDiscover::Attach(DiscoveryController &controller) {
    controller.ListContains = [this](const QByteArray &t) { return ListContains(t); };
    controller.AddListEntry = [this](const QByteArray &t, int i) { AddListEntry(t, i); };
    controller.ClearList = [this] { ClearList(); };
    controller.SelectEntry = [this](int row) { SelectEntry(row); };
    controller.FocusConnect = [this] { FocusConnect(); };
    OnConnect = [&controller](int index) { controller.ConnectListed(index); };
}

bool TDiscover::ListContains(const QByteArray &displayText) const {
    for (int row = 0; row < RadioListBox->count(); ++row) {
        if (SameDisplayText(RadioListBox->item(row)->text().toLatin1(), displayText)) return true;
    }
    return false;
}

void TDiscover::AddListEntry(const QByteArray &displayText, int index) {
    auto *item = new QListWidgetItem(QString::fromLatin1(displayText));
    item->setData(IndexRole, index);
    RadioListBox->addItem(item);
}

void TDiscover::ClearList() {
    RadioListBox->clear();
}

void TDiscover::SelectEntry(int row) {
    if (row >= 0 && row < RadioListBox->count()) RadioListBox->setCurrentRow(row);
}

void TDiscover::FocusConnect() {
    ConnectBtn->setFocus(Qt::OtherFocusReason);
}

void TDiscover::ConnectBtnClick() {
    const QListWidgetItem *item = RadioListBox->currentItem();
    if (item && RadioListBox->currentRow() >= 0 && OnConnect) {
        bool ok = false;
        const int index = item->data(IndexRole).toInt(&ok);
        if (ok) OnConnect(index);
    }
    close();
}

void TDiscover::showEvent(QShowEvent *event) {
    if (QWidget *owner = parentWidget()) CentreOver(this, owner);
    QDialog::showEvent(event);
}

void TDiscover::resizeEvent(QResizeEvent *event) {
    QDialog::resizeEvent(event);
    // The list follows every edge, the button the bottom-right corner.
    const QSize grow = event->size() - QSize(ClientWidth, ClientHeight);
    RadioListBox->setGeometry(QRect(QPoint(Margin, Margin), ListSize + grow));
    ConnectBtn->move(ButtonPos + QPoint(grow.width(), grow.height()));
}
