/*
 * Checks the snapshot report against fixture texts by driving it with a fake command function that
 * answers at once from a map, so Build completes before it returns. The fixture's SetUp fixes date
 * and group separator so the text does not depend on the desktop. Beyond whole-report comparisons,
 * the tests check the font runs of each line, the layout of meter, info and version lines with
 * worked numbers, which replies yield a body, how reply items are split, and how RadioCount limits
 * the listed radios.
 */
#include <gtest/gtest.h>

#include <QMap>

#include "reports/ReportFixtures.h"
#include "reports/SnapshotReport.h"

namespace {

// Answers each command text with a canned reply; commands without one time out.
struct FakeRadio {
    // Keyed by the exact command text; asked keeps every command in order, answered or not.
    QMap<QByteArray, QByteArray> replies;
    QByteArrayList asked;

    // The function captures this, so the FakeRadio must outlive any Build that uses it.
    SnapshotReport::CommandFunction function() {
        return [this](QByteArrayView cmd, SnapshotReport::CommandDone done) {
            asked.append(cmd.toByteArray());
            const auto it = replies.constFind(cmd.toByteArray());
            // A command with no canned reply reports failure with an empty reply, as a time-out
            // would.
            if (it == replies.constEnd())
                done(false, {});
            else
                done(true, *it);
        };
    }
};

class SnapshotReportTest : public ::testing::Test {
protected:
    MeterTable meters;
    RadioTable radios;
    SnapshotReport report{meters, radios};

