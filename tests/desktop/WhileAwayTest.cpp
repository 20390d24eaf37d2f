// What the table does on a player's desktop while the player is not looking
// at it: at another program, or with the table hidden by the boss key. What
// the table shows meanwhile (a settlement sheet, the break-up's history and
// notice, a server notice, a message box) and the table itself brought back
// for a new hand never come over the program the player is at nor onto the
// desktop the boss key cleared: they wait, the table's task button is
// marked, and the player finds them above the table when coming back,
// however the player comes back.
#include "DesktopTable.h"

#include "FrameBuilder.h"
#include "client/frmExit.h"
#include "client/frmOtherExit.h"
#include "controls/Hero.h"
#include "controls/Score.h"
#include "platform/Runtime.h"
#include "social/Talk.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

using namespace mj;
namespace Desktop = mjtest::Desktop;
namespace frames = mjtest::frames;

namespace {

constexpr int CodeHandScore = 9, CodeScoreRow = 17, CodeTableStatus = 16, CodeRoundStart = 4, CodeNotice = 22;

class WhileAway : public mjtest::OnTheDesktop {
protected:
    void TearDown() override
    {
        CloseTheOtherProgram();
        OnTheDesktop::TearDown();
    }
    static mjtest::ServerFrame Frame(int code, uint8_t seat, uint16_t v0 = 0, uint16_t v1 = 0, uint16_t v2 = 0,
                                     uint16_t v3 = 0)
    {
        return frames::WithHeader(code, seat, v0, v1, v2, v3).Token(0x1234);
    }
    // A won hand's end: the four hand scores and the four settlement rows.
    static void AWonHandEnds()
    {
        for (int side = 0; side <= 3; ++side)
            mjtest::Dispatch(Frame(CodeHandScore, custom[side].SeatMask, 0, 1).U64le(16, side == 1 ? 300 : 0));
        for (int side = 0; side <= 3; ++side)
            mjtest::Dispatch(Frame(CodeScoreRow, custom[side].SeatMask, 0, 10, 0, 1).Byte(44, 1));
    }
    static void ADrawnHandEnds()
    {
        for (int side = 0; side <= 3; ++side)
            mjtest::Dispatch(Frame(CodeHandScore, custom[side].SeatMask, 0, 1));
    }
    // The second side's player leaves the table: the history and the
    // break-up notice.
    static void TheTableBreaksUp()
    {
        mjtest::Dispatch(Frame(CodeTableStatus, 15 & ~custom[2].SeatMask, 0, 0, 0, 1));
    }
    // A server's notice, and the notice that the own coins ran out.
    static void AServerNotice()
    {
        mjtest::Dispatch(Frame(CodeNotice, 0).Text(16, QStringLiteral("系统通知：服务器将在五分钟后维护，请尽快结束游戏。")));
    }
    static void TheOwnCoinsRunOut()
    {
        custom[0].Name = QStringLiteral("me");
        mjtest::Dispatch(Frame(CodeTableStatus, 15 & ~custom[0].SeatMask, 0, 4, 0, 3));
    }
    // A new hand, which puts the last hand's sheet away.
    void ANewHand() { mjtest::Dispatch(Frame(CodeRoundStart, Own(), 1, 2, 3, 4)); }

    // The player comes back by a click on the felt (see below): how the hand
    // ends there, and the window that waits for the player.
    struct ClickBack {
        const char* name;
        std::function<void()> ends;
        std::function<Form&()> shows;
        // The break-up notice comes up with the history, above it.
        bool withTheNotice;
    };
    static const std::vector<ClickBack>& ClicksBack();
    // `how` names the screenshots of the way the click comes. With `beside`
    // the other program stands there, beside the table, and what the table
    // shows comes up at once.
    void BackByAClick(const ClickBack& c, const QString& how, const std::function<void(QPoint)>& click,
                      const QRect& beside = QRect());
    // A place for another program beside the table's frame, `gap` pixels
    // from what is seen of it, as much of 400x300 as the screen has room
    // for.
    QRect BesideTheTable(int gap) const
    {
        const QRect table = Desktop::Seen(Table());
        const QRect screen = f->Widget()->screen()->geometry();
        const int left = table.right() + 1 + gap;
        return QRect(left, table.top() + 40, std::min(400, screen.right() - 8 - left), 300);
    }

