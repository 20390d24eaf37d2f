#include "Desktop.h"

#include "TestSupport.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMargins>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <gtest/gtest.h>

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <sstream>
#include <vector>

namespace mjtest::Desktop {

namespace {

pid_t g_server = 0;
pid_t g_manager = 0;
QString g_unavailable;
std::string g_log;

// The ICCCM state of a minimised window (WM_STATE, WM_CHANGE_STATE).
constexpr uint32_t IconicState = 3;

// How long the X server and the window manager may take to come up on a
// busy machine.
constexpr int StartLimitMs = 60000;

// The folder the window manager keeps its settings in, this desktop's own.
std::string g_home;

// The mark in the environment of everything the desktop starts ("NAME=token",
// this desktop's own token), which whatever they start in turn inherits:
// what the window manager's message bus starts, and what leaves the process
// group it was started in, carries it too.
std::string g_mark;

// Starts `argv` with its output into the desktop log, in a process group of
// its own (so that what it starts in turn ends with it), with `env` added to
// its environment; the child ends with this process. Descriptors not marked
// close-on-exec stay open in it.
pid_t Spawn(const std::vector<std::string>& args, const std::vector<std::string>& env = {})
{
    const pid_t pid = fork();
    if (pid != 0)
        return pid;
    setpgid(0, 0);
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (!g_mark.empty())
        putenv(const_cast<char*>(g_mark.c_str()));
    for (const std::string& e : env)
        putenv(const_cast<char*>(e.c_str()));
    const int log = open(g_log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    if (log >= 0) {
        dup2(log, STDOUT_FILENO);
        dup2(log, STDERR_FILENO);
        close(log);
    }
    const int devnull = open("/dev/null", O_RDONLY);
    if (devnull >= 0)
        dup2(devnull, STDIN_FILENO);
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
}

std::string LogTail()
{
    std::ifstream in(g_log);
    std::stringstream all;
    all << in.rdbuf();
    const std::string text = all.str();
    return text.size() > 2000 ? text.substr(text.size() - 2000) : text;
}

// How the last process Exited() saw end ended, for failure messages.
std::string g_howItEnded;
// The last process Exited() waited for: its id is free again, and may soon
// be another program's, so nothing is sent to it any more.
pid_t g_waitedFor = 0;

bool Exited(pid_t pid)
{
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) != pid)
        return false;
    g_waitedFor = pid;
    g_howItEnded = WIFSIGNALED(status) ? "killed by signal " + std::to_string(WTERMSIG(status))
                                       : "exit code " + std::to_string(WEXITSTATUS(status));
    return true;
}

// ---- The guard ----------------------------------------------------------------
//
// What the desktop started is ended by Stop() when the test program ends as
// it should. A test program that a signal ends (its time limit's TERM, a
// KILL) never gets there: its children hear of it (PR_SET_PDEATHSIG), but
// not what they started in turn. dbus-run-session, told to end, leaves its
// bus (dbus-daemon) and what the bus started (at-spi-bus-launcher with a bus
// of its own, kglobalaccel5) running. The guard, a process of its own
// outside the test program's process tree, group and session, waits on a
// line (a socket) whose other end only the test program holds; the line
// closes when the test program ends, however it ends, and the guard then
// ends every process that carries the desktop's mark, the X server last,
// and removes the displays their servers left (see Display numbers below).
// Stop() closes the line itself and waits until the guard is done.
int g_guardLine = -1;
// The guard writes what it had to end or remove here; the pipe closes when
// it is done.
int g_guardReport = -1;

// The entries of a process's environment, as it started.
bool CarriesMark(const std::string& pid, const std::string& mark)
{
    const int fd = open(("/proc/" + pid + "/environ").c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    std::string environment;
    char buf[4096];
    for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;)
        environment.append(buf, static_cast<size_t>(n));
    close(fd);
    for (size_t at = 0; at < environment.size();) {
        size_t end = environment.find('\0', at);
        if (end == std::string::npos)
            end = environment.size();
        if (environment.compare(at, end - at, mark) == 0)
            return true;
        at = end + 1;
    }
    return false;
}

std::string ProcFile(pid_t pid, const char* name)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/" + name);
    std::string text;
    std::getline(in, text);
    return text;
}

// Still running: there, and neither a zombie nor dead.
bool Running(pid_t pid)
{
    const std::string stat = ProcFile(pid, "stat");
    const size_t close = stat.rfind(')');
    return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] != 'Z' && stat[close + 2] != 'X';
}

// Every process there is (each number in /proc).
std::vector<pid_t> Processes()
{
    std::vector<pid_t> found;
    DIR* proc = opendir("/proc");
    if (!proc)
        return found;
    while (const dirent* e = readdir(proc)) {
        const std::string name = e->d_name;
        if (!name.empty() && name.find_first_not_of("0123456789") == std::string::npos)
            found.push_back(static_cast<pid_t>(std::stol(name)));
    }
    closedir(proc);
    return found;
}

// A process of the group still runs: one that has ended waits, a zombie,
// until its parent (init, for what lost its own) collects it, which may take
// a second or more, and does nothing meanwhile.
bool GroupRunning(pid_t group)
{
    for (const pid_t pid : Processes()) {
        // pid (comm) state ppid pgrp ...
        const std::string stat = ProcFile(pid, "stat");
        const size_t close = stat.rfind(')');
        if (close == std::string::npos || close + 2 >= stat.size() || stat[close + 2] == 'Z' || stat[close + 2] == 'X')
            continue;
        std::istringstream fields(stat.substr(close + 3));
        pid_t parent = 0, pgrp = 0;
        if (fields >> parent >> pgrp && pgrp == group)
            return true;
    }
    return false;
}

// Ends a program started in a process group of its own, with all it
// started: asked to end, then, after three seconds, killed; returns once
// nothing of the group runs (or three seconds more have passed). A program
// already waited for is left be: its id may be another's by now.
void EndGroup(pid_t group)
{
    if (group <= 0 || group == g_waitedFor)
        return;
    const auto gone = [group] {
        for (int waited = 0; GroupRunning(group); waited += 10) {
            if (waited >= 3000)
                return false;
            usleep(10000);
        }
        return true;
    };
    kill(-group, SIGTERM);
    waitpid(group, nullptr, 0);
    if (!gone()) {
        kill(-group, SIGKILL);
        gone();
    }
}

// The running processes that carry the mark (a zombie's environment reads
// empty), the guard itself left out.
std::vector<pid_t> Marked(const std::string& mark)
{
    std::vector<pid_t> found;
    for (const pid_t pid : Processes())
        if (pid != getpid() && CarriesMark(std::to_string(pid), mark))
            found.push_back(pid);
    return found;
}

// Ends every process that carries the mark: first all but the X server,
// then the X server (a window manager whose X server goes away first may
// start itself again), each asked to end and, a second later, killed;
// again until none is left, since what ends may have started more. Returns
// what it ended, for the report.
std::string EndMarked(const std::string& mark)
{
    std::string ended;
    for (const bool server : {false, true}) {
        for (int round = 0; round < 20; ++round) {
            std::vector<pid_t> left;
            for (const pid_t pid : Marked(mark))
                if ((ProcFile(pid, "comm") == "Xvfb") == server)
                    left.push_back(pid);
            if (left.empty())
                break;
            const auto signalThoseLeft = [&left](int signal) {
                for (const pid_t pid : left)
                    if (Running(pid))
                        kill(pid, signal);
                for (int waited = 0; waited < 1000 && std::any_of(left.begin(), left.end(), Running); waited += 10)
                    usleep(10000);
            };
            for (const pid_t pid : left)
                ended += (ended.empty() ? "" : ", ") + ProcFile(pid, "comm") + " (" + std::to_string(pid) + ")";
            signalThoseLeft(SIGTERM);
            signalThoseLeft(SIGKILL);
        }
    }
    return ended;
}

// ---- Display numbers ------------------------------------------------------------
//
// A display number is taken with a lock file (/tmp/.X<n>-lock, the holder's
// process id in it) and a socket (/tmp/.X11-unix/X<n>), both removed by the
// holder as it ends. (Xvfb, told to choose its number itself with
// -displayfd, takes no lock file and removes its socket as it ends.) Under
// the Wayland compositor mutter holds two, its XWayland's and the one of its
// own services, and removes them only when it is asked to end alone: ended
// together with its process group (its XWayland, its message bus, all told
// to end at once) or with the X server it shows its screen on, it leaves
// both behind, as does any holder killed, and each such number stays taken.
// So the holders of the desktop's displays are asked to end first, alone,
// and what they left all the same is removed once they have ended: a lock
// file that still names the process of the desktop's that took it, now
// gone, with the socket of its number; never another program's.
struct HeldDisplay {
    int number;
    pid_t holder;
};

std::string LockFile(int number)
{
    return "/tmp/.X" + std::to_string(number) + "-lock";
}

// The process a display's lock file names; 0 when there is none.
pid_t LockHolder(int number)
{
    std::ifstream in(LockFile(number));
    long pid = 0;
    return in >> pid && pid > 0 ? static_cast<pid_t>(pid) : 0;
}

