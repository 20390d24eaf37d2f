#pragma once

// The windows the table opens, each with the control on the table that
// opens and closes it, for the desktop tests.

#include "client/MainForm.h"
#include "client/frmExit.h"
#include "controls/Hero.h"
#include "controls/Score.h"
#include "platform/Forms.h"
#include "social/Talk.h"
#include "social/VosSet.h"
#include "social/huifu.h"
#include "social/rule.h"
#include "video/frm_Remote1.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <iterator>

namespace mjtest {

// The video strip of a seat whose video shows, with its icons.
inline void ShowVideoStrip(mj::MainForm& f, int side)
{
    f.PicLocal(side).SetVisible(true);
    f.PicLocal(side).ZOrder(0);
    f.ImCmd(4 * side + 1).SetVisible(true);
}

// A window the table opens, the control that opens and closes it, and what
// has to be on the table for that control to show.
struct Opened {
    const char* name;
    std::function<mj::Form&()> window;
    std::function<mj::Control&(mj::MainForm&)> button;
    std::function<void(mj::MainForm&)> prepare = [](mj::MainForm&) {};
};

inline const Opened Windows[] = {
    {"聊天", []() -> mj::Form& { return mj::form<mj::Talk>(); },
     [](mj::MainForm& f) -> mj::Control& { return f.AnNiu(1); }},
    {"设置", []() -> mj::Form& { return mj::form<mj::VosSet>(); },
     [](mj::MainForm& f) -> mj::Control& { return f.AnNiu(3); }},
    {"战绩", []() -> mj::Form& { return mj::form<mj::Score>(); },
     [](mj::MainForm& f) -> mj::Control& { return f.AnNiu(5); }},
    {"历史", []() -> mj::Form& { return mj::form<mj::Hero>(); },
     [](mj::MainForm& f) -> mj::Control& { return f.AnNiu(6); }},
    {"规则", []() -> mj::Form& { return mj::form<mj::rule>(); },
     [](mj::MainForm& f) -> mj::Control& { return f.AnNiu(7); }},
    {"退出", []() -> mj::Form& { return mj::form<mj::frmExit>(); },
     [](mj::MainForm& f) -> mj::Control& { return f.AnNiu(8); }},
    {"短语", []() -> mj::Form& { return mj::form<mj::huifu>(); },
     [](mj::MainForm& f) -> mj::Control& { return f.imgword1; }},
    {"放大", []() -> mj::Form& { return mj::form<mj::frm_Remote1>(); },
     [](mj::MainForm& f) -> mj::Control& { return f.ImCmd(5); }, [](mj::MainForm& f) { ShowVideoStrip(f, 1); }},
};

// The window of that name in the table above.
inline const Opened& WindowNamed(const char* name)
{
    return *std::find_if(std::begin(Windows), std::end(Windows),
                         [&](const Opened& w) { return std::strcmp(w.name, name) == 0; });
}

} // namespace mjtest
