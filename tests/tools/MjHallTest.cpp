// The replacement hall, run as the program it is, with the client's hall link
// as its client.
#include "TestSupport.h"

#include "platform/HallLink.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

#include <signal.h>

using namespace mj;
using HallLink::Message;

namespace {

// One run of mjhall. Every run of a test shares one temporary folder for the
// link's sockets, which this process uses too.
class HallRun {
public:
    // Points TMPDIR at the shared folder so the hall's sockets land where this process's HallLink
    // looks for them. The output handlers are connected before start, so no early line such as
    // "listening" is missed.
    HallRun(const QString& tmpDir, const QStringList& args)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TMPDIR"), tmpDir);
        process.setProcessEnvironment(env);
        QObject::connect(&process, &QProcess::readyReadStandardOutput,
                         [this] { out += process.readAllStandardOutput(); });
        QObject::connect(&process, &QProcess::readyReadStandardError,
                         [this] { err += process.readAllStandardError(); });
        process.start(QStringLiteral(MJ_BUILD_DIR "/mjhall"), args);
    }
    // Kills a hall still running when a test ends early on a failed assertion, so it does not go
    // on holding its title in the shared folder for the next run.
    ~HallRun()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(5000);
        }
    }

    // Everything read from standard output so far, split into lines with empty pieces dropped; a
    // line still being written can only match once it is complete.
    QStringList Lines() const { return QString::fromUtf8(out).split(u'\n', Qt::SkipEmptyParts); }
    QString Errors() const { return QString::fromUtf8(err); }
    // Pumps events, which runs the read handlers, until one whole line equals `line`; false when
    // PumpUntil gives up.
    bool WaitForLine(const QString& line)
    {
        return mjtest::PumpUntil([&] { return Lines().contains(line); });
    }
    // The exit code, or -1 when it did not end.
    int WaitForExit()
    {
        // A hall ended by a signal, such as one killed by a test, also counts as -1 here, since
        // only a normal exit yields a code.
        if (!mjtest::PumpUntil([&] { return process.state() == QProcess::NotRunning; }))
            return -1;
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }
    // The hall reads its commands from standard input one line at a time, so each needs its
    // newline.
    void Command(const QByteArray& line) { process.write(line + '\n'); }

    QProcess process;
    QByteArray out;
    QByteArray err;
};

class MjHallTest : public ::testing::Test {
protected:
    // This process finds the halls in the folder they listen in.
    void SetUp() override
    {
        HallLink::Reset();
        // Whether TMPDIR was set is kept apart from its value, so TearDown can unset a variable
        // that was absent rather than leave it empty.
        hadTmp_ = qEnvironmentVariableIsSet("TMPDIR");
        oldTmp_ = qgetenv("TMPDIR");
        qputenv("TMPDIR", dir_.path().toLocal8Bit());
    }
    void TearDown() override
    {
        HallLink::Reset();
        if (hadTmp_)
            qputenv("TMPDIR", oldTmp_);
        else
            qunsetenv("TMPDIR");
    }

    // The temporary folder is made per test and removed with the fixture, together with the
    // sockets left in it.
    QTemporaryDir dir_;
    bool hadTmp_ = false;
    QByteArray oldTmp_;
};