    // Another program over the middle of the table (or seen at `where`),
    // taken from the taskbar: in front and active once the table has taken
    // in that it lost the keyboard.
    void GoToAnotherProgram(const QRect& where = QRect(), Desktop::Framed framed = Desktop::Framed::ByTheWindowManager)
    {
        const QRect table = Desktop::Placed(f->Widget());
        over = where.isValid() ? where : QRect(table.center() - QPoint(200, 150), QSize(400, 300));
        other = Desktop::OpenAnotherProgram(over, framed);
        if (where.isValid()) {
            ASSERT_TRUE(Desktop::MoveSeenTo(other, where.topLeft()))
                << "seen at " << Desktop::Described(Desktop::Seen(other)) << ", not at " << Desktop::Described(where);
        }
        Desktop::ActivateFromTaskbar(other);
        ASSERT_TRUE(mjtest::PumpUntil([&] {
            return Desktop::ActiveWindow() == other && Desktop::WindowAt(over.center()) == other;
        })) << "active window " << Desktop::ActiveWindow() << ", at the middle " << Desktop::WindowAt(over.center());
        ASSERT_TRUE(Desktop::CaughtUp());
    }
    void CloseTheOtherProgram()
    {
        if (other != 0)
            Desktop::CloseAnotherProgram(other);
        other = 0;
    }
    // The program's windows the window manager shows: in sight, or mapped
    // and not minimised.
    std::vector<std::string> ShownOfTheProgram() const
    {
        std::vector<std::string> shown;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (!w->isVisible() || !w->windowHandle() || !w->windowHandle()->handle())
                continue;
            const uint32_t id = Desktop::WindowOf(w);
            if (Desktop::InSight(w) > 0 || Desktop::WmState(id) == 1)
                shown.push_back(w->objectName().toStdString() + " " + std::to_string(id) + " (WM_STATE "
                                + std::to_string(Desktop::WmState(id)) + ")");
        }
        return shown;
    }
    // The message box the program shows, shown for the program; none when
    // there is none.
    static QMessageBox* TheMessageBox()
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible())
                return box;
        return nullptr;
    }
    std::string State() const
    {
        std::string shown;
        for (const std::string& s : ShownOfTheProgram())
            shown += s + "; ";
        return "active window " + std::to_string(Desktop::ActiveWindow()) + ", another program "
            + std::to_string(other) + ", the table " + std::to_string(Table()) + ", shown of the program: " + shown
            + Desktop::Windows();
    }
    // The table back, active, with the boss key undone, for a test's next
    // round: the program's restore handled, and the table active, before
    // the round goes on (kwin_x11, busy, carried a restore out after the
    // next round had taken another program from the taskbar, and restored
    // the full-screen table over it).
    void TheTableBackAndActive()
    {
        mj::BossKey = false;
        if (f->WindowState() != 0)
            f->SetWindowState(0);
        Desktop::ActivateFromTaskbar(Table());
        ASSERT_TRUE(mjtest::PumpUntil([&] { return Desktop::WmState(Table()) == 1 && Desktop::ActiveWindow() == Table(); }))
            << State();
        ASSERT_TRUE(Desktop::CaughtUp());
    }
    // The boss key pressed in the chat line: the table minimised.
    void PressTheBossKey()
    {
        ClickInTheChatLine();
        Desktop::PressF1();
        ASSERT_TRUE(mjtest::PumpUntil([&] { return f->WindowState() == 1 && Desktop::WmState(Table()) == 3; }))
            << State();
        ASSERT_TRUE(Desktop::CaughtUp());
        ASSERT_TRUE(mj::BossKey);
    }
    // With the table hidden by the boss key, once the window manager and the
    // program have done what they do with what the program showed: none of
    // the program's windows is in sight or mapped, the table is still
    // minimised, the keyboard is where it was, and the table asks for the
    // player's attention.
    void NothingInSightWhileTheTableIsHidden(uint32_t activeBefore)
    {
        for (int k = 0; k < 3; ++k)
            Desktop::CaughtUp();
        mjtest::PumpUntil([&] { return !ShownOfTheProgram().empty(); }, 2000);
        EXPECT_TRUE(ShownOfTheProgram().empty()) << State();
        EXPECT_EQ(Desktop::WmState(Table()), 3) << State();
        EXPECT_EQ(Desktop::ActiveWindow(), activeBefore) << State();
        EXPECT_TRUE(Desktop::DemandsAttention(Table())) << State();
    }
    // Runs `shows`, which shows a message box that waits for an answer and
    // ends the program once answered, with `meanwhile` run while the box
    // waits; then answers a box still open, whatever `meanwhile` did. True
    // when the program ended.
    static bool WithAMessageBox(const std::function<void()>& shows, const std::function<void()>& meanwhile)
    {
        mj::SetMsgBoxAnswerer(nullptr);
        bool ran = false;
        // Looked for until the box is there: what the program does before
        // it may take events too.
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (ran || !TheMessageBox())
                return;
            ran = true;
            poll.stop();
            meanwhile();
            if (QMessageBox* box = TheMessageBox())
                box->done(QMessageBox::Ok);
        });
        poll.start();
        const bool ended = mjtest::EndsProgram(shows);
        EXPECT_TRUE(ran) << "the program did not wait for the box's answer";
        return ended;
    }
    // Back at the table from the taskbar, the waiting message box comes up
    // above the table with the keyboard and the mark goes; Enter answers
    // it. Whether Enter answered it.
    bool BackFromTheTaskbarEnterAnswersTheBox(const QString& shot)
    {
        Desktop::ActivateFromTaskbar(Table());
        QMessageBox* box = TheMessageBox();
        if (!box) {
            ADD_FAILURE() << "no message box";
            return false;
        }
        const uint32_t boxWindow = Desktop::WindowOf(box);
        EXPECT_TRUE(mjtest::PumpUntil([&] {
            const QList<uint32_t> stack = Desktop::Stacking();
            return Desktop::ActiveWindow() == boxWindow && stack.indexOf(boxWindow) > stack.indexOf(Table())
                && Desktop::InSight(box) > 0.99;
        })) << State();
        EXPECT_FALSE(Desktop::DemandsAttention(Table())) << State();
        Shot(shot);
        Desktop::PressReturn();
        return mjtest::PumpUntil([&] { return !TheMessageBox(); });
    }
    // Once the window manager and the program have done what they do with
    // the windows that came up (or not) while the player is at the other
    // program: with `atOnce`, in sight above the table, the screen showing
    // them as drawn, the task button unmarked; else nothing of them mapped
    // and the task button marked. Either way the other program is whole in
    // sight and active, and receives the keys typed.
    void WhatCameUp(const std::vector<QWidget*>& shown, bool atOnce, Desktop::KeysTo& keys, const QString& shot)
    {
        for (int k = 0; k < 3; ++k)
            Desktop::CaughtUp();
        const auto above = [&](const QWidget* w) {
            const QList<uint32_t> stack = Desktop::Stacking();
            const qsizetype at = stack.indexOf(Desktop::WindowOf(w));
            return at > stack.indexOf(Table()) && stack.indexOf(Table()) >= 0;
        };
        const auto inSight = [&] {
            // The last window (the notice) may cover those before it.
            const QList<uint32_t> last{Desktop::WindowOf(shown.back())};
            return std::all_of(shown.begin(), shown.end(), [&](const QWidget* w) {
                return above(w) && Desktop::InSight(w, w == shown.back() ? QList<uint32_t>{} : last) > 0.99;
            });
        };
        if (atOnce) {
            EXPECT_TRUE(mjtest::PumpUntil(inSight)) << State();
            EXPECT_FALSE(Desktop::DemandsAttention(Table())) << State();
            // And the screen shows them as the program drew them (marco's
            // compositor, on a table smaller than the screen, shows the
            // history where the X server has the break-up notice over it,
            // mapped and drawn: logged).
            for (QWidget* w : shown) {
                const std::string drawn = Desktop::NotAsDrawn(w);
                if (Desktop::Manager() == "marco" && !drawn.empty() && w == form<frmOtherExit>().Widget()
                    && shown.size() > 1)
                    std::fprintf(stderr, "marco's compositor does not show the notice: %s\n", drawn.c_str());
                else
                    EXPECT_EQ(drawn, "") << w->objectName().toStdString() << "; " << State();
            }
        } else {
            mjtest::PumpUntil([&] { return ShownOfTheProgram().size() != 1; }, 1000);
            EXPECT_EQ(ShownOfTheProgram().size(), 1u) << State();
            EXPECT_TRUE(Desktop::DemandsAttention(Table())) << State();
        }
        EXPECT_EQ(Desktop::ActiveWindow(), other) << State();
        EXPECT_EQ(Desktop::InSight(other), 1.0) << State();
        Desktop::Type("ab");
        EXPECT_EQ(keys.Received(2), 2) << State();
        if (atOnce)
            Shot(shot);
    }
    // F1 as the player presses it in `window`, once the window manager and
    // the program both have the keyboard there.
    void PressF1In(const QWidget* window)
    {
        ASSERT_TRUE(window);
        ASSERT_TRUE(mjtest::PumpUntil([&] {
            return window->isVisible() && Desktop::ActiveWindow() == Desktop::WindowOf(window)
                && QGuiApplication::focusWindow() == window->windowHandle();
        })) << "the window does not have the keyboard; " << State();
        ASSERT_TRUE(Desktop::CaughtUp());
        Desktop::PressF1();
    }
    uint32_t other = 0;
    QRect over;
};

// ---- The boss key ----------------------------------------------------------------

// F1 hides the table, with nothing else on the desktop or with another
// program active, and the server breaks the table up, sends a notice, or
// tells the player the coins ran out, or a new hand finds a player gone (a
// message box): nothing of the client comes into sight and the keyboard
// stays where it was. Back at the table from the taskbar, the notice (or
// the box) is above the table with the keyboard.
TEST_P(WhileAway, TheBossKeyKeepsTheTableHiddenWhateverTheServerSends)
{
    struct Case {
        const char* name;
        std::function<void()> sent;
        // The window that asks the player, above the table once back.
        std::function<Form*()> asks;
    };
    const auto notice = []() -> Form* { return &form<frmOtherExit>(); };
    const std::vector<Case> cases = {
        {"the table breaks up", [] { TheTableBreaksUp(); }, notice},
        {"a server notice", [] { AServerNotice(); }, notice},
        {"the own coins run out", [] { TheOwnCoinsRunOut(); }, notice},
    };
    for (const bool withAnotherProgram : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (withAnotherProgram ? ", another program active" : ", an empty desktop"));
            if (isLoaded<frmOtherExit>())
                unload<frmOtherExit>();
            ASSERT_NO_FATAL_FAILURE(PressTheBossKey());
            if (withAnotherProgram) {
                ASSERT_NO_FATAL_FAILURE(GoToAnotherProgram());
            }
            const uint32_t activeBefore = Desktop::ActiveWindow();

            c.sent();
            NothingInSightWhileTheTableIsHidden(activeBefore);
            Shot(QStringLiteral("boss-key-%1").arg(withAnotherProgram ? "another-program" : "empty-desktop"));

            // Back from the taskbar: the notice above the table with the
            // keyboard, the history (at a break-up) above the table too.
            Desktop::ActivateFromTaskbar(Table());
            Form& asks = *c.asks();
            const uint32_t asking = Desktop::WindowOf(asks.Widget());
            EXPECT_TRUE(mjtest::PumpUntil([&] {
                return AboveTheTable(asks, Table()) && Desktop::ActiveWindow() == asking;
            })) << Where(asks) << "; " << State();
            if (isLoaded<Hero>() && form<Hero>().Visible()) {
                EXPECT_TRUE(StackedAbove(form<Hero>(), Table())) << Where(form<Hero>());
            }
            EXPECT_FALSE(Desktop::DemandsAttention(Table())) << State();
            Shot(QStringLiteral("boss-key-back-%1").arg(withAnotherProgram ? "another-program" : "empty-desktop"));
            CloseTheOtherProgram();
            if (isLoaded<Hero>())
                form<Hero>().Hide();
        }
    }
}

