/*
 * Builds the alarm texts shown to the user from an AlarmRule and an AlarmEngine::Status.
 * AlarmValueText picks the decimals from the rule's limits and formats every number shown.
 * ConditionText names the condition that raised the alarm, falling back to all the rule's limits
 * when there is none. AlarmSentence, AlarmHeadline and AlarmStateText choose their wording by
 * state, then append notes on data, acknowledgement and alarms kept from the last run. Every
 * string goes through tr under the AlarmWords context.
 */
#include "alarms/AlarmWords.h"

#include <QCoreApplication>
#include <QStringList>
#include <algorithm>

namespace {
// The context lupdate files these texts under.
struct Words {
    Q_DECLARE_TR_FUNCTIONS(AlarmWords)
};

// Counts digits after the point in the ten-significant-digit form: 2.5 gives 1, 0.125 gives 3; an
// exponent form such as "1e-06" gives 0.
int DecimalsOf(double v) {
    const QString text = QString::number(v, 'g', 10);
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    if (point < 0 || text.contains(QLatin1Char('e'))) return 0;
    return int(text.size() - point - 1);
}

// Empty when no time is known, so the sentence shows a blank there.
QString TimeText(const std::optional<QDateTime> &when) {
    return when ? when->toLocalTime().time().toString(QStringLiteral("HH:mm:ss")) : QString();
}

QString ConditionText(const AlarmRule &rule, const AlarmEngine::Status &s) {
    // With no condition set, the text lists everything the rule watches, e.g. "below 11.5 or above
    // 14.5".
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

// Only Name is shown, e.g. "SWR", not the source or number.
QString MeterName(const AlarmRule &rule) {
    return QString::fromLatin1(rule.Name);
}

// What is known of the value while none comes: ", radio lost", ", no data since 14:02:15".
QString DataText(const AlarmEngine::Status &s) {
    // A lost radio is reported instead of the no-data note, even when noData is also set.
    if (s.radioLost) return Words::tr(", radio lost");
    if (!s.noData) return {};
    if (s.lastValueAt) return Words::tr(", no data since %1").arg(TimeText(s.lastValueAt));
    return Words::tr(", no data");
}
}  // namespace

QString AlarmValueText(double value, const AlarmRule &rule) {
    // Limits 2.5 and 14.25 give max(1, 1, 2) = 2 decimals, so 3 shows as "3.00"; no limits keeps
    // one, and four is the most.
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
            // The value appears only while there is one and data still arrives; otherwise the
            // sentence leaves it out rather than show an old number.
            const bool current = s.hasValue && !s.radioLost && !s.noData;
            if (s.condition == AlarmCondition::Silent || !current)
                text = Words::tr("ALARM %1 %2 since %3")
                           .arg(MeterName(rule), condition, TimeText(s.raisedAt));
            else
                text = Words::tr("ALARM %1 %2 %3 since %4")
                           .arg(MeterName(rule), AlarmValueText(s.value, rule), condition,
                                TimeText(s.raisedAt));
            // A silent alarm already says no values come, so the data note is left off.
            if (s.condition != AlarmCondition::Silent) text += DataText(s);
            if (s.state == AlarmState::Acknowledged) text += Words::tr(", acknowledged");
            if (s.restored)
                text += Words::tr(" (raised before the program ended, not acknowledged)");
            return text;
        }
        case AlarmState::Cleared:
            // A cleared alarm kept from the last run with no clearing time gets its own wording,
            // without a "to" time.
            if (s.restored && !s.clearedAt)
                return Words::tr(
                           "Alarm cleared before the program ended, not acknowledged: %1 %2 "
                           "from %3")
                    .arg(MeterName(rule), condition, TimeText(s.raisedAt));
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

QString AlarmStateText(const AlarmEngine::Status &s) {
    // Precedence: not watched, then shelved, then kept from the last run, then the plain state; an
    // acknowledged restored alarm falls through to the plain text.
    if (!s.refused.isEmpty()) return Words::tr("Not watched: %1").arg(s.refused);
    if (s.shelved)
        return s.shelvedUntil ? Words::tr("Shelved until %1").arg(TimeText(s.shelvedUntil))
                              : Words::tr("Shelved until the program ends");
    if (s.restored && s.state == AlarmState::Raised)
        return Words::tr("ALARM raised before the program ended, not acknowledged");
    if (s.restored && s.state == AlarmState::Cleared)
        return Words::tr("Cleared before the program ended, not acknowledged");
    return AlarmStateText(s.state);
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
