// TDiscover, the radio list: shows every distinct radio heard and connects to the one chosen.
#pragma once

#include <QByteArray>
#include <QDialog>
#include <functional>

class QListWidget;
class QPushButton;
class DiscoveryController;

class TDiscover : public QDialog {
    Q_OBJECT

public:
    explicit TDiscover(QWidget *parent = nullptr);

    QListWidget *RadioListBox = nullptr;
    QPushButton *ConnectBtn = nullptr;

    // Runs for Connect with a selected entry, with that entry's radio table index.
    std::function<void(int index)> OnConnect;

    // Makes this list the controller's radio list, and Connect call its ConnectListed.
    void Attach(DiscoveryController &controller);

    bool ListContains(const QByteArray &displayText) const;
    void AddListEntry(const QByteArray &displayText, int index);
    void ClearList();
    void SelectEntry(int row);
    // Safe while the dialog is hidden: the button then gets the focus when it is shown.
    void FocusConnect();

    void ConnectBtnClick();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
};