// The display numbers that running processes with the mark hold.
std::vector<HeldDisplay> HeldDisplays(const std::string& mark)
{
    std::vector<HeldDisplay> held;
    if (mark.empty())
        return held;
    DIR* tmp = opendir("/tmp");
    if (!tmp)
        return held;
    while (const dirent* e = readdir(tmp)) {
        // ".X<n>-lock"
        const std::string name = e->d_name;
        const std::string prefix = ".X", suffix = "-lock";
        if (name.size() <= prefix.size() + suffix.size() || name.compare(0, prefix.size(), prefix) != 0
            || name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
            continue;
        const std::string digits = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
        if (digits.size() > 6 || digits.find_first_not_of("0123456789") != std::string::npos)
            continue;
        const int number = std::stoi(digits);
        const pid_t holder = LockHolder(number);
        if (holder > 0 && Running(holder) && CarriesMark(std::to_string(holder), mark))
            held.push_back({number, holder});
    }
    closedir(tmp);
    return held;
}

// Asks each holder of a display but the X server (Xvfb, which the desktop
// ends last) to end, alone, and returns once they have (or ten seconds have
// passed): so asked, mutter ends its XWayland and removes its displays.
// Only holders HeldDisplays() has just found running are asked.
void EndHoldersAlone(const std::vector<HeldDisplay>& held)
{
    std::vector<pid_t> holders;
    for (const HeldDisplay& d : held)
        if (ProcFile(d.holder, "comm") != "Xvfb" && std::find(holders.begin(), holders.end(), d.holder) == holders.end())
            holders.push_back(d.holder);
    for (const pid_t pid : holders)
        kill(pid, SIGTERM);
    for (int waited = 0; waited < 10000 && std::any_of(holders.begin(), holders.end(), Running); waited += 10)
        usleep(10000);
}

// Removes the lock file and the socket of each display whose holder has
// ended and whose lock file still names it (the socket first: once the lock
// file has gone, the number may be another server's); returns the numbers
// removed, for the report.
std::string RemoveLeftDisplays(const std::vector<HeldDisplay>& held)
{
    std::string removed;
    for (const HeldDisplay& d : held) {
        if (Running(d.holder) || LockHolder(d.number) != d.holder)
            continue;
        unlink(("/tmp/.X11-unix/X" + std::to_string(d.number)).c_str());
        unlink(LockFile(d.number).c_str());
        removed += (removed.empty() ? ":" : ", :") + std::to_string(d.number);
    }
    return removed;
}

// The displays as the test program tells them to the guard: "<number>
// <holder>" lines.
std::string Told(const std::vector<HeldDisplay>& held)
{
    std::string text;
    for (const HeldDisplay& d : held)
        text += std::to_string(d.number) + " " + std::to_string(d.holder) + "\n";
    return text;
}

std::vector<HeldDisplay> FromTold(const std::string& text)
{
    std::vector<HeldDisplay> held;
    std::istringstream lines(text);
    HeldDisplay d{};
    while (lines >> d.number >> d.holder)
        held.push_back(d);
    return held;
}

// Starts the guard and gives the desktop its mark; without a guard (no line
// or process to be had) the desktop goes without.
void StartGuard()
{
    std::random_device random;
    g_mark = "MJ_TEST_DESKTOP_OF=" + std::to_string(getpid()) + "-" + std::to_string(random()) + "-"
        + std::to_string(random());
    // The line is a socket, so that telling a guard that has gone (see
    // TellTheGuard) fails rather than ends the test program (SIGPIPE).
    int line[2], report[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, line) != 0)
        return;
    if (pipe2(report, O_CLOEXEC) != 0) {
        close(line[0]);
        close(line[1]);
        return;
    }
    const pid_t first = fork();
    if (first == 0) {
        // Out of the test program's session and process group, and, its
        // first child gone, out of its process tree: what ends the test
        // program and all it started (a time limit that ends a process tree
        // or group, a terminal's Ctrl+C) leaves the guard be.
        setsid();
        if (fork() != 0)
            _exit(0);
        close(line[1]);
        close(report[0]);
        for (const int s : {SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGPIPE})
            signal(s, SIG_IGN);
        const int devnull = open("/dev/null", O_RDWR);
        if (devnull >= 0) {
            dup2(devnull, STDIN_FILENO);
            dup2(devnull, STDOUT_FILENO);
            dup2(devnull, STDERR_FILENO);
            close(devnull);
        }
        // What the test program tells the guard: the displays its desktop
        // holds, as they come up.
        std::string told;
        char buf[256];
        for (ssize_t n; (n = read(line[0], buf, sizeof buf)) != 0;) {
            if (n > 0)
                told.append(buf, static_cast<size_t>(n));
            else if (errno != EINTR)
                break;
        }
        // Those a holder still runs for are asked to end alone first; what
        // the holders left, those told and those found now, goes once
        // everything has ended.
        const std::vector<HeldDisplay> running = HeldDisplays(g_mark);
        std::vector<HeldDisplay> held = FromTold(told);
        held.insert(held.end(), running.begin(), running.end());
        EndHoldersAlone(running);
        const std::string ended = EndMarked(g_mark);
        const std::string removed = RemoveLeftDisplays(held);
        std::string said;
        if (!ended.empty())
            said = "running: " + ended + "; ended now";
        if (!removed.empty())
            said += (said.empty() ? "" : "; ") + std::string("the displays ") + removed
                + " of servers that had ended; removed";
        if (!said.empty() && write(report[1], said.data(), said.size()) < 0)
            _exit(1);
        _exit(0);
    }
    close(line[0]);
    close(report[1]);
    if (first < 0) {
        close(line[1]);
        close(report[0]);
        return;
    }
    waitpid(first, nullptr, 0);
    g_guardLine = line[1];
    g_guardReport = report[0];
}

// Tells the guard the displays the desktop holds now, for it to remove what
// their holders leave when the test program ends before Stop().
void TellTheGuard()
{
    if (g_guardLine < 0)
        return;
    const std::string text = Told(HeldDisplays(g_mark));
    for (size_t at = 0; at < text.size();) {
        const ssize_t n = send(g_guardLine, text.data() + at, text.size() - at, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        at += static_cast<size_t>(n);
    }
}

// Sets the guard to work and returns once it is done (or has taken a minute);
// what it had to end or remove, empty when nothing was left.
std::string EndGuard()
{
    if (g_guardLine < 0)
        return std::string();
    close(g_guardLine);
    g_guardLine = -1;
    std::string ended;
    pollfd pfd{g_guardReport, POLLIN, 0};
    char buf[512];
    for (ssize_t n; poll(&pfd, 1, StartLimitMs) > 0 && (n = read(g_guardReport, buf, sizeof buf)) > 0;)
        ended.append(buf, static_cast<size_t>(n));
    close(g_guardReport);
    g_guardReport = -1;
    return ended;
}

xcb_atom_t Atom(xcb_connection_t* c, const char* name)
{
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&free)> r(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(strlen(name)), name), nullptr), free);
    return r ? r->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

// The window ids a root property holds (type WINDOW, format 32).
std::vector<uint32_t> RootWindows(xcb_connection_t* c, xcb_window_t root, const char* property)
{
    std::vector<uint32_t> ids;
    std::unique_ptr<xcb_get_property_reply_t, decltype(&free)> r(
        xcb_get_property_reply(c, xcb_get_property(c, 0, root, Atom(c, property), XCB_ATOM_WINDOW, 0, 4096), nullptr),
        free);
    if (!r || r->format != 32)
        return ids;
    const auto* v = static_cast<const uint32_t*>(xcb_get_property_value(r.get()));
    ids.assign(v, v + xcb_get_property_value_length(r.get()) / 4);
    return ids;
}

// The helpers' own connection to the desktop's X server.
struct Connection {
    xcb_connection_t* c = nullptr;
    xcb_screen_t* screen = nullptr;
};

Connection& X()
{
    static Connection x;
    if (!x.c) {
        x.c = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(x.c) == 0)
            x.screen = xcb_setup_roots_iterator(xcb_get_setup(x.c)).data;
    }
    return x;
}

// Under a Wayland compositor (see ManagerCommand) the X server the desktop
// started (Xvfb) shows the compositor's window, the screen the player sees,
// and takes the player's input, which goes through the compositor; the
// program's X11 windows are on the compositor's XWayland (DISPLAY, X()).
// Empty under an X11 window manager.
std::string g_screenDisplay;

// The connection the player's clicks and keys go in through and the screen
// is read from: X() but under a Wayland compositor.
Connection& ScreenServer()
{
    static Connection outer;
    if (g_screenDisplay.empty())
        return X();
    if (!outer.c) {
        outer.c = xcb_connect(g_screenDisplay.c_str(), nullptr);
        if (xcb_connection_has_error(outer.c) == 0)
            outer.screen = xcb_setup_roots_iterator(xcb_get_setup(outer.c)).data;
    }
    return outer;
}

void Fake(uint8_t type, uint8_t detail, int16_t x = 0, int16_t y = 0)
{
    Connection& x0 = ScreenServer();
    xcb_test_fake_input(x0.c, type, detail, XCB_CURRENT_TIME, x0.screen->root, x, y, 0);
}

// The application's requests so far (a move of one of its windows) have
// been taken by the X server. The server takes each connection's requests in
// an order of its own: a request made on another connection after them (the
// probe of the window manager) could otherwise reach the window manager
// first.
void TheApplicationsRequestsTaken()
{
    if (auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr)
        free(xcb_get_input_focus_reply(x11->connection(), xcb_get_input_focus(x11->connection()), nullptr));
}

void Flush()
{
    // A round trip: the server has taken every request before this returns.
    if (!g_screenDisplay.empty())
        free(xcb_get_input_focus_reply(ScreenServer().c, xcb_get_input_focus(ScreenServer().c), nullptr));
    free(xcb_get_input_focus_reply(X().c, xcb_get_input_focus(X().c), nullptr));
}

// A 32-bit property of a window; empty when it has none.
std::vector<uint32_t> Property32(xcb_window_t w, xcb_atom_t property, xcb_atom_t type)
{
    Connection& x = X();
    std::vector<uint32_t> values;
    std::unique_ptr<xcb_get_property_reply_t, decltype(&free)> r(
        xcb_get_property_reply(x.c, xcb_get_property(x.c, 0, w, property, type, 0, 64), nullptr), free);
    if (!r || r->format != 32)
        return values;
    const auto* v = static_cast<const uint32_t*>(xcb_get_property_value(r.get()));
    values.assign(v, v + xcb_get_property_value_length(r.get()) / 4);
    return values;
}

void SetProperty32(xcb_window_t w, const char* property, xcb_atom_t type, const std::vector<uint32_t>& values)
{
    Connection& x = X();
    xcb_change_property(x.c, XCB_PROP_MODE_REPLACE, w, Atom(x.c, property), type, 32,
                        static_cast<uint32_t>(values.size()), values.data());
}

// The panels a desktop has: a dock at the top and one at the bottom of the
// screen, each keeping PanelHeight pixels of it for itself (its strut). The
// small window at the top panel's corner is the probe by which the helpers
// know when the window manager has caught up with them (below).
xcb_window_t g_probe = XCB_WINDOW_NONE;
uint16_t g_probeSize = 1;

xcb_window_t Dock(int16_t y, uint16_t width, uint16_t height, uint32_t colour, const std::vector<uint32_t>& strut)
{
    Connection& x = X();
    const xcb_window_t w = xcb_generate_id(x.c);
    const uint32_t values[] = {colour, XCB_EVENT_MASK_STRUCTURE_NOTIFY};
    xcb_create_window(x.c, XCB_COPY_FROM_PARENT, w, x.screen->root, 0, y, width, height, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK,
                      values);
    SetProperty32(w, "_NET_WM_WINDOW_TYPE", XCB_ATOM_ATOM, {Atom(x.c, "_NET_WM_WINDOW_TYPE_DOCK")});
    SetProperty32(w, "_NET_WM_DESKTOP", XCB_ATOM_CARDINAL, {0xFFFFFFFF});
    if (!strut.empty()) {
        SetProperty32(w, "_NET_WM_STRUT", XCB_ATOM_CARDINAL, {strut.begin(), strut.begin() + 4});
        SetProperty32(w, "_NET_WM_STRUT_PARTIAL", XCB_ATOM_CARDINAL, strut);
    }
    // Never given the keyboard: WM_HINTS with input False.
    SetProperty32(w, "WM_HINTS", Atom(x.c, "WM_HINTS"), {1, 0, 0, 0, 0, 0, 0, 0, 0});
    // Where it stands and how large it is, as the user set them (as a
    // panel's own settings do): WM_NORMAL_HINTS with a user- and
    // program-specified position and size. A window manager places a window
    // without a position of its own like any other (openbox by its placement
    // policy, kwin_x11 by its own), dock or not; with one it keeps the
    // window where it asks.
    constexpr uint32_t UserPosition = 1, UserSize = 2, ProgramPosition = 4, ProgramSize = 8;
    std::vector<uint32_t> hints(18, 0);
    hints[0] = UserPosition | UserSize | ProgramPosition | ProgramSize;
    hints[1] = 0;
    hints[2] = static_cast<uint32_t>(y);
    hints[3] = width;
    hints[4] = height;
    SetProperty32(w, "WM_NORMAL_HINTS", XCB_ATOM_WM_SIZE_HINTS, hints);
    xcb_map_window(x.c, w);
    return w;
}

