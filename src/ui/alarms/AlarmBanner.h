// An alarm's sentence in a window's status bar, in place of the meter's description: bold, in
// the alarm colour on the scheme's own background, and in words, so it does not rest on colour.
// Screen readers know it as an alert and are told when an alarm is raised. A sentence wider than
// the bar is cut with an ellipsis on screen and kept whole in the tooltip and for screen readers.
#pragma once

#include <QLabel>

#include "ui/common/ColorScheme.h"

class AlarmBanner : public QLabel {
    Q_OBJECT

public:
    explicit AlarmBanner(QWidget *parent = nullptr);

    // Shows sentence; hidden while it is empty.
    void ShowSentence(const QString &sentence);
    // The whole sentence shown (text() may be cut to the width).
    QString Sentence() const { return sentence_; }
    // Tells screen readers at once, as an alert with these words (shown in the banner too).
    void Alert(const QString &words);
    void ApplyColours(const ColorScheme &scheme);
    // The bar gives the banner the room left; the sentence is cut to it, not the window widened.
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void Fit();
    QString sentence_;
};
