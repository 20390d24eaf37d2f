#pragma once

// What the forms ask of the X11 window system beyond Qt: the window manager
// that stacks the windows, the state it gives a window, where the X server
// has a window, and each time the X server moves the keyboard to or from one
// of the program's windows, the window manager restacks the windows or a
// window is told its place.

#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QWindow>

#include <cstdint>
#include <functional>
#include <optional>

namespace mj {

// Run before the application object is made: the window system the program
// runs on. Where the player named none (neither QT_QPA_PLATFORM nor a
// -platform argument) and there is an X display (DISPLAY), X11 there, also
// in a Wayland session (through XWayland), falling back to Wayland when that
// display cannot be opened; else Qt's own choice.
void ChooseWindowSystem(int argc, char** argv);

// The name the window manager gives itself (_NET_WM_NAME of the window that
// _NET_SUPPORTING_WM_CHECK names on the root window); empty without one, or
// off the X11 platform.
QString WindowManagerName();

// Calls `moved` with the window each time the X server gives the keyboard
// to a top-level window of the program (`arrived` true) or takes it from
// one (false): moves the window manager caused, not a grab's start or end.
// Also an arrival at a window that had the keyboard a moment before: the
// keyboard going to another window and coming back within the moment Qt
// waits before it reports the program inactive is no change for Qt. Called
// once the event is handled, in the order of the events, with the count of
// what the window system had told the program up to that move (see
// TimesTold); installed once for the application, a later call replaces
// the function.
void FollowTheKeyboard(std::function<void(WId window, bool arrived, uint64_t told)> moved);

// How many times the window system has told the program something so far
// (on X11 each event, as the program takes it in, in the X server's order;
// elsewhere each move of the keyboard): a report followed with a count no
// greater than the count read at a request of the program's was told before
// that request, whenever the program takes the report in.
uint64_t TimesTold();

// What the X server tells of a top-level window of the program besides the
// keyboard's moves.
enum class WindowNews {
    Mapped,   // the window was mapped
    Unmapped, // the window was unmapped (hidden, or minimised by the window manager)
    Pressed,  // a mouse button (not the wheel) was pressed in it
};

// Calls `seen` with the window each time the X server maps or unmaps a
// top-level window of the program or gives it a press of a mouse button
// (where the X server has the XInput extension, at each of the two events it
// tells one press by: the pointing device's own and the program's pointer's),
// once the event is handled, in the order of those events and of the
// keyboard's moves (FollowTheKeyboard's calls come in the same queue), with
// the count of what the window system had told the program up to that event
// (see TimesTold); installed once for the application, a later call
// replaces the function.
void FollowTheWindows(std::function<void(WId window, WindowNews what, uint64_t told)> seen);

// Calls `pressed` with the window each time the X server gives a top-level
// window of the program a press of a mouse button (not the wheel; each
// press once, at the first of the events the X server tells it by), at once,
// before the program handles the press and whatever follows it (its
// release, a click), and whether the keyboard was then in one of the
// program's top-level windows, as the X server had told the program of its
// moves up to that press; installed once for the application, a later call
// replaces the function. It must not show, hide or destroy windows.
void FollowThePressesAtOnce(std::function<void(WId window, bool keyboardInTheProgram)> pressed);

// Calls `changed` each time the window manager restacks the windows
// (_NET_CLIENT_LIST_STACKING changes), once the event is handled; installed
// once for the application, a later call replaces the function.
void FollowTheStacking(std::function<void()> changed);

// Calls `configured` with the window each time the window system tells a
// top-level window of the program its place and size (ConfigureNotify: a
// window manager's answer to a move), once the window system has taken it
// in; installed once for the application, a later call replaces the
// function.
void FollowTheConfigures(std::function<void(WId window)> configured);

// Calls `changed` with the window each time the window manager writes the
// state it gives a top-level window of the program (WM_STATE), once the
// event is handled; installed once for the application, a later call
// replaces the function.
void FollowTheWindowManagerStates(std::function<void(WId window)> changed);

// Calls `acted` each time the player presses a mouse button (at each of the
// two events of one press, as FollowTheWindows) or a key in a window of the
// program, once the event is handled; installed once for the
// application, a later call replaces the function.
void FollowThePlayer(std::function<void()> acted);

// Asks the window manager to stack a top-level window of the program just
// under another one of the program (_NET_RESTACK_WINDOW, as the program's
// own request). Nothing off the X11 platform.
void StackJustBelow(WId window, WId sibling);

// Asks the window manager to stack a top-level window of the program just
// above another one of the program (a ConfigureRequest that names the
// sibling, as ICCCM has a client send it). Nothing off the X11 platform.
void StackJustAbove(WId window, WId sibling);

// Asks the window manager to give a top-level window of the program the
// keyboard (_NET_ACTIVE_WINDOW, as the program's own request), stamped with
// the X server's time of now: the window manager's own moves of the
// keyboard (Alt+Tab, a pager) carry times later than any event the program
// has seen, and a request with an earlier time is refused. The program asks
// the X server for its time first (a property of the window's own changed,
// which comes back stamped); the request goes out when that answer comes,
// from the event filter, and only if then the keyboard is still in
// `whileIn` (one of the program's top-level windows; with 0, in any of
// them) and `window` is still shown and not minimised, for the program and
// for the window manager. Otherwise it is dropped: the player went on
// meanwhile (to another program, or the boss key) and the program, behind
// the desktop, was answering what came before. Without a window manager
// that takes such requests the X server is asked to give the window the
// keyboard, on the same conditions. False off the X11 platform, where
// nothing is asked.
bool ActivateNow(WId window, WId whileIn);

// Asks the window manager to mark a top-level window of the program as one
// that asks for the player's attention (`on`), or to take the mark off
// (_NET_WM_STATE_DEMANDS_ATTENTION, as the program's own request): a
// taskbar marks its button. Asked whatever the window's state, also while
// the program still counts the window active, when the player has just
// left it. Nothing off the X11 platform.
void AskForAttention(WId window, bool on);

// Whether the player is at another program: the window manager's active
// window (_NET_ACTIVE_WINDOW) is one of another program's, and the X server
// has the keyboard in none of the program's windows. False when the window
// manager names none or one of the program's, without a window manager that
// says, and off the X11 platform.
bool AnotherProgramIsActive();

// What of the main window may lie under another program for InFullView.
enum class Covered {
    // Nothing: the main window and the window that comes up in full view.
    NothingOfEither,
    // Only the window that comes up must be in full view, the main window
    // may be covered elsewhere.
    NothingOfTheNewWindow,
};

// Whether the window manager shows the top-level window `window` of the
// program (mapped, normal) with no window of another program over any part
// of it (with Covered::NothingOfEither; any part of it outside `comesAt`
// may be covered with Covered::NothingOfTheNewWindow), and whether a window
// of the program that came up above it at `comesAt` (screen pixels, its
// frame left out: it gets one like `window`'s) would cover nothing of
// another program: no window of another program stands above `window`
// where the new window would be, nor, below it, where the new window would
// reach beyond `window` (the desktop's own window, under everything,
// aside). Each window is taken as the player sees it: its own area with the
// frame the window manager draws round it (_NET_FRAME_EXTENTS; the borders
// some window managers leave transparent round a frame to take the pointer
// for a resize are not seen) and without the shadow margin of a window
// that draws its own frame (_GTK_FRAME_EXTENTS). The other programs'
// minimised windows (WM_STATE 3) are left aside; the screen's edges are not
// looked at: what lies beyond them counts as in sight. `own`: the program's
// top-level windows. Read from the X server as it stands now; false off the
// X11 platform.
bool InFullView(WId window, const QRect& comesAt, const QList<WId>& own, Covered covered);

// The top-level windows the window manager stacks, bottom first
// (_NET_CLIENT_LIST_STACKING); empty without one, or off the X11 platform.
QList<WId> StackingOrder();

// The state the window manager gave a top-level window (WM_STATE): 1
// normal, 3 iconic (minimised), 0 withdrawn; -1 when it gave none or off the
// X11 platform. Read from the X server as it stands now.
int WindowManagerState(WId window);

// Where the X server has a top-level window of the program now: the
// top-left corner of the window's own area on the screen; nothing when it
// cannot be read, or off the X11 platform.
std::optional<QPoint> WindowPlace(WId window);

} // namespace mj