std::vector<xcb_window_t> g_panels;

void OpenPanels()
{
    Connection& x = X();
    const uint16_t w = x.screen->width_in_pixels, h = x.screen->height_in_pixels;
    const uint32_t right = w - 1u;
    g_panels.push_back(Dock(0, w, PanelHeight, 0x303848, {0, 0, PanelHeight, 0, 0, 0, 0, 0, 0, right, 0, 0}));
    g_panels.push_back(Dock(static_cast<int16_t>(h - PanelHeight), w, PanelHeight, 0x303848,
                            {0, 0, 0, PanelHeight, 0, 0, 0, 0, 0, 0, 0, right}));
    g_probe = Dock(0, g_probeSize, g_probeSize, 0x303848, {});
    g_panels.push_back(g_probe);
    xcb_flush(x.c);
}

void MapPanelsAgain()
{
    Connection& x = X();
    for (xcb_window_t w : g_panels)
        xcb_unmap_window(x.c, w);
    for (xcb_window_t w : g_panels)
        xcb_map_window(x.c, w);
    xcb_flush(x.c);
}

// The work area the window manager publishes for the first desktop.
QRect WorkArea(xcb_atom_t workarea)
{
    const std::vector<uint32_t> v = Property32(X().screen->root, workarea, XCB_ATOM_CARDINAL);
    if (v.size() < 4)
        return QRect();
    return QRect(static_cast<int>(v[0]), static_cast<int>(v[1]), static_cast<int>(v[2]), static_cast<int>(v[3]));
}

// Returns once the window manager has handled every event the server gave
// it before now (the clicks and keys sent so far among them): the probe, a
// window it manages, asks it for another size, and it answers that request
// in the order of its events. An answer is known by the size it gives the
// probe, a size of its own for each of ProbeSizes requests in a row: a
// window manager may answer one request twice (marco with a notice of the
// size the probe had and the resize later, kwin_x11 with one of its own
// besides the X server's), and the second answer, come after the next
// request was sent, would be taken for the answer to that one before the
// window manager had handled what came before it (a click's press among
// them). False when no answer came. The events the tests' connection takes
// meanwhile go to `seen`, if given. What the application has asked so far
// (the moves of a window it drags) is among what the window manager has
// handled: it reaches the X server before the probe's request.
constexpr uint16_t ProbeSizes = 4;

bool SyncWithWindowManager(const std::function<void(const xcb_generic_event_t*)>& seen = {})
{
    TheApplicationsRequestsTaken();
    Connection& x = X();
    if (g_probe == XCB_WINDOW_NONE)
        return false;
    while (xcb_generic_event_t* e = xcb_poll_for_event(x.c)) {
        if (seen)
            seen(e);
        free(e);
    }
    g_probeSize = static_cast<uint16_t>(g_probeSize % ProbeSizes + 1);
    const uint32_t size[] = {g_probeSize, g_probeSize};
    xcb_configure_window(x.c, g_probe, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, size);
    xcb_flush(x.c);
    pollfd pfd{xcb_get_file_descriptor(x.c), POLLIN, 0};
    for (;;) {
        while (xcb_generic_event_t* e = xcb_poll_for_event(x.c)) {
            const auto* c = reinterpret_cast<xcb_configure_notify_event_t*>(e);
            const bool answered = (e->response_type & 0x7F) == XCB_CONFIGURE_NOTIFY && c->window == g_probe
                && c->width == g_probeSize && c->height == g_probeSize;
            if (seen)
                seen(e);
            free(e);
            if (answered)
                return true;
        }
        if (poll(&pfd, 1, StartLimitMs) <= 0)
            return false;
    }
}

// A compositing window manager (mutter among them) shows the windows as a
// scene of its own, which it brings up to date with what it has handled
// (the stacking, what the windows have drawn) when it next draws the
// screen, and finds the window a click is on in that scene. A click that
// comes before it has drawn goes to what was there before: a panel under
// the table, or nothing. The paint probe, a pixel at the screen's bottom
// right corner above every window, changes colour; once the screen shows
// the new colour, the window manager has drawn after everything it had
// handled before.
xcb_window_t g_paintProbe = XCB_WINDOW_NONE;
uint32_t g_paintColour = 0x303848;

void OpenPaintProbe()
{
    Connection& x = X();
    g_paintProbe = xcb_generate_id(x.c);
    const uint32_t values[] = {g_paintColour, 1};
    xcb_create_window(x.c, XCB_COPY_FROM_PARENT, g_paintProbe, x.screen->root,
                      static_cast<int16_t>(x.screen->width_in_pixels - 1),
                      static_cast<int16_t>(x.screen->height_in_pixels - 1), 1, 1, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      XCB_COPY_FROM_PARENT, XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
    xcb_map_window(x.c, g_paintProbe);
    xcb_flush(x.c);
}

uint32_t ScreenPixel(int16_t left, int16_t top)
{
    Connection& x = ScreenServer();
    std::unique_ptr<xcb_get_image_reply_t, decltype(&free)> r(
        xcb_get_image_reply(x.c, xcb_get_image(x.c, XCB_IMAGE_FORMAT_Z_PIXMAP, x.screen->root, left, top, 1, 1, ~0u),
                            nullptr),
        free);
    uint32_t pixel = 0;
    if (r && xcb_get_image_data_length(r.get()) >= 4)
        memcpy(&pixel, xcb_get_image_data(r.get()), 4);
    return pixel & 0xFFFFFF;
}

// Returns once the screen shows what the window manager had handled when
// it was called (a window manager that does not composite shows it at
// once); gives up after a second: then nothing is known.
void WaitForPaint()
{
    if (g_paintProbe == XCB_WINDOW_NONE)
        return;
    Connection& x = X();
    g_paintColour = g_paintColour == 0x303848 ? 0x303849 : 0x303848;
    const uint32_t above = XCB_STACK_MODE_ABOVE;
    xcb_configure_window(x.c, g_paintProbe, XCB_CONFIG_WINDOW_STACK_MODE, &above);
    xcb_change_window_attributes(x.c, g_paintProbe, XCB_CW_BACK_PIXEL, &g_paintColour);
    xcb_clear_area(x.c, 0, g_paintProbe, 0, 0, 0, 0);
    xcb_flush(x.c);
    const auto left = static_cast<int16_t>(x.screen->width_in_pixels - 1);
    const auto top = static_cast<int16_t>(x.screen->height_in_pixels - 1);
    QElapsedTimer waited;
    waited.start();
    while (ScreenPixel(left, top) != g_paintColour && waited.elapsed() < 1000) {
        pollfd none{-1, 0, 0};
        poll(&none, 0, 2);
    }
}

xcb_keycode_t KeycodeOf(uint32_t keysym)
{
    Connection& x = ScreenServer();
    const xcb_setup_t* setup = xcb_get_setup(x.c);
    const int first = setup->min_keycode;
    const int count = setup->max_keycode - first + 1;
    std::unique_ptr<xcb_get_keyboard_mapping_reply_t, decltype(&free)> r(
        xcb_get_keyboard_mapping_reply(x.c, xcb_get_keyboard_mapping(x.c, setup->min_keycode, static_cast<uint8_t>(count)),
                                       nullptr),
        free);
    if (!r)
        return 0;
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(r.get());
    const int per = r->keysyms_per_keycode;
    for (int k = 0; k < count; ++k)
        if (per > 0 && syms[k * per] == keysym)
            return static_cast<xcb_keycode_t>(first + k);
    return 0;
}

void Key(uint32_t keysym)
{
    const xcb_keycode_t code = KeycodeOf(keysym);
    Fake(XCB_KEY_PRESS, code);
    Fake(XCB_KEY_RELEASE, code);
    Flush();
}

struct Placement {
    QRect rect;
    bool viewable = false;
};

// The window's rectangle on the root window; for a top-level frame of the
// window manager also what it covers.
Placement PlacedOf(xcb_window_t w)
{
    Connection& x = X();
    Placement p;
    std::unique_ptr<xcb_get_geometry_reply_t, decltype(&free)> g(
        xcb_get_geometry_reply(x.c, xcb_get_geometry(x.c, w), nullptr), free);
    std::unique_ptr<xcb_translate_coordinates_reply_t, decltype(&free)> t(
        xcb_translate_coordinates_reply(x.c, xcb_translate_coordinates(x.c, w, x.screen->root, 0, 0), nullptr), free);
    std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&free)> a(
        xcb_get_window_attributes_reply(x.c, xcb_get_window_attributes(x.c, w), nullptr), free);
    if (!g || !t || !a)
        return p;
    p.rect = QRect(t->dst_x, t->dst_y, g->width + 2 * g->border_width, g->height + 2 * g->border_width);
    p.viewable = a->map_state == XCB_MAP_STATE_VIEWABLE;
    return p;
}

// The child of the root that holds `w`: the window manager's frame around it.
xcb_window_t FrameOf(xcb_window_t w)
{
    Connection& x = X();
    for (int depth = 0; depth < 16; ++depth) {
        std::unique_ptr<xcb_query_tree_reply_t, decltype(&free)> r(
            xcb_query_tree_reply(x.c, xcb_query_tree(x.c, w), nullptr), free);
        if (!r || r->parent == x.screen->root || r->parent == XCB_WINDOW_NONE)
            return w;
        w = r->parent;
    }
    return w;
}

} // namespace

std::string Manager()
{
    const char* chosen = getenv("MJ_TEST_WINDOW_MANAGER");
    return chosen && *chosen ? chosen : "openbox";
}

