#include "ui/common/RangeSpinBox.h"

#include "ui/common/Accessibility.h"

RangeSpinBox::RangeSpinBox(int lowest, int highest, QWidget *parent)
    : QSpinBox(parent), lowest_(lowest), highest_(highest) {
    InstallAccessibility();  // screen readers are told the limits, not the typing range below
    // The box itself takes a few digits beyond its limits, so that such a value can be typed.
    setRange(-TypedLimit, TypedLimit);
    setValue(lowest_);
    setKeyboardTracking(true);
    setAccelerated(false);
    connect(this, &QSpinBox::editingFinished, this, &RangeSpinBox::BringIntoRange);
}

void RangeSpinBox::stepBy(int steps) {
    const qint64 next = qint64(value()) + steps;
    setValue(static_cast<int>(qBound(qint64(lowest_), next, qint64(highest_))));
    selectAll();
}

QAbstractSpinBox::StepEnabled RangeSpinBox::stepEnabled() const {
    StepEnabled enabled = StepNone;
    if (value() < highest_) enabled |= StepUpEnabled;
    if (value() > lowest_) enabled |= StepDownEnabled;
    return enabled;
}

QValidator::State RangeSpinBox::validate(QString &text, int &pos) const {
    if (text.trimmed().isEmpty()) return QValidator::Acceptable;
    return QSpinBox::validate(text, pos);
}

int RangeSpinBox::valueFromText(const QString &text) const {
    if (text.trimmed().isEmpty()) return lowest_;
    return QSpinBox::valueFromText(text);
}

void RangeSpinBox::BringIntoRange() {
    const int bounded = qBound(lowest_, value(), highest_);
    if (bounded != value()) setValue(bounded);
}
