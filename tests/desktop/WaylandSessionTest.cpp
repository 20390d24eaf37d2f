// The table in a Wayland session: GNOME's compositor (mutter) with its
// XWayland, the variables a Wayland session gives its programs
// (XDG_SESSION_TYPE=wayland, WAYLAND_DISPLAY, DISPLAY) and Qt's Wayland
// platform installed, the player's clicks and keys going through the
// compositor. Where the player names no platform the client runs through
// XWayland, and everything it does on X11 holds there (the rest of this
// desktop's row: the table over the screen, the boss key and its restore,
// the drags, the windows that stay on top). On Wayland itself (the player
// named it) the boss key hides the table, the restore brings it back, and
// the client never spins between its minimise and the compositor's reports.
#include "DesktopTable.h"

#include "client/Data.h"
#include "controls/PlayTable.h"
#include "platform/Forms.h"
#include "social/Talk.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QPointer>
#include <QWindow>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>
#include <ctime>

using namespace mj;
namespace Desktop = mjtest::Desktop;

namespace {

// Qt's Wayland platform is there to be picked: without it Qt would run on
// the X server whatever the program chose.
bool WaylandPlatformInstalled()
{
    const QDir platforms(QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms"));
    return !platforms.entryList({QStringLiteral("libqwayland*")}).isEmpty();
}

class WaylandSession : public mjtest::OnTheDesktop {};

// Where nobody named a platform, the client runs through XWayland (DISPLAY),
// in the Wayland session the compositor gives it, and its table covers the
// screen as on X11.
TEST_P(WaylandSession, WithNoPlatformNamedTheClientRunsThroughXWaylandAndCoversTheScreen)
{
    ASSERT_TRUE(WaylandPlatformInstalled());
    EXPECT_EQ(qEnvironmentVariable("XDG_SESSION_TYPE"), QStringLiteral("wayland"));
    EXPECT_FALSE(qEnvironmentVariable("WAYLAND_DISPLAY").isEmpty());
    EXPECT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    EXPECT_TRUE(f->Widget()->isFullScreen());
    EXPECT_TRUE(mjtest::PumpUntil([&] { return Whole(); })) << WhyNotWhole();
}

MJ_DESKTOP_CASES(WaylandSession);

double ProcessSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// Ends the test program with a failure when its event loop stops coming
// back: a client that spins inside one turn of its loop (asking for a state
// whose report asks for it again) never returns to the test either. A timer
// of the loop marks each turn; a thread of its own watches the marks.
class StalledLoopWatch {
public:
    explicit StalledLoopWatch(const char* what) : what_(what)
    {
        QObject::connect(&beat_, &QTimer::timeout, [this] { last_ = Now(); });
        beat_.start(100);
        last_ = Now();
        watch_ = std::thread([this] {
            std::unique_lock<std::mutex> lock(mutex_);
            while (!done_) {
                ended_.wait_for(lock, std::chrono::seconds(1));
                if (!done_ && Now() - last_ > StallLimitMs) {
                    std::fprintf(stderr, "FAILED: the event loop has not come back for %lld ms %s\n",
                                 static_cast<long long>(Now() - last_), what_);
                    std::fflush(stderr);
                    std::_Exit(1);
                }
            }
        });
    }
    ~StalledLoopWatch()
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            done_ = true;
        }
        ended_.notify_all();
        watch_.join();
    }

private:
    // Longer than any wait of the test's own outside the loop.
    static constexpr qint64 StallLimitMs = 30000;
    static qint64 Now()
    {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
    const char* what_;
    QTimer beat_;
    std::atomic<qint64> last_{0};
    std::mutex mutex_;
    std::condition_variable ended_;
    bool done_ = false;
    std::thread watch_;
};

// The table on Qt's Wayland platform, as a player who named it has it: the
// compositor places the windows, and the X server's view of them is not
// there to read; what the player sees is the compositor's screen.
class OnWayland : public mjtest::PlayTable {
protected:
    void SetUp() override
    {
        ASSERT_EQ(Desktop::Missing(), QString());
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("wayland"));
        mj::Screen::Reset();
        mj::Image_Resource::InitPictureIds();
        mj::formWithoutLoadEvent<mj::MainForm>().FitToScreen();
        PlayTable::SetUp();
        ASSERT_TRUE(hall.Listening());
        mj::HallTitle = HallTitle;
        f->Show();
        ASSERT_TRUE(mjtest::PumpUntil([&] { return HasTheKeyboard(); })) << State();
        ASSERT_TRUE(mjtest::PumpUntil([&] { return Shown() > 0.9; })) << State();
    }
    void TearDown() override
    {
        if (HasFailure())
            std::fprintf(stderr, "the desktop: %s\n", Desktop::ManagerState().c_str());
        PlayTable::TearDown();
    }
    static inline const QString HallTitle = QStringLiteral("桌面测试大厅");
    mjtest::FakeHall hall{HallTitle};