namespace {

// The window manager's command line as its desktop starts it, under a
// message bus of its own (xfwm4 reads its settings through one, marco and
// metacity look for their desktop's services on it). Compositing is left
// off where it can be (xfwm4 here, kwin_x11 through KWIN_COMPOSE); mutter
// runs as an X11 window manager. The desktop's own helpers that the bus
// starts (kwin_x11's shortcut service, which takes Alt+Tab) are Qt programs
// and go on the X server, whatever platform the tests' own Qt is told of.
std::vector<std::string> ManagerCommand(const std::string& manager)
{
    std::vector<std::string> args{"dbus-run-session", "--"};
    if (manager == "openbox")
        args.insert(args.end(), {"openbox", "--sm-disable"});
    else if (manager == "mutter")
        args.insert(args.end(), {"mutter", "--x11", "--replace", "--sm-disable"});
    else if (manager == WaylandCompositor)
        // GNOME's compositor in a Wayland session, nested in a window on the
        // desktop's X server, the size of its screen; it starts XWayland.
        args.insert(args.end(), {"mutter", "--wayland", "--nested", "--sm-disable", "--wayland-display=wayland-mj"});
    else if (manager == "kwin_x11")
        args.insert(args.end(), {"kwin_x11", "--replace"});
    else if (manager == "xfwm4")
        args.insert(args.end(), {"xfwm4", "--replace", "--compositor=off", "--sm-client-disable"});
    else if (manager == "marco" || manager == "metacity")
        args.insert(args.end(), {manager, "--replace", "--sm-disable"});
    else
        args.push_back(manager);
    return args;
}

// Where the window manager shows the panels that are not on the screen's
// top and bottom rows, all across it, as a player's panels are; empty when
// both are there.
std::string PanelsOffTheirEdges()
{
    Connection& x = X();
    const int w = x.screen->width_in_pixels, h = x.screen->height_in_pixels;
    const struct {
        const char* name;
        QRect edge;
    } panels[] = {{"top", QRect(0, 0, w, PanelHeight)}, {"bottom", QRect(0, h - PanelHeight, w, PanelHeight)}};
    std::string off;
    for (size_t i = 0; i < 2 && i < g_panels.size(); ++i) {
        const Placement shown = PlacedOf(g_panels[i]);
        if (!shown.viewable || shown.rect != panels[i].edge)
            off += std::string(off.empty() ? "" : "; ") + "put the " + panels[i].name + " panel at "
                + Described(shown.rect) + (shown.viewable ? "" : " unmapped") + ", not on the screen's "
                + panels[i].name + " rows (" + Described(panels[i].edge) + ")";
    }
    return off;
}

} // namespace

namespace {

// The size of the desktop's screen ("WxH").
std::string g_size;

// The Wayland compositor's runtime folder (its socket, XWayland's
// authority file), the desktop's own.
std::string RuntimeFolder()
{
    return g_home + "/run";
}

// Under the Wayland compositor: waits until it has started XWayland, then
// points DISPLAY, XAUTHORITY, WAYLAND_DISPLAY, XDG_RUNTIME_DIR and
// XDG_SESSION_TYPE at that session, as a Wayland session's programs find
// them, and connects the helpers to XWayland. `logFrom` is where the
// compositor's part of the desktop's log starts.
bool JoinTheWaylandSession(std::streamoff logFrom, std::string* error)
{
    const std::string said = "Using public X11 display :";
    std::string number;
    for (int waited = 0; number.empty(); waited += 100) {
        std::ifstream in(g_log);
        in.seekg(logFrom);
        std::string line;
        while (std::getline(in, line))
            if (const size_t at = line.find(said); at != std::string::npos)
                number = std::to_string(std::atoi(line.c_str() + at + said.size()));
        if (!number.empty())
            break;
        if (Exited(g_manager) || waited > StartLimitMs) {
            *error = "mutter did not start XWayland: " + LogTail();
            return false;
        }
        pollfd none{-1, 0, 0};
        poll(&none, 0, 100);
    }
    std::string authority;
    for (const auto& entry : std::filesystem::directory_iterator(RuntimeFolder()))
        if (entry.path().filename().string().rfind(".mutter-Xwaylandauth.", 0) == 0)
            authority = entry.path().string();
    if (authority.empty()) {
        *error = "mutter left no XWayland authority file in " + RuntimeFolder();
        return false;
    }
    if (X().c)
        xcb_disconnect(X().c);
    X() = Connection{};
    setenv("DISPLAY", (":" + number).c_str(), 1);
    setenv("XAUTHORITY", authority.c_str(), 1);
    setenv("WAYLAND_DISPLAY", "wayland-mj", 1);
    setenv("XDG_RUNTIME_DIR", RuntimeFolder().c_str(), 1);
    setenv("XDG_SESSION_TYPE", "wayland", 1);
    if (!X().screen) {
        *error = "no connection to XWayland on :" + number + ": " + LogTail();
        return false;
    }
    return true;
}

} // namespace

// Starts the window manager and opens the panels; false, with the reason,
// when the window manager does not take the screen and the panels.
static bool StartManager(const std::string& manager, std::string* error)
{
    std::vector<std::string> env{"HOME=" + g_home, "XDG_CONFIG_HOME=" + g_home + "/config",
                                 "XDG_CACHE_HOME=" + g_home + "/cache", "XDG_DATA_HOME=" + g_home + "/data",
                                 "KWIN_COMPOSE=N", "KDE_DEBUG=1", "QT_QPA_PLATFORM=xcb"};
    const bool wayland = manager == WaylandCompositor;
    std::streamoff logFrom = 0;
    if (wayland) {
        mkdir(RuntimeFolder().c_str(), 0700);
        env.insert(env.end(), {"DISPLAY=" + g_screenDisplay, "XDG_RUNTIME_DIR=" + RuntimeFolder(),
                               "MUTTER_DEBUG_DUMMY_MODE_SPECS=" + g_size, "XDG_SESSION_TYPE=wayland"});
        std::ifstream in(g_log, std::ios::ate);
        logFrom = in ? static_cast<std::streamoff>(in.tellg()) : 0;
    }
    // (KDE_DEBUG keeps kwin_x11's crash handler from starting it again when
    // it ends with its X server: see Stop.)
    g_manager = Spawn(ManagerCommand(manager), env);
    if (wayland && !JoinTheWaylandSession(logFrom, error))
        return false;
    Connection& x = X();
    // The window manager has taken the screen once it names itself on the
    // root window.
    const xcb_atom_t check = Atom(x.c, "_NET_SUPPORTING_WM_CHECK");
    const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(x.c, x.screen->root, XCB_CW_EVENT_MASK, &events);
    pollfd xfd{xcb_get_file_descriptor(x.c), POLLIN, 0};
    for (int waited = 0;; waited += 250) {
        std::unique_ptr<xcb_get_property_reply_t, decltype(&free)> r(
            xcb_get_property_reply(x.c, xcb_get_property(x.c, 0, x.screen->root, check, XCB_ATOM_WINDOW, 0, 1), nullptr),
            free);
        if (r && xcb_get_property_value_length(r.get()) == 4)
            break;
        if (g_manager <= 0 || Exited(g_manager) || waited > StartLimitMs) {
            *error = manager + " did not take the screen (is its package installed?): " + LogTail();
            return false;
        }
        // A property of the root window changes (or a quarter second passes,
        // to see whether the window manager ended).
        poll(&xfd, 1, 250);
        while (xcb_generic_event_t* e = xcb_poll_for_event(x.c))
            free(e);
    }
    // The desktop's panels: the window manager has taken them once the
    // work area it publishes leaves them out.
    OpenPanels();
    OpenPaintProbe();
    const xcb_atom_t workarea = Atom(x.c, "_NET_WORKAREA");
    const QRect beside(0, PanelHeight, x.screen->width_in_pixels, x.screen->height_in_pixels - 2 * PanelHeight);
    for (int waited = 0;; waited += 250) {
        if (WorkArea(workarea) == beside)
            break;
        // A window manager that names itself on the root window before it
        // manages windows may have let the panels map unmanaged: they are
        // mapped again until it takes them.
        if (waited > 0 && waited % 2000 == 0)
            MapPanelsAgain();
        if (Exited(g_manager) || waited > StartLimitMs) {
            const QRect area = WorkArea(workarea);
            *error = manager + " did not take the panels: its work area is " + Described(area) + ": " + LogTail();
            return false;
        }
        poll(&xfd, 1, 250);
        while (xcb_generic_event_t* e = xcb_poll_for_event(x.c))
            free(e);
    }
    // ... and shows them where a player's panels are, once it has placed
    // and mapped them (kwin_x11 maps a dock a moment after it has taken its
    // strut): the tests of a table that stays above them meet them on the
    // screen's top and bottom rows.
    QElapsedTimer placing;
    placing.start();
    for (;;) {
        if (!SyncWithWindowManager()) {
            *error = manager + " did not answer once it had taken the panels: " + LogTail();
            return false;
        }
        const std::string off = PanelsOffTheirEdges();
        if (off.empty())
            return true;
        if (placing.elapsed() > 5000) {
            *error = manager + " " + off;
            return false;
        }
        poll(&xfd, 1, 50);
        while (xcb_generic_event_t* e = xcb_poll_for_event(x.c))
            free(e);
    }
}

bool Start(const std::string& size, std::string* error)
{
    const char* tmp = getenv("TMPDIR");
    g_log = std::string(tmp && *tmp ? tmp : "/tmp") + "/desktop-" + std::to_string(getpid()) + ".log";
    StartGuard();
    int fds[2];
    if (pipe(fds) != 0) {
        *error = "no pipe for the X server's display number";
        return false;
    }
    fcntl(fds[0], F_SETFD, FD_CLOEXEC);
    g_server = Spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", size + "x24", "-nolisten", "tcp",
                      "-noreset"});
    close(fds[1]);
    std::string number;
    pollfd pfd{fds[0], POLLIN, 0};
    while (number.find('\n') == std::string::npos && poll(&pfd, 1, StartLimitMs) > 0) {
        char buf[16];
        const ssize_t n = read(fds[0], buf, sizeof buf);
        if (n <= 0)
            break;
        number.append(buf, static_cast<size_t>(n));
    }
    close(fds[0]);
    while (!number.empty() && (number.back() == '\n' || number.back() == ' '))
        number.pop_back();
    if (g_server <= 0 || number.empty()) {
        *error = "Xvfb did not start (is the xvfb package installed?): " + LogTail();
        Stop();
        return false;
    }
    setenv("DISPLAY", (":" + number).c_str(), 1);

    const std::string manager = Manager();
    g_size = size;
    if (manager == WaylandCompositor)
        g_screenDisplay = ":" + number;
    g_home = std::string(tmp && *tmp ? tmp : "/tmp") + "/desktop-" + std::to_string(getpid()) + "-home";
    mkdir(g_home.c_str(), 0700);
    Connection& x = X();
    if (!x.screen) {
        *error = "no connection to the X server on :" + number;
        Stop();
        return false;
    }
    TellTheGuard();
    // A window manager that ends while it comes up (kwin_x11 does, now and
    // then, on a busy machine) is given one more start.
    if (!StartManager(manager, error)) {
        const std::vector<HeldDisplay> held = HeldDisplays(g_mark);
        EndHoldersAlone(held);
        EndGroup(g_manager);
        RemoveLeftDisplays(held);
        // What it left on the screen goes with it: its name on the root
        // window, its work area, the panels it had taken.
        for (xcb_window_t w : g_panels)
            xcb_destroy_window(x.c, w);
        g_panels.clear();
        g_probe = XCB_WINDOW_NONE;
        xcb_destroy_window(x.c, g_paintProbe);
        g_paintProbe = XCB_WINDOW_NONE;
        for (const char* property : {"_NET_SUPPORTING_WM_CHECK", "_NET_WORKAREA"})
            xcb_delete_property(x.c, x.screen->root, Atom(x.c, property));
        Flush();
        const std::string first = *error;
        if (!StartManager(manager, error)) {
            *error = first + "\nand again: " + *error;
            Stop();
            return false;
        }
    }
    // The compositor's displays, if it holds any.
    TellTheGuard();
    const uint32_t none = XCB_EVENT_MASK_NO_EVENT;
    xcb_change_window_attributes(X().c, X().screen->root, XCB_CW_EVENT_MASK, &none);
    // The platform the row names, as a player names it; else the one the
    // program chooses in a Wayland session, or the X server.
    const char* platform = getenv("MJ_TEST_PLATFORM");
    if (platform && *platform)
        setenv("QT_QPA_PLATFORM", platform, 1);
    else if (manager == WaylandCompositor)
        unsetenv("QT_QPA_PLATFORM");
    else
        setenv("QT_QPA_PLATFORM", "xcb", 1);
    return true;
}

