/*
 * Tests RangeSpinBox through real key events and a sent focus-out. The arrow keys and stepBy never
 * pass the limits given to the constructor. Typed text may go beyond them and is clamped only when
 * the focus leaves. Empty text reads as the lower limit, and non-digits are refused.
 */
#include <gtest/gtest.h>

#include <QFocusEvent>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include "ui/common/RangeSpinBox.h"

namespace {

// Selecting and deleting first makes the typed text replace the old value instead of joining it.
void TypeInto(RangeSpinBox &box, const QString &text) {
    box.selectAll();
    QTest::keyClick(&box, Qt::Key_Delete);
    QTest::keyClicks(&box, text);
}

// The event is sent directly, so no shown, focused window is needed.
void LoseFocus(RangeSpinBox &box) {
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(&box, &out);
}

TEST(RangeSpinBox, ArrowsStayWithinTheLimits) {
    RangeSpinBox box(0, 2);
    box.setValue(2);
    box.stepBy(1);
    EXPECT_EQ(box.value(), 2);
    QTest::keyClick(&box, Qt::Key_Up);
    EXPECT_EQ(box.value(), 2);
    box.stepBy(-5);
    EXPECT_EQ(box.value(), 0);
    QTest::keyClick(&box, Qt::Key_Down);
    EXPECT_EQ(box.value(), 0);
    QTest::keyClick(&box, Qt::Key_Up);
    EXPECT_EQ(box.value(), 1);
}

TEST(RangeSpinBox, TypedValuesCountAsTypedUntilTheFocusLeaves) {
    RangeSpinBox box(0, 100);
    box.setValue(10);
    QSignalSpy changed(&box, &QSpinBox::valueChanged);
    TypeInto(box, QStringLiteral("150"));
    EXPECT_EQ(box.value(), 150);
    EXPECT_EQ(changed.last().at(0).toInt(), 150);
    LoseFocus(box);
    // 150 stood while typing and was signalled. On focus-out it is clamped to 100 and signalled
    // again.
    EXPECT_EQ(box.value(), 100);
    EXPECT_EQ(changed.last().at(0).toInt(), 100);

    TypeInto(box, QStringLiteral("-7"));
    EXPECT_EQ(box.value(), -7);
    LoseFocus(box);
    EXPECT_EQ(box.value(), 0);
    EXPECT_EQ(box.text(), QStringLiteral("0"));

    TypeInto(box, QStringLiteral("1234567"));  // digits beyond the typed limit are refused
    // Typing stops at five digits, and 12345 is kept past the limit of 100.
    EXPECT_EQ(box.value(), 12345);
}

TEST(RangeSpinBox, EmptyTextReadsAsTheLowerLimit) {
    RangeSpinBox box(0, 500);
    box.setValue(42);
    box.selectAll();
    QTest::keyClick(&box, Qt::Key_Delete);
    EXPECT_EQ(box.value(), 0);
    QTest::keyClicks(&box, QStringLiteral("x"));  // not a number: refused
    EXPECT_EQ(box.value(), 0);
    LoseFocus(box);
    EXPECT_EQ(box.text(), QStringLiteral("0"));
}

}  // namespace
