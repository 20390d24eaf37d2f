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

#include <cstdint>
#include <string>

class QWidget;

namespace mjtest::Desktop {

// ---- Started by main ------------------------------------------------------

// Starts Xvfb with one screen of `size` ("WxH") and openbox on it (or the
// window manager MJ_TEST_WINDOW_MANAGER names, to try another), waits
// until the window manager has taken the screen, and points DISPLAY and
// QT_QPA_PLATFORM at it. False, with the reason, when either cannot start.
bool Start(const std::string& size, std::string* error);
// Ends the window manager and the X server this process started.
void Stop();
// Remembers why the desktop could not be had, for the tests to report.
void SetUnavailable(const QString& reason);

// ---- For the tests ----------------------------------------------------------

// Empty when the desktop runs and the application is on it; else why not.
QString Missing();

// A real click (press and release) of the left button at a screen point;
// returns once the window manager has handled it (what it raises or gives
// the keyboard to on a click is done).
void Click(QPoint global);
// A real move of the pointer to a screen point, no button held; returns
// once the window manager has handled it.
void MovePointer(QPoint global);
// The centre of a widget on the screen, where a player clicks it.
QPoint CentreOf(const QWidget* widget);
// Real key presses: each character of `text` (letters, digits and blanks),
// then nothing else. The keys go where the keyboard is once the window
// manager has handled what came before them (a window just shown has it
// when the window manager gave it the keyboard).
void Type(const QString& text);
// A real press and release of the Return key, as Type() presses keys.
void PressReturn();

// The window manager's stacking order of the client windows, bottom first.
QList<uint32_t> Stacking();
// The window the window manager made active; 0 when none.
uint32_t ActiveWindow();
// The X window id of a top-level widget.
uint32_t WindowOf(const QWidget* window);
// The part of the window (0 to 1) that is on the screen and not covered by
// any mapped window the window manager stacked above it; 0 when unmapped.
double InSight(const QWidget* window);
// The root window as the screen shows it.
QImage Screenshot();

} // namespace mjtest::Desktop