void Stop()
{
    if (!g_screenDisplay.empty() && ScreenServer().c) {
        xcb_disconnect(ScreenServer().c);
        ScreenServer() = Connection{};
    }
    g_screenDisplay.clear();
    if (X().c) {
        xcb_disconnect(X().c);
        X() = Connection{};
    }
    // The holders of displays (the Wayland compositor) alone first, so
    // that they remove their displays; then the window manager with what it
    // started (its message bus), then the X server. The X server goes only
    // once nothing of the window manager's is left: a window manager whose
    // X server goes away may start itself again on the same display number,
    // which the next test's X server may have by then, and replace that
    // test's window manager.
    const std::vector<HeldDisplay> held = HeldDisplays(g_mark);
    EndHoldersAlone(held);
    for (pid_t* pid : {&g_manager, &g_server}) {
        EndGroup(*pid);
        *pid = 0;
    }
    // What left their process groups (and would otherwise run on) goes too,
    // and so do the displays a server that had to be killed left.
    const std::string left = EndGuard();
    if (!left.empty())
        std::fprintf(stderr, "the desktop left %s\n", left.c_str());
    const std::string removed = RemoveLeftDisplays(held);
    if (!removed.empty())
        std::fprintf(stderr, "the desktop left the displays %s; removed\n", removed.c_str());
    if (!g_log.empty())
        unlink(g_log.c_str());
    g_panels.clear();
    g_probe = XCB_WINDOW_NONE;
    g_paintProbe = XCB_WINDOW_NONE;
    // What the window manager's helpers still write as they end is let be:
    // the test program's own temporary folder goes with it all the same.
    if (!g_home.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(g_home, ignored);
    }
}

void SetUnavailable(const QString& reason)
{
    g_unavailable = reason;
}

QString Missing()
{
    if (!g_unavailable.isEmpty())
        return g_unavailable;
    if (g_server <= 0 || g_manager <= 0)
        return QStringLiteral("no desktop: run this test program with MJ_TEST_DESKTOP=WxH (ctest sets it)");
    const QString platform = qEnvironmentVariable("MJ_TEST_PLATFORM", QStringLiteral("xcb"));
    if (QGuiApplication::platformName() != platform)
        return QStringLiteral("the application is not on %1 but on %2").arg(platform, QGuiApplication::platformName());
    return QString();
}

std::string ManagerState()
{
    if (g_manager > 0 && g_manager != g_waitedFor && !Exited(g_manager))
        return Manager() + " runs; the desktop's log ends: " + LogTail();
    return Manager() + " has ended (" + g_howItEnded + "); the desktop's log ends: " + LogTail();
}

void WaitForWindowManager()
{
    Flush();
    if (!SyncWithWindowManager())
        ADD_FAILURE() << "the window manager did not answer";
}

void MovePointer(QPoint global)
{
    Fake(XCB_MOTION_NOTIFY, 0, static_cast<int16_t>(global.x()), static_cast<int16_t>(global.y()));
    Flush();
    if (!SyncWithWindowManager())
        ADD_FAILURE() << "the window manager did not answer after a move of the pointer";
}

namespace {

// Counts the pointer's events of one kind (presses, releases or moves) that
// reach the application from the window system while it lives.
class PointerEventsSeen : public QObject {
public:
    explicit PointerEventsSeen(QEvent::Type type) : type_(type) { QCoreApplication::instance()->installEventFilter(this); }
    ~PointerEventsSeen() override { QCoreApplication::instance()->removeEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == type_ && e->spontaneous())
            ++count;
        return false;
    }

private:
    QEvent::Type type_;
};

// How long a window manager that handles the pointer apart from its other
// events may hold a press it lets through after answering the probe.
constexpr int LetThroughLaterMs = 3000;

// Takes in the marks the helpers send the application through the X server
// (client messages of their own type to a window of the application's own
// connection, which no other client hears of), and counts them.
class TakenMarks : public QAbstractNativeEventFilter {
public:
    TakenMarks(xcb_window_t to, xcb_atom_t of) : window(to), type(of) {}
    const xcb_window_t window;
    const xcb_atom_t type;
    // The number the last mark taken in carries.
    uint32_t taken = 0;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override
    {
        if (eventType != "xcb_generic_event_t")
            return false;
        const auto* e = static_cast<const xcb_generic_event_t*>(message);
        if ((e->response_type & 0x7F) != XCB_CLIENT_MESSAGE)
            return false;
        const auto* m = static_cast<const xcb_client_message_event_t*>(message);
        if (m->window != window || m->type != type)
            return false;
        taken = std::max(taken, m->data.data32[0]);
        return true;
    }
};

} // namespace

// A press the window manager let through to one of the application's
// windows, or one that came to it straight from the pointer, has been
// delivered to the widget under the pointer once the application has taken
// in what the X server sent it before now. The X server sends a client its
// events in the order it made them; a mark sent to the application after the
// window manager has handled the press comes to it after that press. How
// long a busy machine keeps the application from running changes nothing:
// a press is never taken for one the window manager kept because it came
// late.
bool TakenByTheApplication()
{
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11)
        return false;
    static TakenMarks* marks = nullptr;
    static uint32_t sent = 0;
    Connection& x = X();
    if (!marks) {
        // An input-only window of the application's own connection, never
        // mapped: an event sent to it with no event mask goes to that
        // connection alone.
        xcb_connection_t* own = x11->connection();
        const xcb_window_t window = xcb_generate_id(own);
        xcb_create_window(own, 0, window, x.screen->root, -1, -1, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                          XCB_COPY_FROM_PARENT, 0, nullptr);
        free(xcb_get_input_focus_reply(own, xcb_get_input_focus(own), nullptr));
        marks = new TakenMarks(window, Atom(x.c, "_MJ_TEST_TAKEN"));
        qGuiApp->installNativeEventFilter(marks);
    }
    xcb_client_message_event_t mark{};
    mark.response_type = XCB_CLIENT_MESSAGE;
    mark.format = 32;
    mark.window = marks->window;
    mark.type = marks->type;
    mark.data.data32[0] = ++sent;
    xcb_send_event(x.c, 0, mark.window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&mark));
    Flush();
    const uint32_t awaited = sent;
    const bool taken = mjtest::PumpUntil([&] { return marks->taken >= awaited; });
    // What the application took in before the mark has been delivered.
    for (int k = 0; k < 2; ++k)
        QCoreApplication::processEvents();
    return taken;
}

namespace {

// The pointer at rest on a screen point, where the window manager has seen
// it arrive, once the window manager's scene shows the windows where they
// are, as the application has drawn them.
void RestThePointerAt(QPoint global)
{
    CaughtUp();
    WaitForPaint();
    MovePointer(global);
}

// A window manager that handles the pointer apart from its other events
// (mutter runs a press through an input queue of its own) may let a press
// through after it has answered the probe, and so after the mark: when the
// application has taken in the mark without `seen`, it is given the time
// such a press takes, then takes in what came meanwhile.
void TakenOrLetThroughLater(const std::function<bool()>& seen, const char* after)
{
    // An application on Qt's Wayland platform takes no events from the X
    // server: no mark reaches it, and the time a press may take is all
    // there is to wait.
    const bool onX11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>() != nullptr;
    if (onX11 && !TakenByTheApplication())
        ADD_FAILURE() << "the application took in no events after " << after;
    if (seen())
        return;
    QElapsedTimer waited;
    waited.start();
    while (!seen() && waited.elapsed() < LetThroughLaterMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        pollfd none{-1, 0, 0};
        poll(&none, 0, 5);
    }
    if (!seen() && onX11)
        TakenByTheApplication();
}

// One click (see Click), the window manager held while the button goes down
// until the application has taken in what came of the press (see
// ClickHeldByTheWindowManager) when `held`; whether the application
// received the press.
bool ClickOnce(QPoint global, bool held)
{
    PointerEventsSeen seen(QEvent::MouseButtonPress);
    // As a player's hand does it: the pointer comes to rest on the place
    // before the button goes down, and the window manager has taken the
    // press before the button comes up; some window managers (mutter)
    // take a press that comes with the pointer's arrival, or a release
    // that comes with the press, for no click on the window.
    RestThePointerAt(global);
    if (held) {
        WindowManagerPaused paused;
        Fake(XCB_BUTTON_PRESS, 1);
        Flush();
        if (!TakenByTheApplication())
            ADD_FAILURE() << "the application took in no events after a press";
    } else {
        Fake(XCB_BUTTON_PRESS, 1);
        Flush();
    }
    SyncWithWindowManager();
    Fake(XCB_BUTTON_RELEASE, 1);
    Flush();
    if (!SyncWithWindowManager())
        ADD_FAILURE() << "the window manager did not answer after a click";
    // A click on an inactive window goes first to the window manager,
    // which activates the window and lets the press through to it. Now
    // and then mutter and metacity keep such a press for themselves
    // (mutter's log then reads "Syncing events" for it, not "Replaying
    // events": it found no window at that point in its scene) and the
    // application never hears of the click. Whether it received the press
    // is known once it has taken in what the X server sent it until the
    // window manager had handled the click, not after some time: on a
    // busy machine a press let through could reach the widget after any
    // such time.
    TakenOrLetThroughLater([&] { return seen.count > 0; }, "a click");
    return seen.count > 0;
}

} // namespace

void Click(QPoint global, int attempts)
{
    // A player who sees nothing happen clicks again. Only a click the
    // application never received is made again: one it received and did
    // nothing with stays a failure of the test that made it, and a second
    // click after one that came late would undo the first (a window opened
    // and closed again).
    for (int attempt = 1;; ++attempt) {
        if (ClickOnce(global, false) || attempt >= attempts)
            return;
        std::fprintf(stderr, "%s kept the click at (%d, %d) from the application; clicked again\n",
                     Manager().c_str(), global.x(), global.y());
    }
}

void ClickHeldByTheWindowManager(QPoint global)
{
    ClickOnce(global, true);
}

void Tap(QPoint global)
{
    PointerEventsSeen released(QEvent::MouseButtonRelease);
    RestThePointerAt(global);
    Fake(XCB_BUTTON_PRESS, 1);
    Fake(XCB_BUTTON_RELEASE, 1);
    Flush();
    if (!SyncWithWindowManager())
        ADD_FAILURE() << "the window manager did not answer after a tap";
    TakenOrLetThroughLater([&] { return released.count > 0; }, "a tap");
    CaughtUp();
}