    QWindow* Window() const { return f->Widget()->windowHandle(); }
    bool HasTheKeyboard() const { return Window() && QGuiApplication::focusWindow() == Window(); }
    // The part of the table the screen shows as the program drew it (a grid
    // of points over the table's place), once the compositor has drawn what
    // it handled.
    double Shown() const
    {
        Desktop::CaughtUp();
        const QImage screen = Desktop::SettledScreenshot();
        const QImage own = f->Widget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        if (screen.isNull() || own.isNull())
            return 0;
        int same = 0, all = 0;
        for (int y = 40; y < std::min(own.height(), screen.height()) - 40; y += 23)
            for (int x = 10; x < std::min(own.width(), screen.width()) - 10; x += 29) {
                ++all;
                same += (screen.pixel(x, y) & 0xFFFFFF) == (own.pixel(x, y) & 0xFFFFFF);
            }
        return all ? double(same) / all : 0;
    }
    std::string State() const
    {
        return "form state " + std::to_string(f->WindowState()) + ", boss key " + std::to_string(mj::BossKey)
            + ", keyboard " + (HasTheKeyboard() ? "on the table" : "elsewhere") + ", Qt state "
            + std::to_string(int(f->Widget()->windowState()));
    }
    // While the player looks away for a moment and a half the client takes
    // only what comes: few state reports, and little of the processor.
    void ExpectIdle(const char* when)
    {
        SCOPED_TRACE(when);
        mjtest::StateReports reports(Window());
        const double cpuBefore = ProcessSeconds();
        QElapsedTimer wall;
        wall.start();
        // An event loop of its own, which sleeps until something comes.
        QEventLoop loop;
        QTimer::singleShot(1500, &loop, &QEventLoop::quit);
        loop.exec();
        const double share = (ProcessSeconds() - cpuBefore) / (double(wall.elapsed()) / 1000);
        EXPECT_LE(reports.all, 4) << "state reports in " << wall.elapsed() << " ms; " << State();
        EXPECT_LT(share, 0.5) << "of a core; " << State();
    }
};

// F1 hides the table and every window over it; the compositor never reports
// the table minimised (Wayland has no such state). The client does not ask
// again and again meanwhile; Alt+Tab brings the table back, whole, with the
// keyboard, the client idle and playing on (聊天 opens its window).
TEST_P(OnWayland, TheBossKeyHidesTheTableAndARestoreBringsItBackWithTheClientIdle)
{
    StalledLoopWatch watch("since F1: the client is stuck");
    Desktop::PressF1();
    ASSERT_TRUE(mjtest::PumpUntil([&] { return mj::BossKey && !HasTheKeyboard() && Shown() < 0.5; })) << State();
    EXPECT_EQ(f->WindowState(), 1);
    ExpectIdle("the table hidden");
    EXPECT_TRUE(mj::BossKey);

    Desktop::AltTab();
    ASSERT_TRUE(mjtest::PumpUntil([&] { return HasTheKeyboard() && !mj::BossKey && Shown() > 0.9; })) << State();
    EXPECT_EQ(f->WindowState(), 0);
    ExpectIdle("the table back");

    Desktop::Click(Desktop::CentreOf(f->AnNiu(1).Widget())); // 聊天
    EXPECT_TRUE(mjtest::PumpUntil([&] { return isLoaded<Talk>() && form<Talk>().Visible(); }));
}

MJ_DESKTOP_CASES(OnWayland);

} // namespace
