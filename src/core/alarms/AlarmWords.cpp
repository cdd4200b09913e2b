#include "alarms/AlarmWords.h"

#include <QCoreApplication>
#include <QStringList>
#include <algorithm>

namespace {
// The context lupdate files these texts under.
struct Words {
    Q_DECLARE_TR_FUNCTIONS(AlarmWords)
};

int DecimalsOf(double v) {
    const QString text = QString::number(v, 'g', 10);
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    if (point < 0 || text.contains(QLatin1Char('e'))) return 0;
    return int(text.size() - point - 1);
}

QString TimeText(const std::optional<QDateTime> &when) {
    return when ? when->toLocalTime().time().toString(QStringLiteral("HH:mm:ss")) : QString();
}

QString ConditionText(const AlarmRule &rule, const AlarmEngine::Status &s) {
    switch (s.condition) {
        case AlarmCondition::Above:
            return Words::tr("above %1").arg(AlarmValueText(rule.Above.value_or(0.0), rule));
        case AlarmCondition::Below:
            return Words::tr("below %1").arg(AlarmValueText(rule.Below.value_or(0.0), rule));
        case AlarmCondition::Silent:
            return Words::tr("silent");
        case AlarmCondition::None:
            break;
    }
    return AlarmLimitsText(rule);
}

QString MeterName(const AlarmRule &rule) {
    return QString::fromLatin1(rule.Name);
}
}  // namespace

QString AlarmValueText(double value, const AlarmRule &rule) {
    int decimals = 1;
    for (const std::optional<double> &limit : {rule.Above, rule.Below})
        if (limit) decimals = std::max(decimals, DecimalsOf(*limit));
    return QString::number(value, 'f', std::min(decimals, 4));
}

QString AlarmLimitsText(const AlarmRule &rule) {
    QStringList parts;
    if (rule.Below) parts << Words::tr("below %1").arg(AlarmValueText(*rule.Below, rule));
    if (rule.Above) parts << Words::tr("above %1").arg(AlarmValueText(*rule.Above, rule));
    if (rule.Stale) parts << Words::tr("silent");
    return parts.join(Words::tr(" or "));
}

QString AlarmSentence(const AlarmRule &rule, const AlarmEngine::Status &s) {
    const QString condition = ConditionText(rule, s);
    switch (s.state) {
        case AlarmState::Normal:
            return {};
        case AlarmState::Raised:
        case AlarmState::Acknowledged: {
            QString text;
            if (s.condition == AlarmCondition::Silent || !s.hasValue)
                text = Words::tr("ALARM %1 %2 since %3")
                           .arg(MeterName(rule), condition, TimeText(s.raisedAt));
            else
                text = Words::tr("ALARM %1 %2 %3 since %4")
                           .arg(MeterName(rule), AlarmValueText(s.value, rule), condition,
                                TimeText(s.raisedAt));
            if (s.state == AlarmState::Acknowledged) text += Words::tr(", acknowledged");
            return text;
        }
        case AlarmState::Cleared:
            return Words::tr("Alarm cleared, not acknowledged: %1 %2 from %3 to %4")
                .arg(MeterName(rule), condition, TimeText(s.raisedAt), TimeText(s.clearedAt));
    }
    return {};
}

QString AlarmHeadline(const AlarmRule &rule, const AlarmEngine::Status &s) {
    switch (s.state) {
        case AlarmState::Normal:
            return {};
        case AlarmState::Raised:
        case AlarmState::Acknowledged:
            return Words::tr("ALARM %1 %2").arg(MeterName(rule), ConditionText(rule, s));
        case AlarmState::Cleared:
            return Words::tr("Alarm cleared: %1 %2").arg(MeterName(rule), ConditionText(rule, s));
    }
    return {};
}

QString AlarmStateText(AlarmState state) {
    switch (state) {
        case AlarmState::Normal:
            return Words::tr("Normal");
        case AlarmState::Raised:
            return Words::tr("ALARM, not acknowledged");
        case AlarmState::Acknowledged:
            return Words::tr("ALARM, acknowledged");
        case AlarmState::Cleared:
            return Words::tr("Cleared, not acknowledged");
    }
    return {};
}