void Drag(QPoint from, QPoint to, uint8_t otherButton)
{
    PointerEventsSeen pressed(QEvent::MouseButtonPress);
    RestThePointerAt(from);
    Fake(XCB_BUTTON_PRESS, 1);
    Flush();
    if (!SyncWithWindowManager())
        ADD_FAILURE() << "the window manager did not answer after a press";
    TakenOrLetThroughLater([&] { return pressed.count > 0; }, "a press");
    // The application that took the press holds the pointer until the
    // release, and each step reaches it.
    const bool heldByTheApplication = pressed.count > 0;
    // What the application asked of the window manager on the press has
    // been handled before the pointer moves; each step of the pointer has
    // been taken by the application, and what it asked then handled, before
    // the next, as a player's hand moves at a pace the desktop follows.
    // (A compositor that hands the pointer on to XWayland may let a step
    // through after it answered the probe; a step it places against a
    // window it has not yet moved for the step before comes to the
    // application off by that move.)
    CaughtUp();
    constexpr int Steps = 5;
    for (int k = 1; k <= Steps; ++k) {
        const QPoint at = from + (to - from) * k / Steps;
        PointerEventsSeen moved(QEvent::MouseMove);
        Fake(XCB_MOTION_NOTIFY, 0, static_cast<int16_t>(at.x()), static_cast<int16_t>(at.y()));
        Flush();
        if (heldByTheApplication)
            TakenOrLetThroughLater([&] { return moved.count > 0; }, "a step of the pointer");
        CaughtUp();
        CaughtUp();
        if (otherButton != 0 && k == Steps / 2) {
            Fake(XCB_BUTTON_PRESS, otherButton);
            CaughtUp();
            Fake(XCB_BUTTON_RELEASE, otherButton);
            CaughtUp();
            CaughtUp();
        }
    }
    Fake(XCB_BUTTON_RELEASE, 1);
    CaughtUp();
    CaughtUp();
}

bool CaughtUp()
{
    Flush();
    const bool answered = SyncWithWindowManager();
    // What the window manager did reaches the application as events.
    for (int k = 0; k < 3; ++k) {
        Flush();
        QCoreApplication::processEvents();
    }
    return answered;
}

QPoint CentreOf(const QWidget* widget)
{
    return widget->mapToGlobal(widget->rect().center());
}

void Type(const QString& text)
{
    // The window manager has handled what came before the keys.
    WaitForWindowManager();
    for (QChar ch : text)
        Key(ch.toLower().unicode());
}

void PressReturn()
{
    PressKey(0xff0d);
}

void PressKey(uint32_t keysym)
{
    // The window manager has handled what came before the keys.
    WaitForWindowManager();
    Key(keysym);
}

void PressF1()
{
    Key(0xffbe);
}

void AltTab()
{
    Connection& x = X();
    const xcb_keycode_t alt = KeycodeOf(0xffe9), tab = KeycodeOf(0xff09);
    // Alt stays down, as a player's fingers keep it, until the switcher has
    // the keyboard. kwin_x11 hears of the keys from its shortcut service
    // over the message bus, after they have gone by, and its switcher then
    // grabs the keyboard again; on a busy machine that takes seconds, and
    // now and then it never comes (the switcher cannot grab the keyboard
    // while the shortcut service still holds it) and the keys did nothing,
    // and a player presses them again. The other window managers take the
    // keys themselves and have their switcher up once they have handled
    // them (the wait for the window manager below).
    // The first key the tests send makes the X server's test keyboard the
    // core keyboard, and every program hears of a new keyboard: xfwm4 then
    // lets go of all its key grabs and takes its key bindings again from its
    // settings service over the message bus before it grabs them anew. Keys
    // pressed meanwhile go to the window with the keyboard, the desktop does
    // nothing, and a player, who sees no switcher, presses them again. Such
    // a press took no grab of the keyboard at all. (A Wayland compositor
    // takes the keys before they reach any X server: no grab tells of them.)
    const qint64 limit = Manager() == "kwin_x11" ? 10000 : 0;
    const bool grabsTheKeys = Manager() != WaylandCompositor;
    QElapsedTimer pressing;
    pressing.start();
    for (int switcherMissed = 0;;) {
        // The focus events on the root window tell of each grab of the
        // keyboard and its end: the grab held on Alt+Tab ends as Tab goes
        // up, and a switcher that starts later grabs the keyboard again.
        const uint32_t focus = XCB_EVENT_MASK_FOCUS_CHANGE, none = XCB_EVENT_MASK_NO_EVENT;
        xcb_change_window_attributes(x.c, x.screen->root, XCB_CW_EVENT_MASK, &focus);
        Flush();
        while (xcb_generic_event_t* e = xcb_poll_for_event(x.c))
            free(e);
        Fake(XCB_KEY_PRESS, alt);
        Fake(XCB_KEY_PRESS, tab);
        Fake(XCB_KEY_RELEASE, tab);
        Flush();
        bool grabbed = false, ended = false, again = false;
        const auto grabs = [&](const xcb_generic_event_t* e) {
            const uint8_t type = e->response_type & 0x7F;
            if (type != XCB_FOCUS_IN && type != XCB_FOCUS_OUT)
                return;
            const uint8_t mode = reinterpret_cast<const xcb_focus_in_event_t*>(e)->mode;
            if (mode == XCB_NOTIFY_MODE_GRAB) {
                again = again || ended;
                grabbed = true;
            } else if (mode == XCB_NOTIFY_MODE_UNGRAB) {
                ended = true;
            }
        };
        pollfd pfd{xcb_get_file_descriptor(x.c), POLLIN, 0};
        QElapsedTimer held;
        held.start();
        for (;;) {
            while (xcb_generic_event_t* e = xcb_poll_for_event(x.c)) {
                grabs(e);
                free(e);
            }
            const qint64 left = limit - held.elapsed();
            if (again || left <= 0 || poll(&pfd, 1, static_cast<int>(left)) <= 0)
                break;
        }
        // The window manager has taken Tab before Alt goes up and the
        // choice is made; the grab taken on the press has come by then.
        SyncWithWindowManager(grabs);
        xcb_change_window_attributes(x.c, x.screen->root, XCB_CW_EVENT_MASK, &none);
        Fake(XCB_KEY_RELEASE, alt);
        Flush();
        if (!SyncWithWindowManager())
            ADD_FAILURE() << "the window manager did not answer after Alt+Tab";
        if (grabsTheKeys && !grabbed && pressing.elapsed() < StartLimitMs) {
            std::fprintf(stderr, "%s took no grab of the keyboard on Alt+Tab; Alt+Tab again\n", Manager().c_str());
            // At a player's pace.
            pollfd nothing{-1, 0, 0};
            poll(&nothing, 0, 100);
            continue;
        }
        if (limit == 0 || again || ++switcherMissed == 3)
            return;
        std::fprintf(stderr, "%s's switcher did not take the keyboard within %lld ms; Alt+Tab again\n",
                     Manager().c_str(), static_cast<long long>(held.elapsed()));
    }
}

QList<uint32_t> Stacking()
{
    const std::vector<uint32_t> ids = RootWindows(X().c, X().screen->root, "_NET_CLIENT_LIST_STACKING");
    return QList<uint32_t>(ids.begin(), ids.end());
}

uint32_t ActiveWindow()
{
    const std::vector<uint32_t> ids = RootWindows(X().c, X().screen->root, "_NET_ACTIVE_WINDOW");
    return ids.empty() ? 0 : ids[0];
}

uint32_t WindowOf(const QWidget* window)
{
    // The window system's window as it is now: a window shown again may
    // have been given a new one, which the widget's own id does not follow.
    const QWindow* handle = window->window()->windowHandle();
    return handle ? static_cast<uint32_t>(handle->winId()) : 0;
}

bool Minimised(const QWidget* window)
{
    return WmState(WindowOf(window)) == static_cast<int>(IconicState);
}

double InSight(const QWidget* window, const QList<uint32_t>& mayCover)
{
    return InSight(WindowOf(window), mayCover);
}

double InSight(uint32_t id, const QList<uint32_t>& mayCover)
{
    // What is seen of the window's own area (a shadow's margin left out),
    // and of the windows above it (their frames as far as they are seen).
    Placement own = PlacedOf(id);
    own.rect = own.rect.intersected(Seen(id));
    if (!own.viewable || own.rect.isEmpty() || WmState(id) == static_cast<int>(IconicState))
        return 0;
    const QList<uint32_t> stack = Stacking();
    if (!stack.contains(id))
        return 0;
    std::vector<QRect> above;
    for (qsizetype i = stack.indexOf(id) + 1; i < stack.size(); ++i) {
        if (mayCover.contains(stack[i]))
            continue;
        const QRect seen = Seen(stack[i]);
        if (!seen.isEmpty() && WmState(stack[i]) != static_cast<int>(IconicState))
            above.push_back(seen);
    }
    const QRect screen(0, 0, X().screen->width_in_pixels, X().screen->height_in_pixels);
    int seen = 0, all = 0;
    for (int y = own.rect.top(); y <= own.rect.bottom(); y += 2) {
        for (int x0 = own.rect.left(); x0 <= own.rect.right(); x0 += 2) {
            ++all;
            const QPoint p(x0, y);
            if (screen.contains(p)
                && std::none_of(above.begin(), above.end(), [&](const QRect& r) { return r.contains(p); }))
                ++seen;
        }
    }
    return all ? static_cast<double>(seen) / all : 0;
}

QRect Placed(const QWidget* window)
{
    return PlacedOf(WindowOf(window)).rect;
}

bool IsPanel(uint32_t window)
{
    return std::find(g_panels.begin(), g_panels.end(), window) != g_panels.end();
}

uint32_t WindowAt(QPoint global)
{
    const QList<uint32_t> stack = Stacking();
    for (qsizetype i = stack.size() - 1; i >= 0; --i) {
        const Placement frame = PlacedOf(FrameOf(stack[i]));
        if (frame.viewable && WmState(stack[i]) != static_cast<int>(IconicState) && frame.rect.contains(global))
            return stack[i];
    }
    return 0;
}

namespace {

// A message to the window manager about a window, as a taskbar or the
// window itself sends it.
void AskWindowManager(uint32_t window, const char* type, std::array<uint32_t, 5> data)
{
    Connection& x = X();
    xcb_client_message_event_t request{};
    request.response_type = XCB_CLIENT_MESSAGE;
    request.format = 32;
    request.window = window;
    request.type = Atom(x.c, type);
    std::copy(data.begin(), data.end(), request.data.data32);
    xcb_send_event(x.c, 0, x.screen->root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&request));
    Flush();
    if (!SyncWithWindowManager())
        ADD_FAILURE() << "the window manager did not answer after " << type;
}

} // namespace

void MinimiseThroughTheWindowManager(const QWidget* window)
{
    AskWindowManager(WindowOf(window), "WM_CHANGE_STATE", {IconicState, 0, 0, 0, 0});
}

namespace {

// A state added to the window, asked of the window manager by a pager (source
// 2) on the player's behalf.
void AddNetWmState(const QWidget* window, const char* first, const char* second)
{
    constexpr uint32_t Add = 1, FromAPager = 2;
    Connection& x = X();
    AskWindowManager(WindowOf(window), "_NET_WM_STATE",
                     {Add, Atom(x.c, first), second ? Atom(x.c, second) : 0, FromAPager, 0});
}

} // namespace

