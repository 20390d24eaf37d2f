// The dialog raised when the table breaks up around the player: leave, or
// stay at the emptied table.
#pragma once

#include "platform/Forms.h"

namespace mj {

// The notice's text, wrapped within the label. A text longer than the label
// holds at the label's font is drawn in a smaller size of that font, the
// largest that holds it whole: the notice says why the player's stay at the
// table ends, and none of it may be cut off.
class NoticeLabel : public Label {
public:
    using Label::Label;
    // The size the caption is drawn in: the label's own, or a smaller one
    // that holds it.
    double PaintedPoints() const;

protected:
    // The label's font, or a smaller size of it that holds the caption.
    QFont PaintFont() const override;
};

class frmOtherExit : public Form {
public:
    frmOtherExit();

    NoticeLabel Label1; // the message, written by the dispatcher
    Image imgOK;
    Image imgCancel;

    void Form_Load() override;
    void imgOK_Click();
    void imgCancel_Click();
};

} // namespace mj
