// What screen readers get from the program's own widgets: the gauge as a value (current, minimum
// and maximum, with the readout as its description), the number boxes with their limits, the
// strip chart as a chart and the program's windows that are plain widgets as windows ("frame"),
// not as anonymous panes.
#pragma once

#include <QString>
#include <QWidget>

// Installs the accessibility factory; called once, before the first window is shown.
void InstallAccessibility();

// Marks a top-level widget as a window for screen readers.
void MarkAsWindow(QWidget *window);

// Tells screen readers that the alert-role object alert has something to say now: the desktop's
// bridge reads an alert when it is shown, other platforms read the alert event.
void TellAlert(QObject *alert);

// Words said once to screen readers as an alert, where the eye has them elsewhere already (the
// status bar): it takes no room and draws nothing.
class SpokenAlert : public QWidget {
    Q_OBJECT

public:
    explicit SpokenAlert(QWidget *parent);
    void Say(const QString &words);
    QString Words() const { return words_; }

private:
    QString words_;
};