void MaximiseThroughTheWindowManager(const QWidget* window)
{
    AddNetWmState(window, "_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ");
}

void FullScreenThroughTheWindowManager(const QWidget* window)
{
    AddNetWmState(window, "_NET_WM_STATE_FULLSCREEN", nullptr);
}

void UnmaximiseThroughTheWindowManager(const QWidget* window)
{
    constexpr uint32_t Remove = 0, FromAPager = 2;
    Connection& x = X();
    AskWindowManager(WindowOf(window), "_NET_WM_STATE",
                     {Remove, Atom(x.c, "_NET_WM_STATE_MAXIMIZED_VERT"), Atom(x.c, "_NET_WM_STATE_MAXIMIZED_HORZ"),
                      FromAPager, 0});
}

StateRequests::StateRequests() : c_(xcb_connect(nullptr, nullptr))
{
    // A request to the window manager is a message to the root window for
    // those who take the root window's substructure (the window manager)
    // or hear of its changes (this connection): sent for the substructure's
    // or the structure's notices (Qt sends it for the latter).
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
    const uint32_t events = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    if (screen)
        xcb_change_window_attributes(c_, screen->root, XCB_CW_EVENT_MASK, &events);
    free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
}

StateRequests::~StateRequests()
{
    xcb_disconnect(c_);
}

QStringList StateRequests::AddedTo(uint32_t window)
{
    // The program's requests so far have reached the X server, and so this
    // connection.
    TheApplicationsRequestsTaken();
    free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
    const xcb_atom_t netWmState = Atom(c_, "_NET_WM_STATE");
    constexpr uint32_t Add = 1, Toggle = 2, FromAPager = 2;
    while (xcb_generic_event_t* e = xcb_poll_for_event(c_)) {
        if ((e->response_type & 0x7F) == XCB_CLIENT_MESSAGE) {
            const auto* m = reinterpret_cast<const xcb_client_message_event_t*>(e);
            const uint32_t* d = m->data.data32;
            if (m->type == netWmState && m->format == 32 && (d[0] == Add || d[0] == Toggle) && d[3] != FromAPager)
                for (const uint32_t state : {d[1], d[2]})
                    if (state != XCB_ATOM_NONE)
                        seen_.emplace_back(m->window, state);
        }
        free(e);
    }
    QStringList names;
    for (const auto& [w, state] : seen_) {
        if (w != window)
            continue;
        std::unique_ptr<xcb_get_atom_name_reply_t, decltype(&free)> r(
            xcb_get_atom_name_reply(c_, xcb_get_atom_name(c_, state), nullptr), free);
        names.push_back(r ? QString::fromLatin1(xcb_get_atom_name_name(r.get()), xcb_get_atom_name_name_length(r.get()))
                          : QString::number(state));
    }
    return names;
}

void ActivateFromTaskbar(uint32_t window)
{
    // Source 2: a pager or taskbar, on the player's behalf.
    AskWindowManager(window, "_NET_ACTIVE_WINDOW", {2, XCB_CURRENT_TIME, 0, 0, 0});
}

namespace {

// The window manager's own process: the child of the message bus's session
// that runs it.
pid_t ManagerProcess()
{
    if (g_manager <= 0)
        return 0;
    for (const pid_t pid : Processes()) {
        // pid (comm) state ppid ...
        const std::string stat = ProcFile(pid, "stat");
        const size_t open = stat.find('('), close = stat.rfind(')');
        if (open == std::string::npos || close == std::string::npos || close + 4 >= stat.size())
            continue;
        const std::string comm = stat.substr(open + 1, close - open - 1);
        const pid_t parent = static_cast<pid_t>(std::atol(stat.c_str() + close + 4));
        if (parent == g_manager && comm == Manager().substr(0, 15))
            return pid;
    }
    return 0;
}

} // namespace

WindowManagerPaused::WindowManagerPaused() : pid_(ManagerProcess())
{
    // What was asked of it before is handled first.
    WaitForWindowManager();
    if (pid_ <= 0 || kill(pid_, SIGSTOP) != 0)
        ADD_FAILURE() << "the window manager could not be paused: " << ManagerState();
}

WindowManagerPaused::~WindowManagerPaused()
{
    if (pid_ > 0)
        kill(pid_, SIGCONT);
}

QList<uint32_t> NetWmState(uint32_t window)
{
    const std::vector<uint32_t> atoms = Property32(window, Atom(X().c, "_NET_WM_STATE"), XCB_ATOM_ATOM);
    return QList<uint32_t>(atoms.begin(), atoms.end());
}

bool DemandsAttention(uint32_t window)
{
    return NetWmState(window).contains(Atom(X().c, "_NET_WM_STATE_DEMANDS_ATTENTION"));
}

void GiveTheKeyboardTo(uint32_t window)
{
    Connection& x = X();
    xcb_set_input_focus(x.c, XCB_INPUT_FOCUS_PARENT, window, XCB_CURRENT_TIME);
    Flush();
}

void AskToMap(uint32_t window)
{
    Connection& x = X();
    xcb_map_window(x.c, window);
    Flush();
}

void RewriteProperty(uint32_t window, const char* name)
{
    Connection& x = X();
    const xcb_atom_t atom = Atom(x.c, name);
    std::unique_ptr<xcb_get_property_reply_t, decltype(&free)> r(
        xcb_get_property_reply(x.c, xcb_get_property(x.c, 0, window, atom, XCB_ATOM_ANY, 0, 1024), nullptr), free);
    if (!r || r->type == XCB_ATOM_NONE) {
        ADD_FAILURE() << "window " << window << " has no " << name;
        return;
    }
    const int length = xcb_get_property_value_length(r.get());
    xcb_change_property(x.c, XCB_PROP_MODE_REPLACE, window, atom, r->type, r->format,
                        static_cast<uint32_t>(length / (r->format / 8)), xcb_get_property_value(r.get()));
    Flush();
}

void WriteNetWmState(uint32_t window, const QList<uint32_t>& atoms)
{
    SetProperty32(window, "_NET_WM_STATE", XCB_ATOM_ATOM, std::vector<uint32_t>(atoms.begin(), atoms.end()));
    Flush();
}

uint32_t OpenAnotherProgram(QRect where, Framed framed)
{
    Connection& x = X();
    const xcb_window_t w = xcb_generate_id(x.c);
    const uint32_t values[] = {0xC0C8D0};
    xcb_create_window(x.c, XCB_COPY_FROM_PARENT, w, x.screen->root, static_cast<int16_t>(where.x()),
                      static_cast<int16_t>(where.y()), static_cast<uint16_t>(where.width()),
                      static_cast<uint16_t>(where.height()), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT,
                      XCB_CW_BACK_PIXEL, values);
    const std::string title = "another program";
    xcb_change_property(x.c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                        static_cast<uint32_t>(title.size()), title.data());
    xcb_change_property(x.c, XCB_PROP_MODE_REPLACE, w, Atom(x.c, "_NET_WM_NAME"), Atom(x.c, "UTF8_STRING"), 8,
                        static_cast<uint32_t>(title.size()), title.data());
    const char wmClass[] = "another\0Another";
    xcb_change_property(x.c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8, sizeof wmClass, wmClass);
    SetProperty32(w, "_NET_WM_WINDOW_TYPE", XCB_ATOM_ATOM, {Atom(x.c, "_NET_WM_WINDOW_TYPE_NORMAL")});
    // Placed where it asks (a program that names its place), and given the
    // keyboard: WM_NORMAL_HINTS with a program-specified position and size,
    // WM_HINTS with input True.
    constexpr uint32_t ProgramPosition = 4, ProgramSize = 8;
    std::vector<uint32_t> hints(18, 0);
    hints[0] = ProgramPosition | ProgramSize;
    hints[1] = static_cast<uint32_t>(where.x());
    hints[2] = static_cast<uint32_t>(where.y());
    hints[3] = static_cast<uint32_t>(where.width());
    hints[4] = static_cast<uint32_t>(where.height());
    SetProperty32(w, "WM_NORMAL_HINTS", Atom(x.c, "WM_SIZE_HINTS"), hints);
    SetProperty32(w, "WM_HINTS", Atom(x.c, "WM_HINTS"), {1, 1, 0, 0, 0, 0, 0, 0, 0});
    if (framed == Framed::ByItselfWithAShadow) {
        // No decorations from the window manager (_MOTIF_WM_HINTS: the
        // decorations flag, none of them), and the shadow's margin.
        SetProperty32(w, "_MOTIF_WM_HINTS", Atom(x.c, "_MOTIF_WM_HINTS"), {2, 0, 0, 0, 0});
        const auto m = static_cast<uint32_t>(ShadowMargin);
        SetProperty32(w, "_GTK_FRAME_EXTENTS", XCB_ATOM_CARDINAL, {m, m, m, m});
    }
    xcb_map_window(x.c, w);
    // Managed and shown: in the window manager's stacking, and mapped by it
    // (metacity and marco manage a new window at once but show it, giving
    // it the keyboard, only when they next have nothing else to do).
    const auto shown = [&] {
        std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&free)> a(
            xcb_get_window_attributes_reply(x.c, xcb_get_window_attributes(x.c, w), nullptr), free);
        return a && a->map_state == XCB_MAP_STATE_VIEWABLE && Stacking().contains(w) && WmState(w) == 1;
    };
    QElapsedTimer waited;
    waited.start();
    while (WaitForWindowManager(), !shown()) {
        if (waited.elapsed() > StartLimitMs) {
            ADD_FAILURE() << "the window manager did not manage another program's window: " << Windows();
            break;
        }
        pollfd none{-1, 0, 0};
        poll(&none, 0, 10);
    }
    return w;
}

QRect Seen(uint32_t window)
{
    Connection& x = X();
    const Placement own = PlacedOf(window);
    if (!own.viewable)
        return QRect();
    // left, right, top, bottom
    const auto edges = [&](const char* name) {
        std::vector<uint32_t> e = Property32(window, Atom(x.c, name), XCB_ATOM_CARDINAL);
        e.resize(4, 0);
        return QMargins(int(e[0]), int(e[2]), int(e[1]), int(e[3]));
    };
    QRect seen = own.rect;
    if (FrameOf(window) != window)
        seen = seen.marginsAdded(edges("_NET_FRAME_EXTENTS"));
    return seen.marginsRemoved(edges("_GTK_FRAME_EXTENTS"));
}

QRect WholeFrame(uint32_t window)
{
    return PlacedOf(FrameOf(window)).rect;
}

bool MoveSeenTo(uint32_t window, QPoint at)
{
    Connection& x = X();
    // Asked as the program asks for a place (a ConfigureRequest of its own
    // window), which each window manager reads in its own way for a framed
    // window: asked again by what is still missing.
    QPoint asked = PlacedOf(window).rect.topLeft();
    for (int attempt = 0; attempt < 6; ++attempt) {
        const QPoint missing = at - Seen(window).topLeft();
        if (missing.isNull())
            return true;
        asked += missing;
        const uint32_t values[] = {static_cast<uint32_t>(asked.x()), static_cast<uint32_t>(asked.y())};
        xcb_configure_window(x.c, window, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, values);
        xcb_flush(x.c);
        WaitForWindowManager();
    }
    return Seen(window).topLeft() == at;
}

