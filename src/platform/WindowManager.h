#pragma once

// What the forms ask of the X11 window system beyond Qt: the window manager
// that stacks the windows, and each time the X server gives the keyboard to
// one of the program's windows.

#include <QString>
#include <QWindow>

#include <functional>

namespace mj {

// The name the window manager gives itself (_NET_WM_NAME of the window that
// _NET_SUPPORTING_WM_CHECK names on the root window); empty without one, or
// off the X11 platform.
QString WindowManagerName();

// Calls `arrived` with the window each time the X server gives the keyboard
// to a top-level window of the program (a FocusIn the window manager caused,
// not a grab's start or end), also when that window had it a moment before:
// the keyboard going to another window and coming back within the moment Qt
// waits before it reports the program inactive is no change for Qt. Called
// once the event is handled; installed once for the application, a later
// call replaces the function.
void FollowKeyboardArrivals(std::function<void(WId)> arrived);

} // namespace mj
