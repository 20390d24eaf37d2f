// A player's desktop for the tests that depend on a window manager (which
// window stays above another, where the keyboard goes): a real X server
// (Xvfb) of a given screen size with a real window manager (openbox) on it,
// started by the test program before its application object when
// MJ_TEST_DESKTOP names the size ("1024x768"). The test program then runs on
// Qt's X11 platform on that display.
//
// The helpers talk to the X server over a connection of their own: clicks
// and keys go in through the XTEST extension, so the window manager sees
// them as it sees a player's, and the window manager's own view of the
// windows (its stacking order, the active window) is read back from the
// root window's properties.
#pragma once

#include <QImage>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <sys/types.h>

class QWidget;
struct xcb_connection_t;

namespace mjtest::Desktop {

// ---- Started by main ------------------------------------------------------

// The height of each of the desktop's two panels, at the top and at the
// bottom of the screen.
constexpr uint32_t PanelHeight = 28;

// The window manager the desktop runs: MJ_TEST_WINDOW_MANAGER, openbox when
// unset. Those of the desktops players have (openbox, metacity, mutter,
// kwin_x11, xfwm4, marco) start as their desktops start them; another name
// is started as it stands.
std::string Manager();
// The window manager's name for GNOME's compositor in a Wayland session
// (mutter as a Wayland compositor, nested in a window on the desktop's X
// server, which shows the screen and takes the player's input; the program's
// X11 windows, the panels among them, are on the XWayland it starts).
// MJ_TEST_PLATFORM names the platform the program is told to run on there
// as a player names it (QT_QPA_PLATFORM); without it, the program chooses.
constexpr const char* WaylandCompositor = "mutter-wayland";
// Starts Xvfb with one screen of `size` ("WxH") and the window manager on it
// with its own message bus and settings folder, waits until the window
// manager has taken the screen, opens the desktop's two panels and waits
// until the window manager keeps windows off them, and points DISPLAY and
// QT_QPA_PLATFORM at it. False, with the reason, when any of it fails.
bool Start(const std::string& size, std::string* error);
// Ends the window manager and the X server this process started.
void Stop();
// Remembers why the desktop could not be had, for the tests to report.
void SetUnavailable(const QString& reason);

// ---- For the tests ----------------------------------------------------------

// Empty when the desktop runs and the application is on it; else why not.
QString Missing();

// Whether the window manager still runs, with the end of what the desktop's
// programs wrote, for failure messages.
std::string ManagerState();

// Returns once the window manager has handled every request and event the
// X server had for it before now (what the program asked of it so far).
void WaitForWindowManager();
// A real click (press and release) of the left button at a screen point,
// once the window manager has drawn what it handled before; returns once
// the window manager has handled it (what it raises or gives the keyboard
// to on a click is done) and the application has received the press. A
// click the window manager kept from the application is made again, up to
// `attempts` times in all.
void Click(QPoint global, int attempts = 3);
// A click at a screen point that the window manager holds until the
// application has what the X server tells it of the press before the window
// manager lets the press through: the pointer comes to rest on the place,
// the window manager is stopped, the button goes down and the application
// takes in what the X server sent it meanwhile (the pointing device's own
// event of the press, which no window manager holds); then the window
// manager goes on and handles the press (a window manager that gives a
// clicked window the keyboard before it lets the press through, as mutter
// does, does so then), and the button comes up. Returns as Click does.
void ClickHeldByTheWindowManager(QPoint global);
// A tap of a touchpad at a screen point, once the pointer rests there: the
// press and the release of the left button come back to back (two XTEST
// requests sent together), before the window manager or the application
// has seen either; returns once the window manager has handled both and
// the application has taken in what the X server sent it until then and
// has received the release (or, when it had not, three seconds more have
// passed).
void Tap(QPoint global);
// A drag with the left button from one screen point to another: pressed
// once the pointer rests at `from`, moved in steps with the button held,
// each handled by the window manager and the application before the next,
// and released at `to`. With `otherButton` (2 the middle button, 3 the
// right one), that button is pressed and released halfway, the left one
// held.
void Drag(QPoint from, QPoint to, uint8_t otherButton = 0);
// A real move of the pointer to a screen point, no button held; returns
// once the window manager has handled it.
void MovePointer(QPoint global);
// The centre of a widget on the screen, where a player clicks it.
QPoint CentreOf(const QWidget* widget);
// Returns once the window manager has handled everything sent to it so
// far and the application has taken the events that came of it; false when
// the window manager did not answer.
bool CaughtUp();
// Returns once the application has taken in every event the X server sent
// it before now (and what it posted itself meanwhile), the window manager
// not asked: it may be paused. False when it had not within the time the
// tests wait for an event.
bool TakenByTheApplication();
// Real key presses: each character of `text` (letters, digits and blanks),
// then nothing else. The keys go where the keyboard is once the window
// manager has handled what came before them (a window just shown has it
// when the window manager gave it the keyboard).
void Type(const QString& text);
// A real press and release of the Return key, as Type() presses keys.
void PressReturn();
// A real press and release of the F1 key.
void PressF1();
// A real press and release of the key of an X keysym (0xff1b Escape), as
// PressReturn() presses it.
void PressKey(uint32_t keysym);
// Alt+Tab as the player types it, the window manager's key for going to
// the next window; returns once the window manager has handled it.
void AltTab();
// What a taskbar sends when the player clicks a window's entry there: the
// window manager is asked to activate `window` (restoring it when it is
// minimised); returns once it has handled the request.
void ActivateFromTaskbar(uint32_t window);

// The window manager stopped while this lives (once it has handled what was
// asked of it before), and let go on when it goes: what the program asks of
// it meanwhile waits. Nothing may wait for the window manager meanwhile
// (Click, CaughtUp, WaitForWindowManager).
class WindowManagerPaused {
public:
    WindowManagerPaused();
    ~WindowManagerPaused();
    WindowManagerPaused(const WindowManagerPaused&) = delete;
    WindowManagerPaused& operator=(const WindowManagerPaused&) = delete;

private:
    pid_t pid_;
};

// The window's _NET_WM_STATE atoms, and the property written as a window
// manager writes it.
QList<uint32_t> NetWmState(uint32_t window);
void WriteNetWmState(uint32_t window, const QList<uint32_t>& atoms);
// Whether the window asks for the player's attention: its _NET_WM_STATE
// has _NET_WM_STATE_DEMANDS_ATTENTION (a taskbar marks its button).
bool DemandsAttention(uint32_t window);
// The X server gives the window the keyboard (SetInputFocus from the
// helpers' connection), the window manager not asked: what a window manager
// busy elsewhere has done and not yet written as its active window.
void GiveTheKeyboardTo(uint32_t window);
// Maps the window as another program may, to bring it back from minimised:
// the window manager is asked to, and gives it the keyboard or not as it
// sees fit (metacity, marco and mutter do not).
void AskToMap(uint32_t window);
// The window's property written again as it stands, as a window manager
// that writes it anew: its owner hears of a change and reads it.
void RewriteProperty(uint32_t window, const char* name);

// How another program's window is framed.
enum class Framed {
    // A plain window the window manager frames.
    ByTheWindowManager,
    // A window that draws its own frame (the window manager draws none) and
    // keeps a margin of ShadowMargin pixels round what is seen of it for its
    // shadow, announced in _GTK_FRAME_EXTENTS, as a GTK program under a
    // compositor does.
    ByItselfWithAShadow,
};
constexpr int ShadowMargin = 24;
// Another program's window: a plain window of `where` (screen pixels) that
// takes the keyboard, mapped by the helpers' own connection to the X server
// (a client of its own, as another program is); returns it once the window
// manager has handled the mapping. CloseAnotherProgram destroys it.
uint32_t OpenAnotherProgram(QRect where, Framed framed = Framed::ByTheWindowManager);
// What the player sees of a window on the screen: its own area, with the
// window manager's frame round it as far as _NET_FRAME_EXTENTS says (not
// the borders metacity and marco leave transparent round a frame), less the
// shadow margin it announces (_GTK_FRAME_EXTENTS); empty when not viewable.
QRect Seen(uint32_t window);
// The whole of the window manager's frame round a window (the window itself
// where it has none), on the screen.
QRect WholeFrame(uint32_t window);
// Moves a window of another program (the helpers' own) as that program asks
// the window manager to, until what is seen of it (Seen) has its top-left
// corner at `at`; false when the window manager did not put it there.
bool MoveSeenTo(uint32_t window, QPoint at);
void CloseAnotherProgram(uint32_t window);
// The key presses a window receives (another program's), counted from the
// moment this is made, on a connection of its own to the X server, as the
// program that owns the window hears of them.
class KeysTo {
public:
    explicit KeysTo(uint32_t window);
    ~KeysTo();
    KeysTo(const KeysTo&) = delete;
    KeysTo& operator=(const KeysTo&) = delete;
    // The presses received so far, once there are `count` of them or five
    // seconds have passed.
    int Received(int count);

private:
    xcb_connection_t* c_;
    uint32_t window_;
    int received_ = 0;
};


// The window manager's windows from the bottom of its stacking up, each with
// its title and WM_STATE, and its active window: what a failed test reports.
std::string Windows();
// A place on the screen as the failure reports give it: "WxH at (x, y)".
std::string Described(const QRect& r);

// The window manager's stacking order of the client windows, bottom first.
QList<uint32_t> Stacking();
// The window the window manager made active; 0 when none.
uint32_t ActiveWindow();
// The state the window manager gave the window (WM_STATE): 1 normal, 3
// iconic (minimised); 0 (withdrawn) when it has none.
int WmState(uint32_t window);
// Waits until the window manager has given the window `state` (WM_STATE),
// the application taking none of its events meanwhile: what the window
// manager does reaches the application only when it next takes them, all
// at once. What the application asked before is sent first. False when the
// window manager did not do it within a minute.
bool WmStateWhileTheApplicationWaits(uint32_t window, int state);
// The X window id of a top-level widget.
uint32_t WindowOf(const QWidget* window);
// The window manager has minimised the window (its WM_STATE is iconic; some
// window managers keep a minimised window mapped).
bool Minimised(const QWidget* window);
// The part of the window (0 to 1) that is on the screen and not covered by
// any window the window manager shows above it (the panels among them) but
// those of `mayCover`; 0 when it is minimised or unmapped.
double InSight(const QWidget* window, const QList<uint32_t>& mayCover = {});
// The same of a window system window, by its id.
double InSight(uint32_t window, const QList<uint32_t>& mayCover = {});
// The client windows the window manager stacks that belong to the process
// `pid` (their _NET_WM_PID), bottom first.
QList<uint32_t> WindowsOfProcess(int64_t pid);
// Where the window is on the screen, its frame left out.
QRect Placed(const QWidget* window);
// The client window the window manager shows at a screen point, above any
// other there (a panel among them); 0 when none.
uint32_t WindowAt(QPoint global);
// One of the desktop's panels (the probe at the top panel's corner counts).
bool IsPanel(uint32_t window);
// What a player does through the window manager: minimise the window (its
// minimise button or key); returns once the window manager has handled it.
void MinimiseThroughTheWindowManager(const QWidget* window);
// What a player does through the window manager: maximise the window (its
// maximise button or key), asked as a taskbar or pager asks it; returns once
// the window manager has handled it.
void MaximiseThroughTheWindowManager(const QWidget* window);
// The same, showing the window full-screen (the window manager's key or its
// window menu).
void FullScreenThroughTheWindowManager(const QWidget* window);
// The player's unmaximise (the maximise button again), asked as a taskbar
// asks it.
void UnmaximiseThroughTheWindowManager(const QWidget* window);

// The states the program asks the window manager to add to its windows
// (_NET_WM_STATE requests, which a window sends to the root window), from
// the moment this is made: read from a connection of its own to the X
// server, which sees each request as the window manager does. The requests
// the helpers make on the player's behalf (as a pager) are not counted.
class StateRequests {
public:
    StateRequests();
    ~StateRequests();
    StateRequests(const StateRequests&) = delete;
    StateRequests& operator=(const StateRequests&) = delete;
    // The names of the states asked to be added to (or toggled on) the
    // window so far, once the program's requests have reached the X server,
    // in the order asked.
    QStringList AddedTo(uint32_t window);

private:
    xcb_connection_t* c_;
    std::vector<std::pair<uint32_t, uint32_t>> seen_; // window, state
};
// The root window as the screen shows it.
QImage Screenshot();
// The same once the screen has stopped changing (two pictures a drawn frame
// apart are the same, or three seconds have passed): a window manager that
// animates a minimise or a restore (mutter) draws it over several frames
// after it has handled it.
QImage SettledScreenshot();
// Where the screen shows the window, in the part of it no other window
// covers, other than the window's own rendering of itself (the rows of the
// screen, and how much of it is black: never drawn, or the window shown away
// from its place); empty when the screen shows it as drawn. Waits first until
// the application has painted and the window manager has drawn the screen
// since, and gives the screen up to three seconds to catch up.
std::string NotAsDrawn(QWidget* window);

} // namespace mjtest::Desktop
