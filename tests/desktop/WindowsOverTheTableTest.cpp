// The table on a player's desktop: a real X server and window manager, the
// table window the size of the screen (which a window manager treats as a
// full-screen window and lifts above ordinary windows while it has the
// keyboard), clicks and keys as the player gives them. The windows the table
// opens stay above it whatever the player clicks on the table, and one click
// on a window's button closes what shows and opens what is closed.
#include "DesktopTable.h"
#include "TableWindows.h"

#include "platform/ManagedWindow.h"
#include "social/Talk.h"
#include "video/frm_Remote1.h"

#include <QWindow>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

using namespace mj;
namespace Desktop = mjtest::Desktop;

namespace {

class WindowsOverTheTable : public mjtest::OnTheDesktop {};

using mjtest::Opened;
using mjtest::ShowVideoStrip;
using mjtest::Windows;

TEST_P(WindowsOverTheTable, StayAboveItWhateverThePlayerClicksThere)
{
    OwnHand({0x11, 0x12, 0x13, 0x21, 0x22, 0x23, 0x31, 0x32, 0x33, 0x41, 0x41, 0x45, 0x46});
    // Where the player clicks on the table: the first place of each kind
    // that the open window leaves in sight.
    const auto centres = [](const std::vector<Control*>& controls) {
        std::vector<QPoint> at;
        for (const Control* c : controls)
            if (c->Widget()->isVisible())
                at.push_back(Desktop::CentreOf(c->Widget()));
        return at;
    };
    const struct {
        const char* name;
        std::function<std::vector<QPoint>()> candidates;
    } places[] = {
        {"the chat line", [&] { return centres({&f->Chat}); }},
        {"a claim button", [&] { return centres({&f->Operation(4), &f->Operation(1), &f->Operation(3)}); }},
        {"a tile",
         [&] {
             std::vector<Control*> tiles;
             for (int k = 0; k < custom[0].sum; ++k)
                 tiles.push_back(&f->MJ_Image(HandImage(k)));
             return centres(tiles);
         }},
    };
    std::map<std::string, int> placesClicked;
    for (const Opened& w : Windows) {
        for (const auto& p : places) {
            SCOPED_TRACE(std::string(w.name) + " then a click on " + p.name);
            w.prepare(*f);
            OtherDiscard(3, 0x41);
            Offer(0x09);
            ASSERT_TRUE(f->Operation(4).Visible());
            Form& window = w.window();
            ASSERT_FALSE(window.Visible());

            ClickOn(w.button(*f));
            ASSERT_TRUE(mjtest::PumpUntil([&] { return AboveTheTable(window, Table()); })) << Where(window);
            const QRect placed = window.Widget()->geometry();
            if (const std::optional<QPoint> place = WhereTheTableShows(p.candidates(), p.name)) {
                ++placesClicked[w.name];
                Desktop::Click(*place);
                // The window manager has taken the click: the table is active.
                ASSERT_TRUE(mjtest::PumpUntil([&] { return Desktop::ActiveWindow() == Table(); }))
                    << "active window " << Desktop::ActiveWindow() << ", the table " << Table() << ", "
                    << Where(window) << " " << Desktop::WindowOf(window.Widget()) << ", the program's focus in "
                    << (QGuiApplication::focusWindow() ? QGuiApplication::focusWindow()->objectName().toStdString()
                                                       : "none")
                    << ", the chat line " << (f->Chat.Widget()->hasFocus() ? "has" : "has not") << " the keyboard";
                if (&p == &places[0] || !AboveTheTable(window, Table()))
                    Shot(QStringLiteral("%1-after-a-click-on-the-table").arg(window.Name()));
                EXPECT_TRUE(AboveTheTable(window, Table())) << Where(window);
                EXPECT_EQ(window.Widget()->geometry(), placed);
            }

            // One click on its button closes what shows, one more opens it.
            ClickOn(w.button(*f));
            EXPECT_TRUE(mjtest::PumpUntil([&] { return !w.window().Visible(); }));
            ClickOn(w.button(*f));
            EXPECT_TRUE(mjtest::PumpUntil([&] { return AboveTheTable(w.window(), Table()); })) << Where(w.window());
            ClickOn(w.button(*f));
            EXPECT_TRUE(mjtest::PumpUntil([&] { return !w.window().Visible(); }));
        }
    }
    // The large windows over the middle of the table leave no claim button
    // or no tile in sight; the chat line is always there.
    for (const Opened& w : Windows)
        EXPECT_GE(placesClicked[w.name], 1) << w.name;
}

// The boss key minimises the table: the windows that belong to it go out of
// sight with it (the pop-outs are unloaded) and come back above it, where
// they were, when the table is restored.
TEST_P(WindowsOverTheTable, GoWithTheTableWhenTheBossKeyHidesItAndComeBackWithIt)
{
    ClickOn(f->AnNiu(8));
    frmExit& exit = form<frmExit>();
    ASSERT_TRUE(mjtest::PumpUntil([&] { return AboveTheTable(exit, Table()); })) << Where(exit);
    const QRect placed = exit.Widget()->geometry();
    // Where the table put it, centred over it: the window manager keeps it there.
    const QRect table(qRound(f->Left() / 15), qRound(f->Top() / 15), qRound(f->Width() / 15), qRound(f->Height() / 15));
    EXPECT_LE((placed.center() - table.center()).manhattanLength(), 2);
    ShowVideoStrip(*f, 1);
    ClickOn(f->ImCmd(5));
    ASSERT_TRUE(mjtest::PumpUntil([&] { return AboveTheTable(form<frm_Remote1>(), Table()); }));

    ClickOn(f->AnNiu(4)); // 隐藏
    ASSERT_TRUE(mjtest::PumpUntil([&] { return f->WindowState() == 1 && Desktop::InSight(f->Widget()) == 0; }));
    EXPECT_TRUE(BossKey);
    EXPECT_FALSE(isLoaded<frm_Remote1>());
    EXPECT_TRUE(mjtest::PumpUntil([&] { return Desktop::InSight(exit.Widget()) == 0; })) << Where(exit);
    Shot(QStringLiteral("boss-key"));

    f->SetWindowState(0);
    ASSERT_TRUE(mjtest::PumpUntil([&] { return Desktop::InSight(f->Widget()) > 0; }));
    EXPECT_TRUE(mjtest::PumpUntil([&] { return !BossKey && AboveTheTable(exit, Table()); })) << Where(exit);
    EXPECT_EQ(exit.Widget()->geometry(), placed);
    Shot(QStringLiteral("restored"));
}

// Holds the program at the moment the table goes down until the window
// manager has minimised the windows still open over the table together with
// it and the program has taken note of that. The boss key minimises the table
// first and hides those windows after; a window manager that withdraws a
// hidden window by deleting its state (openbox) then leaves the program's
// note of a minimised window behind whenever the program got to it first,
// as a busy program does now and then. Held, it always does.
class HeldWhenTheTableGoesDown : public QObject {
public:
    explicit HeldWhenTheTableGoesDown(MainForm& table) : table_(table) { table_.Widget()->installEventFilter(this); }
    ~HeldWhenTheTableGoesDown() override
    {
        if (table_.Widget())
            table_.Widget()->removeEventFilter(this);
    }
    // The open windows the window manager minimised with the table.
    int minimisedWithIt = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() != QEvent::WindowStateChange || !(table_.Widget()->windowState() & Qt::WindowMinimized)
            || held_)
            return false;
        held_ = true;
        Desktop::WaitForWindowManager();
        // Some window managers (metacity, marco) take the windows over the
        // table down a moment after they have answered everything asked of
        // them before: the program waits for the first.
        const auto wentDown = [&](const Form* w) {
            return w != &table_ && w->Visible() && Desktop::WmState(Desktop::WindowOf(w->Widget())) == 3;
        };
        mjtest::PumpUntil([&] {
            const std::vector<Form*> forms = LoadedForms();
            return std::any_of(forms.begin(), forms.end(), wentDown);
        }, 5000);
        for (Form* w : LoadedForms()) {
            if (!wentDown(w))
                continue;
            ++minimisedWithIt;
            EXPECT_TRUE(mjtest::PumpUntil([&] { return (w->Widget()->windowState() & Qt::WindowMinimized) != 0; }))
                << w->Name().toStdString();
        }
        return false;
    }