// The break-up notice or a server notice has the keyboard at the table; F1
// pressed there hides everything. Back from the taskbar (which activates the
// table), the notice is above the table with the keyboard again, as it was
// when the player left. So too when the player is back before the program
// took in the minimise (a busy machine): the window system then
// reports no change of the table's state, and the keyboard left the notice,
// not the table.
TEST_P(WhileAway, TheBossKeyPressedInANoticeLeavesItTheKeyboardAtTheReturn)
{
    struct Case {
        const char* name;
        std::function<void()> opens;
    };
    const std::vector<Case> cases = {
        {"the break-up notice", [] { TheTableBreaksUp(); }},
        {"a server notice", [] { AServerNotice(); }},
    };
    for (const Case& c : cases) {
        for (int round = 1; round <= 3; ++round) {
            SCOPED_TRACE(std::string(c.name) + ", round " + std::to_string(round));
            // The last notice and the history gone for the window manager
            // too before the next come: xfwm4 and marco, behind on a busy
            // machine, would hand the keyboard of a window going away to the
            // table after the next notice has it.
            if (isLoaded<frmOtherExit>()) {
                const uint32_t last = Desktop::WindowOf(form<frmOtherExit>().Widget());
                unload<frmOtherExit>();
                ASSERT_TRUE(mjtest::PumpUntil([&] { return Desktop::WmState(last) == 0; })) << State();
            }
            if (isLoaded<Hero>() && form<Hero>().Visible()) {
                const uint32_t history = Desktop::WindowOf(form<Hero>().Widget());
                form<Hero>().Hide();
                ASSERT_TRUE(mjtest::PumpUntil([&] { return Desktop::WmState(history) != 1; })) << State();
            }
            ASSERT_TRUE(Desktop::CaughtUp());
            c.opens();
            QWidget* notice = form<frmOtherExit>().Widget();
            const uint32_t asking = Desktop::WindowOf(notice);
            ASSERT_NO_FATAL_FAILURE(PressF1In(notice));
            if (round == 3) {
                ASSERT_TRUE(mjtest::PumpUntil([&] { return f->WindowState() == 1 && mj::BossKey; })) << State();
                // From here the program takes no event until the table is back.
                ASSERT_TRUE(Desktop::WmStateWhileTheApplicationWaits(Table(), 3)) << State();
                Desktop::ActivateFromTaskbar(Table());
                ASSERT_TRUE(Desktop::WmStateWhileTheApplicationWaits(Table(), 1)) << State();
            } else {
                ASSERT_TRUE(mjtest::PumpUntil([&] { return Desktop::WmState(Table()) == 3 && ShownOfTheProgram().empty(); }))
                    << State();
                ASSERT_TRUE(Desktop::CaughtUp());
                Desktop::ActivateFromTaskbar(Table());
            }
            EXPECT_TRUE(mjtest::PumpUntil([&] {
                return AboveTheTable(form<frmOtherExit>(), Table()) && Desktop::ActiveWindow() == asking;
            })) << Where(form<frmOtherExit>()) << "; " << State();
            ASSERT_TRUE(Desktop::CaughtUp());
            EXPECT_EQ(Desktop::ActiveWindow(), asking) << State();
            if (HasFailure())
                Shot(QStringLiteral("notice-keyboard-back-%1").arg(round));
            if (HasFatalFailure())
                return;
            TheTableBackAndActive();
            if (HasFatalFailure())
                return;
        }
    }
}

// ---- The keys of the table's other windows ------------------------------------------

// Whichever of the table's windows has the keyboard (the exit dialog, the
// break-up notice, a server notice, the sheet, the history, a message box),
// F1 pressed there as the player presses it is the boss key: nothing of the
// client stays in sight, the table is minimised.
TEST_P(WhileAway, TheBossKeyFromWhicheverWindowHasTheKeyboardHidesEverything)
{
    struct Case {
        const char* name;
        // Brings the window up with the keyboard; none for the message box.
        std::function<void()> opens;
        std::function<QWidget*()> window;
    };
    const std::vector<Case> cases = {
        {"the exit dialog", [&] { ClickOn(f->AnNiu(8)); }, [] { return form<frmExit>().Widget(); }},
        {"the break-up notice", [] { TheTableBreaksUp(); }, [] { return form<frmOtherExit>().Widget(); }},
        {"a server notice", [] { AServerNotice(); }, [] { return form<frmOtherExit>().Widget(); }},
        {"the sheet", [&] { ClickOn(f->AnNiu(5)); }, [] { return form<Score>().Widget(); }},
        {"the history", [&] { ClickOn(f->AnNiu(6)); }, [] { return form<Hero>().Widget(); }},
        {"a message box", nullptr, [] { return static_cast<QWidget*>(TheMessageBox()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // F1 where the window has the keyboard, once the program has taken
        // in that it has: everything goes.
        const auto bossKeyIn = [&](QWidget* window) {
            ASSERT_NO_FATAL_FAILURE(PressF1In(window));
            // What the player sees: the table down, nothing of the client
            // in sight. (Beside a heavy load, openbox, F1 in a message box,
            // the program now and then takes a state report that comes
            // after the minimise for the table's restore, and undoes the
            // boss key's turn length while the table stays down: not this
            // test's concern, and not checked here.)
            EXPECT_TRUE(mjtest::PumpUntil([&] { return Desktop::WmState(Table()) == 3; })) << State();
            for (int k = 0; k < 3; ++k)
                Desktop::CaughtUp();
            mjtest::PumpUntil([&] { return !ShownOfTheProgram().empty(); }, 1000);
            EXPECT_TRUE(ShownOfTheProgram().empty()) << State();
            EXPECT_EQ(Desktop::WmState(Table()), 3) << State();
        };
        if (c.opens) {
            c.opens();
            bossKeyIn(c.window());
        } else {
            bool looked = false;
            const bool ended = WithAMessageBox([] { mjtest::Dispatch(Frame(CodeRoundStart, 0, 1, 2, 3, 4)); }, [&] {
                looked = true;
                bossKeyIn(c.window());
            });
            EXPECT_TRUE(ended);
            EXPECT_TRUE(looked);
        }
        // The table back, with nothing over it, for the next case.
        if (isLoaded<frmOtherExit>())
            unload<frmOtherExit>();
        for (Form* w : std::initializer_list<Form*>{&form<Score>(), &form<Hero>()})
            w->Hide();
        ASSERT_NO_FATAL_FAILURE(TheTableBackAndActive());
    }
}

// The rounds of the boss key's loops below: MJ_TEST_BOSS_KEY_ROUNDS, or
// `rounds` when unset (enough to meet a fault that comes now and then
// beside a heavy load, few enough for the suite's time).
int BossKeyRounds(int rounds)
{
    if (const char* asked = getenv("MJ_TEST_BOSS_KEY_ROUNDS"); asked && std::atoi(asked) > 0)
        return std::atoi(asked);
    return rounds;
}

// F1 in the sheet, the exit dialog or a notice hides everything; the
// player's first click on the table's task button brings the table back,
// in sight, and the boss key is over (its turn length back). Round after
// round, and the boss key stays in force while the table is down, however
// late the window system's reports on the table come.
TEST_P(WhileAway, TheFirstClickOnTheTaskButtonBringsTheTableBackAfterTheBossKeyInAnyWindow)
{
    struct Case {
        const char* name;
        std::function<void()> opens;
        std::function<QWidget*()> window;
    };
    const std::vector<Case> cases = {
        {"the sheet", [&] { ClickOn(f->AnNiu(5)); }, [] { return form<Score>().Widget(); }},
        {"the exit dialog", [&] { ClickOn(f->AnNiu(8)); }, [] { return form<frmExit>().Widget(); }},
        {"a server notice", [] { AServerNotice(); }, [] { return form<frmOtherExit>().Widget(); }},
    };
    const int rounds = BossKeyRounds(7);
    int returns = 0, refused = 0;
    std::string refusals;
    for (int round = 1; round <= rounds; ++round) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", round " + std::to_string(round));
            mj::TurnSeconds = 15;
            c.opens();
            ASSERT_NO_FATAL_FAILURE(PressF1In(c.window()));
            ASSERT_TRUE(mjtest::PumpUntil([&] { return Desktop::WmState(Table()) == 3 && mj::BossKey; })) << State();
            for (int k = 0; k < 3; ++k)
                Desktop::CaughtUp();
            ASSERT_TRUE(ShownOfTheProgram().empty()) << State();
            ASSERT_EQ(Desktop::WmState(Table()), 3) << State();
            EXPECT_TRUE(mj::BossKey) << "the boss key is over while the table is down; " << State();
            EXPECT_EQ(f->WindowState(), 1);

            // One click on the task button.
            ++returns;
            Desktop::ActivateFromTaskbar(Table());
            const auto back = [&] {
                return Desktop::WmState(Table()) == 1 && Desktop::InSight(f->Widget()) > 0 && f->WindowState() == 0
                    && !mj::BossKey;
            };
            if (!mjtest::PumpUntil(back)) {
                ++refused;
                refusals += std::string(" ") + c.name + " (round " + std::to_string(round) + "): WM_STATE "
                    + std::to_string(Desktop::WmState(Table())) + ", form state " + std::to_string(f->WindowState())
                    + ", boss key " + std::to_string(mj::BossKey) + ";";
                ASSERT_NO_FATAL_FAILURE(TheTableBackAndActive());
            } else {
                EXPECT_EQ(mj::TurnSeconds, 15);
            }
            // Nothing over the table for the next round.
            if (isLoaded<frmOtherExit>())
                unload<frmOtherExit>();
            if (isLoaded<frmExit>())
                form<frmExit>().Hide();
            form<Score>().Hide();
            ASSERT_TRUE(mjtest::PumpUntil([&] { return Desktop::ActiveWindow() == Table(); })) << State();
            ASSERT_TRUE(Desktop::CaughtUp());
        }
    }
    EXPECT_EQ(refused, 0) << "the first click left the table down " << refused << " of " << returns
                          << " times:" << refusals;
    std::fprintf(stderr, "boss key returns: %d, the first click refused %d\n", returns, refused);
}

