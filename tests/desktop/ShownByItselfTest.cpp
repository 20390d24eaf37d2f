// Windows the table shows by itself on a player's desktop: the score sheet
// at a hand's end (won, drawn, or drawn and settled through the props
// plug-in) and when a player runs out of coins. Each comes up above the
// table while the player types in the chat line, and the keys typed
// meanwhile go on into the line, so that it goes out whole. The same sheet
// opened with its button takes the keyboard. The history the table's
// break-up shows leaves the keyboard too: the break-up notice over it takes
// it, and gives it back to the table when it goes.
#include "DesktopTable.h"
#include "TableWindows.h"

#include "FrameBuilder.h"
#include "client/frmOtherExit.h"
#include "controls/Hero.h"
#include "controls/Score.h"
#include "social/Mod_Prop.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

using namespace mj;
namespace Desktop = mjtest::Desktop;
namespace frames = mjtest::frames;

namespace {

constexpr int CodeHandScore = 9, CodeScoreRow = 17, CodeTableStatus = 16, CodeRoundStart = 4, CodePlugin = 46;

class ShownByItself : public mjtest::OnTheDesktop {
protected:
    // A server frame with the session's token, which the client's next
    // frames carry.
    static mjtest::ServerFrame Frame(int code, uint8_t seat, uint16_t v0 = 0, uint16_t v1 = 0, uint16_t v2 = 0,
                                     uint16_t v3 = 0)
    {
        return frames::WithHeader(code, seat, v0, v1, v2, v3).Token(0x1234);
    }
    // The four hand scores of a hand, the second side's `won` and the
    // others' nothing: four zeros are a drawn hand.
    static void HandScores(uint64_t won)
    {
        for (int side = 0; side <= 3; ++side)
            mjtest::Dispatch(Frame(CodeHandScore, custom[side].SeatMask, 0, 1)
                                 .U64le(16, side == 1 ? won : 0));
    }
    // The four settlement rows of a won hand, a stake of 10 in coins.
    static void ScoreRows()
    {
        for (int side = 0; side <= 3; ++side)
            mjtest::Dispatch(Frame(CodeScoreRow, custom[side].SeatMask, 0, 10, 0, 1).Byte(44, 1));
    }
    bool LineShows(const QString& text) const
    {
        return mjtest::PumpUntil([&] { return f->Chat.Text() == text; });
    }
    std::string Keyboard(const Form& w) const
    {
        return "the line shows \"" + f->Chat.Text().toStdString() + "\", the active window "
            + std::to_string(Desktop::ActiveWindow()) + " (" + w.Name().toStdString() + " "
            + std::to_string(Desktop::WindowOf(w.Widget())) + ", the table " + std::to_string(Table()) + ")";
    }
};

TEST_P(ShownByItself, TheLineTypedWhileItComesUpGoesOutWhole)
{
    Players[0].Name = QStringLiteral("甲");
    struct Case {
        const char* name;
        std::function<void()> shows;
    };
    std::vector<Case> cases = {
        {"the sheet of a won hand", [] { HandScores(300), ScoreRows(); }},
        {"the sheet of a drawn hand", [] { HandScores(0); }},
        {"the sheet when another player runs out of coins",
         [] { mjtest::Dispatch(Frame(CodeTableStatus, 15 & ~custom[2].SeatMask, 0, 0, 0, 3)); }},
    };
    Score& sheet = form<Score>();
    // Last: a drawn hand handed to the props plug-in, which the main loop
    // settles once the plug-in's award data are in.
    mjtest::TestPlugin plugin;
    cases.push_back({"the sheet of a drawn hand the props plug-in settles", [&] {
                         plugin = mjtest::LoadTestPlugin();
                         ASSERT_TRUE(plugin);
                         ASSERT_EQ(plugin.Load("score 0\nscore 1\n"), 0);
                         Mod_Prop::PropPolling = true;
                         HandScores(0);
                         ASSERT_TRUE(Mod_Prop::ScoreInfoPending && Mod_Prop::DrawnRound);
                         mjtest::Dispatch(Frame(CodePlugin, Own()));
                         for (int t = 0; t < 20 && !sheet.Visible(); ++t) {
                             Clock::Advance(0.05);
                             f->TimerBong_Timer();
                         }
                     }});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new hand: its end settles again.
        mjtest::Dispatch(Frame(CodeRoundStart, Own(), 1, 2, 3, 4));
        ASSERT_FALSE(sheet.Visible());
        ChatMaySend = true; // the flood guard's period is over
        ClickOn(f->Chat);
        Desktop::Type("ab");
        ASSERT_TRUE(LineShows("ab")) << Keyboard(sheet);

        ASSERT_NO_FATAL_FAILURE(c.shows());
        ASSERT_TRUE(mjtest::PumpUntil([&] { return AboveTheTable(sheet, Table()); })) << Where(sheet);
        // The window manager has done what it does with a window that maps.
        ASSERT_TRUE(Desktop::CaughtUp());
        Desktop::Type("cd ef");
        EXPECT_TRUE(LineShows("abcd ef")) << Keyboard(sheet);
        EXPECT_EQ(Desktop::ActiveWindow(), Table()) << Keyboard(sheet);
        Shot(QStringLiteral("shown-by-itself"));
        Desktop::PressReturn();
        ASSERT_TRUE(LineShows("")) << Keyboard(sheet);
        const QList<QByteArray> sent = Sent(1);
        ASSERT_EQ(sent.size(), 1);
        EXPECT_EQ(sent[0].toHex().toStdString(), Line(QStringLiteral("甲说道: abcd ef")).toStdString());
        EXPECT_TRUE(AboveTheTable(sheet, Table())) << Where(sheet);

        // 战绩 puts the sheet away; opened with it, the sheet takes the
        // keyboard.
        ClickOn(f->AnNiu(5));
        ASSERT_TRUE(mjtest::PumpUntil([&] { return !sheet.Visible(); }));
        ClickOn(f->AnNiu(5));
        ASSERT_TRUE(mjtest::PumpUntil([&] { return AboveTheTable(sheet, Table()); })) << Where(sheet);
        EXPECT_TRUE(mjtest::PumpUntil([&] { return Desktop::ActiveWindow() == Desktop::WindowOf(sheet.Widget()); }))
            << Keyboard(sheet);
        ClickOn(f->AnNiu(5));
        ASSERT_TRUE(mjtest::PumpUntil([&] { return !sheet.Visible(); }));
    }
}

