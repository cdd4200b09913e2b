// The radio list (TDiscover, "Available Radios"): shows the radios the session has heard, the
// connected one marked, and connects to the one chosen; choosing another radio while connected
// switches to it once the user agrees.
#pragma once

#include <QDialog>
#include <QMessageBox>
#include <QPointer>

class QListView;
class QPushButton;
class RadioSession;

class TDiscover : public QDialog {
    Q_OBJECT

public:
    explicit TDiscover(RadioSession &session, QWidget *parent = nullptr);

    QListView *RadioListBox = nullptr;
    QPushButton *ConnectBtn = nullptr;

    // Selects the entry at row (when listed).
    void SelectEntry(int row);
    int SelectedRow() const;
    // Safe while the dialog is hidden: the button then gets the focus when it is shown.
    void FocusConnect();

    void ConnectBtnClick();
    // The question or note ConnectBtnClick left open, if any (for tests and the keyboard).
    QMessageBox *OpenMessage() const { return message_; }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // A new radio was listed: the first entry is selected and Connect takes the keyboard.
    void OnRadioListed();
    void AskToSwitch(int row);
    void Tell(const QString &text);

    RadioSession &session_;
    QPointer<QMessageBox> message_;
};