// F1 in the message box of a new hand that finds a player gone, the box
// active over the table: everything goes, the table minimised, the box with
// it, every time; the player's first click on the task button brings the
// table back with the box above it and the keyboard in the box.
TEST_P(WhileAway, TheBossKeyInAMessageBoxHidesEverythingEveryTime)
{
    const int rounds = BossKeyRounds(7);
    int shownAfterF1 = 0, refused = 0;
    std::string failures;
    for (int round = 1; round <= rounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        bool looked = false;
        const bool ended = WithAMessageBox([] { mjtest::Dispatch(Frame(CodeRoundStart, 0, 1, 2, 3, 4)); }, [&] {
            looked = true;
            QMessageBox* box = TheMessageBox();
            ASSERT_NO_FATAL_FAILURE(PressF1In(box));
            mjtest::PumpUntil([&] { return Desktop::WmState(Table()) == 3 && ShownOfTheProgram().empty(); });
            for (int k = 0; k < 3; ++k)
                Desktop::CaughtUp();
            if (Desktop::WmState(Table()) != 3 || !ShownOfTheProgram().empty()) {
                ++shownAfterF1;
                failures += " round " + std::to_string(round) + ": after F1 " + State() + ";";
                return;
            }
            EXPECT_TRUE(mj::BossKey) << "the boss key is over while the table is down; " << State();
            EXPECT_EQ(f->WindowState(), 1);
            // The first click on the task button: the box above the table,
            // with the keyboard.
            Desktop::ActivateFromTaskbar(Table());
            const uint32_t boxWindow = Desktop::WindowOf(box);
            if (!mjtest::PumpUntil([&] {
                    const QList<uint32_t> stack = Desktop::Stacking();
                    return Desktop::WmState(Table()) == 1 && Desktop::ActiveWindow() == boxWindow
                        && stack.indexOf(boxWindow) > stack.indexOf(Table()) && Desktop::InSight(box) > 0.99;
                })) {
                ++refused;
                failures += " round " + std::to_string(round) + ": back " + State() + ";";
            }
        });
        EXPECT_TRUE(ended);
        EXPECT_TRUE(looked);
        ASSERT_NO_FATAL_FAILURE(TheTableBackAndActive());
    }
    EXPECT_EQ(shownAfterF1, 0) << "F1 left something of the program in sight " << shownAfterF1 << " of " << rounds
                               << " times:" << failures;
    EXPECT_EQ(refused, 0) << "the first click did not bring the box back " << refused << " of " << rounds
                          << " times:" << failures;
    std::fprintf(stderr, "boss key in a message box: %d rounds, shown after F1 %d, first click refused %d\n", rounds,
                 shownAfterF1, refused);
}

// The same box, and a report after the table went down that says it is
// not minimised (see BossKey.AStateReportedAfterTheWindowManagerMinimised*),
// the window manager held while its state is written so: the boss key stays
// in force, and the first click on the task button brings the table back
// with the box, though the window system reports nothing at that restore
// and the keyboard, which went down with the box, never left the table.
TEST_P(WhileAway, AStateReportedAfterTheWindowManagerMinimisedKeepsTheBossKeyOfABox)
{
    // Under kwin_x11 and mutter the window system reports no change when
    // the table's _NET_WM_STATE alone changes so.
    if (Desktop::Manager() == "kwin_x11" || Desktop::Manager() == "mutter")
        GTEST_SKIP() << "no state report can be made from _NET_WM_STATE under " << Desktop::Manager();
    const QList<uint32_t> shown = Desktop::NetWmState(Table());
    bool looked = false;
    const bool ended = WithAMessageBox([] { mjtest::Dispatch(Frame(CodeRoundStart, 0, 1, 2, 3, 4)); }, [&] {
        looked = true;
        QMessageBox* box = TheMessageBox();
        ASSERT_NO_FATAL_FAILURE(PressF1In(box));
        ASSERT_TRUE(mjtest::PumpUntil([&] { return Desktop::WmState(Table()) == 3 && f->WindowState() == 1; }))
            << State();
        ASSERT_TRUE(Desktop::CaughtUp());
        {
            mjtest::StateReports reports(f->Widget()->windowHandle());
            Desktop::WindowManagerPaused paused;
            Desktop::WriteNetWmState(Table(), shown);
            ASSERT_TRUE(mjtest::PumpUntil([&] { return reports.notMinimised >= 1; })) << "no state reported";
        }
        ASSERT_TRUE(Desktop::CaughtUp());
        EXPECT_TRUE(mj::BossKey);
        EXPECT_EQ(f->WindowState(), 1);
        EXPECT_EQ(Desktop::WmState(Table()), 3) << State();

        Desktop::ActivateFromTaskbar(Table());
        const uint32_t boxWindow = Desktop::WindowOf(box);
        EXPECT_TRUE(mjtest::PumpUntil([&] {
            return Desktop::WmState(Table()) == 1 && Desktop::ActiveWindow() == boxWindow && f->WindowState() == 0
                && !mj::BossKey;
        })) << State() << ", form state " << f->WindowState() << ", boss key " << mj::BossKey;
    });
    EXPECT_TRUE(ended);
    EXPECT_TRUE(looked);
}

// Esc pressed at the table brings up the exit dialog with the keyboard; Esc
// pressed there closes it as 取消 does. Return leaves it up: only its
// picture buttons and Esc answer it.
TEST_P(WhileAway, EscOnTheExitDialogClosesIt)
{
    const auto dialogUp = [&] {
        return isLoaded<frmExit>() && form<frmExit>().Visible()
            && Desktop::ActiveWindow() == Desktop::WindowOf(form<frmExit>().Widget())
            && QGuiApplication::focusWindow() == form<frmExit>().Widget()->windowHandle();
    };
    // The keyboard in the table picture: a click on the felt.
    Desktop::Click(Desktop::CentreOf(f->Pic1.Widget()) + QPoint(0, -120));
    ASSERT_TRUE(mjtest::PumpUntil([&] { return f->Pic1.Widget()->hasFocus(); })) << State();
    Desktop::PressKey(0xff1b);
    ASSERT_TRUE(mjtest::PumpUntil(dialogUp)) << State();
    ASSERT_TRUE(Desktop::CaughtUp());
    Desktop::PressReturn();
    Desktop::CaughtUp();
    mjtest::PumpUntil([&] { return !dialogUp(); }, 1000);
    EXPECT_TRUE(dialogUp()) << "Return answered the exit dialog; " << State();
    Desktop::PressKey(0xff1b);
    EXPECT_TRUE(mjtest::PumpUntil([&] { return !isLoaded<frmExit>() || !form<frmExit>().Visible(); })) << State();
    // Cancelled: the player is still at the table.
    EXPECT_FALSE(mj::BossKey);
    EXPECT_EQ(f->WindowState(), 0);
    EXPECT_EQ(Desktop::WmState(Table()), 1) << State();
}

