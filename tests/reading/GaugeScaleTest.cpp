/*
 * Checks that a range is drawn as 21 ticks falling from 150 to 30 degrees, with five labelled ones
 * at quarter steps and four short unlabelled ones between each pair. Labels use one decimal as
 * QString rounds them, and a tiny negative value shows without its minus sign. The needle angle is
 * held inside the scale, so an empty range, NaN or an infinite minimum all give the starting angle
 * of 150.
 */
#include <gtest/gtest.h>

#include "reading/GaugeScale.h"

TEST(GaugeScale, FiveLabelledTicksOver120Degrees) {
    const QVector<GaugeTick> ticks = GaugeTicks(0, 100);
    // 4 steps of 5 ticks each, plus the closing tick at 100, make 21.
    ASSERT_EQ(ticks.size(), 21);  // 5 labelled, 4 short ones in each of the 4 steps
    QStringList labels;
    QVector<double> majorAngles;
    for (const GaugeTick &t : ticks) {
        if (t.major) {
            labels << t.label;
            majorAngles << t.angle;
        } else {
            EXPECT_TRUE(t.label.isEmpty());
        }
    }
    EXPECT_EQ(labels, (QStringList{"0.0", "25.0", "50.0", "75.0", "100.0"}));
    ASSERT_EQ(majorAngles.size(), 5);
    // The labelled ticks are 120 / 4 = 30 degrees apart, starting at 150 for the minimum and
    // moving down as the value rises.
    const double expected[] = {150, 120, 90, 60, 30};
    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR(majorAngles[i], expected[i], 1e-9);
    // The first short tick sits one twentieth of the way along, 120 / 20 = 6 degrees past the
    // start, and 100 / 20 = 5 in value.
    EXPECT_NEAR(ticks[1].angle, 150 - 6, 1e-9);
    EXPECT_DOUBLE_EQ(ticks[1].value, 5);
    EXPECT_EQ(ticks.last().value, 100.0);
}

TEST(GaugeScale, LabelsOfOtherRanges) {
    struct Case {
        double min, max;
        QStringList labels;
    };
    const Case cases[] = {
        {-150, 20, {"-150.0", "-107.5", "-65.0", "-22.5", "20.0"}},
        {0, 1, {"0.0", "0.3", "0.5", "0.8", "1.0"}},  // 0.25 and 0.75 as QString rounds them
        {-1, 1, {"-1.0", "-0.5", "0.0", "0.5", "1.0"}},
        {1, 5, {"1.0", "2.0", "3.0", "4.0", "5.0"}},
    };
    for (const Case &c : cases) {
        QStringList labels;
        for (const GaugeTick &t : GaugeTicks(c.min, c.max))
            if (t.major) labels << t.label;
        EXPECT_EQ(labels, c.labels) << c.min << " " << c.max;
    }
    // Values that round to zero print as "0.0", never "-0.0".
    EXPECT_EQ(GaugeLabel(-0.04, 1), "0.0");
    EXPECT_EQ(GaugeLabel(-1e-17, 1), "0.0");
}

TEST(GaugeScale, NeedleAngleIsHeldWithinTheScale) {
    EXPECT_DOUBLE_EQ(GaugeAngle(0, 100, 50), 90);
    EXPECT_DOUBLE_EQ(GaugeAngle(0, 100, -5), 150);
    EXPECT_DOUBLE_EQ(GaugeAngle(0, 100, 1e9), 30);
    EXPECT_DOUBLE_EQ(GaugeAngle(-150, 20, -150), 150);
    EXPECT_DOUBLE_EQ(GaugeAngle(-150, 20, 20), 30);
    // With min equal to max there is no span to divide by, and the needle rests at the start of
    // the scale.
    EXPECT_DOUBLE_EQ(GaugeAngle(5, 5, 5), 150);
    EXPECT_DOUBLE_EQ(GaugeAngle(0, 100, qQNaN()), 150);
    EXPECT_DOUBLE_EQ(GaugeAngle(-qInf(), 0, 1), 150);
}
