/*
 * Keeps the whole sentence in sentence_ and puts in the label only what fits. Fit cuts the
 * sentence with a right ellipsis to the contents width, on each new sentence and on each resize.
 * The tooltip and accessible name always carry the whole sentence.
 */
#include "ui/alarms/AlarmBanner.h"

#include <QAccessible>

#include "ui/common/Accessibility.h"

AlarmBanner::AlarmBanner(QWidget *parent) : QLabel(parent) {
    setObjectName(QStringLiteral("AlarmBanner"));
    InstallAccessibility();
    // The words come from the settings file and the radio: shown as they are, never as markup.
    setTextFormat(Qt::PlainText);
    QFont f = font();
    f.setBold(true);
    setFont(f);
    setAutoFillBackground(true);
    setContentsMargins(4, 0, 4, 0);
    hide();
}

void AlarmBanner::ShowSentence(const QString &sentence) {
    if (sentence_ != sentence) {
        sentence_ = sentence;
        setToolTip(sentence);
        setAccessibleName(sentence);
        Fit();
    }
    // Set outside the check, so repeating the same sentence still shows a hidden banner, and an
    // empty one hides it.
    setVisible(!sentence.isEmpty());
}

void AlarmBanner::Fit() {
    const int room = contentsRect().width();
    // A width of zero, as before the first layout, leaves the sentence whole; resizeEvent cuts it
    // once a width is known.
    const QString shown = room > 0 && fontMetrics().horizontalAdvance(sentence_) > room
                              ? fontMetrics().elidedText(sentence_, Qt::ElideRight, room)
                              : sentence_;
    if (text() != shown) setText(shown);
}

QSize AlarmBanner::minimumSizeHint() const {
    const QSize hint = QLabel::minimumSizeHint();
    // The width is only enough for a short word and an ellipsis, so a narrow bar cuts the sentence
    // instead of widening the window.
    return {fontMetrics().horizontalAdvance(QStringLiteral("ALARM...")), hint.height()};
}

void AlarmBanner::resizeEvent(QResizeEvent *event) {
    QLabel::resizeEvent(event);
    Fit();
}

void AlarmBanner::Alert(const QString &words) {
    ShowSentence(words);
    TellAlert(this);
}

void AlarmBanner::ApplyColours(const ColorScheme &scheme) {
    QPalette pal = palette();
    pal.setColor(QPalette::Window, scheme.statusBackground);
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        pal.setColor(g, QPalette::WindowText, scheme.alarm);
    setPalette(pal);
}