// The same with a message box: a new hand that finds a player gone. The box
// waits, hidden, while the boss key hides the table; back from the taskbar
// it is above the table with the keyboard, and Enter answers it.
TEST_P(WhileAway, TheBossKeyKeepsAMessageBoxHidden)
{
    for (const bool withAnotherProgram : {false, true}) {
        SCOPED_TRACE(withAnotherProgram ? "another program active" : "an empty desktop");
        ASSERT_NO_FATAL_FAILURE(PressTheBossKey());
        if (withAnotherProgram) {
            ASSERT_NO_FATAL_FAILURE(GoToAnotherProgram());
        }
        const uint32_t activeBefore = Desktop::ActiveWindow();
        bool answered = false;
        const bool ended = WithAMessageBox([] { mjtest::Dispatch(Frame(CodeRoundStart, 0, 1, 2, 3, 4)); }, [&] {
            ASSERT_TRUE(TheMessageBox());
            NothingInSightWhileTheTableIsHidden(activeBefore);

            answered = BackFromTheTaskbarEnterAnswersTheBox(QStringLiteral("boss-key-message-box"));
        });
        EXPECT_TRUE(ended);
        EXPECT_TRUE(answered) << "Enter did not answer the box";
        CloseTheOtherProgram();
        ASSERT_NO_FATAL_FAILURE(TheTableBackAndActive());
    }
}

// ---- A message box while the player is at another program -------------------------

// A new hand finds a player gone while the player is at another program: the
// box waits, the other program keeps the keyboard (Enter typed there answers
// nothing) and the table's task button is marked; back from the taskbar the
// box is above the table with the keyboard, and Enter answers it.
TEST_P(WhileAway, AMessageBoxWaitsForThePlayerAtAnotherProgram)
{
    ASSERT_NO_FATAL_FAILURE(GoToAnotherProgram());
    bool answered = false;
    const bool ended = WithAMessageBox([] { mjtest::Dispatch(Frame(CodeRoundStart, 0, 1, 2, 3, 4)); }, [&] {
        ASSERT_TRUE(TheMessageBox());
        Desktop::KeysTo keys(other);
        for (int k = 0; k < 3; ++k)
            Desktop::CaughtUp();
        mjtest::PumpUntil([&] { return Desktop::ActiveWindow() != other; }, 2000);
        EXPECT_EQ(Desktop::ActiveWindow(), other) << State();
        EXPECT_EQ(Desktop::WindowAt(over.center()), other) << State();
        EXPECT_TRUE(ShownOfTheProgram().size() == 1 && Desktop::InSight(f->Widget()) < 1.0) << State();
        EXPECT_TRUE(Desktop::DemandsAttention(Table())) << State();
        Desktop::Type("ab");
        EXPECT_EQ(keys.Received(2), 2) << State();
        Desktop::PressReturn();
        EXPECT_EQ(keys.Received(3), 3) << State();
        EXPECT_TRUE(TheMessageBox()) << "Enter at the other program answered the box";
        Shot(QStringLiteral("message-box-at-another-program"));

        answered = BackFromTheTaskbarEnterAnswersTheBox(QStringLiteral("message-box-back"));
    });
    EXPECT_TRUE(ended);
    EXPECT_TRUE(answered) << "Enter did not answer the box";
}

// ---- The end of watching ----------------------------------------------------------

// The player watches the table as an onlooker, and the table breaks up: the
// history and the break-up notice (a window that stays on top) come up, and
// then the box that says the watching is over, which waits for its answer.
// The box stands above every other window of the program, the notice among
// them, all of it in sight and with the keyboard: shown at once at the
// table, and shown when the player comes back from the taskbar after the
// boss key or from another program. Enter answers it, and the program ends.
TEST_P(WhileAway, TheWatchEndsBoxComesAboveTheBreakUpNoticeWithTheKeyboard)
{
    enum class Away { No, BossKey, AnotherProgram };
    for (const Away away : {Away::No, Away::BossKey, Away::AnotherProgram}) {
        SCOPED_TRACE(away == Away::No            ? "at the table"
                     : away == Away::BossKey     ? "back from the boss key"
                                                 : "back from another program");
        if (isLoaded<frmOtherExit>())
            unload<frmOtherExit>();
        if (isLoaded<Hero>())
            form<Hero>().Hide();
        if (away == Away::BossKey) {
            ASSERT_NO_FATAL_FAILURE(PressTheBossKey());
        } else if (away == Away::AnotherProgram) {
            ASSERT_NO_FATAL_FAILURE(GoToAnotherProgram());
        }
        mj::WatchMode = true;
        bool answered = false;
        const bool ended = WithAMessageBox([] { TheTableBreaksUp(); }, [&] {
            QMessageBox* box = TheMessageBox();
            ASSERT_TRUE(box);
            ASSERT_TRUE(isLoaded<frmOtherExit>() && form<frmOtherExit>().Visible());
            frmOtherExit& notice = form<frmOtherExit>();
            if (away != Away::No) {
                for (int k = 0; k < 3; ++k)
                    Desktop::CaughtUp();
                EXPECT_TRUE(Desktop::DemandsAttention(Table())) << State();
                Desktop::ActivateFromTaskbar(Table());
            }
            const uint32_t boxWindow = Desktop::WindowOf(box);
            const uint32_t noticeWindow = Desktop::WindowOf(notice.Widget());
            const auto boxOnTop = [&] {
                const QList<uint32_t> stack = Desktop::Stacking();
                return StackedAbove(notice, Table()) && stack.indexOf(boxWindow) > stack.indexOf(noticeWindow)
                    && Desktop::InSight(box) > 0.99 && Desktop::ActiveWindow() == boxWindow;
            };
            const auto where = [&] {
                return Where(notice) + "; the box " + std::to_string(boxWindow) + " stacked at "
                    + std::to_string(Desktop::Stacking().indexOf(boxWindow)) + ", in sight "
                    + std::to_string(Desktop::InSight(box)) + "; " + State();
            };
            EXPECT_TRUE(mjtest::PumpUntil(boxOnTop)) << where();
            // And there it stays once the window manager and the program
            // have answered each other's restacks.
            for (int k = 0; k < 3; ++k)
                Desktop::CaughtUp();
            mjtest::PumpUntil([&] { return !boxOnTop(); }, 1500);
            EXPECT_TRUE(boxOnTop()) << where();
            Shot(QStringLiteral("watch-ends-%1")
                     .arg(away == Away::No ? "at-the-table" : away == Away::BossKey ? "boss-key" : "another-program"));
            Desktop::PressReturn();
            answered = mjtest::PumpUntil([&] { return !TheMessageBox(); });
        });
        mj::WatchMode = false;
        EXPECT_TRUE(ended);
        EXPECT_TRUE(answered) << "Enter did not answer the box";
        CloseTheOtherProgram();
        ASSERT_NO_FATAL_FAILURE(TheTableBackAndActive());
    }
}

// The player is at another program when the table breaks up: the history
// and the notice wait. The player comes back to the table from the taskbar
// and presses F1 at once, before the program has taken in the return (a
// busy machine): the boss key is the player's last word. It puts the
// history away; nothing of the program comes into sight, the table stays
// minimised and its task button marked for the notice, which is above the
// table with the keyboard once the player is back from the taskbar again.
TEST_P(WhileAway, TheBossKeyRightAfterComingBackKeepsTheNoticeWaiting)
{
    ASSERT_NO_FATAL_FAILURE(GoToAnotherProgram());
    TheTableBreaksUp();
    ASSERT_TRUE(mjtest::PumpUntil([&] { return isLoaded<frmOtherExit>() && form<frmOtherExit>().Visible(); }));
    frmOtherExit& notice = form<frmOtherExit>();
    for (int k = 0; k < 3; ++k)
        Desktop::CaughtUp();
    ASSERT_EQ(Desktop::ActiveWindow(), other) << State();
    ASSERT_TRUE(Desktop::DemandsAttention(Table())) << State();

    // Back at the table and F1, both before the program takes in either.
    Desktop::ActivateFromTaskbar(Table());
    Desktop::WaitForWindowManager();
    ASSERT_EQ(Desktop::ActiveWindow(), Table()) << State();
    Desktop::PressF1();
    ASSERT_TRUE(mjtest::PumpUntil([&] { return BossKey && f->WindowState() == 1; })) << State();
    for (int k = 0; k < 3; ++k)
        Desktop::CaughtUp();
    mjtest::PumpUntil([&] { return !ShownOfTheProgram().empty() || Desktop::WmState(Table()) != 3; }, 2000);
    EXPECT_TRUE(ShownOfTheProgram().empty()) << State();
    EXPECT_EQ(Desktop::WmState(Table()), 3) << State();
    // On a busy machine the program may take in the return before the key
    // comes: the notice then came up, was seen, and went down with the table
    // (the window manager has it iconic); nothing waits for a mark.
    const bool noticeCameUp = Desktop::WmState(Desktop::WindowOf(notice.Widget())) != 0;
    if (!noticeCameUp) {
        EXPECT_TRUE(Desktop::DemandsAttention(Table())) << State();
    }
    Shot(QStringLiteral("boss-key-right-after-coming-back"));

    Desktop::ActivateFromTaskbar(Table());
    EXPECT_TRUE(mjtest::PumpUntil([&] {
        return !BossKey && AboveTheTable(notice, Table()) && Desktop::ActiveWindow() == Desktop::WindowOf(notice.Widget());
    })) << Where(notice) << "; " << State();
    EXPECT_FALSE(Desktop::DemandsAttention(Table())) << State();
}

