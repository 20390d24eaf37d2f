// The boxes the client shows as it starts, before it has a table: the
// client already running, or started outside the hall. The real client
// process is started on the test's desktop, as a player starts it from a
// terminal or a file manager: another program is active then, as it always
// is when one program starts another. The box shows at once, whole, with
// the keyboard; Return answers it and the client ends. A box that waited
// for the player would leave the client running with nothing on the screen
// and no task button to come back by.
#include "Desktop.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace Desktop = mjtest::Desktop;

namespace {

class StartUpBox : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(Desktop::Missing(), QString());
        ASSERT_TRUE(tmp.isValid());
        ASSERT_TRUE(QDir().mkpath(tmp.filePath(QStringLiteral("bin"))));
        client = tmp.filePath(QStringLiteral("bin/mjtable"));
        ASSERT_TRUE(QFile::copy(QStringLiteral(MJ_BUILD_DIR "/mjtable"), client));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // On the test's desktop, with a lock of its own.
        env.insert(QStringLiteral("MJ_INSTANCE_LOCK"), tmp.filePath(QStringLiteral("instance.lock")));
        env.insert(QStringLiteral("TMPDIR"), tmp.path());
        run.setProcessEnvironment(env);
        run.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    }
    void TearDown() override
    {
        if (run.state() != QProcess::NotRunning) {
            run.kill();
            run.waitForFinished(10000);
        }
        if (other != 0)
            Desktop::CloseAnotherProgram(other);
        other = 0;
    }

    // The client's top-level window the window manager shows; 0 while none.
    uint32_t ShownWindowOfTheClient() const
    {
        for (uint32_t w : Desktop::WindowsOfProcess(run.processId()))
            if (Desktop::WmState(w) == 1)
                return w;
        return 0;
    }

    QTemporaryDir tmp;
    QString client;
    QProcess run;
    uint32_t other = 0;
};

TEST_F(StartUpBox, ShowsAtOnceWithTheKeyboardWhateverProgramIsActive)
{
    struct Case {
        const char* name;
        bool anotherCopyRuns; // else started outside the hall: no command line
        bool anotherProgramActive;
    };
    const Case cases[] = {
        {"a second copy, another program active", true, true},
        {"started outside the hall, another program active", false, true},
        {"a second copy, nothing else on the desktop", true, false},
        {"started outside the hall, nothing else on the desktop", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The first copy's lock, held for the case.
        QLockFile firstCopy(tmp.filePath(QStringLiteral("instance.lock")));
        if (c.anotherCopyRuns) {
            ASSERT_TRUE(firstCopy.tryLock(0));
        }
        if (c.anotherProgramActive) {
            other = Desktop::OpenAnotherProgram(QRect(300, 200, 400, 300));
            Desktop::ActivateFromTaskbar(other);
            ASSERT_TRUE(mjtest::PumpUntil([&] { return Desktop::ActiveWindow() == other; })) << Desktop::Windows();
        }
        run.start(client, {});
        ASSERT_TRUE(run.waitForStarted(10000));
        // Within two minutes: the sanitized client starts slowly on a busy
        // machine.
        uint32_t box = 0;
        const bool shown = mjtest::PumpUntil(
            [&] {
                box = ShownWindowOfTheClient();
                return box != 0 && Desktop::InSight(box) > 0.99 && Desktop::ActiveWindow() == box;
            },
            120000);
        EXPECT_TRUE(shown) << "the client's window " << box << ", in sight " << (box ? Desktop::InSight(box) : 0.0)
                           << ", the client's windows " << Desktop::WindowsOfProcess(run.processId()).size()
                           << ", running " << (run.state() == QProcess::Running) << "; " << Desktop::Windows();
        if (shown) {
            // The box has the keyboard: Return answers it, and the client ends.
            Desktop::PressReturn();
            EXPECT_TRUE(run.waitForFinished(60000)) << "the client still runs; " << Desktop::Windows();
            EXPECT_EQ(run.exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(run.exitCode(), 0);
        }
        TearDown();
        if (c.anotherCopyRuns)
            firstCopy.unlock();
        if (HasFatalFailure())
            return;
    }
}

} // namespace
