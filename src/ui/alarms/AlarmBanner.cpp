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
    if (text() != sentence) setText(sentence);
    setVisible(!sentence.isEmpty());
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
