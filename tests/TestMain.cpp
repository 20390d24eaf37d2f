#include "TestSupport.h"

#include "Desktop.h"

#include "client/Data.h"
#include "platform/Application.h"
#include "platform/Clock.h"
#include "platform/Forms.h"
#include "platform/HallLink.h"
#include "platform/Program.h"
#include "platform/Screen.h"
#include "platform/WindowManager.h"

#include <QCoreApplication>

#include <cstring>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace mjtest {

namespace {
int g_answer = mj::vbOK;
}

QStringList& MessageBoxes()
{
    static QStringList boxes;
    return boxes;
}

void AnswerMessageBoxes(int answer)
{
    g_answer = answer;
}

bool EndsProgram(const std::function<void()>& body, int* exitCode)
{
    try {
        body();
    } catch (const mj::ProgramEnded& e) {
        if (exitCode)
            *exitCode = e.ExitCode;
        return true;
    }
    return false;
}

bool PumpUntil(const std::function<bool()>& done, int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    }
    return true;
}

QString ArtifactDir()
{
    const QString dir = QStringLiteral(MJ_BUILD_DIR "/test-artifacts");
    QDir().mkpath(dir);
    return dir;
}

namespace {

// Puts the program back to its start state before every test.
class FreshStart : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override
    {
        mj::DiscardAllForms();
        mj::HallLink::Reset();
        mj::ResetSharedState();
        mj::SetProgramFolder(QString());
        mj::SetCommandLine(std::nullopt);
        mj::Screen::Reset();
        mj::Clock::UseRealClock();
        MessageBoxes().clear();
        g_answer = mj::vbOK;
        mj::SetMsgBoxAnswerer([](const QString& prompt, int, const QString&) {
            MessageBoxes().append(prompt);
            return g_answer;
        });
        mj::SetEndProgramAction([](int code) { throw mj::ProgramEnded{code}; });
        mj::SetUnhandledErrorAction(nullptr);
        mj::ClearProgramEndedInEvent();
    }
};

} // namespace
} // namespace mjtest

int main(int argc, char** argv)
{
    // Tests never need a display.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // The web engine refuses to run sandboxed as root (CI runs as root).
    if (geteuid() == 0)
        setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);
    // Each test program has a temporary folder of its own: the hall link's
    // sockets live there, so tests running side by side never meet.
    QTemporaryDir ownTemp;
    if (ownTemp.isValid())
        setenv("TMPDIR", ownTemp.path().toLocal8Bit().constData(), 1);
    // A desktop with a window manager, for the tests that need one. The
    // window manager may also be named on the command line
    // (--window-manager=NAME), as the test runner gives it, and so may the
    // platform a player names (--platform-named=NAME: see Desktop.h).
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--window-manager=", 17) == 0)
            setenv("MJ_TEST_WINDOW_MANAGER", argv[i] + 17, 1);
        else if (std::strncmp(argv[i], "--platform-named=", 17) == 0)
            setenv("MJ_TEST_PLATFORM", argv[i] + 17, 1);
    }
    const char* desktop = getenv("MJ_TEST_DESKTOP");
    if (desktop && *desktop) {
        std::string error;
        if (!mjtest::Desktop::Start(desktop, &error))
            mjtest::Desktop::SetUnavailable(QString::fromStdString(error));
    }
    // The platform as the client chooses it (the desktop of a Wayland
    // session leaves the choice to it).
    mj::ChooseWindowSystem(argc, argv);
    int result = 0;
    {
        mj::Application app(argc, argv);
        ::testing::InitGoogleTest(&argc, argv);
        ::testing::UnitTest::GetInstance()->listeners().Append(new mjtest::FreshStart);
        result = RUN_ALL_TESTS();
    }
    // The application has left the X server before the server ends.
    mjtest::Desktop::Stop();
    return result;
}
