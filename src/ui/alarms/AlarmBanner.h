// An alarm's sentence in a window's status bar, in place of the meter's description: bold, in
// the alarm colour on the scheme's own background, and in words, so it does not rest on colour.
// Screen readers know it as an alert and are told when an alarm is raised.
#pragma once

#include <QLabel>

#include "ui/common/ColorScheme.h"

class AlarmBanner : public QLabel {
    Q_OBJECT

public:
    explicit AlarmBanner(QWidget *parent = nullptr);

    // Shows sentence; hidden while it is empty.
    void ShowSentence(const QString &sentence);
    // Tells screen readers at once, as an alert with these words (shown in the banner too).
    void Alert(const QString &words);
    void ApplyColours(const ColorScheme &scheme);
};
