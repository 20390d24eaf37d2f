// The chat line typed on a player's desktop: real clicks and keys at the
// places the player uses. A line sent with 发送 leaves the keyboard in the
// chat line, so the next line typed and sent with Enter goes out too. Back
// from another program through 聊天 (a taskbar that activates the table's
// window in its place), the keyboard is in the chat line again; a click in
// 聊天's list gives 聊天 the keyboard.
#include "DesktopTable.h"
#include "TableWindows.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QWindow>

#include <atomic>
#include <functional>
#include <string>
#include <thread>

using namespace mj;
namespace Desktop = mjtest::Desktop;

namespace {

class ChatKeyboard : public mjtest::OnTheDesktop {
protected:
    // Keys typed on the keyboard show in the chat line.
    bool TypedIntoTheLine(const QString& text)
    {
        Desktop::Type(text);
        return mjtest::PumpUntil([&] { return f->Chat.Text() == text; });
    }
    // 聊天 opened with its button (it has the keyboard), then the keyboard
    // put in the chat line with a click.
    void OpenTheChatWindowThenClickInTheLine()
    {
        const mjtest::Opened& chat = mjtest::WindowNamed("聊天");
        Form& talk = chat.window();
        ClickOn(chat.button(*f));
        ASSERT_TRUE(mjtest::PumpUntil([&] { return Desktop::ActiveWindow() == Desktop::WindowOf(talk.Widget()); }))
            << Where(talk) << ", active window " << Desktop::ActiveWindow();
        ASSERT_NO_FATAL_FAILURE(ClickInTheChatLine());
    }
    // What the desktop does (Alt+Tab, a pager's request) from a thread of its
    // own while the program takes its events as they come, as a player's
    // program does: the program's answers meet the window manager while it
    // is still at its own moves of the keyboard.
    static void WhileTheProgramRuns(const std::function<void()>& desktop)
    {
        std::atomic<bool> done{false};
        std::thread doing([&] {
            desktop();
            done = true;
        });
        mjtest::PumpUntil([&] { return done.load(); });
        doing.join();
    }
};

TEST_P(ChatKeyboard, ALineTypedAfterTheSendButtonGoesOut)
{
    Players[0].Name = QStringLiteral("甲");
    ChatMaySend = true; // the flood guard's period is over
    ClickOn(f->Chat);
    ASSERT_TRUE(TypedIntoTheLine("hello"));
    ClickOn(f->AnNiu(0));
    ASSERT_TRUE(mjtest::PumpUntil([&] { return f->Chat.Text().isEmpty(); }));
    QList<QByteArray> sent = Sent(1);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].toHex(), Line(QStringLiteral("甲说道: hello")));

    ASSERT_TRUE(TypedIntoTheLine("again")) << "the line shows " << f->Chat.Text().toStdString();
    Desktop::PressReturn();
    ASSERT_TRUE(mjtest::PumpUntil([&] { return f->Chat.Text().isEmpty(); }));
    sent = Sent(1);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].toHex(), Line(QStringLiteral("甲说道: again")));
}

