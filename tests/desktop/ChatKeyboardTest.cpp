// The chat line typed on a player's desktop: real clicks and keys at the
// places the player uses. A line sent with 发送 leaves the keyboard in the
// chat line, so the next line typed and sent with Enter goes out too.
#include "DesktopTable.h"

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

MJ_DESKTOP_CASES(ChatKeyboard);

} // namespace