void CloseAnotherProgram(uint32_t window)
{
    xcb_destroy_window(X().c, window);
    WaitForWindowManager();
}

KeysTo::KeysTo(uint32_t window) : c_(xcb_connect(nullptr, nullptr)), window_(window)
{
    // Many programs may take a window's key presses.
    const uint32_t events = XCB_EVENT_MASK_KEY_PRESS;
    xcb_change_window_attributes(c_, window_, XCB_CW_EVENT_MASK, &events);
    free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
}

KeysTo::~KeysTo()
{
    xcb_disconnect(c_);
}

int KeysTo::Received(int count)
{
    QElapsedTimer waited;
    waited.start();
    while (received_ < count && waited.elapsed() < 5000) {
        // What the X server sent until now, the keys among it.
        free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
        while (xcb_generic_event_t* e = xcb_poll_for_event(c_)) {
            if ((e->response_type & 0x7F) == XCB_KEY_PRESS
                && reinterpret_cast<const xcb_key_press_event_t*>(e)->event == window_)
                ++received_;
            free(e);
        }
        if (received_ < count) {
            pollfd in{xcb_get_file_descriptor(c_), POLLIN, 0};
            poll(&in, 1, 20);
        }
    }
    return received_;
}

int WmState(uint32_t window)
{
    Connection& x = X();
    const xcb_atom_t state = Atom(x.c, "WM_STATE");
    std::unique_ptr<xcb_get_property_reply_t, decltype(&free)> r(
        xcb_get_property_reply(x.c, xcb_get_property(x.c, 0, window, state, state, 0, 2), nullptr), free);
    if (!r || r->format != 32 || xcb_get_property_value_length(r.get()) < 4)
        return 0;
    return static_cast<int>(*static_cast<const uint32_t*>(xcb_get_property_value(r.get())));
}

bool WmStateWhileTheApplicationWaits(uint32_t window, int state)
{
    // What the application asked so far goes out, as it would once the
    // application next waited for events.
    if (auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>())
        xcb_flush(x11->connection());
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        SyncWithWindowManager();
        if (WmState(window) == state)
            return true;
        if (waited.elapsed() > mjtest::EventWaitMs)
            return false;
        pollfd none{-1, 0, 0};
        poll(&none, 0, 10);
    }
}

std::string Described(const QRect& r)
{
    return std::to_string(r.width()) + "x" + std::to_string(r.height()) + " at (" + std::to_string(r.x()) + ", "
        + std::to_string(r.y()) + ")";
}

QList<uint32_t> WindowsOfProcess(int64_t pid)
{
    Connection& x = X();
    const xcb_atom_t wmPid = Atom(x.c, "_NET_WM_PID");
    QList<uint32_t> of;
    for (uint32_t id : Stacking()) {
        const std::vector<uint32_t> owner = Property32(id, wmPid, XCB_ATOM_CARDINAL);
        if (!owner.empty() && static_cast<int64_t>(owner[0]) == pid)
            of.push_back(id);
    }
    return of;
}

std::string Windows()
{
    Connection& x = X();
    if (!x.screen)
        return "none: no desktop";
    const xcb_atom_t name = Atom(x.c, "_NET_WM_NAME"), utf8 = Atom(x.c, "UTF8_STRING");
    std::string out;
    for (uint32_t id : Stacking()) {
        std::unique_ptr<xcb_get_property_reply_t, decltype(&free)> r(
            xcb_get_property_reply(x.c, xcb_get_property(x.c, 0, id, name, utf8, 0, 64), nullptr), free);
        const std::string title = r ? std::string(static_cast<const char*>(xcb_get_property_value(r.get())),
                                                  static_cast<size_t>(xcb_get_property_value_length(r.get())))
                                    : std::string();
        out += (out.empty() ? "" : ", ") + std::to_string(id) + " \"" + title + "\" WM_STATE "
            + std::to_string(WmState(id));
    }
    return out + "; active window " + std::to_string(ActiveWindow());
}

namespace {

// The content of a window (the root window: the screen) as the X server
// holds it, `w` x `h` pixels from its top-left corner.
QImage Content(xcb_window_t id, int w, int h, Connection& x = X())
{
    QImage shot(w, h, QImage::Format_RGB32);
    // In bands, so that no request is larger than the server takes.
    for (int top = 0; top < h; top += 64) {
        const int rows = std::min(64, h - top);
        std::unique_ptr<xcb_get_image_reply_t, decltype(&free)> r(
            xcb_get_image_reply(x.c,
                                xcb_get_image(x.c, XCB_IMAGE_FORMAT_Z_PIXMAP, id, 0,
                                              static_cast<int16_t>(top), static_cast<uint16_t>(w),
                                              static_cast<uint16_t>(rows), ~0u),
                                nullptr),
            free);
        if (!r || xcb_get_image_data_length(r.get()) < w * rows * 4)
            return QImage();
        const uint8_t* data = xcb_get_image_data(r.get());
        for (int row = 0; row < rows; ++row)
            memcpy(shot.scanLine(top + row), data + static_cast<size_t>(row) * w * 4, static_cast<size_t>(w) * 4);
    }
    return shot;
}

} // namespace

QImage Screenshot()
{
    Connection& x = ScreenServer();
    return Content(x.screen->root, x.screen->width_in_pixels, x.screen->height_in_pixels, x);
}

QImage SettledScreenshot()
{
    QElapsedTimer waited;
    waited.start();
    QImage last;
    for (;;) {
        WaitForPaint();
        QImage now = Screenshot();
        if (now.isNull())
            return now;
        // The paint probe's pixel changes with every wait.
        now.setPixel(now.width() - 1, now.height() - 1, 0);
        if (now == last || waited.elapsed() > 3000)
            return now;
        last = now;
    }
}

namespace {

// The rectangles of the windows the window manager shows above `id`, each
// with a margin for what a compositing window manager draws around a frame
// (its shadow).
std::vector<QRect> FramesAbove(uint32_t id)
{
    const QList<uint32_t> stack = Stacking();
    std::vector<QRect> above;
    for (qsizetype i = stack.indexOf(id) + 1; i > 0 && i < stack.size(); ++i) {
        const Placement frame = PlacedOf(FrameOf(stack[i]));
        if (frame.viewable && WmState(stack[i]) != static_cast<int>(IconicState))
            above.push_back(frame.rect.adjusted(-32, -32, 32, 32));
    }
    return above;
}

// The rows of the screen (first, last) where the window shows other than its
// own rendering of itself: rows where more than a quarter of the window's
// pixels in sight differ from what it drew there (a blinking caret or a
// changing number never fills a quarter of a row); with how many of those
// pixels are black (nothing drawn there).
struct Difference {
    std::vector<std::pair<int, int>> rows;
    long differing = 0, black = 0;
};

Difference Compare(const QImage& screen, const QImage& own, QPoint origin, const std::vector<QRect>& above)
{
    Difference d;
    const QRect on = QRect(origin, own.size()).intersected(screen.rect());
    for (int y = on.top(); y <= on.bottom(); ++y) {
        int compared = 0, differing = 0, black = 0;
        const auto* shown = reinterpret_cast<const QRgb*>(screen.constScanLine(y));
        const auto* drawn = reinterpret_cast<const QRgb*>(own.constScanLine(y - origin.y()));
        for (int x = on.left(); x <= on.right(); x += 2) {
            if (std::any_of(above.begin(), above.end(), [&](const QRect& r) { return r.contains(x, y); }))
                continue;
            ++compared;
            const QRgb a = shown[x], b = drawn[x - origin.x()];
            if (std::abs(qRed(a) - qRed(b)) > 16 || std::abs(qGreen(a) - qGreen(b)) > 16
                || std::abs(qBlue(a) - qBlue(b)) > 16) {
                ++differing;
                black += (a & 0xFFFFFF) == 0;
            }
        }
        if (compared == 0 || differing * 4 <= compared)
            continue;
        d.differing += differing;
        d.black += black;
        if (!d.rows.empty() && d.rows.back().second == y - 1)
            d.rows.back().second = y;
        else
            d.rows.emplace_back(y, y);
    }
    return d;
}

} // namespace

std::string NotAsDrawn(QWidget* window)
{
    const uint32_t id = WindowOf(window);
    QElapsedTimer waited;
    waited.start();
    bool drawnAgain = false;
    for (;;) {
        // The application has painted what it had to, and the window
        // manager has drawn the screen since.
        CaughtUp();
        QCoreApplication::processEvents();
        WaitForPaint();
        const QImage own = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QImage screen = Screenshot();
        if (screen.isNull() || own.isNull())
            return "no picture of the screen or of the window";
        const Difference d = Compare(screen, own, PlacedOf(id).rect.topLeft(), FramesAbove(id));
        if (d.rows.empty())
            return std::string();
        // The screen may still be on its way to what was drawn last.
        if (waited.elapsed() < 3000) {
            pollfd none{-1, 0, 0};
            poll(&none, 0, 50);
            continue;
        }
        std::string rows;
        for (const auto& [first, last] : d.rows)
            rows += (rows.empty() ? "" : ", ") + std::to_string(first) + "-" + std::to_string(last);
        // The X server holds the window's content as the application drew
        // it, and the screen still shows an older picture of part of it: a
        // compositing window manager missed a change (mutter, on a busy
        // machine, now and then keeps a few of a burst of small changes, the
        // walls going up, from the screen until that part of the window
        // changes again). What the application drew is there; the window
        // drawn once more shows it, which is said in the log.
        const QImage held = Content(id, own.width(), own.height());
        const bool heldAsDrawn = !held.isNull() && Compare(held, own, QPoint(0, 0), {}).rows.empty();
        if (heldAsDrawn && !drawnAgain) {
            std::fprintf(stderr,
                         "%s showed the screen's rows %s other than the window drew there, although the X server "
                         "held the window as drawn; the window drawn again\n",
                         Manager().c_str(), rows.c_str());
            drawnAgain = true;
            window->update();
            waited.restart();
            continue;
        }
        std::string why = "the screen's rows " + rows + " show other than the window drew there ("
            + std::to_string(d.black * 100 / std::max(1L, d.differing)) + "% of those pixels black; the X server holds "
            + (heldAsDrawn ? "the window as drawn" : "other than the window drew") + ")";
        // The first pictures of each test program kept for people to
        // compare.
        static int kept = 0;
        if (kept < 4) {
            const QString name = QStringLiteral("%1/not-as-drawn-%2-%3-%4")
                                     .arg(mjtest::ArtifactDir(), QString::fromStdString(Manager()))
                                     .arg(getpid())
                                     .arg(++kept);
            screen.save(name + QStringLiteral("-screen.png"));
            own.save(name + QStringLiteral("-window.png"));
            why += "; the pictures: " + name.toStdString() + "-screen.png and -window.png";
        }
        return why;
    }
}

} // namespace mjtest::Desktop
