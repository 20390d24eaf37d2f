// The client's side of the window manager: what a form's top-level window
// asks of the window manager (its state, full-screen, staying above, taking
// the keyboard, belonging to the main window, a move) and how it reads the
// window system's reports on the window (its state, size and place, the
// keyboard arriving and leaving). Each form has one; the form keeps its
// properties and raises its events, and asks this unit.
//
// ---- The main window's placement --------------------------------------------
//
// Fixed by the size the program gives the form (never by a size the window
// system reports), against the screen:
//
//   covering   as wide or as high as the screen: shown full-screen, which
//              every window manager stacks above its panels while one of the
//              program's windows has the keyboard; it neither moves nor
//              shrinks, and what a window manager does of its own accord to
//              it (maximising it, showing it full-screen) is not the form's
//              state.
//   ordinary   smaller than the screen: an ordinary window that the window
//              manager places beside its panels. It never asks to be
//              full-screen or to stay above the other windows; a maximise or
//              full-screen the player gives it through the window manager is
//              the form's maximised state.
//
// ---- States ------------------------------------------------------------------
//
//   state                  form  what it is
//   Normal                  0    at the form's place and size
//   MinimiseAsked           1    the program asked; not yet reported minimised
//   Minimised               1    the program asked, and it was reported
//   WentDown                1    minimised by the window manager on its own:
//                                the player's key or button, the main
//                                window's minimise taking its windows along
//   Maximised               2    the program asked
//   MaximisedByThePlayer    2    an ordinary main window, or a window that
//                                belongs to it, the window manager maximised
//                                or showed full-screen
// While minimised, the main window also notes whether the window manager
// has taken it down since the program's last request (DownSinceAsked: the
// keyboard left it, or it was unmapped), and whether the window system's
// last report said it was not minimised (NotMinimisedTold, below).
//
// ---- Transitions --------------------------------------------------------------
//
//   what happens                             from            to
//   the program asks 1                        not minimised   MinimiseAsked (Minimised without a window
//                                                             manager: nothing will report it)
//                                             minimised       unchanged (the window manager that already
//                                                             reported it minimised reports nothing more)
//   the program asks 0 or 2                   any             Normal or Maximised (0 also takes back the
//                                                             player's maximise of an ordinary window;
//                                                             with NotMinimisedTold, minimised asked first,
//                                                             which Qt, believing the report, would skip)
//   the program asks anything                 + DownSince-    - DownSinceAsked: what took the window down
//                                             Asked           before the request tells nothing of what
//                                                             came after
//   a hidden window the program did not ask   WentDown        Normal, its window system window let go (a
//   to minimise is shown or asked a state                     window manager minimises the windows of the
//   other than 1 while Qt still has it                        main window with it, and openbox withdraws one
//   minimised                                                 hidden meanwhile by deleting its state, which
//                                                             Qt does not take in: shown so, it would be
//                                                             mapped minimised and take the main window down)
//   reported minimised                        MinimiseAsked   Minimised
//                                             not minimised   WentDown
//   reported not minimised (normal, or        MinimiseAsked   unchanged, nothing asked: a report made up
//   maximised or full-screen) while the       or Minimised    from the window's properties as the window
//   window manager has the window minimised                   manager wrote them on its way (openbox takes
//   (WM_STATE iconic, read then), the                         the window out of full-screen first, as Qt
//   program's last request 1                                  asks); + NotMinimisedTold, until the window
//                                                             system reports it minimised again
//   the window manager shows the window       minimised +     Normal: the restore, which the window system
//   (WM_STATE normal)                         NotMinimisedTold  does not report (its last report already
//                                                             said not minimised)
//   reported not minimised (normal, or        MinimiseAsked   MinimiseAsked, asked once more: a state read
//   maximised or full-screen)                                 before the window manager got to the request
//                                                             (openbox writes WM_STATE and _NET_WM_STATE
//                                                             anew before it minimises); only once for
//                                                             each request, the minimised state kept
//                                                             without asking after that (a Wayland
//                                                             compositor answers each request with a
//                                                             report and never reports it minimised)
//                                             any other       Normal, Maximised or MaximisedByThePlayer, as
//                                                             reported; the window's size and place are the
//                                                             form's again once it is Normal (xfwm4 sends
//                                                             a maximised window's size before its state)
//   the keyboard leaves the main window,      minimised       + DownSinceAsked (a move told before the
//   told after the program's last request                     request and taken in after it, the
//                                                             program having answered first the boss
//                                                             key that came after the move, left a
//                                                             window not yet minimised)
//   the main window unmapped, told after      minimised       + DownSinceAsked (F1 pressed in a notice:
//   the program's last request                                the keyboard leaves the notice, which goes
//                                                             down with the main window)
//   the keyboard leaves the minimised main    -               the mark on the task button asked again
//   window, something waiting for the player                  (see Shown while the player is elsewhere)
//   the keyboard arrives at a window of the   minimised +     Normal: a restore the window system did not
//   program, the main window is mapped, or    DownSince-      report (a busy program took in the minimise
//   its WM_STATE changes, while the window    Asked           only after the restore, under every window
//   manager shows the main window normal                      manager; metacity and marco at a map
//   (WM_STATE 1)                                              request, and marco now and then at Alt+Tab,
//                                                             give no window the keyboard)
//   the keyboard arrives at a window of the   MinimiseAsked + Normal: the restore (Wayland, where the
//   program, no WM_STATE to read              DownSince-      compositor never reports a window minimised)
//                                             Asked
//   the main window reported minimised        -               under every window manager: the mark on the
//                                                             task button asked again while something
//                                                             waits for the player (openbox refuses it to
//                                                             the window it still counts focused, which a
//                                                             request made as the player left may meet);
//                                                             a message box kwin_x11 left up is put away
//                                                             and waits (see Shown while the player is
//                                                             elsewhere); under xfwm4, each window of the
//                                                             program that xfwm4 left up goes down with it
//                                                             (WentDown), and xfwm4 brings it back with
//                                                             the main window's restore, as it brings back
//                                                             every window of it
//
// ---- Staying above the panels (xfwm4, a covering main window) ----------------
//
// xfwm4 keeps a full-screen window above its panels only while that window
// itself has the keyboard. So the main window asks to stay above the others
// (_NET_WM_STATE_ABOVE) while one of the program's windows has the keyboard:
//
//   the keyboard arrives at a window of the program    asks, then raises the main window (its
//                                                      windows come back above it in their order)
//   the keyboard arrives at the main window itself     asks anew (off, then on): xfwm4 has put it back
//                                                      among its full-screen windows
//   another program takes the keyboard                 stops asking, and lowers each of its own
//                                                      windows onto it, topmost first, but those that
//                                                      ask to stay on top: xfwm4 puts the main window
//                                                      and its windows into the layer of that program
//                                                      but lowers only the main window under it
//
// The other window managers keep a full-screen window above their panels
// while any window that belongs to it has the keyboard; the main window never
// asks to stay above there.
//
// ---- The order of the windows -----------------------------------------------------
//
// A window of the program that asks to stay on top (the chat window, the
// quick phrases, a notice that asks the player, the video pop-outs) stays
// above the program's other windows whatever the player clicks, and a
// window the program shows (opened with its button, or shown by itself: the
// history at the break-up, a sheet) comes above those already shown, below
// only those that stay on top. Window managers keep the windows that belong
// to a full-screen main window in its layer and raise the one clicked above
// its siblings, the request to stay on top notwithstanding (openbox,
// metacity, marco, kwin_x11, xfwm4; mutter keeps it above), and kwin_x11
// stacks a window's siblings anew whenever it raises one (below). So the
// main window follows the window manager's restacks and keeps its windows
// in this order, lowest first:
//
//   the others         as they stand (the window manager puts the one the player clicks on top)
//   those shown since  in the order shown; a window stays one of them until it has stood above
//                      the others, or the player presses a button in a window of the program
//   those that stay    in the order they asked, the one that asked last on top (the break-up
//   on top             notice above 聊天, which the notice would otherwise go under at a click
//                      on 聊天, its 取消 hidden on a small screen)
//
// Under kwin_x11 the others stand in the player's order, which the program
// keeps: the window the program shows, the one the player presses a button
// in and the one the desktop gives the keyboard (the taskbar, Alt+Tab) comes
// above the others; a press in the main window or in a window that stays on
// top changes nothing. kwin_x11 stacks the main window's other windows anew
// whenever it raises the main window (a click in the table, or in 聊天,
// which it raises with it: see below), and that order is not the player's.
//
// A message box, which waits for its answer, stands above all of them. The
// program shows its boxes from the main loop's tick, which does not come
// again until the box is answered: nothing new of the table comes up over a
// box that waits. It
// belongs to the main window through the topmost of the windows that stay
// on top mapped when it maps (the break-up notice under the box that ends
// the watching), and every window manager keeps a window above the one it
// belongs to. mutter maps a new window that a window staying on top covers
// in part just below the window that has the keyboard (unless that is a
// window it belongs to), and gives it the keyboard there: a box that
// belonged to the main window alone would have the keyboard under the
// notice, whether it asked to stay on top or not.
//
// When the window manager stacks them otherwise, the program puts them back:
//
//   window manager   how
//   kwin_x11         raises the highest, then stacks each of the others just below the one
//                    above it (_NET_RESTACK_WINDOW), all of them: kwin_x11 raises a window's
//                    main window with it and then puts the main window's other windows back
//                    just above the main window in the order they were mapped, newest lowest,
//                    so of several windows raised one after the other only the last stays
//                    where it was put (a window opened with 聊天 open went under those
//                    opened before it)
//   xfwm4            stacks each of those shown since and those that stay on top, from the
//                    lowest out of its place, just above the one under it (a request that
//                    names the sibling): xfwm4 activates a window the program raises (but
//                    the one it raised last), which would take the keyboard from the window
//                    the player is at, or from the program the player has just gone to
//   the others       raises each of those shown since and those that stay on top, from the
//                    lowest out of its place (a raise each of them grants a window of the
//                    program that has the keyboard); nothing while another program is
//                    active, which a raise would put the window above: the order is put
//                    right at the restacks of the player's return
//
// The restacks of a burst (the program's own raises come back as one) are
// looked at once, SettleMs after the first, and an answer is looked at again
// LookAgainMs after it even when nothing was restacked (kwin_x11, still busy
// with the player's click, now and then passes over it). A window manager
// that stacks the windows back each time is answered at most MostRaises
// times within RaisesWithinMs; a restack refused so is looked at again once
// the oldest of those answers is that old, and at once at the player's next
// press of a mouse button or key, which also starts the count anew: the
// program never restacks in a loop as fast as the window manager, and never
// leaves a window that stays on top under another for good.
//
// ---- Shown while the player is elsewhere ------------------------------------
//
// The player is elsewhere while another program is active (the window
// manager's active window is another program's, and the X server has the
// keyboard in none of the program's windows), and while the main window is
// minimised (the boss key, the player's own minimise); never before the main
// window has been shown for the first time: until then the program has
// nothing on the screen and no task button the player could come back by,
// and a window it shows (a box of start-up's: the program already running,
// started outside the hall) shows at once, with the keyboard the window
// manager gives a new program's window, whatever program is active. A window the program
// shows meanwhile (a settlement sheet at a hand's end, the history and the
// notice at the break-up, a server notice, the player card, a message box) is
// not mapped yet: it is shown for the program (Qt's WA_DontShowOnScreen), and
// the main window asks for the player's attention (_NET_WM_STATE_DEMANDS_
// ATTENTION, a task button marked), asked of the window manager itself at
// once (Qt asks nothing for a window it still counts active, as it does for a
// moment after the player left it). Mapped at once, the window would come
// over the program the player is at or onto the desktop the boss key
// cleared: xfwm4 raises the main window and its windows with a window mapped
// without the keyboard, openbox stacks the new window alone on top, metacity
// and marco put it just below the active window unless a window that stays
// on top (聊天) covers part of it, and then leave it on top, under kwin_x11
// the program's own answer to the restack (a window shown comes above those
// already shown) raises it with the main window. Over a minimised main
// window, openbox and xfwm4 show the new window alone on the empty desktop (a
// notice that asks the player with the keyboard), metacity, mutter and marco
// bring the main window back with it (as they take on a new window they
// unminimise its transient parents), and kwin_x11 maps it minimised.
//
// But the other program may stand beside an ordinary main window (a screen
// larger than the table), the table in full view: no window of another
// program over any part of it, and not minimised. A window the program shows
// then, that would cover nothing of another program either (InFullView),
// comes up at once above the table, without the keyboard: mapped with a user
// time of 0, which every window manager takes for a window that is not to
// have the keyboard. Each window is judged by what the player sees of it:
// the borders metacity and marco leave transparent round their frames, and
// the shadow margin of a program that draws its own frame (a GTK program
// under a compositor), cover nothing. What each window manager does with
// the window, and so what must be in full view:
//
//   openbox            stacks it on top of every window, beside the other program
//   metacity, marco,   stack it just below the active window, which is beside the
//   mutter             table: above the table
//   kwin_x11           maps it above the table; the program's answer to the
//                      restack (a window shown comes above those shown before)
//                      raises the table with it, over nothing of the other program
//   xfwm4              raises the table and its windows with it, over nothing of
//                      the other program
//
// openbox, metacity, marco and mutter stack the new window alone, the table
// where it was: only where the window comes up must be clear of the other
// programs, and another program may cover the table elsewhere (a corner of
// it). kwin_x11 and xfwm4 raise the whole table with it: the whole table
// must be in full view.
//
// A message box shown so is shown as an ordinary window, not a modal one:
// Qt asks the window manager to activate a modal window once it is mapped,
// and xfwm4 gives a new window that says it is modal the keyboard whatever
// its user time. While it is up the program keeps the mouse and the keys
// from its other windows itself (InputBlockedBut), as a modal window would.
// A main window that covers the screen is never taken for in full view:
// xfwm4 keeps it above the program the player has just gone to until the
// program, having taken in the keyboard's leaving, lowers it.
//
// The player is back when the keyboard next arrives at a window of the
// program (the taskbar, Alt+Tab, a click), when the player presses a button in
// one of them, and when the main window comes back from minimised with no
// other program active. Then the waiting windows are mapped in the order
// shown, as if the player had been there: above the table, a notice that asks
// the player with the keyboard; the mark goes. A return told before the
// program last minimised the main window, which is still minimised (the
// player came back and pressed F1 at once, before the program took in the
// return), shows nothing: the windows keep waiting, and the mark, which the
// window manager took off as it gave the window the keyboard, is asked for
// again. A window hidden while it waits is never mapped, a message box
// answered or gone while it waits waits no more, and the mark goes when
// nothing waits any more (neither a window nor the main window's restore,
// below). A message box kwin_x11 leaves up as the main window goes down is
// put away once the main window is reported minimised (before, it would
// leave the keyboard to the main window, which the program would take for
// the player's return), and waits; the other window managers minimise it
// with the main window. The click
// that brings the player back is known as such from its press (followed at
// its first event, before the program handles it, and before the keyboard
// comes with the click; see below): something waited for the player, or
// the keyboard was at another program then (what came up at once beside
// it). The table's answer to that click (a click on the felt puts the
// table's windows away) leaves in sight what is up; the next click is an
// ordinary one.
//
// The player back after the main window went down with a notice that asks
// the player up (the boss key pressed while the notice had the keyboard, a
// minimise): the window manager restores the notice with the main window but
// gives the keyboard to the window the player activated (the table's task
// button, Alt+Tab), the main window. The keyboard's first arrival at the
// main window once it is back (or the report that it is back, the keyboard
// already there) hands the keyboard on to the newest such notice, as when it
// first came up, only while the keyboard is still in the main window. A
// notice the window manager brings back after the main window (mutter,
// marco, and openbox on a busy machine) takes it once its state says it is
// back (reported by the window system, or WM_STATE written normal).
//
// A message box shown beside the other program, shown as an ordinary window
// (above), keeps its block of the program's other windows until it is
// answered: through the main window's minimise (the boss key pressed in it,
// the window manager's minimise), through kwin_x11's box put away to wait,
// and the return, however the player comes back; the keyboard that arrives
// at another window of the program then goes on to the box.
//
// The main window brought back by the program for a new hand while the player
// is at another program (AskStateOnceBack) stays as it is and asks for the
// player's attention. Restored, it would come over that program and take its
// keyboard: openbox and xfwm4 give a window the keyboard as they map it back,
// kwin_x11 and marco restore it and then grant the activation Qt asks with
// the last time the program saw, which is no player's input and may well be
// newer than the player's last one there; metacity and mutter refuse that
// activation when it is older, so only there it stays behind. The request is
// made when the player is back, unless the player's own restore has made it
// already. The table brought up when the players are seated, after the player
// chose the table in the hall, comes up at once.
//
// ---- The keyboard back to the line ----------------------------------------------
//
// A window of the program that the player types nothing in (the chat history
// 聊天, a sheet, the history, the rules) and that the desktop gives the
// keyboard, rather than the player's click in it or the program's showing
// it, gives the keyboard back to the main window's typing line when that
// line had it as the main window lost the keyboard: a taskbar that activates
// a window's newest transient in its place (XFCE's, MATE's), a pager,
// Alt+Tab. The main window judges each arrival of the keyboard at such a
// window by what the X server told before it, in the order it told it, of
// the windows' maps and presses and of the keyboard's moves:
//
//   before the arrival at the window                   the keyboard
//   a press in it while it did not have the keyboard   stays: the player's click
//   its mapping, after the program showed it, and      stays: the window manager gives a
//   since then no arrival of the keyboard anywhere     window the program shows the keyboard
//   nor a press in a window the player types in
//   the program asked the keyboard for it (below)      stays
//   none of these, and the line had the keyboard       goes back: the main window asks to be
//   when the main window lost it                       activated, and its line has the
//                                                      keyboard again there
//
// These answers to the window manager's moves of the keyboard (the give-back
// and the press that asks the keyboard back) ask for the activation with the
// X server's time of the moment they ask (ActivateNow): the window manager
// moved the keyboard on keys or a click the program never received (Alt+Tab,
// a pager), stamped later than any event the program has seen, and the X
// server and the window managers refuse a move of the keyboard stamped
// earlier than the last one. The request goes out once that time comes back,
// and only while the keyboard is still in the window the program saw it
// arrive at (the give-back) or in one of the program's windows (the press),
// and the window is still shown and not minimised: a program behind the
// desktop (a busy machine) may answer an arrival the player has already left
// for another program or the boss key, and a request stamped with a time of
// now would then take the keyboard from where the player went.
//
// The program's other requests for the keyboard (a control given the focus
// after a quick phrase or a whisper, the table brought up when the players
// are seated) go through Qt, stamped with the last time the program saw:
// they follow the player's own click or key in the program, or the player's
// choice of a table in the hall. The time Qt stamps them with is the last
// the X server told the program, which a property change of its own keeps
// new: window managers that weigh it against the player's last input at
// another program grant it more often than not. So the program makes none
// on its own while the player is at another program: the table brought back
// for a new hand waits for the player (above).
//
// Under openbox, metacity, mutter, kwin_x11, xfwm4 and marco the press of a
// click in a window of the program reaches the program before the keyboard
// does, from another window of the program as from another program (the
// first of the two events the X server tells a press by, the pointing
// device's own, which no window manager holds; the program's pointer's,
// which Qt makes the click of, comes after the keyboard where the window
// manager holds the press to give the keyboard first, as mutter does). A window
// manager that gives a clicked window the keyboard before it lets the press
// through has the click's arrival judged before its press is known: the
// keyboard goes to the line, and the press in that window that follows asks
// the keyboard back for it. Either way the keyboard ends where the player put
// it, in whatever order the window manager answers.
//
// ---- Moves --------------------------------------------------------------------
//
// A window the player moves by its surface moves only while the pointer
// moves with the button that was pressed there held down, once it has gone
// further than the desktop's drag distance, by as much as it went since the
// press; the program moves it itself. A click or a tap (the press and the
// release back to back) moves nothing, and a move ends with the release of
// that button (or with the first move of the pointer that finds it up);
// another button pressed and released meanwhile changes nothing.
// (Asked of the window manager, a move that starts when the button is
// already up, as after a tap, goes on until the next click under most window
// managers.)
//
// A move counts from the window's place as the window system last told it.
// A window manager that holds a window at the screen's edge or off its
// panels (mutter, kwin_x11, metacity, marco) answers the program's move with
// the place the window already had, which Qt takes for no change: the widget
// and the form would keep the place asked for. So each time the window
// system tells a shown, ordinary, normal window its place (not the covering
// main window, nor a maximised or minimised one, whose place is not the
// form's), and the program has the window elsewhere while the X server has it
// at the told place, the window and the form take that place in (a move of
// the widget there, which asks the window manager for nothing, since that is
// where the window system last put it). A told place the X server has
// already gone past (the answer to an earlier move while later ones are on
// their way) is left to the answers that follow it. The press that starts a
// move takes the told place in the same way first: it may come with the
// answer, before the program has looked at it.
//
// ---- In a Wayland session -------------------------------------------------------
//
// The program runs through XWayland where it can (see the application), and
// all of the above holds there. On Qt's Wayland platform the compositor
// places the windows and stacks them: a window's place and a move asked by
// the program are not carried out, the requests to stay above reach no one,
// and the compositor reports no minimised state. A minimise the program
// asked for and the window system never confirmed is asked once more at
// most, not again at each state report (see Transitions), and the keyboard
// that comes back to a window of the program tells of the restore. The mark
// on the task button reaches no one there: the program asks it of an X11
// window manager, and off the X11 platform nothing is asked.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QSize>
#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <deque>
#include <optional>
#include <utility>
#include <vector>

