// Windows the table shows by itself on a player's desktop: the score sheet
// at a hand's end (won or drawn) and when a player runs out of coins. Each
// comes up above the table while the player types in the chat line, and the
// keys typed meanwhile go on into the line, so that it goes out whole. The
// same sheet opened with its button takes the keyboard.
#include "DesktopTable.h"

#include "FrameBuilder.h"
#include "controls/Score.h"

#include <functional>
#include <string>

using namespace mj;
namespace Desktop = mjtest::Desktop;
namespace frames = mjtest::frames;

namespace {

constexpr int CodeHandScore = 9, CodeScoreRow = 17, CodeTableStatus = 16, CodeRoundStart = 4;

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
    const struct {
        const char* name;
        std::function<void()> shows;
    } cases[] = {
        {"the sheet of a won hand", [] { HandScores(300), ScoreRows(); }},
        {"the sheet of a drawn hand", [] { HandScores(0); }},
        {"the sheet when another player runs out of coins",
         [] { mjtest::Dispatch(Frame(CodeTableStatus, 15 & ~custom[2].SeatMask, 0, 0, 0, 3)); }},
    };
    Score& sheet = form<Score>();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new hand: its end settles again.
        mjtest::Dispatch(Frame(CodeRoundStart, Own(), 1, 2, 3, 4));
        ASSERT_FALSE(sheet.Visible());
        ChatMaySend = true; // the flood guard's period is over
        ClickOn(f->Chat);
        Desktop::Type("ab");
        ASSERT_TRUE(LineShows("ab")) << Keyboard(sheet);

        c.shows();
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

MJ_DESKTOP_CASES(ShownByItself);

} // namespace
