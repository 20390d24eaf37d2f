// The player card on a player's desktop: the real pointer resting on a
// seat's name plate shows the card above the table, and the card leaves the
// keyboard where it was, also when the player clicks on it. A line typed in
// the chat line while the card comes and goes goes out whole; a window the
// player opens with a button still takes the keyboard.
#include "DesktopTable.h"

#include "controls/Information.h"
#include "social/Talk.h"
#include "social/VosSet.h"

#include <QWidget>

#include <functional>
#include <string>

using namespace mj;
namespace Desktop = mjtest::Desktop;

namespace {

class PlayerCard : public mjtest::OnTheDesktop {
protected:
    // A point of the bare table (no control there) outside the card, where
    // the pointer goes to take the card away.
    QPoint BareTable(const Form& card) const
    {
        QWidget* table = f->Pic1.Widget();
        for (int y = table->height() / 8; y < table->height(); y += table->height() / 8)
            for (int x = table->width() / 8; x < table->width(); x += table->width() / 8)
                if (!table->childAt(x, y) && !card.Widget()->frameGeometry().contains(table->mapToGlobal(QPoint(x, y))))
                    return table->mapToGlobal(QPoint(x, y));
        ADD_FAILURE() << "no bare place on the table";
        return {};
    }
};

TEST_P(PlayerCard, TheLineTypedWhileItShowsGoesOutWhole)
{
    Players[0].Name = QStringLiteral("甲");
    Players[2].Name = QStringLiteral("丙");
    f->Nid(2).SetCaption(QStringLiteral("[新手] 丙"));
    ChatMaySend = true; // the flood guard's period is over
    Information& card = form<Information>();
    const auto lineShows = [&](const QString& text) {
        return mjtest::PumpUntil([&] { return f->Chat.Text() == text; });
    };
    const auto where = [&] {
        return "the line shows \"" + f->Chat.Text().toStdString() + "\", the active window "
            + std::to_string(Desktop::ActiveWindow()) + " (the card " + std::to_string(Desktop::WindowOf(card.Widget()))
            + ", the table " + std::to_string(Table()) + ")";
    };
    ClickOn(f->Chat);
    Desktop::Type("ab");
    ASSERT_TRUE(lineShows("ab")) << where();

    // The pointer comes to rest on the name plate: the card shows over the
    // table, and the keys go on into the line, also after a click on the card.
    Desktop::MovePointer(Desktop::CentreOf(f->Nid(2).Widget()));
    ASSERT_TRUE(mjtest::PumpUntil([&] { return AboveTheTable(card, Table()); })) << Where(card);
    EXPECT_EQ(card.Inf(0).Caption(), QStringLiteral("丙"));
    Shot(QStringLiteral("player-card"));
    Desktop::Type("c");
    EXPECT_TRUE(lineShows("abc")) << where();
    Desktop::Click(Desktop::CentreOf(card.Widget()));
    Desktop::Type("d");
    EXPECT_TRUE(lineShows("abcd")) << where();
    EXPECT_EQ(Desktop::ActiveWindow(), Table());

    // The pointer crosses the bare table: the card goes, Enter sends the line.
    // A hand moving over it gives the table more than one move.
    Desktop::MovePointer(BareTable(card));
    Desktop::MovePointer(BareTable(card) + QPoint(2, 2));
    ASSERT_TRUE(mjtest::PumpUntil([&] { return !card.Visible(); }));
    Desktop::PressReturn();
    ASSERT_TRUE(lineShows("")) << where();
    const QList<QByteArray> sent = Sent(1);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].toHex().toStdString(), Line(QStringLiteral("甲说道: abcd")).toStdString());
}

TEST_P(PlayerCard, AWindowOpenedWithAButtonStillTakesTheKeyboard)
{
    const struct {
        const char* name;
        std::function<Form&()> window;
        std::function<Control&(MainForm&)> button;
    } opened[] = {
        {"聊天", []() -> Form& { return form<Talk>(); }, [](MainForm& t) -> Control& { return t.AnNiu(1); }},
        {"设置", []() -> Form& { return form<VosSet>(); }, [](MainForm& t) -> Control& { return t.AnNiu(3); }},
    };
    for (const auto& w : opened) {
        SCOPED_TRACE(w.name);
        ClickOn(w.button(*f));
        Form& window = w.window();
        ASSERT_TRUE(mjtest::PumpUntil([&] { return AboveTheTable(window, Table()); })) << Where(window);
        EXPECT_TRUE(mjtest::PumpUntil([&] { return Desktop::ActiveWindow() == Desktop::WindowOf(window.Widget()); }))
            << "active window " << Desktop::ActiveWindow() << ", " << w.name << " " << Desktop::WindowOf(window.Widget());
        EXPECT_TRUE(mjtest::PumpUntil([&] { return window.Widget()->isActiveWindow(); }));
        ClickOn(w.button(*f));
        ASSERT_TRUE(mjtest::PumpUntil([&] { return !w.window().Visible(); }));
    }
}

MJ_DESKTOP_CASES(PlayerCard);

} // namespace