TEST_P(ChatKeyboard, BackFromAnotherProgramThroughTheChatWindowTheLineTypedGoesOut)
{
    Players[0].Name = QStringLiteral("甲");
    Form& talk = mjtest::WindowNamed("聊天").window();
    ASSERT_NO_FATAL_FAILURE(OpenTheChatWindowThenClickInTheLine());

    // Another program, away from the table's windows, taken from the taskbar.
    const QRect screen = f->Widget()->screen()->geometry();
    const uint32_t other = Desktop::OpenAnotherProgram(
        QRect(screen.right() - 200, static_cast<int>(Desktop::PanelHeight) + 10, 160, 120));
    struct Closed {
        uint32_t window;
        ~Closed() { Desktop::CloseAnotherProgram(window); }
    } closed{other};
    Desktop::ActivateFromTaskbar(other);
    ASSERT_TRUE(mjtest::PumpUntil([&] { return Desktop::ActiveWindow() == other; }))
        << "active window " << Desktop::ActiveWindow();

    // Back through 聊天, as a taskbar or a pager activates it: the keyboard
    // is in the chat line, and the line typed and Enter go out, once.
    const uint32_t talkWindow = Desktop::WindowOf(talk.Widget());
    WhileTheProgramRuns([talkWindow] { Desktop::ActivateFromTaskbar(talkWindow); });
    Desktop::CaughtUp();
    ASSERT_TRUE(mjtest::PumpUntil([&] {
        return Desktop::ActiveWindow() == Table() && f->Chat.Widget()->hasFocus();
    })) << "active window " << Desktop::ActiveWindow() << ", the table " << Table() << ", " << Where(talk)
        << ", the keyboard in " << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString()
                                                                : std::string("none"));
    ChatMaySend = true; // the flood guard's period is over
    ASSERT_TRUE(TypedIntoTheLine("hello")) << "the line shows " << f->Chat.Text().toStdString();
    Desktop::PressReturn();
    ASSERT_TRUE(mjtest::PumpUntil([&] { return f->Chat.Text().isEmpty(); }));
    const QList<QByteArray> sent = SentOverTicks(0);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].toHex(), Line(QStringLiteral("甲说道: hello")));

    // A click in 聊天's list gives 聊天 the keyboard, and it keeps it: with the
    // keyboard in the chat line, and from another program.
    const auto inTheList = [&] {
        return Desktop::ActiveWindow() == Desktop::WindowOf(talk.Widget())
            && QApplication::focusWidget() == form<Talk>().Text1.Widget();
    };
    for (const bool fromAnotherProgram : {false, true}) {
        SCOPED_TRACE(fromAnotherProgram ? "from another program" : "from the chat line");
        if (fromAnotherProgram) {
            ASSERT_NO_FATAL_FAILURE(ClickInTheChatLine());
            Desktop::ActivateFromTaskbar(other);
            ASSERT_TRUE(mjtest::PumpUntil([&] { return Desktop::ActiveWindow() == other; }))
                << "active window " << Desktop::ActiveWindow();
        }
        ASSERT_TRUE(talk.Visible());
        Desktop::Click(Desktop::CentreOf(form<Talk>().Text1.Widget()));
        ASSERT_TRUE(mjtest::PumpUntil(inTheList)) << "active window " << Desktop::ActiveWindow() << ", " << Where(talk);
        Desktop::CaughtUp();
        EXPECT_TRUE(inTheList()) << "active window " << Desktop::ActiveWindow() << ", " << Where(talk);
    }
}

// Alt+Tab from the table, with 聊天 used just before it (opened, then a
// click in the chat line): kwin_x11 and openbox list 聊天 as a window of its
// own and land on it. The keyboard comes back to the chat line, and the line
// typed before Alt+Tab and after it goes out whole, once. Several rounds, so
// that a give-back that works only now and then fails the test.
TEST_P(ChatKeyboard, AltTabOntoTheChatWindowLeavesTheLineTypedWhole)
{
    Players[0].Name = QStringLiteral("甲");
    Form& talk = mjtest::WindowNamed("聊天").window();
    ASSERT_NO_FATAL_FAILURE(OpenTheChatWindowThenClickInTheLine());

    // Each time the program takes 聊天 for the window with the keyboard.
    int landed = 0;
    const QPointer<QWindow> talkWindow = talk.Widget()->windowHandle();
    const QMetaObject::Connection counting =
        QObject::connect(qGuiApp, &QGuiApplication::focusWindowChanged, [&](QWindow* focus) {
            if (focus && focus == talkWindow)
                ++landed;
        });
    struct Disconnected {
        QMetaObject::Connection c;
        ~Disconnected() { QObject::disconnect(c); }
    } disconnected{counting};

    constexpr int Rounds = 16;
    for (int round = 1; round <= Rounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const QString before = QStringLiteral("line%1 ").arg(round), after = QStringLiteral("typed on");
        ASSERT_TRUE(TypedIntoTheLine(before)) << "the line shows " << f->Chat.Text().toStdString();
        const int landedBefore = landed;
        WhileTheProgramRuns([] { Desktop::AltTab(); });
        Desktop::CaughtUp();
        // The keyboard is back in the chat line within what a player takes to
        // go on typing.
        EXPECT_TRUE(mjtest::PumpUntil(
            [&] { return Desktop::ActiveWindow() == Table() && f->Chat.Widget()->hasFocus(); }, 5000))
            << "active window " << Desktop::ActiveWindow() << ", the table " << Table() << ", " << Where(talk)
            << ", Alt+Tab landed on 聊天 " << landed - landedBefore << " times, the keyboard in "
            << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString()
                                            : std::string("none"));
        Desktop::Type(after);
        ASSERT_TRUE(mjtest::PumpUntil([&] { return f->Chat.Text() == before + after; }, 5000))
            << "the line shows \"" << f->Chat.Text().toStdString() << "\"";
        ChatMaySend = true; // the flood guard's period is over
        Desktop::PressReturn();
        ASSERT_TRUE(mjtest::PumpUntil([&] { return f->Chat.Text().isEmpty(); }));
        const QList<QByteArray> sent = SentOverTicks(0);
        ASSERT_EQ(sent.size(), 1);
        EXPECT_EQ(sent[0].toHex(), Line(QStringLiteral("甲说道: ") + before + after));
    }
    // Where the window manager lists 聊天 for Alt+Tab, every round went
    // through it: the test saw what it is about.
    if (Desktop::Manager() == "kwin_x11" || Desktop::Manager() == "openbox") {
        EXPECT_EQ(landed, Rounds);
    }
}