// ---- The table brought back for a hand -------------------------------------------

// The player minimised the table through the window manager. The next hand's
// banker frame brings it back: with another program active the table stays
// down, that program keeps the keyboard and the table's task button is
// marked, and the table comes back whole from the taskbar; on an empty
// desktop it comes back at once.
TEST_P(WhileAway, TheTableBroughtBackForAHandLeavesTheKeyboardWhereThePlayerIs)
{
    for (const bool withAnotherProgram : {true, false}) {
        SCOPED_TRACE(withAnotherProgram ? "another program active" : "an empty desktop");
        ClickInTheChatLine();
        Desktop::MinimiseThroughTheWindowManager(f->Widget());
        ASSERT_TRUE(mjtest::PumpUntil([&] { return f->WindowState() == 1 && Desktop::WmState(Table()) == 3; }))
            << State();
        ASSERT_TRUE(Desktop::CaughtUp());
        if (withAnotherProgram) {
            ASSERT_NO_FATAL_FAILURE(GoToAnotherProgram());
        }

        mjtest::Dispatch(Frame(CodeTableStatus, Own(), 0, 0, 0, 2));
        if (withAnotherProgram) {
            Desktop::KeysTo keys(other);
            for (int k = 0; k < 3; ++k)
                Desktop::CaughtUp();
            mjtest::PumpUntil([&] { return Desktop::ActiveWindow() != other || Desktop::WmState(Table()) != 3; }, 2000);
            EXPECT_EQ(Desktop::WmState(Table()), 3) << State();
            EXPECT_EQ(Desktop::ActiveWindow(), other) << State();
            EXPECT_TRUE(Desktop::DemandsAttention(Table())) << State();
            Desktop::Type("ab");
            EXPECT_EQ(keys.Received(2), 2) << State();
            Shot(QStringLiteral("a-new-hand-at-another-program"));
            Desktop::ActivateFromTaskbar(Table());
        }
        EXPECT_TRUE(mjtest::PumpUntil([&] { return Whole() && Desktop::ActiveWindow() == Table(); }))
            << WhyNotWhole() << "; " << State();
        EXPECT_EQ(f->WindowState(), 0);
        EXPECT_FALSE(Desktop::DemandsAttention(Table())) << State();
        CloseTheOtherProgram();
    }
}

// ---- Back by a click on the table ------------------------------------------------

// The player is at another program when the hand ends (won or drawn) or the
// table breaks up, and comes back by clicking on the table's felt where it
// shows: the window that waited is in sight above the table. The next click
// on the felt puts it away, as a click on the felt does. The click comes as
// a player's does, and held by the window manager until the program has the
// pointing device's own event of the press (a busy window manager that
// gives the table the keyboard before it lets the press through): the press
// is one press, not two, however its events come.
const std::vector<WhileAway::ClickBack>& WhileAway::ClicksBack()
{
    static const std::vector<ClickBack> cases = {
        {"a won hand", [] { AWonHandEnds(); }, []() -> Form& { return form<Score>(); }, false},
        {"a drawn hand", [] { ADrawnHandEnds(); }, []() -> Form& { return form<Score>(); }, false},
        {"the table breaks up", [] { TheTableBreaksUp(); }, []() -> Form& { return form<Hero>(); }, true},
    };
    return cases;
}

void WhileAway::BackByAClick(const ClickBack& c, const QString& how, const std::function<void(QPoint)>& click,
                             const QRect& beside)
{
    SCOPED_TRACE(c.name);
    ANewHand();
    if (isLoaded<frmOtherExit>())
        unload<frmOtherExit>();
    ASSERT_NO_FATAL_FAILURE(GoToAnotherProgram(beside));
    c.ends();
    Form& waited = c.shows();
    ASSERT_TRUE(mjtest::PumpUntil([&] { return waited.Visible(); }));
    for (int k = 0; k < 3; ++k)
        Desktop::CaughtUp();
    ASSERT_EQ(Desktop::ActiveWindow(), other) << State();
    // Beside the other program, it came up at once.
    if (beside.isValid()) {
        ASSERT_TRUE(mjtest::PumpUntil([&] { return Desktop::InSight(waited.Widget()) > 0; })) << State();
    }

    // A place of the felt where the screen shows the table, away from the
    // other program and from where the window will come up.
    const QRect comesUp(FormPlace(waited), QSize(qRound(waited.Width() / 15), qRound(waited.Height() / 15)));
    std::optional<QPoint> felt;
    const QWidget* pic = f->Pic1.Widget();
    for (int y = 40; y < pic->height() - 40 && !felt; y += 16)
        for (int x = 40; x < pic->width() - 40 && !felt; x += 16) {
            const QPoint at = pic->mapToGlobal(QPoint(x, y));
            if (!pic->childAt(QPoint(x, y)) && !comesUp.adjusted(-8, -8, 8, 8).contains(at)
                && !over.adjusted(-8, -8, 8, 8).contains(at) && Desktop::WindowAt(at) == Table()
                && !Desktop::IsPanel(Desktop::WindowAt(at)))
                felt = at;
        }
    ASSERT_TRUE(felt) << "no felt in sight; " << State();
    click(*felt);
    // The window that waited is in sight above the table; the break-up
    // notice, which stays on top, is whole above it and may cover it.
    const auto notice = [&]() -> const Form* {
        return isLoaded<frmOtherExit>() && form<frmOtherExit>().Visible() ? &form<frmOtherExit>() : nullptr;
    };
    const auto inSight = [&] {
        QList<uint32_t> onTop;
        if (const Form* n = notice())
            onTop.push_back(Desktop::WindowOf(n->Widget()));
        if (c.withTheNotice
            && (!notice() || !AboveTheTable(*notice(), Table())
                || !StackedAbove(*notice(), Desktop::WindowOf(waited.Widget()))))
            return false;
        return StackedAbove(waited, Table()) && Desktop::InSight(waited.Widget(), onTop) > 0.99;
    };
    const auto where = [&] {
        return Where(waited) + (notice() ? "; " + Where(*notice()) : std::string("; no notice")) + "; " + State();
    };
    EXPECT_TRUE(mjtest::PumpUntil(inSight)) << where();
    ASSERT_TRUE(Desktop::CaughtUp());
    EXPECT_TRUE(inSight()) << "after the restacks, " << where();
    // And the screen shows them as the program drew them. marco's
    // compositor, on a table that does not cover the screen, shows the
    // window under the notice where the X server has the notice on top and
    // drawn (moved aside, the notice shows): said in the log.
    EXPECT_EQ(Desktop::NotAsDrawn(waited.Widget()), "") << where();
    if (const Form* n = notice()) {
        const std::string drawn = Desktop::NotAsDrawn(n->Widget());
        if (Desktop::Manager() == "marco" && !drawn.empty())
            std::fprintf(stderr, "marco's compositor does not show the notice: %s\n", drawn.c_str());
        else
            EXPECT_EQ(drawn, "") << where();
    }
    Shot(QStringLiteral("back-by-a-click-%1-%2").arg(how, QString::fromUtf8(c.name).replace(u' ', u'-').remove(u'\'')));

    // The next click on the felt puts it away.
    ASSERT_EQ(Desktop::WindowAt(*felt), Table()) << State();
    Desktop::Click(*felt);
    EXPECT_TRUE(mjtest::PumpUntil([&] { return !waited.Visible(); })) << Where(waited);
    CloseTheOtherProgram();
}

