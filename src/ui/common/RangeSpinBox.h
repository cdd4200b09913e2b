// A whole-number box with arrows that keep within its limits, a typed value that counts as typed
// until the box loses the focus and is then brought into the limits, and empty text reading as
// the lower limit.
#pragma once

#include <QSpinBox>

class RangeSpinBox : public QSpinBox {
    Q_OBJECT

public:
    // Largest magnitude that can be typed, whatever the limits.
    static constexpr int TypedLimit = 99999;

    RangeSpinBox(int lowest, int highest, QWidget *parent = nullptr);

    int Lowest() const { return lowest_; }
    int Highest() const { return highest_; }

    void stepBy(int steps) override;

protected:
    StepEnabled stepEnabled() const override;
    QValidator::State validate(QString &text, int &pos) const override;
    int valueFromText(const QString &text) const override;

private:
    void BringIntoRange();

    int lowest_;
    int highest_;
};
