// The chat line typed on a player's desktop: real clicks and keys at the
// places the player uses. A line sent with 发送 leaves the keyboard in the
// chat line, so the next line typed and sent with Enter goes out too. Back
// from another program through 聊天 (a taskbar that activates the table's
// window in its place), the keyboard is in the chat line again; a click in
// 聊天's list gives 聊天 the keyboard.
#include "DesktopTable.h"
#include "TableWindows.h"

#include <QApplication>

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
    const mjtest::Opened& chat = mjtest::WindowNamed("聊天");
    Form& talk = chat.window();
    ClickOn(chat.button(*f));
    ASSERT_TRUE(mjtest::PumpUntil([&] { return Desktop::ActiveWindow() == Desktop::WindowOf(talk.Widget()); }))
        << Where(talk) << ", active window " << Desktop::ActiveWindow();
    ASSERT_NO_FATAL_FAILURE(ClickInTheChatLine());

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
    Desktop::ActivateFromTaskbar(Desktop::WindowOf(talk.Widget()));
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

MJ_DESKTOP_CASES(ChatKeyboard);

} // namespace