TEST_P(WhileAway, BackByAClickOnTheTableTheWindowThatWaitedIsInSight)
{
    for (const ClickBack& c : ClicksBack()) {
        // Once: a window manager that keeps the click for itself (mutter and
        // metacity now and then) has still brought the player back, and a
        // second click would be the player's next one.
        BackByAClick(c, QStringLiteral("on-the-felt"), [](QPoint at) { Desktop::Click(at, 1); });
        if (HasFatalFailure())
            return;
    }
}

TEST_P(WhileAway, BackByAClickOnTheTableHeldByTheWindowManagerTheWindowThatWaitedIsInSight)
{
    for (const ClickBack& c : ClicksBack()) {
        BackByAClick(c, QStringLiteral("held"), [](QPoint at) { Desktop::ClickHeldByTheWindowManager(at); });
        if (HasFatalFailure())
            return;
    }
}

// ---- Beside the table ---------------------------------------------------------------

// The player at another program beside the table (the table in full view):
// what the table shows comes up at once. The click on the felt that brings
// the player back leaves it up, the next one puts it away, as with what
// waited for the player.
TEST_P(WhileAway, AnOrdinaryWindowBesideAnotherProgramStaysUpThroughTheClickBack)
{
    const QRect beside = BesideTheTable(40);
    ASSERT_GT(beside.width(), 100) << "no room beside the table: " << State();
    for (const ClickBack& c : ClicksBack()) {
        BackByAClick(c, QStringLiteral("beside-on-the-felt"), [](QPoint at) { Desktop::Click(at, 1); }, beside);
        if (HasFatalFailure())
            return;
        BackByAClick(c, QStringLiteral("beside-held"), [](QPoint at) { Desktop::ClickHeldByTheWindowManager(at); },
                     beside);
        if (HasFatalFailure())
            return;
    }
}

// On a screen larger than the table (an ordinary window), the player is at
// another program placed beside the table, not over it: the table is in full
// view. What the table shows by itself (a sheet, the break-up's history and
// notice, a server notice, a message box) comes up at once, whole and above
// the table, over nothing of the other program, which keeps the keyboard;
// the table's task button is not marked. With the other program over part
// of the table, the same windows wait for the player, and the task button is
// marked.
TEST_P(WhileAway, AnOrdinaryWindowInFullViewShowsWhatTheTableShowsAtOnce)
{
    struct Case {
        const char* name;
        std::function<void()> sent;
        // The windows that come up, the last one asking the player.
        std::function<std::vector<QWidget*>()> shows;
    };
    const auto sheet = [] { return std::vector<QWidget*>{form<Score>().Widget()}; };
    const auto notice = [] { return std::vector<QWidget*>{form<frmOtherExit>().Widget()}; };
    const std::vector<Case> cases = {
        {"a won hand", [] { AWonHandEnds(); }, sheet},
        {"a drawn hand", [] { ADrawnHandEnds(); }, sheet},
        {"the table breaks up", [] { TheTableBreaksUp(); },
         [] { return std::vector<QWidget*>{form<Hero>().Widget(), form<frmOtherExit>().Widget()}; }},
        {"a server notice", [] { AServerNotice(); }, notice},
        {"the own coins run out", [] { TheOwnCoinsRunOut(); }, notice},
        // A message box (a new hand that finds a player gone) is looked at
        // below, while it waits for its answer.
        {"a message box", nullptr, nullptr},
    };
    const QRect beside = BesideTheTable(40);
    ASSERT_GT(beside.width(), 100) << "no room beside the table: " << State();
    for (const bool inFullView : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (inFullView ? ", another program beside the table"
                                                           : ", another program over the table"));
            ANewHand();
            if (isLoaded<frmOtherExit>())
                unload<frmOtherExit>();
            if (isLoaded<Hero>())
                form<Hero>().Hide();
            ASSERT_NO_FATAL_FAILURE(GoToAnotherProgram(inFullView ? beside : QRect()));
            Desktop::KeysTo keys(other);
            const auto check = [&](const std::vector<QWidget*>& shown, const QString& shot) {
                WhatCameUp(shown, inFullView, keys, shot);
            };
            const QString shot = QStringLiteral("beside-the-table-%1").arg(QString::fromUtf8(c.name).replace(u' ', u'-'));
            if (c.sent) {
                c.sent();
                ASSERT_TRUE(mjtest::PumpUntil([&] { return c.shows().back()->isVisible(); }));
                check(c.shows(), shot);
            } else {
                bool looked = false;
                const bool ended = WithAMessageBox([] { mjtest::Dispatch(Frame(CodeRoundStart, 0, 1, 2, 3, 4)); }, [&] {
                    looked = true;
                    check({TheMessageBox()}, shot);
                    if (!inFullView)
                        return;
                    // The box is answered first: meanwhile a click on 聊天
                    // opens nothing.
                    ClickOn(f->AnNiu(1));
                    Desktop::CaughtUp();
                    EXPECT_FALSE(isLoaded<Talk>() && form<Talk>().Visible()) << State();
                });
                EXPECT_TRUE(ended);
                EXPECT_TRUE(looked);
            }
            CloseTheOtherProgram();
            if (HasFatalFailure())
                return;
        }
    }
}

// The other program a few pixels beside the table, its window reaching over
// the table's edge only where nothing of it is seen: the borders metacity
// and marco leave transparent round a frame to take the pointer for a
// resize, or the margin a program that draws its own frame keeps for its
// shadow. The table is in full view: the sheet and a message box come up at
// once, the other program keeping its keys. With the other program over a
// corner of the table, away from where they come up, they come up at once
// where the window manager stacks them alone above the table (openbox,
// metacity, marco, mutter) and wait where it would raise the table with them
// over that program (kwin_x11, xfwm4), the task button marked.
TEST_P(WhileAway, AnOrdinaryWindowBesideAProgramThatReachesOverItUnseenShowsWhatTheTableShows)
{
    const QRect table = Desktop::Seen(Table());
    const QRect beside = BesideTheTable(6);
    ASSERT_GT(beside.width(), 100) << "no room beside the table: " << Desktop::Described(table);
    const bool raisesTheTable = Desktop::Manager() == "kwin_x11" || Desktop::Manager() == "xfwm4";
    struct Case {
        const char* name;
        Desktop::Framed framed;
        QRect where;
        bool atOnce;
    };
    const std::vector<Case> cases = {
        {"a framed program beside the table", Desktop::Framed::ByTheWindowManager, beside, true},
        {"a program with a shadow beside the table", Desktop::Framed::ByItselfWithAShadow, beside, true},
        {"a program over a corner of the table", Desktop::Framed::ByTheWindowManager,
         QRect(table.right() - 120, table.top() + 60, 300, 200), !raisesTheTable},
    };
    for (const Case& c : cases) {
        for (const bool box : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (box ? ", a message box" : ", a won hand's sheet"));
            ANewHand();
            ASSERT_NO_FATAL_FAILURE(GoToAnotherProgram(c.where, c.framed));
            const QRect seen = Desktop::Seen(other);
            if (c.where == beside) {
                // What is seen of the two stands apart; where the window
                // manager draws transparent borders, or the program keeps a
                // shadow's margin, their windows overlap.
                ASSERT_FALSE(seen.intersects(table)) << Desktop::Described(seen) << "; " << State();
                if (c.framed == Desktop::Framed::ByItselfWithAShadow
                    || Desktop::Manager() == "metacity" || Desktop::Manager() == "marco") {
                    ASSERT_TRUE(Desktop::WholeFrame(other).intersects(Desktop::WholeFrame(Table())))
                        << Desktop::Described(Desktop::WholeFrame(other)) << "; " << State();
                }
            } else {
                ASSERT_TRUE(seen.intersects(table)) << Desktop::Described(seen) << "; " << State();
            }
            Desktop::KeysTo keys(other);
            const QString shot = QStringLiteral("unseen-edge-%1-%2")
                                     .arg(QString::fromUtf8(c.name).replace(u' ', u'-'), box ? "box" : "sheet");
            if (!box) {
                AWonHandEnds();
                ASSERT_TRUE(mjtest::PumpUntil([&] { return form<Score>().Visible(); }));
                // Where it comes up, clear of the other program.
                ASSERT_FALSE(Desktop::Seen(Desktop::WindowOf(form<Score>().Widget())).intersects(seen) && c.atOnce)
                    << State();
                WhatCameUp({form<Score>().Widget()}, c.atOnce, keys, shot);
            } else {
                bool looked = false;
                EXPECT_TRUE(WithAMessageBox([] { mjtest::Dispatch(Frame(CodeRoundStart, 0, 1, 2, 3, 4)); }, [&] {
                    looked = true;
                    WhatCameUp({TheMessageBox()}, c.atOnce, keys, shot);
                }));
                EXPECT_TRUE(looked);
            }
            CloseTheOtherProgram();
            if (HasFatalFailure())
                return;
        }
    }
}

