// The windows the player moves by dragging their surface, on a player's
// desktop: the score sheet, the history, the rules and a seat's video zoomed
// out. A click or a tap there, however short (a touchpad's tap sends the
// press and the release together), moves nothing and leaves no move going
// on: the window stays where it was as the pointer goes on. A drag (the
// pointer moved with the button held) moves the window with the pointer,
// and nothing more once the button is up.
#include "DesktopTable.h"
#include "TableWindows.h"

#include <optional>
#include <string>

using namespace mj;
namespace Desktop = mjtest::Desktop;

namespace {

class DraggedWindows : public mjtest::OnTheDesktop {};

TEST_P(DraggedWindows, ATapMovesNothingAndADragMovesTheWindowWithThePointer)
{
    for (const char* name : {"战绩", "历史", "规则", "放大"}) {
        SCOPED_TRACE(name);
        const mjtest::Opened& opened = mjtest::WindowNamed(name);
        opened.prepare(*f);
        ClickOn(opened.button(*f));
        Form& w = opened.window();
        ASSERT_TRUE(mjtest::PumpUntil([&] { return AboveTheTable(w, Table()); })) << Where(w);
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

        // Its button puts it away (the video window is unloaded).
        const bool unloads = std::string(name) == "放大";
        ClickOn(opened.button(*f));
        ASSERT_TRUE(mjtest::PumpUntil([&] { return unloads ? !isLoaded<frm_Remote1>() : !w.Visible(); }));
    }
}

MJ_DESKTOP_CASES(DraggedWindows);

} // namespace