    void SetUp() override {
        FillReportMeters(meters);
        report.DateTimeText = QStringLiteral("3/5/24 2:07:09 PM");
        report.GroupSeparator = QStringLiteral(",");
    }
};

TEST_F(SnapshotReportTest, WholeReportByteForByte) {
    FillTwoRadios(radios);
    const QByteArrayList info = FixtureReplies(QStringLiteral("info_replies.txt"));
    const QByteArrayList version = FixtureReplies(QStringLiteral("version_replies.txt"));
    ASSERT_FALSE(info.isEmpty());
    ASSERT_FALSE(version.isEmpty());
    FakeRadio radio;
    // The whole recorded line goes in, "R<n>|<code>|" header included, for the report's ReplyBody
    // to strip.
    radio.replies["info"] = info.first();
    radio.replies["version"] = version.first();
    report.SendCommand = radio.function();
    report.ApiVersionText = "V1.4.0.0";

    report.Build();

    EXPECT_EQ(report.PlainText().toStdString(), ExpectedFullReport().toStdString());
    EXPECT_EQ(radio.asked, (QByteArrayList{"info", "version"}));
    EXPECT_TRUE(report.ScrollToTop());
}

TEST_F(SnapshotReportTest, SilentRadioLeavesBothSectionsEmptyAndNoRadiosEndTheReport) {
    FakeRadio radio;  // answers nothing
    report.SendCommand = radio.function();

    report.Build();

    EXPECT_EQ(report.PlainText().toStdString(), ExpectedSilentReport().toStdString());
    EXPECT_EQ(radio.asked, (QByteArrayList{"info", "version"}));
    EXPECT_FALSE(report.ScrollToTop());

    // A report that has no command function at all still builds, and gives the same text as a
    // radio that never answers.
    SnapshotReport unconnected(meters, radios);  // no command function at all
    unconnected.DateTimeText = report.DateTimeText;
    unconnected.GroupSeparator = report.GroupSeparator;
    unconnected.Build();
    EXPECT_EQ(unconnected.PlainText().toStdString(), ExpectedSilentReport().toStdString());
}

TEST_F(SnapshotReportTest, FormatsFollowTitleThenHeadings) {
    report.Build();
    const QList<ReportLine> &lines = report.Lines();
    ASSERT_GE(lines.size(), 4);
    // The title line has two runs: the name at 14 pt and the tab-led date at 10 pt, both bold.
    ASSERT_EQ(lines[0].runs.size(), 2);
    EXPECT_EQ(lines[0].runs[0].text, QStringLiteral("Dorv Meter V1.2 Snapshot"));
    EXPECT_EQ(lines[0].runs[0].pointSize, 14);
    EXPECT_EQ(lines[0].runs[1].text, QStringLiteral("\t3/5/24 2:07:09 PM"));
    EXPECT_EQ(lines[0].runs[1].pointSize, 10);
    EXPECT_EQ(lines[1].runs.value(0).pointSize, 10);  // the empty line after the title
    // From the first heading on, every line stays bold at 11 pt.
    for (int i = 2; i < lines.size(); ++i) {
        for (const ReportRun &run : lines[i].runs) {
            EXPECT_TRUE(run.bold) << i;
            EXPECT_EQ(run.pointSize, 11) << i;
        }
    }
    for (const ReportRun &run : lines[0].runs)
        EXPECT_TRUE(run.bold);
}

TEST_F(SnapshotReportTest, MeterLinesOfTheExample) {
    // Reading is raw over scale: 1234 / 128 = 9.640625, shown as "9.64".
    TMeterRec m;
    m.Source = "TX";
    m.Name = "FWDPWR";
    m.Number = "1";
    m.RawValue = 1234;
    m.Scale = 128;
    m.Units = "dBm";
    m.Low = -150;
    m.High = 20;
    m.Description = "Forward power";
    // "FWDPWR 1" (eight characters) is followed by three spaces before the tab, while the
    // nine-character "FWDPOWR 1" below gets none.
    EXPECT_EQ(report.MeterLine(5, m),
              QStringLiteral("5 TX\tFWDPWR 1   \t9.64 dBm\t-150\t20\tForward power"));
    m.Name = "FWDPOWR";
    EXPECT_EQ(report.MeterLine(5, m),
              QStringLiteral("5 TX\tFWDPOWR 1\t9.64 dBm\t-150\t20\tForward power"));
    // With a zero scale the raw 1234 is shown as is, grouped as "1,234.00".
    m.Scale = 0.0;  // never scaled: the raw value as it came
    EXPECT_EQ(report.MeterLine(5, m),
              QStringLiteral("5 TX\tFWDPOWR 1\t1,234.00 dBm\t-150\t20\tForward power"));
}

// The meter line on a German desktop: the readings' point stays "." and takes no German
// grouping dot beside it. The separator a report takes by default is the desktop's.
TEST_F(SnapshotReportTest, MeterLineUnderGermanSettings) {
    TMeterRec m;
    m.Source = "MAIN";
    m.Name = "MAINFAN";
    m.Number = "3";
    m.RawValue = 1206;
    m.Scale = 1;
    m.Units = "RPM";
    m.Low = 0;
    m.High = 6000;
    // The German separator is empty, so 1206 shows as "1206.00"; the missing description leaves a
    // trailing tab.
    report.GroupSeparator = ReportGroupSeparator(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(report.MeterLine(7, m), QStringLiteral("7 MAIN\tMAINFAN 3\t1206.00 RPM\t0\t6000\t"));
    // A report built without settings takes the separator of the desktop's locale.
    EXPECT_EQ(SnapshotReport(meters, radios).GroupSeparator, ReportGroupSeparator());
}

// Run by CTest under a German locale (test_reports_german): the report's own default.
TEST(SnapshotReportOnTheDesktop, AGermanDesktopsReadingsHaveOnePointAndNoGroupingDots) {
    // Only a German system locale gives this case meaning, so elsewhere the test is skipped rather
    // than failed.
    if (QLocale::system().language() != QLocale::German)
        GTEST_SKIP() << "needs a German locale (LC_ALL=de_DE.UTF-8), as test_reports_german has";
    MeterTable meters;
    RadioTable radios;
    TMeterRec m;
    m.Source = "MAIN";
    m.Name = "MAINFAN";
    m.Number = "3";
    m.RawValue = 1206;
    m.Scale = 1;
    m.Units = "RPM";
    EXPECT_TRUE(SnapshotReport(meters, radios).MeterLine(1, m).contains("\t1206.00 RPM\t"));
    m.RawValue = -32768;
    // Reading is raw over scale: -32768 / 0.25 = -131072, shown without a German grouping dot.
    m.Scale = 0.25;
    EXPECT_TRUE(SnapshotReport(meters, radios).MeterLine(1, m).contains("\t-131072.00 RPM\t"));
}

TEST(SnapshotReportLines, InfoAndVersionLines) {
    // The key and colon are padded to 16 characters: "model:" takes ten spaces, a 15-character key
    // none, and a longer key is left unpadded; version keys are padded to eight ("K:" plus six
    // spaces).
    EXPECT_EQ(SnapshotReport::InfoLine("model", "X"), QStringLiteral("model:          \tX"));
    EXPECT_EQ(SnapshotReport::InfoLine("fifteen_chars__", "v"),
              QStringLiteral("fifteen_chars__:\tv"));
    EXPECT_EQ(SnapshotReport::InfoLine("a_longer_key_than_15", "v"),
              QStringLiteral("a_longer_key_than_15:\tv"));
    EXPECT_EQ(SnapshotReport::InfoLine("", ""), QStringLiteral(":               \t"));
    EXPECT_EQ(SnapshotReport::VersionLine("K", "V"), QStringLiteral("K:       \tV"));
}

TEST(SnapshotReportLines, ReplyBodyChecks) {
    struct Case {
        QByteArray reply;
        QByteArray body;
    };
    // A body comes only with code 0, two bars and a reply of at least eleven characters in all.
    const Case cases[] = {
        {"R6|0|model=X,a=b", "model=X,a=b"},
        {"R123|0|a=b,c=d", "a=b,c=d"},
        {"R6|0|a=bcd", ""},             // ten characters: too short to list
        {"R6|0|a=bcde", "a=bcde"},      // eleven
        {"R6|50000015|a=b,c=d", ""},    // not a success code
        {"R6|0", ""},                   // nothing after the code
        {"R6 no bar at all here", ""},  // no separator
        {"R6|", ""},
        {"", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SnapshotReport::ReplyBody(c.reply), c.body) << c.reply.constData();
}

TEST_F(SnapshotReportTest, ItemsWithoutEqualsAreSkippedAndValuesKeepFurtherEquals) {
    FakeRadio radio;
    // Info items split at commas and at their first "="; items without "=" are dropped and quotes
    // are stripped. Version items split at "#", with empty ones skipped.
    radio.replies["info"] = "R1|0|bare,key=a=b,\"quoted=x\",empty=,=novalue";
    radio.replies["version"] = "R2|0|A=1##B=2#";
    report.SendCommand = radio.function();
    report.Build();
    const QString text = report.PlainText();
    EXPECT_TRUE(
        text.contains(QStringLiteral("Radio Info:\n"
                                     "key:            \ta=b\n"
                                     "quoted:         \tx\n"
                                     "empty:          \t\n"
                                     ":               \tnovalue\n"
                                     "\n"
                                     "Firmware Versions:\n"
                                     "A:       \t1\n"
                                     "B:       \t2\n"
                                     "\n"
                                     "API Version:\n")))
        << text.toStdString();
}

TEST_F(SnapshotReportTest, RadioCountBoundsTheListedBlocks) {
    FillTwoRadios(radios);
    // Five exceeds the two records held, so only two blocks are listed; a count of one lists only
    // the first.
    radios.RadioCount = 5;  // more than the records held
    report.Build();
    EXPECT_TRUE(report.PlainText().contains(QStringLiteral("Radio: 2\n")));
    EXPECT_FALSE(report.PlainText().contains(QStringLiteral("Radio: 3")));
    radios.RadioCount = 1;
    report.Build();
    EXPECT_FALSE(report.PlainText().contains(QStringLiteral("Radio: 2")));
}

}  // namespace