// A message box comes up beside the other program (the table in full view).
// The player clicks it and puts the table away (the boss key, or the window
// manager's minimise), then comes back from the taskbar: the box is up above
// the table with the keyboard, and until it is answered the table takes no
// click: 聊天 and 历史 open nothing. A click on its button answers it.
TEST_P(WhileAway, AnOrdinaryWindowsBoxBesideAnotherProgramBlocksTheTableThroughItsMinimise)
{
    const QRect beside = BesideTheTable(40);
    ASSERT_GT(beside.width(), 100) << "no room beside the table: " << State();
    struct Case {
        const char* name;
        std::function<void()> putAway;
    };
    const std::vector<Case> cases = {
        {"the boss key", [] { Desktop::PressF1(); }},
        {"the window manager's minimise", [this] { Desktop::MinimiseThroughTheWindowManager(f->Widget()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ANewHand();
        if (isLoaded<Talk>())
            form<Talk>().Hide();
        if (isLoaded<Hero>())
            form<Hero>().Hide();
        ASSERT_NO_FATAL_FAILURE(GoToAnotherProgram(beside));
        bool looked = false;
        const bool ended = WithAMessageBox([] { mjtest::Dispatch(Frame(CodeRoundStart, 0, 1, 2, 3, 4)); }, [&] {
            looked = true;
            QMessageBox* box = TheMessageBox();
            const uint32_t boxWindow = Desktop::WindowOf(box);
            // Once the window manager and the program have answered each
            // other's restacks: the player clicks where the box is seen.
            for (int k = 0; k < 3; ++k)
                Desktop::CaughtUp();
            ASSERT_TRUE(mjtest::PumpUntil([&] {
                return Desktop::InSight(box) > 0.99 && Desktop::WindowAt(Desktop::CentreOf(box)) == boxWindow;
            })) << State();
            Desktop::Click(Desktop::CentreOf(box));
            ASSERT_TRUE(mjtest::PumpUntil([&] { return Desktop::ActiveWindow() == boxWindow; })) << State();
            c.putAway();
            ASSERT_TRUE(mjtest::PumpUntil([&] { return Desktop::WmState(Table()) == 3 && ShownOfTheProgram().empty(); }))
                << State();
            ASSERT_TRUE(Desktop::CaughtUp());
            Desktop::ActivateFromTaskbar(Table());
            EXPECT_TRUE(mjtest::PumpUntil([&] {
                const QList<uint32_t> stack = Desktop::Stacking();
                return Desktop::WmState(Table()) == 1 && stack.indexOf(boxWindow) > stack.indexOf(Table())
                    && Desktop::InSight(box) > 0.99 && Desktop::ActiveWindow() == boxWindow;
            })) << State();
            ASSERT_TRUE(Desktop::CaughtUp());
            // Real clicks on 聊天 and 历史.
            ClickOn(f->AnNiu(1));
            ClickOn(f->AnNiu(6));
            for (int k = 0; k < 3; ++k)
                Desktop::CaughtUp();
            EXPECT_FALSE(isLoaded<Talk>() && form<Talk>().Visible()) << State();
            EXPECT_FALSE(isLoaded<Hero>() && form<Hero>().Visible()) << State();
            ASSERT_EQ(TheMessageBox(), box);
            Shot(QStringLiteral("box-blocks-after-%1").arg(QString::fromUtf8(c.name).replace(u' ', u'-').remove(u'\'')));
            // Its button answers it.
            QAbstractButton* ok = box->button(QMessageBox::Ok);
            ASSERT_TRUE(ok);
            Desktop::Click(Desktop::CentreOf(ok));
            EXPECT_TRUE(mjtest::PumpUntil([&] { return !TheMessageBox(); })) << State();
        });
        EXPECT_TRUE(ended);
        EXPECT_TRUE(looked);
        CloseTheOtherProgram();
        if (HasFatalFailure())
            return;
        TheTableBackAndActive();
        if (HasFatalFailure())
            return;
    }
}

// ---- The mark on the table's task button ------------------------------------------

// A window that starts waiting right after the player left (the program may
// still count the table active) marks the table's task button at once; the
// program putting that window away (a new hand) takes the mark off.
TEST_P(WhileAway, TheTaskButtonIsMarkedWhileAWindowWaitsAndOnlyThen)
{
    const QRect table = Desktop::Placed(f->Widget());
    over = QRect(table.center() - QPoint(200, 150), QSize(400, 300));
    other = Desktop::OpenAnotherProgram(over);
    ClickInTheChatLine();
    ASSERT_TRUE(Desktop::CaughtUp());
    Desktop::ActivateFromTaskbar(other);
    // The window manager names the other program active; the program has
    // taken none of its events since (it still counts the table active).
    for (int k = 0; k < 20 && Desktop::ActiveWindow() != other; ++k)
        Desktop::WaitForWindowManager();
    ASSERT_EQ(Desktop::ActiveWindow(), other);
    AWonHandEnds();
    EXPECT_TRUE(mjtest::PumpUntil([&] { return Desktop::DemandsAttention(Table()); })) << State();
    ASSERT_TRUE(form<Score>().Visible());
    EXPECT_TRUE(ShownOfTheProgram().size() == 1) << State();

    ANewHand();
    ASSERT_FALSE(form<Score>().Visible());
    EXPECT_TRUE(mjtest::PumpUntil([&] { return !Desktop::DemandsAttention(Table()); })) << State();
    Desktop::CaughtUp();
    EXPECT_FALSE(Desktop::DemandsAttention(Table())) << State();

    // A message box that waits marks it too, and answered meanwhile, takes
    // the mark with it.
    bool looked = false;
    EXPECT_TRUE(WithAMessageBox([] { mjtest::Dispatch(Frame(CodeRoundStart, 0, 1, 2, 3, 4)); }, [&] {
        looked = true;
        EXPECT_TRUE(mjtest::PumpUntil([&] { return Desktop::DemandsAttention(Table()); })) << State();
        TheMessageBox()->done(QMessageBox::Ok);
        EXPECT_TRUE(mjtest::PumpUntil([&] { return !Desktop::DemandsAttention(Table()); })) << State();
    }));
    EXPECT_TRUE(looked);
}

// ---- The keyboard arrived before the window manager said so -----------------------

// The player clicks on the table from another program, and a window manager
// busy elsewhere has given the table the keyboard but not yet written it as
// its active window (xfwm4 writes it late) when the hand ends: the player is
// at the table, and the sheet comes up. The window manager is held while the
// X server gives the table the keyboard and the hand ends.
TEST_P(WhileAway, AHandsEndAsTheKeyboardArrivesBeforeTheWindowManagerSaysSoShowsTheSheet)
{
    ASSERT_NO_FATAL_FAILURE(GoToAnotherProgram());
    Score& sheet = form<Score>();
    {
        Desktop::WindowManagerPaused paused;
        Desktop::GiveTheKeyboardTo(Table());
        ASSERT_TRUE(mjtest::PumpUntil([&] { return QGuiApplication::focusWindow() == f->Widget()->windowHandle(); }));
        ASSERT_EQ(Desktop::ActiveWindow(), other);
        AWonHandEnds();
        ASSERT_TRUE(sheet.Visible());
    }
    EXPECT_TRUE(mjtest::PumpUntil([&] { return Desktop::WmState(Desktop::WindowOf(sheet.Widget())) == 1; }))
        << Where(sheet) << "; " << State();
}

MJ_DESKTOP_CASES(WhileAway);

} // namespace
