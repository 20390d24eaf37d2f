// The windows of the table that ask to stay on top, on a player's desktop:
// they stay above the table's other windows whatever the player clicks
// there, on a table that covers the screen (where the window managers keep
// the table's windows in its layer and raise the one clicked) and on an
// ordinary one. The break-up notice over the history is answered with its
// 取消 after a click on the history; 聊天 stays above the score sheet
// opened and clicked after it.
#include "DesktopTable.h"
#include "TableWindows.h"

#include "FrameBuilder.h"
#include "client/frmOtherExit.h"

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
    mjtest::Dispatch(mjtest::frames::WithHeader(CodeTableStatus, 15 & ~custom[2].SeatMask, 0, 0, 0, 1).Token(0x1234));
    Hero& history = form<Hero>();
    frmOtherExit& notice = form<frmOtherExit>();
    ASSERT_TRUE(mjtest::PumpUntil([&] { return AboveTheTable(notice, Table()) && Over(notice, history); }))
        << Where(notice) << "; " << Where(history);

    const std::optional<QPoint> onTheHistory = OwnSurface(history, Desktop::Placed(notice.Widget()));
    ASSERT_TRUE(onTheHistory) << Where(history) << "; " << Where(notice);
    Desktop::Click(*onTheHistory);
    ASSERT_TRUE(Desktop::CaughtUp());
    const QPoint cancel = Desktop::CentreOf(notice.imgCancel.Widget());
    const uint32_t asks = Desktop::WindowOf(notice.Widget());
    EXPECT_TRUE(mjtest::PumpUntil([&] { return Over(notice, history) && Desktop::WindowAt(cancel) == asks; }))
        << "after a click on the history, " << ShownAt(cancel, notice, history);
    Shot(QStringLiteral("the-notice-after-a-click-on-the-history"));

    Desktop::Click(cancel);
    EXPECT_TRUE(mjtest::PumpUntil([&] { return !isLoaded<frmOtherExit>(); }))
        << "the click on 取消 did not answer the notice: " << ShownAt(cancel, notice, history);
}

// 聊天 open, then 战绩 opened over it and clicked: 聊天 stays above it, and
// where the two windows meet the screen shows 聊天.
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

    const std::optional<QPoint> onTheSheet = OwnSurface(sheet, Desktop::Placed(talk.Widget()));
    ASSERT_TRUE(onTheSheet) << Where(sheet) << "; " << Where(talk);
    Desktop::Click(*onTheSheet);
    ASSERT_TRUE(Desktop::CaughtUp());
    EXPECT_TRUE(mjtest::PumpUntil(chatAbove)) << "after a click on 战绩, " << ShownAt(both.center(), talk, sheet);
    Shot(QStringLiteral("chat-over-the-score-sheet"));

    for (const mjtest::Opened* w : {&scores, &chat}) {
        ClickOn(w->button(*f));
        ASSERT_TRUE(mjtest::PumpUntil([&] { return !w->window().Visible(); })) << w->name;
    }
}

MJ_DESKTOP_CASES(StaysOnTop);

} // namespace