TEST_F(MjHallTest, PrintsTheClientsMessagesAndPostsTheHalls)
{
    const QString title = QStringLiteral("琼蔚山庄 大厅");
    HallRun hall(dir_.path(), {QStringLiteral("--title"), title});
    ASSERT_TRUE(hall.WaitForLine(QStringLiteral("listening"))) << hall.Errors().toStdString();
    // FindWindow gives 0 when no hall has the title.
    const int32_t handle = HallLink::FindWindow(title);
    ASSERT_NE(handle, 0);
    ASSERT_TRUE(hall.WaitForLine(QStringLiteral("connected")));

    // Each posted message is printed as "recv" with its number in lowercase hex, in the order
    // sent; the system commands print as "restore", "minimize", or "syscommand" with the raw
    // value.
    for (int32_t msg : {0x16, 0x303, 0x400, 0x465, 0x466, 0x467})
        HallLink::PostMessage(handle, msg, 0, 0);
    for (int32_t command : {HallLink::ScRestore, HallLink::ScMinimize, 0xF100})
        HallLink::SendMessage(handle, HallLink::WmSysCommand, command, 0);
    // The last expected line is waited for first, so the full list below is compared only once all
    // of it has arrived.
    ASSERT_TRUE(hall.WaitForLine(QStringLiteral("syscommand 0xf100")));
    EXPECT_EQ(hall.Lines(), QStringList({"listening", "connected", "recv 0x16", "recv 0x303",
                                         "recv 0x400", "recv 0x465", "recv 0x466", "recv 0x467",
                                         "restore", "minimize", "syscommand 0xf100"}));

    std::vector<Message> seen;
    HallLink::SetHandler([&](int32_t msg, int32_t wParam, int32_t lParam) {
        seen.push_back(Message{msg, wParam, lParam});
        return 0;
    });
    // The numbers may be hex with either prefix case or decimal: 1024 is 0x400, "0X16" is 0x16 and
    // 771 is 0x303. The bogus line goes only to the error stream, so exactly four messages reach
    // the handler, in command order.
    hall.Command("post 0x465");
    hall.Command("post 1024");
    hall.Command("bogus");
    hall.Command("post 0X16");
    hall.Command("post 771");
    ASSERT_TRUE(mjtest::PumpUntil([&] { return seen.size() >= 4; }));
    const std::vector<Message> expected{{0x465, 0, 0}, {0x400, 0, 0}, {0x16, 0, 0}, {0x303, 0, 0}};
    EXPECT_EQ(seen, expected);
    EXPECT_TRUE(hall.Errors().contains(u"unknown command: bogus"));

    // Without a client of its own, the hall ends when its input does.
    hall.process.closeWriteChannel();
    EXPECT_EQ(hall.WaitForExit(), 0);
    // A title that no longer resolves shows the hall cleared its name when it ended.
    EXPECT_EQ(HallLink::FindWindow(title), 0);
}

TEST_F(MjHallTest, StartsTheClientWithOneArgumentAndEndsWithIt)
{
    const QString client = dir_.filePath(QStringLiteral("client.sh"));
    QFile script(client);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // The client's output, both streams, ends up in the hall's error stream; the hall's own output
    // stays its status lines.
    script.write("#!/bin/sh\n"
                 "printf 'args=%s [%s]\\n' \"$#\" \"$1\"\n"
                 "echo to-stderr >&2\n"
                 "exit 3\n");
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    // The line holds spaces and dollar signs; "args=1" below shows it reached the client as a
    // single argument.
    const QString line = QStringLiteral("user$key 1$127.0.0.1$5000$房间 一$");
    HallRun hall(dir_.path(), {"--title", "琼蔚山庄", "--exec", client, "--line", line});
    // The hall ends with its client's exit code, here 3, and prints it as "exit 3".
    EXPECT_EQ(hall.WaitForExit(), 3);
    EXPECT_EQ(hall.Lines(), QStringList({"listening", "exit 3"}));
    EXPECT_TRUE(hall.Errors().contains(QStringLiteral("args=1 [") + line + u']')) << hall.Errors().toStdString();
    EXPECT_TRUE(hall.Errors().contains(u"to-stderr"));
}

// A client that brings the hall up and ends at once, as a refused login
// does; the hall of the test below starts it.
TEST(MjHallProbe, DISABLED_RestoreAndEnd)
{
    // The test program keeps a folder of its own; the hall listens in its
    // parent's.
    qputenv("TMPDIR", qgetenv("MJ_PROBE_HALL_DIR"));
    // This process runs as the hall's client, started by the script of the test below; its TMPDIR
    // was just set to the parent's folder so that the lookup finds the hall.
    const int32_t handle = HallLink::FindWindow(qEnvironmentVariable("MJ_PROBE_HALL_TITLE"));
    ASSERT_NE(handle, 0);
    HallLink::SendMessage(handle, HallLink::WmSysCommand, HallLink::ScRestore, 0);
}

