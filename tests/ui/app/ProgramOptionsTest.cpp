// The command lines of the two programs, as parsed and as a user meets them.
#include <gtest/gtest.h>

#include <QProcess>

#include "ui/app/MainOptions.h"

namespace {
struct ProcessRun {
    int exitCode = -1;
    QString out, err;
};

ProcessRun Start(const QString &program, const QStringList &args) {
    QProcess p;
    p.start(program, args);
    ProcessRun r;
    if (!p.waitForFinished(20000)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromLocal8Bit(p.readAllStandardOutput());
    r.err = QString::fromLocal8Bit(p.readAllStandardError());
    return r;
}
}  // namespace

TEST(ProgramOptions, ParsedIntoTheStartUpParameters) {
    int code = -1;
    std::optional<TMainOptions> o = ParseProgramOptions({"dorvmeter"}, code);
    ASSERT_TRUE(o);
    EXPECT_TRUE(o->settingsPath.isEmpty());
    EXPECT_EQ(o->discoveryPort, 4992);
    EXPECT_EQ(o->replyTimeoutMs, 5000);

    o = ParseProgramOptions({"dorvmeter", "--settings", "/tmp/x.ini", "--discovery-port", "5992",
                             "--reply-timeout", "250"},
                            code);
    ASSERT_TRUE(o);
    EXPECT_EQ(o->settingsPath, QStringLiteral("/tmp/x.ini"));
    EXPECT_EQ(o->discoveryPort, 5992);
    EXPECT_EQ(o->replyTimeoutMs, 250);

    for (const QStringList &bad : {QStringList{"dorvmeter", "--discovery-port", "0"},
                                   QStringList{"dorvmeter", "--discovery-port", "65536"},
                                   QStringList{"dorvmeter", "--reply-timeout", "soon"},
                                   QStringList{"dorvmeter", "--settings", "/"}}) {
        testing::internal::CaptureStderr();
        EXPECT_FALSE(ParseProgramOptions(bad, code)) << bad.join(' ').toStdString();
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(code, 2);
        EXPECT_EQ(err.rfind("dorvmeter: ", 0), 0u) << err;
    }
}

TEST(ProgramOptions, HelpVersionAndUnknownOptionsOfBothPrograms) {
    const struct {
        QString program;
        QString name;
        QString version;
    } programs[] = {
        {QStringLiteral(DORVMETER_PATH), QStringLiteral("dorvmeter"),
         QStringLiteral("Dorv Meter " DORV_VERSION "\n")},
        {QStringLiteral(RADIOSIM_PATH), QStringLiteral("radiosim"),
         QStringLiteral("radiosim " DORV_VERSION "\n")},
    };
    for (const auto &p : programs) {
        SCOPED_TRACE(p.name.toStdString());
        ProcessRun r = Start(p.program, {"--help"});
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_TRUE(r.out.startsWith("Usage: " + p.name + " [options]")) << r.out.toStdString();

        r = Start(p.program, {"--version"});
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_EQ(r.out, p.version);

        r = Start(p.program, {"--bogus"});
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_TRUE(r.out.isEmpty());
        EXPECT_TRUE(r.err.startsWith(p.name + ": Unknown option 'bogus'.\nUsage: "))
            << r.err.toStdString();
    }
    // A value the simulated radio does not take: on stderr, under its name, with status 2.
    const ProcessRun r = Start(QStringLiteral(RADIOSIM_PATH), {"--rate", "fast"});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
    EXPECT_EQ(r.err, "radiosim: --rate takes datagrams a second from 1 to 1000\n");
}
