// The table window on a player's desktop, with the desktop's panels at the
// top and the bottom of the screen: from the moment it shows, through the
// seating, every hand's banker frame and round start, the boss key and the
// window manager's own minimise and restore, the whole table stays in sight
// above the panels at the place and size start-up's fit gave it, and its
// toolbar answers the mouse at the bottom of the screen.
#include "DesktopTable.h"

#include "FrameBuilder.h"
#include "client/frmExit.h"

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

// On a screen larger than the table, the table is an ordinary window: a
// maximise (or full-screen) the player asks of the window manager is the
// table's maximised state, and the next hand's banker frame brings the table
// back to its normal state, whole at its fitted place and size.
TEST_P(TableOnTheScreen, ThePlayersMaximiseOfASmallerTableIsUndoneByTheNextHand)
{
    ExpectWhole("the first show");
    const QRect normal = Desktop::Placed(f->Widget());
    const QSize screen = f->Widget()->screen()->geometry().size();
    ASSERT_TRUE(normal.width() < screen.width() && normal.height() < screen.height())
        << "the table is not smaller than the screen: " << WhereTheTableIs();
    // Seated: the seating's own restore is over before the player acts.
    LoginDone = 0;
    OthersSeated = 0;
    for (const char* name : {"east", "south", "west"})
        mjtest::Dispatch(frames::UserInfo(0).Name(QString::fromLatin1(name)).Account(name));
    ASSERT_EQ(OthersSeated, 3);
    ExpectWhole("the seating");

    const struct {
        const char* what;
        void (*ask)(const QWidget*);
        uint8_t banker;
    } cases[] = {
        {"the player's maximise", Desktop::MaximiseThroughTheWindowManager, 8},
        {"the player's full-screen", Desktop::FullScreenThroughTheWindowManager, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.ask(f->Widget());
        ASSERT_TRUE(mjtest::PumpUntil([&] {
            return f->WindowState() == 2 && Desktop::Placed(f->Widget()).size() != normal.size();
        })) << WhereTheTableIs() << ", placed at first " << Described(normal);
        Shot(QString::fromUtf8(c.what).replace(' ', '-'));
        Hand(c.banker);
        EXPECT_TRUE(mjtest::PumpUntil([&] { return Desktop::Placed(f->Widget()) == normal; }))
            << WhereTheTableIs() << ", placed at first " << Described(normal);
    }
}

MJ_DESKTOP_CASES(TableOnTheScreen);

} // namespace
