// The windows of the table that ask to stay on top, on a player's desktop:
// they stay above the table's other windows whatever the player clicks
// there, on a table that covers the screen (where the window managers keep
// the table's windows in its layer and raise the one clicked) and on an
// ordinary one. The break-up notice over the history is answered with its
// 取消 after a click on the history, also with 聊天 open and clicked; 聊天
// stays above the score sheet opened and clicked after it.
#include "DesktopTable.h"
#include "TableWindows.h"

#include "FrameBuilder.h"
#include "client/frmOtherExit.h"
#include "platform/ManagedWindow.h"

#include <optional>
#include <string>

using namespace mj;
namespace Desktop = mjtest::Desktop;

namespace {

constexpr int CodeTableStatus = 16;

class StaysOnTop : public mjtest::OnTheDesktop {
protected:
    // `upper` is stacked above `lower` by the window manager, both shown.
    static bool Over(const Form& upper, const Form& lower)
    {
        const QList<uint32_t> stack = Desktop::Stacking();
        const qsizetype up = stack.indexOf(Desktop::WindowOf(upper.Widget()));
        const qsizetype low = stack.indexOf(Desktop::WindowOf(lower.Widget()));
        return upper.Visible() && lower.Visible() && low >= 0 && up > low;
    }
    // Another player leaves: the history shows by itself and the notice
    // over it asks the player.
    void BreakUp()
    {
        mjtest::Dispatch(
            mjtest::frames::WithHeader(CodeTableStatus, 15 & ~custom[2].SeatMask, 0, 0, 0, 1).Token(0x1234));
        Hero& history = form<Hero>();
        frmOtherExit& notice = form<frmOtherExit>();
        ASSERT_TRUE(mjtest::PumpUntil([&] { return AboveTheTable(notice, Table()) && Over(notice, history); }))
            << Where(notice) << "; " << Where(history);
    }
    // A click on `clicked` where the notice does not cover it; then the
    // notice is stacked above the history and the screen shows its 取消.
    void ClickOnAndTheNoticeStaysAbove(const Form& clicked, const char* name, const char* shot)
    {
        Hero& history = form<Hero>();
        frmOtherExit& notice = form<frmOtherExit>();
        const std::optional<QPoint> at = OwnSurface(clicked, Desktop::Placed(notice.Widget()));
        ASSERT_TRUE(at) << Where(clicked) << "; " << Where(notice);
        Desktop::Click(*at);
        ASSERT_TRUE(Desktop::CaughtUp());
        const QPoint cancel = Desktop::CentreOf(notice.imgCancel.Widget());
        const uint32_t asks = Desktop::WindowOf(notice.Widget());
        EXPECT_TRUE(mjtest::PumpUntil([&] { return Over(notice, history) && Desktop::WindowAt(cancel) == asks; }))
            << "after a click on " << name << ", " << ShownAt(cancel, notice, history);
        Shot(QStringLiteral("the-notice-after-a-click-on-") + QLatin1String(shot));
    }
    // A click on the notice's 取消 where the screen shows it answers it.
    void AnswerTheNotice()
    {
        frmOtherExit& notice = form<frmOtherExit>();
        const QPoint cancel = Desktop::CentreOf(notice.imgCancel.Widget());
        Desktop::Click(cancel);
        EXPECT_TRUE(mjtest::PumpUntil([&] { return !isLoaded<frmOtherExit>(); }))
            << "the click on 取消 did not answer the notice: " << ShownAt(cancel, notice, form<Hero>());
    }
    // What the screen shows at `at`, for failure messages.
    std::string ShownAt(QPoint at, const Form& upper, const Form& lower) const
    {
        return "at (" + std::to_string(at.x()) + ", " + std::to_string(at.y()) + ") the screen shows "
            + std::to_string(Desktop::WindowAt(at)) + "; " + Where(upper) + " ("
            + std::to_string(Desktop::WindowOf(upper.Widget())) + "); " + Where(lower) + " ("
            + std::to_string(Desktop::WindowOf(lower.Widget())) + ")";
    }
};

// The table breaks up: the history shows by itself and the notice over it
// asks the player. The player clicks on the history (to read it); the
// notice stays above it, and a click on its 取消 where the screen shows it
// answers it.
TEST_P(StaysOnTop, TheBreakUpNoticeStaysAboveTheHistoryThePlayerClicksAndIsAnswered)
{
    BreakUp();
    ClickOnAndTheNoticeStaysAbove(form<Hero>(), "the history", "the-history");
    AnswerTheNotice();
}

// The same with 聊天 open before the break-up: two windows that ask to stay
// on top over the history. A click on the history, then one on 聊天, leave
// the notice above the history each time, ready to be answered.
TEST_P(StaysOnTop, WithTheChatWindowOpenTheBreakUpNoticeStaysAboveTheHistoryAndIsAnswered)
{
    const mjtest::Opened& chat = mjtest::WindowNamed("聊天");
    Form& talk = chat.window();
    ClickOn(chat.button(*f));
    ASSERT_TRUE(mjtest::PumpUntil([&] { return AboveTheTable(talk, Table()); })) << Where(talk);
    BreakUp();
    ClickOnAndTheNoticeStaysAbove(form<Hero>(), "the history", "the-history");
    EXPECT_TRUE(mjtest::PumpUntil([&] { return Over(talk, form<Hero>()); }))
        << "after a click on the history, " << Where(talk) << "; " << Where(form<Hero>());
    ClickOnAndTheNoticeStaysAbove(talk, "聊天", "the-chat-window");
    AnswerTheNotice();
}

// Three windows that stay on top open at once (聊天, a seat's video zoomed
// out, the break-up notice over the history). After clicks on the history
// and on 聊天 they stand above the history in the order they asked, and
// left alone, neither the program nor the window manager restacks them
// again (under kwin_x11, raises of each in turn made it restack them a few
// times a second without end).
TEST_P(StaysOnTop, ThreeThatStayOnTopSettleInTheOrderAskedAndStayThere)
{
    const mjtest::Opened& chat = mjtest::WindowNamed("聊天");
    const mjtest::Opened& zoomed = mjtest::WindowNamed("放大");
    Form& talk = chat.window();
    Form& video = zoomed.window();
    ClickOn(chat.button(*f));
    ASSERT_TRUE(mjtest::PumpUntil([&] { return AboveTheTable(talk, Table()); })) << Where(talk);
    zoomed.prepare(*f);
    ClickOn(zoomed.button(*f));
    ASSERT_TRUE(mjtest::PumpUntil([&] { return StackedAbove(video, Table()); })) << Where(video);
    BreakUp();
    Hero& history = form<Hero>();
    frmOtherExit& notice = form<frmOtherExit>();
    const auto inOrder = [&] { return Over(talk, history) && Over(video, talk) && Over(notice, video); };
    const auto where = [&] {
        return Where(history) + "; " + Where(talk) + "; " + Where(video) + "; " + Where(notice);
    };
    ClickOnAndTheNoticeStaysAbove(history, "the history", "three-on-top-the-history");
    ClickOnAndTheNoticeStaysAbove(talk, "聊天", "three-on-top-the-chat-window");
    ASSERT_TRUE(mjtest::PumpUntil(inOrder)) << where();
    ASSERT_TRUE(Desktop::CaughtUp());
    ASSERT_TRUE(mjtest::PumpUntil(inOrder)) << where();

    // Left alone for three seconds: the program puts nothing back (a
    // window manager busy with what came before may still restack).
    const int putBack = ManagedWindow::OrdersPutBack();
    mjtest::PumpUntil([] { return false; }, 3000);
    EXPECT_EQ(ManagedWindow::OrdersPutBack() - putBack, 0) << "the program restacked its windows with nothing done; "
                                                           << where();
    EXPECT_TRUE(inOrder()) << where();
    AnswerTheNotice();
}

// 聊天 open, then 战绩 opened over it and clicked: 聊天 stays above it, and
// where the two windows meet the screen shows 聊天. Putting 聊天 back above
// 战绩 gives 聊天 no keyboard: 战绩, clicked by the player, keeps it.
TEST_P(StaysOnTop, TheChatWindowStaysAboveTheScoreSheetOpenedAndClickedAfterIt)
{
    const mjtest::Opened& chat = mjtest::WindowNamed("聊天");
    const mjtest::Opened& scores = mjtest::WindowNamed("战绩");
    Form& talk = chat.window();
    Form& sheet = scores.window();
    ClickOn(chat.button(*f));
    ASSERT_TRUE(mjtest::PumpUntil([&] { return AboveTheTable(talk, Table()); })) << Where(talk);
    ClickOn(scores.button(*f));
    ASSERT_TRUE(mjtest::PumpUntil([&] { return StackedAbove(sheet, Table()); })) << Where(sheet);
    const QRect both = Desktop::Placed(talk.Widget()).intersected(Desktop::Placed(sheet.Widget()));
    const auto chatAbove = [&] {
        return Over(talk, sheet)
            && (both.isEmpty() || Desktop::WindowAt(both.center()) == Desktop::WindowOf(talk.Widget()));
    };
    EXPECT_TRUE(mjtest::PumpUntil(chatAbove)) << "with 战绩 opened, " << ShownAt(both.center(), talk, sheet);
    // What the window manager did with the restack has reached it.
    ASSERT_TRUE(Desktop::CaughtUp());
    EXPECT_NE(Desktop::ActiveWindow(), Desktop::WindowOf(talk.Widget())) << "with 战绩 opened, 聊天 is active";

    const std::optional<QPoint> onTheSheet = OwnSurface(sheet, Desktop::Placed(talk.Widget()));
    ASSERT_TRUE(onTheSheet) << Where(sheet) << "; " << Where(talk);
    Desktop::Click(*onTheSheet);
    ASSERT_TRUE(Desktop::CaughtUp());
    EXPECT_TRUE(mjtest::PumpUntil(chatAbove)) << "after a click on 战绩, " << ShownAt(both.center(), talk, sheet);
    ASSERT_TRUE(Desktop::CaughtUp());
    EXPECT_EQ(Desktop::ActiveWindow(), Desktop::WindowOf(sheet.Widget()))
        << "after a click on 战绩, " << Where(sheet) << "; " << Where(talk) << " (" << Desktop::WindowOf(talk.Widget())
        << ")";
    Shot(QStringLiteral("chat-over-the-score-sheet"));

    for (const mjtest::Opened* w : {&scores, &chat}) {
        ClickOn(w->button(*f));
        ASSERT_TRUE(mjtest::PumpUntil([&] { return !w->window().Visible(); })) << w->name;
    }
}

MJ_DESKTOP_CASES(StaysOnTop);

} // namespace