namespace mj {

class Form;

// A modal window of the program that is to be answered first (a message
// box) shown as an ordinary window: until it is answered (a dialog's
// finish) or gone, the input to the program's other windows (the mouse, the
// keys, a close) is kept from them, as a modal window keeps it, and the
// keyboard that arrives at one of them goes on to the window. It holds
// through the window's going down with the main window and coming back
// (the window manager's minimise, the program putting the window away to
// wait for the player), which are no answer. A window to be answered that
// comes up after it (modal, or blocking the others itself) is answered
// first, as the newest modal window is. Once lifted, the window is modal
// again for its next showing.
class InputBlockedBut : public QObject {
public:
    explicit InputBlockedBut(QWidget* window);
    ~InputBlockedBut() override;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void Lift();
    // The keyboard in another of the program's windows goes to the window.
    void BringTheKeyboardOver();
    // Whether input to the top-level `window` goes through.
    bool Exempt(const QWidget* window) const;

    QPointer<QWidget> window_;
    Qt::WindowModality modality_;
};

class ManagedWindow : public QObject {
public:
    enum class State { Normal, MinimiseAsked, Minimised, WentDown, Maximised, MaximisedByThePlayer };

    ManagedWindow(Form& form, QWidget* window);
    ~ManagedWindow() override;
    ManagedWindow(const ManagedWindow&) = delete;
    ManagedWindow& operator=(const ManagedWindow&) = delete;

