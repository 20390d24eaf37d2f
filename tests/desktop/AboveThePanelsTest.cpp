// The table that covers the screen on a player's desktop, under each window
// manager: while any window of the program has the keyboard (a window the
// table opens, the table's chat line typed in, another window opened after
// it) the whole table stays above the desktop's panels, and the windows it
// opened stay above it; another program the player goes to comes above the
// table and above every window it has open (but 聊天, which asks to stay
// above every other window and stays above it); back at the table (Alt+Tab
// or the taskbar) the table and its open window are above the panels again.
#include "DesktopTable.h"
#include "TableWindows.h"

#include <algorithm>
#include <string>
#include <vector>

using namespace mj;
namespace Desktop = mjtest::Desktop;

namespace {

class AboveThePanels : public mjtest::OnTheDesktop {
protected:
    // A window of the program (the table or a window it opened).
    static bool Ours(uint32_t window)
    {
        for (const Form* w : LoadedForms())
            if (w->Visible() && Desktop::WindowOf(w->Widget()) == window)
                return true;
        return false;
    }
    // What shows at the rows of the screen the panels keep for themselves,
    // across the whole table, where it is not the table or a window of the
    // program: empty when the program's windows cover those rows.
    std::string OverThePanelRows() const
    {
        const QRect table = Desktop::Placed(f->Widget());
        const int half = static_cast<int>(Desktop::PanelHeight / 2);
        std::string found;
        for (const int y : {table.top() + half, table.bottom() - half}) {
            for (int k = 0; k < 8; ++k) {
                const QPoint at(table.left() + (2 * k + 1) * table.width() / 16, y);
                const uint32_t shown = Desktop::WindowAt(at);
                if (!Ours(shown))
                    found += " window " + std::to_string(shown) + (Desktop::IsPanel(shown) ? " (a panel)" : "")
                        + " at (" + std::to_string(at.x()) + ", " + std::to_string(at.y()) + ");";
            }
        }
        return found;
    }
    // The table and its windows cover the panels' rows, once the window
    // manager has handled what came before.
    ::testing::AssertionResult AboveThePanelRows() const
    {
        Desktop::CaughtUp();
        if (mjtest::PumpUntil([&] { return OverThePanelRows().empty(); }))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "over the panels' rows:" << OverThePanelRows() << " the table "
                                             << Table() << ", active window " << Desktop::ActiveWindow();
    }
    // The window has the keyboard, stacked above the table.
    bool HasTheKeyboard(const Form& w) const
    {
        return AboveTheTable(w, Table()) && Desktop::ActiveWindow() == Desktop::WindowOf(w.Widget());
    }
};

using mjtest::Opened;

const Opened& Chat = mjtest::WindowNamed("聊天");
const Opened& Settings = mjtest::WindowNamed("设置");
const Opened& Scores = mjtest::WindowNamed("战绩");
const Opened& History = mjtest::WindowNamed("历史");
const Opened& Rules = mjtest::WindowNamed("规则");
const Opened& Exit = mjtest::WindowNamed("退出");

// Another program's window while the test lives.
struct AnotherProgram {
    explicit AnotherProgram(QRect where) : place(where), window(Desktop::OpenAnotherProgram(where)) {}
    ~AnotherProgram() { Desktop::CloseAnotherProgram(window); }
    AnotherProgram(const AnotherProgram&) = delete;
    AnotherProgram& operator=(const AnotherProgram&) = delete;
    QRect place;
    uint32_t window;
};

TEST_P(AboveThePanels, WhileTheProgramHasTheKeyboardAndAnotherProgramAboveItWhenThePlayerGoesThere)
{
    Players[0].Name = QStringLiteral("甲");
    enum class Back { AltTab, Taskbar };
    // Each window the toolbar opens is the one left open when the player
    // goes to the other program; coming back with Alt+Tab (to the window
    // that had the keyboard), the player has left both open.
    const struct {
        const Opened& first;
        const Opened& second;
        const char* typed;
        Back back;
    } rounds[] = {
        {Chat, Settings, "one", Back::AltTab},  {Settings, Scores, "two", Back::Taskbar},
        {Scores, Rules, "three", Back::AltTab}, {History, Chat, "four", Back::Taskbar},
        {Rules, Exit, "five", Back::AltTab},    {Exit, History, "six", Back::Taskbar},
    };
    const QRect screen = Desktop::Placed(f->Widget());
    // Another program on the desktop, started behind the table (a window
    // manager may give it the keyboard when it maps): the player picks the
    // table in the taskbar.
    AnotherProgram other(QRect(screen.center() - QPoint(160, 120), QSize(320, 240)));
    Desktop::ActivateFromTaskbar(Table());
    ASSERT_TRUE(mjtest::PumpUntil([&] { return Desktop::ActiveWindow() == Table(); }))
        << "active window " << Desktop::ActiveWindow();
    ASSERT_TRUE(mjtest::PumpUntil([&] { return Whole(); })) << WhyNotWhole();

    for (const auto& r : rounds) {
        SCOPED_TRACE(std::string(r.first.name) + ", the chat line, " + r.second.name + ", another program with "
                     + r.first.name + " open");
        Form& first = r.first.window();
        // A window of the table takes the keyboard.
        ClickOn(r.first.button(*f));
        ASSERT_TRUE(mjtest::PumpUntil([&] { return HasTheKeyboard(first); })) << Where(first);
        EXPECT_TRUE(AboveThePanelRows()) << "with " << r.first.name << " open";

        // The table's own chat line takes it back: a line typed there goes out.
        ASSERT_NO_FATAL_FAILURE(ClickInTheChatLine());
        ChatMaySend = true; // the flood guard's period since the last line is over
        Desktop::Type(QString::fromLatin1(r.typed));
        ASSERT_TRUE(mjtest::PumpUntil([&] { return f->Chat.Text() == QLatin1String(r.typed); }))
            << "the line shows " << f->Chat.Text().toStdString();
        Desktop::PressReturn();
        ASSERT_TRUE(mjtest::PumpUntil([&] { return f->Chat.Text().isEmpty(); }));
        const QList<QByteArray> sent = Sent(1);
        ASSERT_EQ(sent.size(), 1);
        EXPECT_EQ(sent[0].toHex(), Line(QStringLiteral("甲说道: ") + QLatin1String(r.typed)));
        EXPECT_TRUE(AboveThePanelRows()) << "the chat line typed in";

        // Another window of the table takes the keyboard from the table; the
        // first stays above the table.
        ClickOn(r.second.button(*f));
        ASSERT_TRUE(mjtest::PumpUntil([&] { return HasTheKeyboard(r.second.window()); })) << Where(r.second.window());
        EXPECT_TRUE(AboveThePanelRows()) << "with " << r.first.name << " and " << r.second.name << " open";
        EXPECT_TRUE(StackedAbove(first, Table())) << Where(first);

        // The second closed with its button, the first left open; or both
        // left open.
        const bool bothOpen = r.back == Back::AltTab;
        if (!bothOpen) {
            ClickOn(r.second.button(*f));
            ASSERT_TRUE(mjtest::PumpUntil([&] { return !r.second.window().Visible(); })) << r.second.name;
            EXPECT_TRUE(AboveThePanelRows()) << "the second window closed";
        }
        std::vector<const Opened*> open{&r.first};
        if (bothOpen)
            open.push_back(&r.second);

        // The player goes to another program (its entry in the taskbar): it
        // comes above the table and above every window of the program but
        // one that asks to stay above all others, which stays above it.
        Desktop::ActivateFromTaskbar(other.window);
        const auto under = [&] {
            const QList<uint32_t> stack = Desktop::Stacking();
            std::string wrong;
            for (const Form* w : LoadedForms()) {
                if (!w->Visible())
                    continue;
                const bool above = stack.indexOf(Desktop::WindowOf(w->Widget())) > stack.indexOf(other.window);
                if (above != w->TopMost())
                    wrong += " " + w->Name().toStdString() + (above ? " above it" : " under it");
            }
            return wrong;
        };
        const auto otherAbove = [&] {
            return Desktop::ActiveWindow() == other.window && Desktop::WindowAt(other.place.center()) == other.window
                && under().empty();
        };
        EXPECT_TRUE(mjtest::PumpUntil(otherAbove))
            << "active window " << Desktop::ActiveWindow() << ", shown at the other program's middle "
            << Desktop::WindowAt(other.place.center()) << ", the other program " << other.window
            << ", stacked wrong:" << under() << "; " << Desktop::Windows();
        Shot(QStringLiteral("another-program-over-%1").arg(first.Name()));

        // ... and back at the table: it is above the panels, with the windows
        // it has open above it.
        if (r.back == Back::AltTab)
            Desktop::AltTab();
        else
            Desktop::ActivateFromTaskbar(Table());
        const auto back = [&] {
            return Ours(Desktop::ActiveWindow()) && OverThePanelRows().empty()
                && std::all_of(open.begin(), open.end(),
                               [&](const Opened* w) { return StackedAbove(w->window(), Table()); });
        };
        EXPECT_TRUE(mjtest::PumpUntil(back))
            << "active window " << Desktop::ActiveWindow() << ", the table " << Table() << ", " << Where(first)
            << (bothOpen ? ", " + Where(r.second.window()) : std::string()) << ", over the panels' rows:"
            << OverThePanelRows();

        // Closed too: the whole table shows.
        for (const Opened* w : open) {
            ClickOn(w->button(*f));
            ASSERT_TRUE(mjtest::PumpUntil([&] { return !w->window().Visible(); })) << w->name;
        }
        ASSERT_TRUE(mjtest::PumpUntil([&] { return Whole(); })) << WhyNotWhole();
        EXPECT_TRUE(AboveThePanelRows()) << "back at the table, the windows closed";
    }
}

MJ_DESKTOP_CASES(AboveThePanels);

} // namespace