private:
    MainForm& table_;
    bool held_ = false;
};

// The player opens 战绩, then 设置, then 历史 with their buttons: each comes
// above the table's windows already open and shows whole, below only the
// windows that stay on top (聊天, open before them in the second round).
TEST_P(WindowsOverTheTable, EachOneThePlayerOpensComesAboveThoseAlreadyOpen)
{
    const auto over = [](const Form& upper, const Form& lower) {
        const QList<uint32_t> stack = Desktop::Stacking();
        const qsizetype up = stack.indexOf(Desktop::WindowOf(upper.Widget()));
        const qsizetype low = stack.indexOf(Desktop::WindowOf(lower.Widget()));
        return upper.Visible() && lower.Visible() && low >= 0 && up > low;
    };
    const Opened& chat = mjtest::WindowNamed("聊天");
    Form& talk = chat.window();
    for (const bool withTheChatWindow : {false, true}) {
        SCOPED_TRACE(withTheChatWindow ? "聊天 open" : "聊天 closed");
        QList<uint32_t> onTop;
        if (withTheChatWindow) {
            onTop.push_back(OpenAboveTheTable(talk, chat.button(*f)));
            ASSERT_NE(onTop.back(), 0u) << Where(talk);
        }
        std::vector<const Opened*> open;
        for (const char* name : {"战绩", "设置", "历史"}) {
            SCOPED_TRACE(std::string("opening ") + name);
            const Opened& w = mjtest::WindowNamed(name);
            Form& opened = w.window();
            ClickOn(w.button(*f));
            // Above the table and the windows opened before it, whole but
            // where 聊天 covers it, 聊天 above it.
            const auto inPlace = [&] {
                if (!StackedAbove(opened, Table()) || Desktop::InSight(opened.Widget(), onTop) < 1.0)
                    return false;
                if (withTheChatWindow && !over(talk, opened))
                    return false;
                return std::all_of(open.begin(), open.end(),
                                   [&](const Opened* before) { return over(opened, before->window()); });
            };
            const auto where = [&] {
                std::string all = Where(opened);
                for (const Opened* before : open)
                    all += "; " + Where(before->window());
                if (withTheChatWindow)
                    all += "; " + Where(talk);
                return all + "; " + Desktop::Windows();
            };
            EXPECT_TRUE(mjtest::PumpUntil(inPlace, 10000)) << where();
            // Once the window manager and the program have answered each
            // other, it still is.
            ASSERT_TRUE(Desktop::CaughtUp());
            EXPECT_TRUE(mjtest::PumpUntil(inPlace, 10000)) << "after the restacks, " << where();
            open.push_back(&w);
        }
        Shot(withTheChatWindow ? QStringLiteral("opened-one-after-the-other-with-the-chat-window")
                               : QStringLiteral("opened-one-after-the-other"));
        if (withTheChatWindow)
            open.insert(open.begin(), &chat);
        for (auto it = open.rbegin(); it != open.rend(); ++it) {
            ClickOn((*it)->button(*f));
            ASSERT_TRUE(mjtest::PumpUntil([&] { return !(*it)->window().Visible(); })) << (*it)->name;
        }
    }
}