    State Now() const;
    // The form's WindowState: 0 normal, 1 minimised, 2 maximised.
    int16_t FormState() const;
    bool IsMain() const;
    // The main window as wide or as high as the screen, under a window
    // manager.
    bool CoversTheScreen() const;

    // ---- What the program asks
    // This window is the main window, which every other window belongs to.
    void MakeMain();
    // The size the program gives the form, in pixels.
    void SetAskedSize(QSize size) { askedSize_ = size; }
    // 0, 1 or 2 (checked by the form).
    void AskState(int16_t value);
    // Asks 0 or 2 of the main window now, or, while the player is at
    // another program, once the player is back (see Shown while the player
    // is elsewhere).
    void AskStateOnceBack(int16_t value);
    // Shows the window (before the form's first Resize).
    void Show();
    // The form hid the window.
    void Hidden();
    // Shows a window of the program that is no form's (a message box):
    // sized to its contents and, the first time, moved to the middle of the
    // main window (where it comes up, which the full view is judged on),
    // then shown in one of three ways (see Shown while the player is
    // elsewhere): at once above the main window while the player is at the
    // table; at once without the keyboard while the player is at another
    // program beside the table in full view, a modal window shown as an
    // ordinary one that blocks the program's other windows itself
    // (InputBlockedBut); or waiting for the player otherwise.
    static void ShowOwnWindow(QWidget* window);
    // Whether the player's latest press brought the player back: anything
    // waited for the player when it came (a window, or the main window's
    // restore for a new hand), or the keyboard was not in one of the
    // program's windows, as the X server had told its moves up to that
    // press (the player at another program, beside which what the table
    // showed came up at once). The click that brings the player back changes
    // nothing of the windows that are up.
    static bool PressBroughtThePlayerBack();
    void SetFrameless(bool value);
    void SetTakesKeyboard(bool value);
    void SetTopMost(bool value);
    // A window the player types nothing in: see The keyboard back to the
    // line above.
    void SetHoldsNoTyping(bool value) { holdsNoTyping_ = value; }
    // A notice that asks the player: it has the keyboard again when the
    // player comes back to the main window after it went down.
    void SetAsksThePlayer(bool value) { asksThePlayer_ = value; }
    // The press that calls this (on the window's own surface) may become a
    // move of the window: see Moves above.
    void StartDrag();
    int DragsStarted() const { return dragsStarted_; }
    // How many times the program has put its windows back in order after
    // the window manager's restacks (see The order of the windows).
    static int OrdersPutBack();

