// The program's message box as the player answers it: a click on one of its
// buttons, or Esc, gives the answer the caller tests, and the program goes
// on only once the box is answered.
#include "TableSupport.h"
#include "TestSupport.h"

#include "platform/Runtime.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

using namespace mj;

namespace {

QMessageBox* ShownBox()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible())
            return box;
    return nullptr;
}

// Shows the box and answers it with `answer` once it is shown; the answer
// MsgBox gave, or 0 when the box never showed.
int Answered(int style, const std::function<void(QMessageBox&)>& answer)
{
    SetMsgBoxAnswerer(nullptr);
    bool shown = false;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QMessageBox* box = ShownBox();
        if (!box || shown)
            return;
        shown = true;
        poll.stop();
        answer(*box);
    });
    poll.start();
    const int result = MsgBox(QStringLiteral("有玩家退出，游戏结束！"), style);
    return shown ? result : 0;
}

void Press(QMessageBox::StandardButton which, QMessageBox& box)
{
    ASSERT_TRUE(box.button(which)) << "the box has no such button";
    mjtest::Click(box.button(which));
}

void Escape(QMessageBox& box)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&box, &press);
}

TEST(MsgBox, TheButtonThePlayerPressesIsTheAnswer)
{
    const struct {
        const char* name;
        int style;
        std::function<void(QMessageBox&)> answer;
        int expected;
    } cases[] = {
        {"OK", vbOKOnly, [](QMessageBox& b) { Press(QMessageBox::Ok, b); }, vbOK},
        {"OK of OK and Cancel", vbOKCancel, [](QMessageBox& b) { Press(QMessageBox::Ok, b); }, vbOK},
        {"Cancel", vbOKCancel, [](QMessageBox& b) { Press(QMessageBox::Cancel, b); }, vbCancel},
        {"Yes", vbYesNo | vbQuestion, [](QMessageBox& b) { Press(QMessageBox::Yes, b); }, vbYes},
        {"No", vbYesNo, [](QMessageBox& b) { Press(QMessageBox::No, b); }, vbNo},
        {"Esc on OK and Cancel", vbOKCancel, Escape, vbCancel},
        {"Esc on OK alone", vbOKOnly | vbExclamation, Escape, vbOK},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Answered(c.style, c.answer), c.expected);
        EXPECT_FALSE(ShownBox()) << "the box stayed after its answer";
    }
}

} // namespace
