// One alarm's states, as alarm-handling practice defines them: normal; raised and not yet
// acknowledged, once its condition has held for the rule's on-delay; acknowledged while the
// condition holds; and cleared but not yet acknowledged, when the condition went before anyone
// acknowledged it. An alarm leaves for normal only once it is both acknowledged and clear, so
// none ever disappears unseen. A high and a low limit, and silence, are separate conditions: an
// alarm that moves from one to another is raised anew. Pure logic on values and a clock in
// milliseconds.
#pragma once

#include <optional>

#include "alarms/AlarmRule.h"

enum class AlarmState { Normal, Raised, Acknowledged, Cleared };
// The machine's own events (raised, acknowledged, cleared) and the engine's: an alarm shelved by
// the operator and back from the shelf, its meter's data lost, and an alarm that asked for the
// operator when the program last ended shown again.
enum class AlarmEvent { Raised, Acknowledged, Cleared, Shelved, Unshelved, DataLost, Restored };
// What holds: the value beyond a limit, or the meter silent.
enum class AlarmCondition { None, Above, Below, Silent };

// The state and condition as words, for what is published and kept in files ("raised", "above").
const char *AlarmStateWord(AlarmState state);
const char *AlarmConditionWord(AlarmCondition condition);

// What the alarm sees of its meter at one moment.
struct AlarmInput {
    bool hasValue = false;  // a value has come since the meter was found
    double value = 0.0;     // the latest value, scaled
    bool silent = false;    // no value for longer than the meter's rate allows
};

class AlarmMachine {
public:
    explicit AlarmMachine(const AlarmRule &rule = {}) : rule_(rule) {}

    // The rule changed: its limits and delay apply from the next step. A disabled rule raises
    // nothing; one raised when it was disabled clears and waits for its acknowledgement.
    void SetRule(const AlarmRule &rule) { rule_ = rule; }
    const AlarmRule &Rule() const { return rule_; }

    // Takes up a state kept from an earlier run: raised (its condition taken to hold until a
    // value says otherwise) or cleared, not acknowledged.
    void Restore(AlarmState state, AlarmCondition condition, qint64 nowMs);

    // Looks at the meter at nowMs; the event the look caused, if any.
    std::optional<AlarmEvent> Step(const AlarmInput &in, qint64 nowMs);
    // The operator acknowledges; the event, when there was something to acknowledge.
    std::optional<AlarmEvent> Acknowledge(qint64 nowMs);

    AlarmState State() const { return state_; }
    // Whether the condition holds (after its on-delay).
    bool Active() const { return active_; }
    // The condition that raised it last (None before the first), and the limit it crossed.
    AlarmCondition Condition() const { return condition_; }
    std::optional<double> Limit() const;
    // When it was last raised, cleared and acknowledged (nowMs of the step).
    std::optional<qint64> RaisedAtMs() const { return raisedAt_; }
    std::optional<qint64> ClearedAtMs() const { return clearedAt_; }
    std::optional<qint64> AcknowledgedAtMs() const { return ackedAt_; }
    // Whether it asks for the operator: raised, or cleared, and not yet acknowledged.
    bool Unacknowledged() const {
        return state_ == AlarmState::Raised || state_ == AlarmState::Cleared;
    }

private:
    // The condition that holds at in: once active, a limit holds until the value is back
    // inside it by the deadband.
    AlarmCondition Holds(const AlarmInput &in) const;

    AlarmRule rule_;
    AlarmState state_ = AlarmState::Normal;
    bool active_ = false;
    AlarmCondition condition_ = AlarmCondition::None;
    std::optional<qint64> pendingSince_;  // the condition holds since, waiting for the delay
    std::optional<qint64> raisedAt_, clearedAt_, ackedAt_;
};