    // ---- What the window system reports
    // Whether a size the window system reports for the window is the form's.
    bool SizeIsTheForms() const;
    // Whether a place the window system reports for the window is the form's.
    bool PlaceIsTheForms() const { return !CoversTheScreen(); }
    // The window's state changed (`fromWindowSystem`: reported by it, not
    // asked by the program); false when the window is asked into its state
    // once more and the form takes no change.
    bool StateChanged(bool fromWindowSystem);

    // The form is taken away: no more requests, no more reports.
    void Dismantle();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    QWidget* Window() const { return window_.data(); }
    Qt::WindowStates QtState() const;
    void ChangeWindowFlag(Qt::WindowType flag, bool on);
    void SetWindowFlags(Qt::WindowFlags flags);
    void BelongToMainWindow();
    void CoverTheScreen();
    // Shows the window now, above the program's windows already shown; as
    // the window manager gives a window it maps, with the keyboard, or
    // without it.
    void Map(bool withTheKeyboard = true);
    static void ShowWithoutTheKeyboard(QWidget* window);
    // A window of the program that is no form's belongs to the main window
    // through the topmost of its mapped windows that stay on top, if any.
    static void BelongToTheTopWindow(QWidget* window);
    // A window of the program that is no form's waits for the player,
    // shown for the program but not mapped (see Shown while the player is
    // elsewhere).
    static void Wait(QWidget* window);
    // The main window goes down: the windows of the program that are no
    // form's go down with it, and wait.
    static void TakeDownTheOthersShown();
    // See Shown while the player is elsewhere above.
    static bool ThePlayerIsElsewhere();
    static bool InSightBesideAnotherProgram(const QRect& comesAt);
    static bool SomethingWaits();
    static void AskForTheAttentionWhileWaiting();
    static void AskForTheAttentionAgain();
    void StopWaiting();
    // The player is back, as the window system told the program when it
    // had told it `told` things (see TimesTold): the windows that waited
    // come up.
    static void ShowWhatWaited(uint64_t told);
    // The player chose the window (a press in it, the desktop gave it the
    // keyboard, the program showed it): it comes above the others of its
    // kind (see The order of the windows).
    void ChosenByThePlayer();
    void ForgetMinimiseNotAskedFor();
    // The keyboard moved to (`arrived`) or from one of the program's windows.
    void KeyboardMoved(WId window, bool arrived, uint64_t told);
    void TakeInARestoreNotReported();
    // The main window's: the keyboard arrived at `window` (see The player
    // back after the main window went down).
    void KeyboardBackAfterGoingDown(WId window);
    // The main window's: the newest notice up that asks the player takes
    // the keyboard, while it is still in the main window, once the window
    // manager has brought the notice back.
    void KeyboardToTheNotice();
    // The window manager wrote the window's state (WM_STATE).
    void ManagerStateChanged();
    // xfwm4 (see above).
    void KeepAboveThePanels(bool programHasTheKeyboard);
    void KeyboardArrivedAtTheMainWindow();
    void LowerOwnWindowsOntoTheMainWindow();
    // A window other than the main window that asks to stay on top.
    bool StaysOnTop() const;
    // The main window's (see The order of the windows above).
    void StackingChanged();
    void PlayerActed();
    void PutTheWindowsInOrder();
    // Where the window belongs in the order of the program's windows, lowest
    // first: the others, those shown since, those that stay on top.
    std::pair<int, uint64_t> PlaceInTheOrder() const;
    void TakeDownWhatWasLeftUp();
    // The main window's (see The keyboard back to the line above).
    void KeyboardBackToTheLine(WId window, bool arrived);
    void WindowMapped(WId window);
    void WindowUnmapped(WId window, uint64_t told);
    void PressedIn(WId window);
    bool TheLineHasTheFocus() const;
    void ActivateFor(WId window, WId whileIn);
    // The window the program shows, once shown.
    void ExpectTheKeyboardOnceMapped() { mapAsked_ = true; }
    // The form's window of that window system window; none when not one of
    // the program's.
    static ManagedWindow* OwnWindow(WId window);
    // The window and the form take in a place of the window's own area on
    // the screen (see Moves above).
    void TakeInThePlace(QPoint place);
    // The window system told the window its place (see Moves above).
    void TakeInTheAnsweredPlace();
    void Dragged(QPointF global, Qt::MouseButtons held);
    void EndDrag();

