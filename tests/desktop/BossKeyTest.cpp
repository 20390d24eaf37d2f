// The boss key on a player's desktop: F1 in the chat line with the chat
// window open, or a click on 隐藏, minimises the table at once and it stays
// minimised, however often the player has brought the table back with
// Alt+Tab before. The hall hears "minimize" from each step of the key and
// nothing of a restore.
#include "DesktopTable.h"

#include "client/frmExit.h"
#include "social/Talk.h"

#include <QPointer>
#include <QWindow>

#include <cstdlib>
#include <cstring>

using namespace mj;
namespace Desktop = mjtest::Desktop;

namespace {

class BossKey : public mjtest::OnTheDesktop {
protected:
    // The table is minimised: the window manager has it iconic and shows
    // nothing of it, and the form's window state says so.
    bool Hidden() const
    {
        return f->WindowState() == 1 && Desktop::WmState(Table()) == 3 && Desktop::InSight(f->Widget()) == 0;
    }
    std::string State() const
    {
        return WhereTheTableIs() + ", WM_STATE " + std::to_string(Desktop::WmState(Table())) + ", active window "
            + std::to_string(Desktop::ActiveWindow()) + ", the table " + std::to_string(Table());
    }
    // "minimize" lines the hall has received.
    int Minimizes() { return static_cast<int>(hall.SettledLog().count(QStringLiteral("minimize"))); }
    // The chat window open over the table (opened with 聊天 when it is not)
    // and the keyboard in the chat line.
    void KeyboardInTheChatLine()
    {
        if (!isLoaded<Talk>() || !form<Talk>().Visible()) {
            ClickOn(f->AnNiu(1)); // 聊天
            ASSERT_TRUE(mjtest::PumpUntil([&] { return AboveTheTable(form<Talk>(), Table()); }))
                << Where(form<Talk>());
        }
        ClickInTheChatLine();
    }
};

// The rounds of each way: the sequence a player repeats, enough times at
// the size of the window manager's first row to catch a table that comes
// back now and then; two at the other sizes, the second after Alt+Tab
// brought the table back.
int Rounds()
{
    const char* size = getenv("MJ_TEST_DESKTOP");
    return size && std::strcmp(size, "1024x768") == 0 ? 30 : 2;
}

TEST_P(BossKey, HidesTheTableEveryTimeAfterAltTabBroughtItBack)
{
    OwnHand({0x11, 0x12, 0x13, 0x21, 0x22, 0x23, 0x31, 0x32, 0x33, 0x41, 0x41, 0x45, 0x46});
    enum class Way { F1, HideButton };
    const struct {
        const char* name;
        Way way;
        // The key's own "minimize" lines: F1 in the chat line runs the
        // window's key handler and the chat line's, 隐藏 the window's.
        int minimizes;
    } ways[] = {
        {"F1 in the chat line", Way::F1, 2},
        {"隐藏", Way::HideButton, 1},
    };
    const int rounds = Rounds();
    for (const auto& w : ways) {
        for (int round = 1; round <= rounds; ++round) {
            SCOPED_TRACE(std::string(w.name) + ", round " + std::to_string(round));
            ASSERT_NO_FATAL_FAILURE(KeyboardInTheChatLine());
            const int before = Minimizes();

            if (w.way == Way::F1)
                Desktop::PressF1();
            else
                ClickOn(f->AnNiu(4));
            ASSERT_TRUE(mjtest::PumpUntil([&] { return Hidden(); })) << State();
            // ... and stays so once the window manager has done what it was
            // asked and the program has taken what came of it.
            ASSERT_TRUE(Desktop::CaughtUp());
            ASSERT_TRUE(Hidden()) << State();
            EXPECT_TRUE(mj::BossKey);
            EXPECT_FALSE(form<Talk>().Visible());
            ASSERT_EQ(Minimizes() - before, w.minimizes) << hall.SettledLog().join(u' ').toStdString();

            // Alt+Tab brings the table back whole, the keyboard in the chat line.
            Desktop::AltTab();
            ASSERT_TRUE(mjtest::PumpUntil([&] {
                return Whole() && Desktop::WmState(Table()) == 1 && Desktop::ActiveWindow() == Table()
                    && f->Chat.Widget()->hasFocus();
            })) << WhyNotWhole() << State();
            EXPECT_FALSE(mj::BossKey);
        }
    }
}

// A window manager that writes the table's state anew before it gets to the
// boss key's request to minimise (openbox did, now and then, with the state
// read back empty for a moment): the window system reports the table's state
// from what it reads, not minimised, before the window manager has minimised
// it. That is not the player bringing the table back: the table goes down
// and stays down, and the hall hears only the key's own "minimize" lines.
// The window manager is held while the state is written, so that it comes
// before the minimising every time.
TEST_P(BossKey, AStateReportedBeforeTheWindowManagerMinimisesDoesNotBringTheTableBack)
{
    ASSERT_NO_FATAL_FAILURE(KeyboardInTheChatLine());
    const int before = Minimizes();
    const QList<uint32_t> state = Desktop::NetWmState(Table());
    ASSERT_FALSE(state.isEmpty()) << "the full-screen table has no _NET_WM_STATE";
    {
        mjtest::StateReports reports(f->Widget()->windowHandle());
        Desktop::WindowManagerPaused paused;
        Desktop::PressF1();
        ASSERT_TRUE(mjtest::PumpUntil([&] { return f->WindowState() == 1 && mj::BossKey; }));
        // WM_STATE written as it stands (normal: the window system takes
        // the table for not minimised) and _NET_WM_STATE written empty: a
        // report of a table that is not minimised. Then _NET_WM_STATE as it
        // was: one more report.
        Desktop::RewriteProperty(Table(), "WM_STATE");
        Desktop::WriteNetWmState(Table(), {});
        ASSERT_TRUE(mjtest::PumpUntil([&] { return reports.notMinimised >= 1; })) << "no state reported";
        Desktop::WriteNetWmState(Table(), state);
        ASSERT_TRUE(mjtest::PumpUntil([&] { return reports.all >= 2; })) << "no second state reported";
    }
    ASSERT_TRUE(mjtest::PumpUntil([&] { return Hidden(); })) << State();
    ASSERT_TRUE(Desktop::CaughtUp());
    ASSERT_TRUE(Desktop::CaughtUp());
    EXPECT_TRUE(Hidden()) << State();
    EXPECT_TRUE(mj::BossKey);
    EXPECT_EQ(Minimizes() - before, 2) << hall.SettledLog().join(u' ').toStdString();
}

// The window system reports the table's state from what it reads of the
// table's properties as it takes in each change of them, and a window
// manager writes them more than once as it minimises (openbox takes the
// table out of full-screen first, as it is asked): beside a heavy load a
// report taken in after the window manager has minimised the table now and
// then says the table is not minimised. Such a report is no restore: the
// boss key stays in force, the program asks nothing (a restore's request
// to activate the table brought it back under openbox, the box of a new
// hand with it), and the table stays down. The player's first click on the
// task button brings it back, whether the window system reported the table
// minimised again after that or not (then it reports nothing at the
// restore, its last report already saying not minimised). F1 is pressed
// in the exit dialog. The report is
// made here by writing the table's state as the window manager writes it
// while the table is not minimised, the window manager held.
TEST_P(BossKey, AStateReportedAfterTheWindowManagerMinimisedKeepsTheBossKey)
{
    // Under kwin_x11 and mutter the window system reports no change when
    // the table's _NET_WM_STATE alone changes so: there a report can only
    // come from WM_STATE, which this cannot write without telling the
    // window manager's own state wrong.
    if (Desktop::Manager() == "kwin_x11" || Desktop::Manager() == "mutter")
        GTEST_SKIP() << "no state report can be made from _NET_WM_STATE under " << Desktop::Manager();
    const struct {
        const char* name;
        bool minimisedReportedAgain;
    } cases[] = {
        {"the table reported minimised again", true},
        {"no report after it", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // F1 in the exit dialog: the keyboard's return to the table, which
        // it did not leave, tells nothing of the restore.
        ClickOn(f->AnNiu(8));
        ASSERT_TRUE(mjtest::PumpUntil([&] {
            return isLoaded<frmExit>() && form<frmExit>().Visible()
                && Desktop::ActiveWindow() == Desktop::WindowOf(form<frmExit>().Widget())
                && QGuiApplication::focusWindow() == form<frmExit>().Widget()->windowHandle();
        })) << State();
        ASSERT_TRUE(Desktop::CaughtUp());
        const QList<uint32_t> shown = Desktop::NetWmState(Table());
        Desktop::PressF1();
        ASSERT_TRUE(mjtest::PumpUntil([&] { return Hidden(); })) << State();
        ASSERT_TRUE(Desktop::CaughtUp());
        const QList<uint32_t> minimised = Desktop::NetWmState(Table());
        ASSERT_NE(minimised, shown) << "the window manager marks the minimised table no other way";
        {
            // Held, the window manager writes nothing of its own meanwhile
            // (kwin_x11 and mutter write the state back at once).
            mjtest::StateReports reports(f->Widget()->windowHandle());
            Desktop::WindowManagerPaused paused;
            Desktop::WriteNetWmState(Table(), shown);
            ASSERT_TRUE(mjtest::PumpUntil([&] { return reports.notMinimised >= 1; })) << "no state reported";
            if (c.minimisedReportedAgain) {
                Desktop::WriteNetWmState(Table(), minimised);
                ASSERT_TRUE(mjtest::PumpUntil([&] { return reports.all >= 2; })) << "no second state reported";
            }
        }
        ASSERT_TRUE(Desktop::CaughtUp());
        ASSERT_TRUE(Desktop::CaughtUp());
        EXPECT_TRUE(Hidden()) << State();
        EXPECT_TRUE(mj::BossKey);

        Desktop::ActivateFromTaskbar(Table());
        ASSERT_TRUE(mjtest::PumpUntil([&] {
            return Whole() && Desktop::WmState(Table()) == 1 && f->WindowState() == 0 && !mj::BossKey;
        })) << WhyNotWhole() << State() << ", form state " << f->WindowState() << ", boss key " << mj::BossKey;
    }
}

// The program busy while the window manager minimises the table at the boss
// key and the player brings it straight back with Alt+Tab (a busy machine):
// by the time the program takes in what the window manager did, the table
// is no longer minimised, and the window system reports no change at all.
// The table comes back as from any restore, the keyboard in the chat line,
// and the next boss key hides it again. Whether the window manager gave the
// table back the keyboard or left it with no window (marco at Alt+Tab, now
// and then, beside a heavy load; metacity, marco and mutter at a map request
// from another program), the window manager's own state tells of the return.
TEST_P(BossKey, ARestoreBeforeTheProgramTookInTheMinimiseBringsTheTableBack)
{
    const struct {
        const char* name;
        bool byAltTab; // else by another program's map request
    } cases[] = {
        {"brought back by Alt+Tab", true},
        {"brought back by another program's map request", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // mutter leaves a minimised window minimised at a map request.
        if (!c.byAltTab && Desktop::Manager() == "mutter")
            continue;
        if (Hidden()) {
            Desktop::ActivateFromTaskbar(Table());
            ASSERT_TRUE(mjtest::PumpUntil([&] { return Whole() && !mj::BossKey; })) << WhyNotWhole() << State();
        }
        ASSERT_NO_FATAL_FAILURE(KeyboardInTheChatLine());
        Desktop::PressF1();
        ASSERT_TRUE(mjtest::PumpUntil([&] { return f->WindowState() == 1 && mj::BossKey; }));
        // From here the program takes no event until the table is back.
        ASSERT_TRUE(Desktop::WmStateWhileTheApplicationWaits(Table(), 3)) << State();
        if (c.byAltTab)
            Desktop::AltTab();
        else
            Desktop::AskToMap(Table());
        ASSERT_TRUE(Desktop::WmStateWhileTheApplicationWaits(Table(), 1)) << State();

        ASSERT_TRUE(mjtest::PumpUntil([&] {
            return Whole() && Desktop::ActiveWindow() == Table() && f->Chat.Widget()->hasFocus();
        })) << WhyNotWhole() << State();
        EXPECT_FALSE(mj::BossKey);
        EXPECT_FALSE(form<Talk>().Visible());

        const int before = Minimizes();
        ClickOn(f->AnNiu(4)); // 隐藏
        ASSERT_TRUE(mjtest::PumpUntil([&] { return Hidden(); })) << State();
        ASSERT_TRUE(Desktop::CaughtUp());
        EXPECT_TRUE(Hidden()) << State();
        EXPECT_EQ(Minimizes() - before, 1) << hall.SettledLog().join(u' ').toStdString();
    }
}

MJ_DESKTOP_CASES(BossKey);

} // namespace
