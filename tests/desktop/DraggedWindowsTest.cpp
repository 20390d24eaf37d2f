// The windows the player moves by dragging their surface, on a player's
// desktop: the score sheet, the history, the rules and a seat's video zoomed
// out. A click or a tap there, however short (a touchpad's tap sends the
// press and the release together), moves nothing and leaves no move going
// on: the window stays where it was as the pointer goes on. A drag (the
// pointer moved with the button held) moves the window with the pointer,
// and nothing more once the button is up. A window the window manager held
// at the screen's edge or off a panel follows the next drag from where it
// is; another button pressed and released during a drag changes nothing.
#include "DesktopTable.h"
#include "TableWindows.h"

#include <functional>
#include <optional>
#include <string>

using namespace mj;
namespace Desktop = mjtest::Desktop;

namespace {

class DraggedWindows : public mjtest::OnTheDesktop {
protected:
    // The window opened with its button, shown above the table.
    void Open(const mjtest::Opened& opened)
    {
        opened.prepare(*f);
        ClickOn(opened.button(*f));
        ASSERT_TRUE(mjtest::PumpUntil([&] { return AboveTheTable(opened.window(), Table()); }))
            << opened.name << ": " << Where(opened.window());
    }
    // Its button puts it away (the video window is unloaded).
    void PutAway(const mjtest::Opened& opened)
    {
        const bool unloads = std::string(opened.name) == "放大";
        ClickOn(opened.button(*f));
        ASSERT_TRUE(mjtest::PumpUntil([&] { return unloads ? !isLoaded<frm_Remote1>() : !opened.window().Visible(); }))
            << opened.name;
    }
};

TEST_P(DraggedWindows, ATapMovesNothingAndADragMovesTheWindowWithThePointer)
{
    for (const char* name : {"战绩", "历史", "规则", "放大"}) {
        SCOPED_TRACE(name);
        const mjtest::Opened& opened = mjtest::WindowNamed(name);
        ASSERT_NO_FATAL_FAILURE(Open(opened));
        Form& w = opened.window();
        const std::optional<QPoint> surface = OwnSurface(w);
        ASSERT_TRUE(surface) << "no place of " << name << "'s own surface";
        const QRect placed = Desktop::Placed(w.Widget());

        // The tap, then the pointer goes on: the window stays.
        Desktop::Tap(*surface);
        Desktop::MovePointer(*surface + QPoint(60, 40));
        ASSERT_TRUE(Desktop::CaughtUp());
        Desktop::MovePointer(*surface + QPoint(-50, 70));
        ASSERT_TRUE(Desktop::CaughtUp());
        EXPECT_EQ(Desktop::Described(Desktop::Placed(w.Widget())), Desktop::Described(placed))
            << "the window followed the pointer after a tap";

        // The drag moves it by as much as the pointer went, and no more once
        // the button is up.
        const QPoint by(50, 30);
        const QRect start = Desktop::Placed(w.Widget());
        Desktop::Drag(*surface, *surface + by);
        EXPECT_TRUE(mjtest::PumpUntil([&] { return Desktop::Placed(w.Widget()) == start.translated(by); }))
            << "placed at " << Desktop::Described(Desktop::Placed(w.Widget())) << " after a drag from "
            << Desktop::Described(start);
        Desktop::MovePointer(*surface + by + QPoint(70, 50));
        ASSERT_TRUE(Desktop::CaughtUp());
        EXPECT_EQ(Desktop::Described(Desktop::Placed(w.Widget())), Desktop::Described(start.translated(by)))
            << "the window followed the pointer after the drag";
        Shot(QStringLiteral("dragged-%1").arg(w.Name()));
        ASSERT_NO_FATAL_FAILURE(PutAway(opened));
    }
}

// The window dragged against the screen's right edge and into the bottom
// panel, where a window manager may hold it back (mutter, kwin_x11, marco
// and metacity keep it in the work area; openbox off the bottom panel; xfwm4
// lets it go on): the form's place is where the window is, and the drag
// back, by the way the window went, moves the window by the pointer's way
// from there, to where it started.
TEST_P(DraggedWindows, AWindowHeldAtTheScreensEdgeFollowsTheNextDragFromWhereItIs)
{
    const QRect screen = f->Widget()->screen()->geometry();
    const struct {
        const char* push;
        std::function<QPoint(QPoint from)> to;
    } pushes[] = {
        {"against the right edge", [&](QPoint from) { return QPoint(screen.right() - 1, from.y()); }},
        {"into the bottom panel", [&](QPoint from) { return QPoint(from.x(), screen.bottom() - 1); }},
    };
    for (const char* name : {"战绩", "历史", "规则", "放大"}) {
        const mjtest::Opened& opened = mjtest::WindowNamed(name);
        ASSERT_NO_FATAL_FAILURE(Open(opened));
        Form& w = opened.window();
        for (const auto& p : pushes) {
            SCOPED_TRACE(std::string(name) + " dragged " + p.push);
            const std::optional<QPoint> from = OwnSurface(w);
            ASSERT_TRUE(from) << "no place of " << name << "'s own surface";
            const QRect start = Desktop::Placed(w.Widget());
            Desktop::Drag(*from, p.to(*from));
            ASSERT_TRUE(Desktop::CaughtUp());
            const QRect held = Desktop::Placed(w.Widget());
            const QPoint went = held.topLeft() - start.topLeft();
            ASSERT_GE(went.manhattanLength(), 50) << "from " << Described(start) << " to " << Described(held);
            EXPECT_TRUE(mjtest::PumpUntil([&] { return FormPlace(w) == held.topLeft(); }))
                << "the form says (" << FormPlace(w).x() << ", " << FormPlace(w).y() << "), the window is at "
                << Described(held);

            const std::optional<QPoint> again = OwnSurface(w);
            ASSERT_TRUE(again) << "no place of " << name << "'s own surface at " << Described(held);
            Desktop::Drag(*again, *again - went);
            const QRect back = held.translated(-went);
            EXPECT_TRUE(mjtest::PumpUntil([&] { return Desktop::Placed(w.Widget()) == back; }))
                << "placed at " << Described(Desktop::Placed(w.Widget())) << " after the drag back from "
                << Described(held);
            EXPECT_TRUE(mjtest::PumpUntil([&] { return FormPlace(w) == Desktop::Placed(w.Widget()).topLeft(); }))
                << "the form says (" << FormPlace(w).x() << ", " << FormPlace(w).y() << ")";
        }
        Shot(QStringLiteral("dragged-back-%1").arg(w.Name()));
        ASSERT_NO_FATAL_FAILURE(PutAway(opened));
    }
}

// The middle or the right button pressed and released while the left one
// drags the window: the window goes on following the pointer to the end
// of the drag, and no further once the left button is up. (The score sheet
// and the history move by any button's drag, the rules and the video by the
// left one's.)
TEST_P(DraggedWindows, AnotherButtonPressedAndReleasedDuringADragChangesNothing)
{
    for (const char* name : {"战绩", "历史", "规则", "放大"}) {
        const mjtest::Opened& opened = mjtest::WindowNamed(name);
        ASSERT_NO_FATAL_FAILURE(Open(opened));
        Form& w = opened.window();
        for (const uint8_t button : {uint8_t{3}, uint8_t{2}}) {
            SCOPED_TRACE(std::string(name) + (button == 3 ? ", the right button" : ", the middle button"));
            const std::optional<QPoint> from = OwnSurface(w);
            ASSERT_TRUE(from) << "no place of " << name << "'s own surface";
            const QPoint by = button == 3 ? QPoint(90, 40) : QPoint(-90, -40);
            const QRect start = Desktop::Placed(w.Widget());
            Desktop::Drag(*from, *from + by, button);
            EXPECT_TRUE(mjtest::PumpUntil([&] { return Desktop::Placed(w.Widget()) == start.translated(by); }))
                << "placed at " << Described(Desktop::Placed(w.Widget())) << " after a drag from "
                << Described(start);
            Desktop::MovePointer(*from + by + QPoint(40, 30));
            ASSERT_TRUE(Desktop::CaughtUp());
            EXPECT_EQ(Described(Desktop::Placed(w.Widget())), Described(start.translated(by)))
                << "the window followed the pointer after the drag";
        }
        ASSERT_NO_FATAL_FAILURE(PutAway(opened));
    }
}

MJ_DESKTOP_CASES(DraggedWindows);

} // namespace