// The boss key puts the table away with the pop-out of a seat, the chat
// window and the settings open; the player brings the table back the way a
// desktop offers (Alt+Tab, the taskbar) and opens the three again. The table
// stays up and normal, each window over it: a window the player opens never
// takes the table down again.
TEST_P(WindowsOverTheTable, OpenedAfterTheBossKeyAndARestoreNeverMinimiseTheTable)
{
    enum class PutAway { F1InTheChatLine, HideButton };
    enum class Restore { AltTab, Taskbar };
    const struct {
        const char* name;
        PutAway bossKey;
        Restore restore;
    } cases[] = {
        {"F1 in the chat line, then Alt+Tab", PutAway::F1InTheChatLine, Restore::AltTab},
        {"隐藏, then the taskbar", PutAway::HideButton, Restore::Taskbar},
        {"F1 in the chat line, then the taskbar", PutAway::F1InTheChatLine, Restore::Taskbar},
        {"隐藏, then Alt+Tab", PutAway::HideButton, Restore::AltTab},
    };
    std::vector<const Opened*> opened;
    for (const char* name : {"放大", "聊天", "设置"})
        opened.push_back(&mjtest::WindowNamed(name));
    ShowVideoStrip(*f, 1);
    // Opens each window with a click on its button: it comes up over the
    // table, which stays mapped and normal.
    const auto openAll = [&] {
        for (const Opened* w : opened) {
            SCOPED_TRACE(std::string("opening ") + w->name);
            ASSERT_FALSE(w->window().Visible());
            ClickOn(w->button(*f));
            mjtest::PumpUntil([&] { return AboveTheTable(w->window(), Table()) || Desktop::WmState(Table()) != 1; });
            ASSERT_EQ(Desktop::WmState(Table()), 1) << "the table went down";
            ASSERT_TRUE(AboveTheTable(w->window(), Table())) << Where(w->window());
        }
        EXPECT_EQ(f->WindowState(), 0);
        for (const Opened* w : opened)
            EXPECT_TRUE(AboveTheTable(w->window(), Table())) << Where(w->window());
    };

    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        openAll();
        if (HasFatalFailure())
            return;
        {
            HeldWhenTheTableGoesDown held(*f);
            if (c.bossKey == PutAway::HideButton) {
                ClickOn(f->AnNiu(4));
            } else {
                ASSERT_NO_FATAL_FAILURE(ClickInTheChatLine());
                Desktop::PressF1();
            }
            ASSERT_TRUE(mjtest::PumpUntil([&] { return f->WindowState() == 1 && Desktop::InSight(f->Widget()) == 0; }));
            EXPECT_GE(held.minimisedWithIt, 1) << "no open window went down with the table";
        }
        EXPECT_TRUE(BossKey);
        EXPECT_FALSE(isLoaded<frm_Remote1>());

        if (c.restore == Restore::AltTab)
            Desktop::AltTab();
        else
            Desktop::ActivateFromTaskbar(Table());
        ASSERT_TRUE(mjtest::PumpUntil([&] {
            return f->WindowState() == 0 && Desktop::WmState(Table()) == 1 && Desktop::InSight(f->Widget()) > 0;
        })) << WhereTheTableIs() << ", WM_STATE " << Desktop::WmState(Table()) << ", active window "
            << Desktop::ActiveWindow() << ", the table " << Table();
        EXPECT_TRUE(mjtest::PumpUntil([&] { return !BossKey; }));

        openAll();
        if (HasFatalFailure())
            return;
        // Closed again with their buttons, for the next way.
        for (const Opened* w : opened) {
            ClickOn(w->button(*f));
            ASSERT_TRUE(mjtest::PumpUntil([&] { return !w->window().Visible(); })) << w->name;
        }
    }
}