// What a client sent just before it ended is printed before its end, also
// when the hall learns of both at once: the hall is held still while the
// client sends and ends.
TEST_F(MjHallTest, AClientsLastMessageComesBeforeItsEnd)
{
    const QString title = QStringLiteral("琼蔚山庄");
    const QString go = dir_.filePath(QStringLiteral("go")), pidFile = dir_.filePath(QStringLiteral("pid"));
    const QString client = dir_.filePath(QStringLiteral("client.sh"));
    QFile script(client);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // The script writes its pid, waits for the "go" file, then replaces itself with this test
    // program running the probe.
    script.write(QStringLiteral("#!/bin/sh\n"
                                "echo $$ > '%1'\n"
                                "while [ ! -e '%2' ]; do sleep 0.05; done\n"
                                "exec '%3' --gtest_filter=MjHallProbe.DISABLED_RestoreAndEnd "
                                "--gtest_also_run_disabled_tests\n")
                     .arg(pidFile, go, QCoreApplication::applicationFilePath())
                     .toUtf8());
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    // Set only around the start so the hall and its client inherit them, then removed so this
    // process is unaffected.
    qputenv("MJ_PROBE_HALL_TITLE", title.toUtf8());
    qputenv("MJ_PROBE_HALL_DIR", dir_.path().toLocal8Bit());
    HallRun hall(dir_.path(), {"--title", title, "--exec", client, "--line", "x$"});
    qunsetenv("MJ_PROBE_HALL_TITLE");
    qunsetenv("MJ_PROBE_HALL_DIR");
    ASSERT_TRUE(hall.WaitForLine(QStringLiteral("listening"))) << hall.Errors().toStdString();
    QFile pid(pidFile);
    ASSERT_TRUE(mjtest::PumpUntil([&] { return pid.size() > 0; }));
    ASSERT_TRUE(pid.open(QIODevice::ReadOnly));
    const QString stat = QStringLiteral("/proc/%1/stat").arg(QString::fromLatin1(pid.readAll().trimmed()));

    // Stopping the hall keeps it from reading the client's message or collecting its end until
    // both are waiting together.
    const auto hallPid = static_cast<pid_t>(hall.process.processId());
    ::kill(hallPid, SIGSTOP);
    QFile(go).open(QIODevice::WriteOnly);
    // The client has ended once it waits for the stopped hall to collect it.
    const bool ended = mjtest::PumpUntil([&] {
        QFile f(stat);
        return f.open(QIODevice::ReadOnly) && f.readAll().contains(") Z ");
    });
    ::kill(hallPid, SIGCONT);
    ASSERT_TRUE(ended) << hall.Errors().toStdString();
    EXPECT_EQ(hall.WaitForExit(), 0) << hall.Errors().toStdString();
    const QStringList lines = hall.Lines();
    EXPECT_GE(lines.indexOf(QStringLiteral("restore")), 0) << lines.join(u'|').toStdString();
    // "restore" must come before "exit 0" even though both were waiting when the hall resumed.
    EXPECT_LT(lines.indexOf(QStringLiteral("restore")), lines.indexOf(QStringLiteral("exit 0")))
        << lines.join(u'|').toStdString();
}

TEST_F(MjHallTest, ClearsTheNameOfAKilledHallButNotOfALiveOne)
{
    const QString title = QStringLiteral("琼蔚山庄");
    HallRun first(dir_.path(), {"--title", title});
    ASSERT_TRUE(first.WaitForLine(QStringLiteral("listening")));

    // A second hall under a live title exits with 2 and leaves the first one's name resolving.
    HallRun rival(dir_.path(), {"--title", title});
    EXPECT_EQ(rival.WaitForExit(), 2);
    EXPECT_NE(HallLink::FindWindow(title), 0);

    // A killed hall has no chance to clean up, yet its name stops resolving, so the stale name is
    // detected and cleared.
    first.process.kill();
    first.process.waitForFinished(5000);
    EXPECT_EQ(HallLink::FindWindow(title), 0);

    HallRun second(dir_.path(), {"--title", title});
    ASSERT_TRUE(second.WaitForLine(QStringLiteral("listening"))) << second.Errors().toStdString();
    const int32_t handle = HallLink::FindWindow(title);
    ASSERT_NE(handle, 0);
    HallLink::SendMessage(handle, HallLink::WmSysCommand, HallLink::ScRestore, 0);
    EXPECT_TRUE(second.WaitForLine(QStringLiteral("restore")));
}

TEST_F(MjHallTest, RefusesABadCommandLineAndAMissingClient)
{
    // No arguments, --line without --exec, an extra argument or an unknown option each give 2; a
    // client program that does not exist gives 127.
    const struct {
        QStringList args;
        int code;
    } cases[] = {
        {{}, 2},
        {{"--line", "a$", "--title", "t"}, 2},
        {{"--title", "t", "extra"}, 2},
        {{"--title", "t", "--bogus"}, 2},
        {{"--title", "t", "--exec", dir_.filePath("missing"), "--line", "a$"}, 127},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(u' ').toStdString());
        HallRun hall(dir_.path(), c.args);
        EXPECT_EQ(hall.WaitForExit(), c.code);
    }
}

} // namespace