// The table breaks up (another player quit) while the player types in the
// chat line: the history shows by itself and the break-up notice over it
// asks the player; the notice has the keyboard, also when the player clicks
// on the history. The player puts the history away (a window manager may
// then give the keyboard to the table), then the notice with its 取消, and
// the keyboard comes back to the table, where the player goes on typing.
TEST_P(ShownByItself, TheHistoryAtTheTablesBreakUpLeavesTheKeyboardToTheNoticeAndThenToTheTable)
{
    ClickOn(f->Chat);
    Desktop::Type("ab");
    ASSERT_TRUE(LineShows("ab")) << Keyboard(form<Hero>());

    mjtest::Dispatch(Frame(CodeTableStatus, 15 & ~custom[2].SeatMask, 0, 0, 0, 1));
    Hero& history = form<Hero>();
    frmOtherExit& notice = form<frmOtherExit>();
    ASSERT_TRUE(mjtest::PumpUntil([&] { return AboveTheTable(notice, Table()) && history.Visible(); }))
        << Where(notice) << "; " << Where(history);
    const uint32_t asks = Desktop::WindowOf(notice.Widget());
    EXPECT_TRUE(mjtest::PumpUntil([&] { return Desktop::ActiveWindow() == asks; })) << Keyboard(notice);
    Shot(QStringLiteral("the-break-up"));

    // A click on the history, and its close button.
    const std::optional<QPoint> onTheHistory = OwnSurface(history, Desktop::Placed(notice.Widget()));
    ASSERT_TRUE(onTheHistory) << Where(history) << "; " << Where(notice);
    Desktop::Click(*onTheHistory);
    EXPECT_EQ(Desktop::ActiveWindow(), asks) << "after a click on the history: " << Keyboard(history);
    ClickOn(history.Image1(1));
    ASSERT_TRUE(mjtest::PumpUntil([&] { return !history.Visible(); }));

    ClickOn(notice.imgCancel);
    ASSERT_TRUE(mjtest::PumpUntil([&] { return !isLoaded<frmOtherExit>(); }));
    EXPECT_TRUE(mjtest::PumpUntil([&] { return Desktop::ActiveWindow() == Table(); })) << Keyboard(history);
    Desktop::Type("cd");
    EXPECT_TRUE(LineShows("abcd")) << Keyboard(history);
}