// 聊天 open, then 战绩, 设置 and 历史 opened with their buttons, each above
// the one before. The order the player left them in holds through a click in
// the chat line and on 聊天; a click on 战绩 brings it above the two, and
// that order holds through the next click in the chat line. No window moves,
// and once the order stands the program restacks nothing.
TEST_P(WindowsOverTheTable, TheOrderThePlayerLeftHoldsThroughClicksOnTheTableAndTheChatWindow)
{
    const Opened& chat = mjtest::WindowNamed("聊天");
    Form& talk = chat.window();
    const QList<uint32_t> onTop = {OpenAboveTheTable(talk, chat.button(*f))};
    ASSERT_NE(onTop[0], 0u) << Where(talk);
    std::vector<Form*> order; // lowest first
    for (const char* name : {"战绩", "设置", "历史"}) {
        const Opened& w = mjtest::WindowNamed(name);
        ClickOn(w.button(*f));
        ASSERT_TRUE(mjtest::PumpUntil([&] { return StackedAbove(w.window(), Table()); })) << Where(w.window());
        order.push_back(&w.window());
    }
    const auto inOrder = [&] {
        const QList<uint32_t> stack = Desktop::Stacking();
        qsizetype below = stack.indexOf(Table());
        for (const Form* w : order) {
            const qsizetype at = stack.indexOf(Desktop::WindowOf(w->Widget()));
            if (below < 0 || at <= below)
                return false;
            below = at;
        }
        return stack.indexOf(onTop[0]) > below && Desktop::InSight(order.back()->Widget(), onTop) > 0.99;
    };
    const auto where = [&] {
        std::string all;
        for (const Form* w : order)
            all += Where(*w) + "; ";
        return all + Where(talk) + "; " + Desktop::Windows();
    };
    ASSERT_TRUE(mjtest::PumpUntil(inOrder)) << where();
    ASSERT_TRUE(Desktop::CaughtUp());
    ASSERT_TRUE(mjtest::PumpUntil(inOrder)) << where();
    std::vector<QRect> placed;
    for (const Form* w : order)
        placed.push_back(Desktop::Placed(w->Widget()));
    placed.push_back(Desktop::Placed(talk.Widget()));

    // A point of 战绩's own surface (no control of it there) where the
    // screen shows it.
    Form& score = *order.front();
    const auto onTheSheet = [&]() -> std::optional<QPoint> {
        const QWidget* widget = score.Widget();
        const QPoint shownAt = Desktop::Placed(widget).topLeft();
        for (int y = 8; y < widget->height() - 8; y += 8)
            for (int x = 8; x < widget->width() - 8; x += 8)
                if (!widget->childAt(QPoint(x, y))
                    && Desktop::WindowAt(shownAt + QPoint(x, y)) == Desktop::WindowOf(widget))
                    return shownAt + QPoint(x, y);
        return std::nullopt;
    };
    const struct {
        const char* name;
        std::function<void()> click;
        bool chosen; // 战绩 comes above the two
    } clicks[] = {
        {"the chat line", [&] { ClickInTheChatLine(); }, false},
        {"聊天", [&] { Desktop::Click(Desktop::CentreOf(form<Talk>().Text1.Widget())); }, false},
        {"战绩",
         [&] {
             const std::optional<QPoint> at = onTheSheet();
             ASSERT_TRUE(at) << where();
             Desktop::Click(*at);
         },
         true},
        {"the chat line again", [&] { ClickInTheChatLine(); }, false},
    };
    for (const auto& c : clicks) {
        SCOPED_TRACE(std::string("a click on ") + c.name);
        ASSERT_NO_FATAL_FAILURE(c.click());
        if (c.chosen) {
            std::rotate(order.begin(), order.begin() + 1, order.end());
            std::rotate(placed.begin(), placed.begin() + 1, placed.end() - 1);
        }
        EXPECT_TRUE(mjtest::PumpUntil(inOrder)) << where();
        ASSERT_TRUE(Desktop::CaughtUp());
        EXPECT_TRUE(mjtest::PumpUntil(inOrder)) << "after the restacks, " << where();
        for (std::size_t k = 0; k < order.size(); ++k)
            EXPECT_EQ(Described(Desktop::Placed(order[k]->Widget())), Described(placed[k])) << order[k]->Name().toStdString();
        EXPECT_EQ(Described(Desktop::Placed(talk.Widget())), Described(placed.back()));
    }
    Shot(QStringLiteral("the-order-the-player-left"));

    // Left alone for three seconds: the program puts nothing back.
    const int putBack = ManagedWindow::OrdersPutBack();
    mjtest::PumpUntil([] { return false; }, 3000);
    EXPECT_EQ(ManagedWindow::OrdersPutBack() - putBack, 0) << "the program restacked its windows with nothing done; "
                                                           << where();
    EXPECT_TRUE(inOrder()) << where();
}

MJ_DESKTOP_CASES(WindowsOverTheTable);

} // namespace
