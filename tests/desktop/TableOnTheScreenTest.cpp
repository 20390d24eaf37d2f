// The table window on a player's desktop, with the desktop's panels at the
// top and the bottom of the screen: from the moment it shows, through the
// seating, every hand's banker frame and round start, the boss key and the
// window manager's own minimise and restore, the whole table stays in sight
// above the panels at the place and size start-up's fit gave it, and its
// toolbar answers the mouse at the bottom of the screen.
#include "DesktopTable.h"
#include "TableWindows.h"

#include "FrameBuilder.h"
#include "client/frmExit.h"

#include <algorithm>
#include <functional>
#include <iterator>

using namespace mj;
namespace Desktop = mjtest::Desktop;
namespace frames = mjtest::frames;

namespace {

class TableOnTheScreen : public mjtest::OnTheDesktop {
protected:
    // The table is whole once the window manager is done with it, and stays
    // whole after it has handled everything since.
    void ExpectWhole(const char* after)
    {
        SCOPED_TRACE(after);
        EXPECT_TRUE(mjtest::PumpUntil([&] { return Whole(); })) << WhereTheTableIs();
        ASSERT_TRUE(Desktop::CaughtUp());
        const std::string why = WhyNotWhole();
        EXPECT_TRUE(why.empty()) << "after the window manager caught up:" << why << " now " << WhereTheTableIs();
        Shot(QString::fromUtf8(after).replace(' ', '-'));
    }
    // The other three members sit down: the seating's own restore is over
    // before the player acts.
    void Seat()
    {
        LoginDone = 0;
        OthersSeated = 0;
        for (const char* name : {"east", "south", "west"})
            mjtest::Dispatch(frames::UserInfo(0).Name(QString::fromLatin1(name)).Account(name));
        ASSERT_EQ(OthersSeated, 3);
        ExpectWhole("the seating");
    }
    // A hand: the banker frame, the round start and the deal, with the
    // window manager caught up after each.
    void Hand(uint8_t banker)
    {
        mjtest::Dispatch(frames::Banker(banker));
        ExpectWhole("the banker frame");
        mjtest::Dispatch(frames::WithHeader(4, banker, 1, 2, 3, 4));
        ExpectWhole("the round start");
    }
};

TEST_P(TableOnTheScreen, StaysWholeAboveThePanelsThroughHandsBossKeyAndMinimise)
{
    ExpectWhole("the first show");

    // The other three members sit down: the table comes back for the hand.
    const QString names[] = {QStringLiteral("东家"), QStringLiteral("南家"), QStringLiteral("西家")};
    LoginDone = 0;
    OthersSeated = 0;
    for (const QString& name : names)
        mjtest::Dispatch(frames::UserInfo(0).Name(name).Account(name.toUtf8()));
    ASSERT_EQ(OthersSeated, 3);
    ExpectWhole("the seating");
    Hand(8);
    Hand(1);

    // The toolbar's bottom row answers the mouse where the bottom panel is;
    // the exit dialog it opens is put away with its own 取消.
    ClickOn(f->AnNiu(8));
    frmExit& exit = form<frmExit>();
    EXPECT_TRUE(mjtest::PumpUntil([&] { return AboveTheTable(exit, Table()); })) << Where(exit);
    ClickOn(exit.pbCancel);
    // 取消 takes the dialog away (it is unloaded).
    EXPECT_TRUE(mjtest::PumpUntil([&] { return !isLoaded<frmExit>() || !exit.Visible(); }));

    // The boss key (隐藏), then the player brings the table back from the
    // taskbar.
    ClickOn(f->AnNiu(4));
    ASSERT_TRUE(mjtest::PumpUntil([&] { return Desktop::Minimised(f->Widget()) && f->WindowState() == 1; }))
        << WhereTheTableIs();
    // The player takes a moment: the program has seen the window go down.
    ASSERT_TRUE(Desktop::CaughtUp());
    Desktop::ActivateFromTaskbar(Table());
    ExpectWhole("the restore after the boss key");
    EXPECT_FALSE(BossKey);
    Hand(2);

    // The window manager's own minimise and restore.
    Desktop::MinimiseThroughTheWindowManager(f->Widget());
    ASSERT_TRUE(mjtest::PumpUntil([&] { return Desktop::Minimised(f->Widget()) && f->WindowState() == 1; }))
        << WhereTheTableIs();
    ASSERT_TRUE(Desktop::CaughtUp());
    Desktop::ActivateFromTaskbar(Table());
    ExpectWhole("the window manager's restore");
    Hand(4);
}

// On a screen larger than the table, the table is an ordinary window, under
// every window manager. A maximise (or full-screen) the player asks of the
// window manager is the table's maximised state, which the next hand's
// banker frame takes back, as does the player's own unmaximise: the table
// comes back whole at its place and size. Once back, it is the ordinary
// window it was: the boss key and Alt+Tab bring it back at its place and
// size too. It never asks to stay above the other windows or to be shown
// full-screen. The player moves it by its title: a tap there moves nothing,
// a drag moves it with the pointer, also back from the screen's edge.
TEST_P(TableOnTheScreen, AnOrdinaryWindowStaysOrdinaryThroughThePlayersMaximiseBossKeyAndDrag)
{
    Desktop::StateRequests asked;
    ExpectWhole("the first show");
    const QRect normal = Desktop::Placed(f->Widget());
    const QSize screen = f->Widget()->screen()->geometry().size();
    ASSERT_TRUE(normal.width() < screen.width() && normal.height() < screen.height())
        << "the table is not smaller than the screen: " << WhereTheTableIs();
    ASSERT_NO_FATAL_FAILURE(Seat());

    const auto nextHand = [this](uint8_t banker) { return [this, banker] { Hand(banker); }; };
    const auto unmaximise = [this] { Desktop::UnmaximiseThroughTheWindowManager(f->Widget()); };
    const struct {
        const char* what;
        void (*ask)(const QWidget*);
        std::function<void()> undo;
    } cases[] = {
        {"the player's maximise, then the next hand", Desktop::MaximiseThroughTheWindowManager, nextHand(8)},
        {"the player's full-screen, then the next hand", Desktop::FullScreenThroughTheWindowManager, nextHand(2)},
        {"the player's maximise, then the player's unmaximise", Desktop::MaximiseThroughTheWindowManager, unmaximise},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.ask(f->Widget());
        ASSERT_TRUE(mjtest::PumpUntil([&] {
            return f->WindowState() == 2 && Desktop::Placed(f->Widget()).size() != normal.size();
        })) << WhereTheTableIs() << ", placed at first " << Described(normal);
        Shot(QString::fromUtf8(c.what).section(',', 0, 0).replace(' ', '-'));
        c.undo();
        ExpectWhole(c.what);
        EXPECT_EQ(Desktop::Placed(f->Widget()), normal) << WhereTheTableIs();
    }

    // The boss key in the chat line, and Alt+Tab.
    ASSERT_NO_FATAL_FAILURE(ClickInTheChatLine());
    Desktop::PressF1();
    ASSERT_TRUE(mjtest::PumpUntil([&] { return Desktop::Minimised(f->Widget()) && f->WindowState() == 1; }))
        << WhereTheTableIs();
    ASSERT_TRUE(Desktop::CaughtUp());
    Desktop::AltTab();
    ExpectWhole("the boss key and Alt+Tab");
    EXPECT_EQ(Desktop::Placed(f->Widget()), normal) << WhereTheTableIs();

    const QStringList states = asked.AddedTo(Table());
    for (const char* state : {"_NET_WM_STATE_ABOVE", "_NET_WM_STATE_FULLSCREEN"})
        EXPECT_FALSE(states.contains(QLatin1String(state)))
            << "the table asked for " << state << "; all it asked: " << states.join(' ').toStdString();

    // A tap on the title, then the pointer goes on: the table stays.
    const QPoint title = Desktop::CentreOf(f->LbMove.Widget());
    Desktop::Tap(title);
    Desktop::MovePointer(title + QPoint(60, 40));
    ASSERT_TRUE(Desktop::CaughtUp());
    EXPECT_EQ(Described(Desktop::Placed(f->Widget())), Described(normal)) << "the table followed the pointer";
    // A drag moves it by as much as the pointer went.
    const QPoint by(50, 30);
    Desktop::Drag(title, title + by);
    EXPECT_TRUE(mjtest::PumpUntil([&] { return Desktop::Placed(f->Widget()) == normal.translated(by); }))
        << WhereTheTableIs() << ", placed at first " << Described(normal);
    Desktop::MovePointer(title + by + QPoint(70, 50));
    ASSERT_TRUE(Desktop::CaughtUp());
    EXPECT_EQ(Described(Desktop::Placed(f->Widget())), Described(normal.translated(by)))
        << "the table followed the pointer after the drag";

    // Dragged by its title against the screen's right edge, where a window
    // manager may hold it: the form's place is where the table is, and the
    // drag back by the way it went takes it back where it was.
    const QRect before = Desktop::Placed(f->Widget());
    const QPoint onTheTitle = Desktop::CentreOf(f->LbMove.Widget()) - before.topLeft();
    Desktop::Drag(before.topLeft() + onTheTitle, QPoint(screen.width() - 2, before.top() + onTheTitle.y()));
    ASSERT_TRUE(Desktop::CaughtUp());
    const QRect held = Desktop::Placed(f->Widget());
    const QPoint went = held.topLeft() - before.topLeft();
    ASSERT_GE(went.x(), 50) << "from " << Described(before) << " to " << Described(held);
    EXPECT_TRUE(mjtest::PumpUntil([&] { return FormPlace(*f) == held.topLeft(); }))
        << "the form says (" << FormPlace(*f).x() << ", " << FormPlace(*f).y() << "), " << WhereTheTableIs();
    Desktop::Drag(held.topLeft() + onTheTitle, held.topLeft() + onTheTitle - went);
    EXPECT_TRUE(mjtest::PumpUntil([&] { return Desktop::Placed(f->Widget()) == before; }))
        << WhereTheTableIs() << ", dragged back from " << Described(held) << " to " << Described(before);
}

// The windows the table has open go down with it when the window manager
// minimises the table (its taskbar button, its key), whatever they ask of
// the window manager (聊天 asks to stay above every other window), and come
// back above it with its restore, the taskbar's or Alt+Tab's.
TEST_P(TableOnTheScreen, AnOrdinaryWindowTakesItsWindowsDownWithTheWindowManagersMinimiseAndBackWithItsRestore)
{
    ExpectWhole("the first show");
    ASSERT_NO_FATAL_FAILURE(Seat());
    const mjtest::Opened* open[] = {&mjtest::WindowNamed("聊天"), &mjtest::WindowNamed("设置")};
    for (const mjtest::Opened* w : open) {
        ClickOn(w->button(*f));
        ASSERT_TRUE(mjtest::PumpUntil([&] { return AboveTheTable(w->window(), Table()); })) << Where(w->window());
    }
    ASSERT_NO_FATAL_FAILURE(ClickInTheChatLine());

    enum class Restore { Taskbar, AltTab };
    for (const Restore restore : {Restore::Taskbar, Restore::AltTab}) {
        SCOPED_TRACE(restore == Restore::Taskbar ? "restored from the taskbar" : "restored with Alt+Tab");
        Desktop::MinimiseThroughTheWindowManager(f->Widget());
        ASSERT_TRUE(mjtest::PumpUntil([&] { return Desktop::Minimised(f->Widget()) && f->WindowState() == 1; }))
            << WhereTheTableIs();
        for (const mjtest::Opened* w : open)
            EXPECT_TRUE(mjtest::PumpUntil([&] { return Desktop::InSight(w->window().Widget()) == 0; }))
                << Where(w->window());
        Shot(QStringLiteral("the-window-managers-minimise"));
        ASSERT_TRUE(Desktop::CaughtUp());

        if (restore == Restore::Taskbar)
            Desktop::ActivateFromTaskbar(Table());
        else
            Desktop::AltTab();
        // The table back at its place and size, normal, each window above it.
        const auto back = [&] {
            return f->WindowState() == 0 && Desktop::WmState(Table()) == 1 && Desktop::InSight(f->Widget()) > 0
                && Fitted() == fitted
                && std::all_of(std::begin(open), std::end(open),
                               [&](const mjtest::Opened* w) { return AboveTheTable(w->window(), Table()); });
        };
        EXPECT_TRUE(mjtest::PumpUntil(back)) << WhereTheTableIs() << "; " << Where(open[0]->window()) << "; "
                                             << Where(open[1]->window());
        Shot(QStringLiteral("the-window-managers-restore"));
    }
}

MJ_DESKTOP_CASES(TableOnTheScreen);

} // namespace
