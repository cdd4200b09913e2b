#include <gtest/gtest.h>

#include "base/CommandLine.h"

TEST(CommandLine, ToolkitOptionsAreLeftToTheApplicationObject) {
    const struct {
        QStringList in;
        QStringList out;
    } cases[] = {
        {{"dorvmeter", "-platform", "offscreen", "--settings", "a.ini"},
         {"dorvmeter", "--settings", "a.ini"}},
        {{"dorvmeter", "-style=fusion", "-reverse", "--version"}, {"dorvmeter", "--version"}},
        {{"dorvmeter", "--platform", "xcb", "-qwindowtitle", "T"}, {"dorvmeter"}},
        // Not the toolkit's: kept for the program's own parser to judge.
        {{"dorvmeter", "-reverse=1", "--bogus", "plain"},
         {"dorvmeter", "-reverse=1", "--bogus", "plain"}},
        // The program's name is never taken for an option.
        {{"-platform"}, {"-platform"}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(WithoutToolkitOptions(c.in), c.out) << c.in.join(' ').toStdString();
}

TEST(CommandLine, HelpVersionAndErrorsEndTheProgramWithTheirCodes) {
    const struct {
        QStringList args;
        bool goOn;
        int exitCode;
    } cases[] = {
        {{"p"}, true, 0},           {{"p", "--help"}, false, 0},
        {{"p", "-v"}, false, 0},    {{"p", "--bogus"}, false, 2},
        {{"p", "stray"}, false, 2}, {{"p", "--help-all"}, false, 2},
    };
    for (const auto &c : cases) {
        QCommandLineParser parser;
        int exitCode = -1;
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        EXPECT_EQ(ParseCommandLine(parser, c.args, exitCode), c.goOn)
            << c.args.join(' ').toStdString();
        const std::string out = testing::internal::GetCapturedStdout();
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(exitCode, c.exitCode) << c.args.join(' ').toStdString();
        // The help offers no option that needs the application object to answer it.
        EXPECT_EQ(out.find("--help-all"), std::string::npos);
        if (c.exitCode == 2) {
            EXPECT_TRUE(out.empty());
            EXPECT_EQ(err.rfind("p: ", 0), 0u) << err;  // one line naming the program first
            EXPECT_NE(err.find("Usage: p [options]"), std::string::npos) << err;
        }
    }
}

// Unset: shared memory is left out; "0": the user's wish for it stands; any other value stays.
TEST(CommandLine, RepaintsGoThroughTheConnectionUnlessTheUserAsksOtherwise) {
    const QByteArray saved = qgetenv("QT_XCB_NO_MITSHM");
    const bool wasSet = qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM");
    qunsetenv("QT_XCB_NO_MITSHM");
    PreferRepaintsThroughConnection();
    EXPECT_EQ(qgetenv("QT_XCB_NO_MITSHM"), "1");
    qputenv("QT_XCB_NO_MITSHM", "0");
    PreferRepaintsThroughConnection();
    EXPECT_FALSE(qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM"));
    qputenv("QT_XCB_NO_MITSHM", "yes");
    PreferRepaintsThroughConnection();
    EXPECT_EQ(qgetenv("QT_XCB_NO_MITSHM"), "yes");
    if (wasSet)
        qputenv("QT_XCB_NO_MITSHM", saved);
    else
        qunsetenv("QT_XCB_NO_MITSHM");
}
