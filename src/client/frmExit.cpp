/*
 * Asks the player to confirm leaving the table and, on confirmation, takes them back to the hall.
 * The constructor lays out the dialog's labels and image buttons. Form_Load widens the buttons and
 * loads their pictures. ShowExitDialog centres the dialog over the table window and refreshes its
 * look on each showing. Both Form_Load and ShowExitDialog tie the warning label to GameRunning and
 * WatchMode, and FitLookToShow ties the dialog's look to SeatShuffleRunning. Cancel and Esc only
 * unload the dialog, while the OK button runs the leave sequence.
 */
#include "client/frmExit.h"

#include "client/Api.h"
#include "client/Data.h"
#include "client/General.h"
#include "client/Image_Resource.h"
#include "client/MainForm.h"
#include "client/Mod_Proxy.h"
#include "client/SoftTimer.h"
#include "platform/Resources.h"
#include "social/Mod_Prop.h"
#include "table/NewGame.h"

namespace mj {

namespace {
// Stored with blue in the high byte and red in the low byte, so 0xC0 is the blue part.
constexpr int32_t LightYellow = 0xC0FFFF; // RGB 255, 255, 192
constexpr int32_t Black = 0;
} // namespace

// The transparent back style lets the dialog's picture show behind the text. Font face and colour
// are fixed here, and only size and weight come from the caller.
void DesignDialogLabel(Label& label, double left, double top, double width, double height, const QString& caption,
                       double points, bool bold)
{
    label.Move(left, top, width, height);
    label.SetCaption(caption);
    label.SetBackStyle(Label::vbTransparent);
    label.SetForeColor(LightYellow);
    label.SetFontName(QStringLiteral("宋体"));
    label.SetFontSize(points);
    label.SetFontBold(bold);
}

// Label and button positions are in the dialog's own pixels. The window size is given at 15 units
// per pixel: 320 × 15 = 4800 wide and 180 × 15 = 2700 high.
frmExit::frmExit()
    : Form(QStringLiteral("frmExit"), ScaleMode::Pixels)
    , Label2(*this, QStringLiteral("Label2"))
    , Label1(*this, QStringLiteral("Label1"))
    , pbCloseMe(*this, QStringLiteral("pbCloseMe"))
    , pbCancel(*this, QStringLiteral("pbCancel"))
{
    SetBorderless(true);
    SetCaption(QStringLiteral("退出"));
    Move(0, 0, 320 * 15, 180 * 15);
    SetPicture(Resources::DesignPicture(QStringLiteral("frmExit")));
    DesignDialogLabel(Label2, 32, 32, 265, 22, QStringLiteral("游戏正在进行，逃跑会扣分！"), 14.25, true);
    DesignDialogLabel(Label1, 48, 64, 233, 22, QStringLiteral("您真的要退出吗？"), 14.25, true);
    pbCloseMe.SetStretch(true);
    pbCloseMe.Move(48, 112, 57, 25);
    pbCancel.SetStretch(true);
    pbCancel.Move(184, 112, 57, 25);
    pbCloseMe.OnClick = [this] { pbCloseMe_Click(); };
    pbCancel.OnClick = [this] { pbCancel_Click(); };
}

// Both buttons grow from their designed width of 57 to 65 before their pictures load, and the
// pictures come from entries 0 and 2 of DialogButtonPicture. The warning follows the same rule as
// in ShowExitDialog.
void frmExit::Form_Load()
{
    pbCloseMe.SetWidth(65);
    Image_Resource::LoadGifResource(CInt(Image_Resource::DialogButtonPicture[0]), QStringLiteral("GIF"), pbCloseMe);
    pbCancel.SetWidth(65);
    Image_Resource::LoadGifResource(CInt(Image_Resource::DialogButtonPicture[2]), QStringLiteral("GIF"), pbCancel);
    Label2.SetVisible(GameRunning && !WatchMode);
    FitLookToShow();
}

void frmExit::FitLookToShow()
{
    // While the seat-change show runs the dialog goes without its picture;
    // its text is then black, as light yellow cannot be read on the plain
    // background. Otherwise it has its picture and light yellow text.
    const bool plain = SeatShuffleRunning;
    SetPicture(plain ? mj::Picture() : Resources::DesignPicture(QStringLiteral("frmExit")));
    Label1.SetForeColor(plain ? Black : LightYellow);
    Label2.SetForeColor(plain ? Black : LightYellow);
}

void frmExit::pbCancel_Click()
{
    Unload();
}

// keyCode is taken by reference but is left unchanged, and keys other than Esc do nothing.
void frmExit::Form_KeyDown(int16_t& keyCode, int16_t)
{
    constexpr int16_t KeyEsc = 27;
    if (keyCode == KeyEsc)
        pbCancel_Click();
}

// If the leave guard tests false, nothing happens and the dialog stays open. Otherwise the guard
// is held until the method returns.
void frmExit::pbCloseMe_Click()
{
    const Api::LeaveGuard leave;
    if (!leave)
        return;
    // The pause of 0.25 seconds happens only when CallPlugin reports a plugin to call.
    if (Mod_Prop::CallPlugin([](Tesmora& p) { p.UpdataMyProp(false); }))
        General::WaitSeconds(0.25f);
    MainForm& table = form<MainForm>();
    // The connection monitor is stopped and the leave-seat frame is sent only when LinkThrough
    // accepts the table's socket. The return to the hall below runs either way.
    if (Mod_Proxy::LinkThrough(table.Winsock1)) {
        ConnectionMonitorOn = false;
        ConnectionMonitorTicks = 0;
        Api::SendLeaveSeat();
    }
    TableResetDone = false;
    Api::ReturnToHall();
    NewGame::ResetRoundDataCopy();
    NewGame::ClearTableAndPlaceWalls();
    // The dialog is unloaded before the hall window is brought up.
    Unload();
    Api::LeaveToHallWindow();
}

// For example, with the table at Left 1000 and Width 9000 and the dialog 4800 wide, the dialog's
// left is 1000 + (9000 − 4800) / 2 = 3100.
void ShowExitDialog()
{
    MainForm& table = form<MainForm>();
    frmExit& dialog = form<frmExit>();
    dialog.SetLeft(table.Left() + (table.Width() - dialog.Width()) / 2);
    dialog.SetTop(table.Top() + (table.Height() - dialog.Height()) / 2);
    dialog.Label2.SetVisible(GameRunning && !WatchMode);
    // A hidden dialog still has the look of the time it was loaded or last
    // shown; it takes the look of this moment.
    dialog.FitLookToShow();
    dialog.Show();
}

// Only a dialog that is loaded and visible is hidden. Hiding keeps it loaded, so its next showing
// goes through ShowExitDialog again.
void ToggleExitDialog()
{
    if (isLoaded<frmExit>() && form<frmExit>().Visible())
        form<frmExit>().Hide();
    else
        ShowExitDialog();
}

} // namespace mj
