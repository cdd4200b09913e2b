/*
 * Runs the state machine of a single alarm and gives its state and condition as words. Step asks
 * Holds which condition applies, then moves between normal, raised, acknowledged and cleared,
 * returning the event each move causes. Acknowledge is the operator's move, and Restore takes up a
 * kept state. Limit follows the condition_ that Step last chose.
 */
#include "alarms/AlarmMachine.h"

const char *AlarmStateWord(AlarmState s) {
    switch (s) {
        case AlarmState::Raised:
            return "raised";
        case AlarmState::Acknowledged:
            return "acknowledged";
        case AlarmState::Cleared:
            return "cleared";
        case AlarmState::Normal:
            break;
    }
    return "normal";
}

const char *AlarmConditionWord(AlarmCondition c) {
    switch (c) {
        case AlarmCondition::Above:
            return "above";
        case AlarmCondition::Below:
            return "below";
        case AlarmCondition::Silent:
            return "silent";
        case AlarmCondition::None:
            break;
    }
    return "none";
}

std::optional<double> AlarmMachine::Limit() const {
    switch (condition_) {
        case AlarmCondition::Above:
            return rule_.Above;
        case AlarmCondition::Below:
            return rule_.Below;
        default:
            return std::nullopt;
    }
}

// Silence is tested before any value, so with Stale set a silent meter reports Silent even while
// its last value is out of limits. Above is tested before Below, so overlapping limits name Above.
AlarmCondition AlarmMachine::Holds(const AlarmInput &in) const {
    if (!rule_.Enabled) return AlarmCondition::None;
    if (rule_.Stale && in.silent) return AlarmCondition::Silent;
    if (!in.hasValue) return AlarmCondition::None;
    // Only the limit already crossed is widened. With Above 10 and Deadband 2, an inactive alarm
    // raises above 10, but an active Above alarm holds while the value is above 8 and clears at 8
    // or below.
    const double band = active_ ? rule_.Deadband : 0.0;
    // The condition that holds already keeps its name while it holds.
    const bool wasAbove = active_ && condition_ == AlarmCondition::Above;
    const bool wasBelow = active_ && condition_ == AlarmCondition::Below;
    if (rule_.Above && in.value > *rule_.Above - (wasAbove ? band : 0.0))
        return AlarmCondition::Above;
    if (rule_.Below && in.value < *rule_.Below + (wasBelow ? band : 0.0))
        return AlarmCondition::Below;
    return AlarmCondition::None;
}

std::optional<AlarmEvent> AlarmMachine::Step(const AlarmInput &in, qint64 nowMs) {
    const AlarmCondition holds = Holds(in);
    if (holds == AlarmCondition::None) {
        pendingSince_.reset();
        if (!active_) return std::nullopt;
        active_ = false;
        clearedAt_ = nowMs;
        if (state_ == AlarmState::Acknowledged) {
            state_ = AlarmState::Normal;
        } else {
            state_ = AlarmState::Cleared;  // shown until acknowledged
        }
        return AlarmEvent::Cleared;
    }
    if (active_) {
        if (holds == condition_) {
            pendingSince_.reset();
            return std::nullopt;
        }
        // Another condition (below to above, a value to silence): a new alarm for the operator,
        // raised at once since the alarm already holds.
        condition_ = holds;
        raisedAt_ = nowMs;
        clearedAt_.reset();
        state_ = AlarmState::Raised;
        return AlarmEvent::Raised;
    }
    // The on-delay counts from the first step that saw any condition. With DelayMs 2000 and the
    // first sight at 1000, it raises at the first step at or after 3000. A step with no condition
    // resets this.
    if (!pendingSince_) pendingSince_ = nowMs;
    if (nowMs - *pendingSince_ < rule_.DelayMs) return std::nullopt;
    pendingSince_.reset();
    active_ = true;
    condition_ = holds;
    raisedAt_ = nowMs;
    // Raised anew, also from cleared-unacknowledged: the operator is asked again.
    state_ = AlarmState::Raised;
    return AlarmEvent::Raised;
}

// Normal or already acknowledged gives no event and leaves ackedAt_ unchanged.
std::optional<AlarmEvent> AlarmMachine::Acknowledge(qint64 nowMs) {
    switch (state_) {
        case AlarmState::Raised:
            state_ = AlarmState::Acknowledged;
            break;
        case AlarmState::Cleared:
            state_ = AlarmState::Normal;
            break;
        default:
            return std::nullopt;
    }
    ackedAt_ = nowMs;
    return AlarmEvent::Acknowledged;
}

// Only Raised and Cleared change the state, and their times become nowMs, the moment of restoring.
void AlarmMachine::Restore(AlarmState state, AlarmCondition condition, qint64 nowMs) {
    pendingSince_.reset();
    condition_ = condition;
    switch (state) {
        case AlarmState::Raised:
            state_ = AlarmState::Raised;
            active_ = condition != AlarmCondition::None;
            raisedAt_ = nowMs;
            break;
        case AlarmState::Cleared:
            state_ = AlarmState::Cleared;
            active_ = false;
            clearedAt_ = nowMs;
            break;
        default:
            break;
    }
}