    Form& form_;
    QPointer<QWidget> window_;
    bool dismantled_ = false;
    QSize askedSize_;
    // The program's last request: 0, 1 or 2.
    int16_t asked_ = 0;
    // The window was asked into the minimised state once more since the
    // program asked (see StateChanged).
    bool askedAgain_ = false;
    // Which of the minimised states the window is in while Qt has it
    // minimised.
    State minimised_ = State::WentDown;
    // The window manager took the minimised window down (the keyboard left
    // it, or it was unmapped) after the program asked it minimised.
    bool downSinceAsked_ = false;
    // The window system's last report said the window was not minimised
    // while the window manager had it minimised (see StateChanged).
    bool notMinimisedTold_ = false;
    // What the window system had told the program (TimesTold) when the
    // program last asked a state.
    uint64_t askedAt_ = 0;
    // The main window asks to stay above the others (xfwm4).
    bool aboveThePanels_ = false;
    // The main window's answers to the window manager's restacks: a burst
    // of restacks is looked at SettleMs after its first, an answer is looked
    // at again LookAgainMs after it if nothing was restacked meanwhile, and
    // at most MostRaises answers are given within RaisesWithinMs (times
    // from sinceMade_).
    static constexpr int SettleMs = 30;
    static constexpr int LookAgainMs = 250;
    static constexpr std::size_t MostRaises = 3;
    static constexpr qint64 RaisesWithinMs = 1000;
    QTimer restackCheck_;
    QElapsedTimer sinceMade_;
    std::deque<qint64> raisedAt_;
    // When the window last asked to stay on top, in the order of all the
    // program's windows' asking.
    uint64_t topMostAsked_ = 0;
    // When the program last showed the window, in the order of all the
    // program's windows' showing, and whether it has stood above the
    // windows shown before it (or the player pressed in a window) since.
    uint64_t shownAsked_ = 0;
    bool placedSinceShown_ = true;
    // When the player last chose the window, in the order of all the
    // player's choices.
    uint64_t chosen_ = 0;
    // When the program showed the window while the player was at another
    // program, in the order of the showings; 0 when it does not wait.
    uint64_t waitingSince_ = 0;
    // The main window's state the program asked while the player was at
    // another program, to be asked once the player is back; -1 for none.
    int16_t restoreWaiting_ = -1;
    struct Drag {
        QPointF pressedAt;
        Qt::MouseButton button;
        QPoint startedAt;
        bool moving = false;
    };
    std::optional<Drag> drag_;
    int dragsStarted_ = 0;
    bool asksThePlayer_ = false;
    // The main window went down since the player was last back: the
    // keyboard's next arrival at it, once it is back, is the player's return.
    bool returnAwaited_ = false;
    // The player is back at the main window and a notice that asks is to
    // have the keyboard (KeyboardToTheNotice).
    bool noticeOwed_ = false;
    // The keyboard back to the line.
    bool holdsNoTyping_ = false;
    bool mapAsked_ = false;
    struct BackToTheLine {
        WId keyboardAt = 0;   // the program's window that has the keyboard
        WId mapped = 0;       // shown by the program, mapped, no arrival since
        WId pressed = 0;      // pressed while it did not have the keyboard
        WId asked = 0;        // the program asked the keyboard for it
        WId recalledFrom = 0; // the keyboard went from it back to the line
        bool lineHadIt = false;
    };
    BackToTheLine backToTheLine_;
};

} // namespace mj