// The player leaves the table for another program over it (from the
// taskbar), with 聊天 open and without, and the hand ends: the settlement
// sheet the table shows by itself brings nothing of the table over that
// program, which keeps the keyboard (聊天, which stays above every window,
// stays where it was). Back at the table, the player finds the sheet above
// it, and the table keeps the keyboard.
TEST_P(ShownByItself, AtAHandsEndWhileThePlayerIsAtAnotherProgramNothingComesOverIt)
{
    const mjtest::Opened& chat = mjtest::WindowNamed("聊天");
    Form& talk = chat.window();
    Score& sheet = form<Score>();
    for (const bool withTheChatWindow : {false, true}) {
        SCOPED_TRACE(withTheChatWindow ? "聊天 open" : "聊天 closed");
        // A new hand (which puts 聊天 away): its end settles again.
        mjtest::Dispatch(Frame(CodeRoundStart, Own(), 1, 2, 3, 4));
        ASSERT_FALSE(sheet.Visible());
        QList<uint32_t> onTop;
        if (withTheChatWindow) {
            onTop.push_back(OpenAboveTheTable(talk, chat.button(*f)));
            ASSERT_NE(onTop.back(), 0u) << Where(talk);
        }

        // Another program over the middle of the table, taken from the
        // taskbar.
        const QRect table = Desktop::Placed(f->Widget());
        const QRect over(table.center() - QPoint(200, 150), QSize(400, 300));
        const uint32_t other = Desktop::OpenAnotherProgram(over);
        struct Closed {
            uint32_t window;
            ~Closed() { Desktop::CloseAnotherProgram(window); }
        } closed{other};
        Desktop::ActivateFromTaskbar(other);
        // In front, once the table has taken in that it lost the keyboard
        // (under xfwm4 it stays above the others until then).
        ASSERT_TRUE(mjtest::PumpUntil([&] {
            return Desktop::ActiveWindow() == other && Desktop::WindowAt(over.center()) == other;
        })) << "active window " << Desktop::ActiveWindow() << ", at the middle " << Desktop::WindowAt(over.center());
        ASSERT_TRUE(Desktop::CaughtUp());
        // The windows above it: the panels, and 聊天 where it stays above it.
        const auto above = [&] {
            const QList<uint32_t> stack = Desktop::Stacking();
            QList<uint32_t> all = stack.mid(stack.indexOf(other) + 1);
            std::sort(all.begin(), all.end());
            return all;
        };
        const QList<uint32_t> aboveBefore = above();
        Desktop::KeysTo keys(other);

        HandScores(300), ScoreRows();
        ASSERT_TRUE(mjtest::PumpUntil([&] { return sheet.Visible(); }));
        // The window manager and the program have done what they do with a
        // window that comes up.
        for (int k = 0; k < 3; ++k)
            Desktop::CaughtUp();
        const auto unchanged = [&] {
            return Desktop::ActiveWindow() == other && above() == aboveBefore && Desktop::WindowAt(over.center()) == other;
        };
        mjtest::PumpUntil([&] { return !unchanged(); }, 2000);
        const auto where = [&] {
            return "active window " + std::to_string(Desktop::ActiveWindow()) + ", another program " + std::to_string(other)
                + ", " + Where(sheet) + "; " + Desktop::Windows();
        };
        EXPECT_EQ(Desktop::ActiveWindow(), other) << where();
        EXPECT_EQ(above(), aboveBefore) << where();
        EXPECT_EQ(Desktop::WindowAt(over.center()), other) << where();
        EXPECT_EQ(talk.Visible(), withTheChatWindow) << where();
        Desktop::Type("ab");
        EXPECT_EQ(keys.Received(2), 2) << where();
        Shot(withTheChatWindow ? QStringLiteral("a-hands-end-at-another-program-with-the-chat-window")
                               : QStringLiteral("a-hands-end-at-another-program"));

        // Back at the table: the sheet above it, whole but where 聊天 covers
        // it, and the keyboard at the table.
        Desktop::ActivateFromTaskbar(Table());
        const auto inSight = [&] {
            return StackedAbove(sheet, Table()) && Desktop::InSight(sheet.Widget(), onTop) > 0.99;
        };
        EXPECT_TRUE(mjtest::PumpUntil(inSight)) << where();
        ASSERT_TRUE(Desktop::CaughtUp());
        EXPECT_TRUE(mjtest::PumpUntil(inSight)) << "after the restacks, " << where();
        EXPECT_TRUE(mjtest::PumpUntil([&] { return Desktop::ActiveWindow() == Table(); })) << where();
        Shot(withTheChatWindow ? QStringLiteral("back-from-another-program-with-the-chat-window")
                               : QStringLiteral("back-from-another-program"));
        // 战绩 puts the sheet away.
        ClickOn(f->AnNiu(5));
        ASSERT_TRUE(mjtest::PumpUntil([&] { return !sheet.Visible(); }));
    }
}

MJ_DESKTOP_CASES(ShownByItself);

} // namespace