// The program held (a busy machine) while the player activates 聊天 as a
// pager does and goes on: to another program, or back to the table and the
// boss key. Let go, the program takes in the arrival at 聊天 after the
// player has left it: the keyboard stays where the player went (the other
// program keeps it, in front; the table stays minimised, also where the
// window manager is slow to minimise it), and nothing typed there reaches
// the chat line or the server.
TEST_P(ChatKeyboard, AGiveBackTheProgramMakesLateLeavesTheKeyboardWhereThePlayerWent)
{
    Players[0].Name = QStringLiteral("甲");
    Form& talk = mjtest::WindowNamed("聊天").window();
    ASSERT_NO_FATAL_FAILURE(OpenTheChatWindowThenClickInTheLine());
    const QRect screen = f->Widget()->screen()->geometry();
    const QRect away(screen.right() - 200, static_cast<int>(Desktop::PanelHeight) + 10, 160, 120);
    const uint32_t other = Desktop::OpenAnotherProgram(away);
    struct Closed {
        uint32_t window;
        ~Closed() { Desktop::CloseAnotherProgram(window); }
    } closed{other};
    // What the program has done by the time the desktop has taken it in
    // (the arrival, the request it made then and the window manager's
    // answer to that request).
    const auto caughtUp = [] {
        for (int k = 0; k < 3; ++k)
            Desktop::CaughtUp();
    };
    const struct {
        const char* name;
        bool bossKey;
    } cases[] = {{"back to the table and the boss key", true}, {"on to another program", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // (The boss key put 聊天 away.)
        if (talk.Visible())
            ASSERT_NO_FATAL_FAILURE(ClickInTheChatLine());
        else
            ASSERT_NO_FATAL_FAILURE(OpenTheChatWindowThenClickInTheLine());
        caughtUp();
        const uint32_t talkWindow = Desktop::WindowOf(talk.Widget());
        Desktop::KeysTo keys(other);
        // The program takes no event from here on until the player is gone.
        Desktop::ActivateFromTaskbar(talkWindow);
        if (c.bossKey) {
            Desktop::ActivateFromTaskbar(Table());
            Desktop::PressF1();
        } else {
            Desktop::ActivateFromTaskbar(other);
        }
        Desktop::WaitForWindowManager();
        if (c.bossKey) {
            // The program takes in the keyboard's moves and F1 while the
            // window manager, held, has yet to minimise the table (a busy
            // window manager): it answers F1 before it takes in the moves
            // told before it, and the table's leaving the keyboard is no
            // leaving of the table it minimised.
            Desktop::WindowManagerPaused paused;
            ASSERT_TRUE(Desktop::TakenByTheApplication());
        }
        caughtUp();
        if (c.bossKey) {
            // Put away, and it stays away.
            ASSERT_TRUE(mjtest::PumpUntil([&] { return Desktop::Minimised(f->Widget()); }))
                << WhereTheTableIs() << ", active window " << Desktop::ActiveWindow();
            mjtest::PumpUntil([&] { return !Desktop::Minimised(f->Widget()); }, 2000);
            EXPECT_TRUE(Desktop::Minimised(f->Widget())) << WhereTheTableIs();
            // Back for the next case.
            Desktop::ActivateFromTaskbar(Table());
            ASSERT_TRUE(mjtest::PumpUntil([&] { return !Desktop::Minimised(f->Widget()) && f->WindowState() == 0; }))
                << WhereTheTableIs();
            continue;
        }
        mjtest::PumpUntil([&] { return Desktop::ActiveWindow() != other; }, 2000);
        EXPECT_EQ(Desktop::ActiveWindow(), other) << "the table " << Table() << ", " << Where(talk);
        EXPECT_EQ(Desktop::WindowAt(away.center()), other) << "the table " << Table() << ", " << Where(talk);
        // What the player types goes to the program they went to.
        ChatMaySend = true; // the flood guard's period is over
        Desktop::Type("xy");
        Desktop::PressReturn();
        EXPECT_EQ(keys.Received(3), 3);
        caughtUp();
        EXPECT_EQ(f->Chat.Text(), QString()) << f->Chat.Text().toStdString();
        EXPECT_TRUE(SentOverTicks(0).isEmpty());
        // Back to the table for the next case.
        Desktop::ActivateFromTaskbar(Table());
        ASSERT_TRUE(mjtest::PumpUntil([&] { return Desktop::ActiveWindow() == Table(); }));
    }
}

MJ_DESKTOP_CASES(ChatKeyboard);

} // namespace
