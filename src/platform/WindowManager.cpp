#include "platform/WindowManager.h"

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QPointer>
#include <QMargins>
#include <QRegion>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>

namespace mj {

namespace {

xcb_connection_t* Connection()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

template <typename T>
using Reply = std::unique_ptr<T, decltype(&free)>;

xcb_atom_t Atom(xcb_connection_t* c, const char* name)
{
    Reply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(strlen(name)), name), nullptr), &free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

QByteArray Property(xcb_connection_t* c, xcb_window_t window, xcb_atom_t name, xcb_atom_t type, uint32_t words = 64)
{
    Reply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, name, type, 0, words), nullptr), &free);
    if (!reply || reply->type != type)
        return QByteArray();
    return QByteArray(static_cast<const char*>(xcb_get_property_value(reply.get())),
                      xcb_get_property_value_length(reply.get()));
}

// What the program follows of the window system's events: the keyboard's
// moves, the window manager's stacking and its answers on the windows'
// places and sizes.
class Followed : public QAbstractNativeEventFilter {
public:
    std::function<void(WId, bool, uint64_t)> keyboardMoved;
    // See TimesTold.
    uint64_t told = 0;
    std::function<void()> stackingChanged;
    std::function<void(WId)> configured;
    std::function<void()> playerActed;
    std::function<void(WId, WindowNews, uint64_t)> windowSeen;
    std::function<void(WId, bool)> pressedNow;
    // The program's top-level window that has the keyboard, as the X
    // server has told its moves so far; 0 for none.
    WId keyboardIn = 0;
    std::function<void(WId)> managerStateChanged;
    xcb_atom_t stackingAtom = XCB_ATOM_NONE;
    xcb_atom_t managerStateAtom = XCB_ATOM_NONE;
    // The property the program writes on a window of its own for the X
    // server's time of now, and the windows waiting for it to activate them,
    // each with the window the keyboard has to be in still (0: any of the
    // program's).
    xcb_atom_t timeAtom = XCB_ATOM_NONE;
    struct ToActivate {
        WId window;
        WId whileIn;
    };
    QList<ToActivate> toActivate;
    // The major opcode of the XInput extension, whose presses Qt takes; 0
    // when unknown.
    uint8_t inputOpcode = 0;
    // A press by the X server's time and its button.
    struct Press {
        xcb_timestamp_t time = 0;
        uint32_t button = 0;
        bool operator==(const Press& other) const { return time == other.time && button == other.button; }
    };
    // The last press told at once (at its first event).
    std::optional<Press> lastPress;

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        const auto* e = static_cast<const xcb_generic_event_t*>(message);
        const uint8_t kind = e->response_type & 0x7F;
        ++told;
        if (kind == XCB_CONFIGURE_NOTIFY) {
            const auto* c = static_cast<const xcb_configure_notify_event_t*>(message);
            if (configured)
                QMetaObject::invokeMethod(
                    qGuiApp,
                    [this, window = WId(c->window)] {
                        if (configured)
                            configured(window);
                    },
                    Qt::QueuedConnection);
            return false;
        }
        if (kind == XCB_KEY_PRESS) {
            PlayerActed();
            return false;
        }
        if (kind == XCB_PROPERTY_NOTIFY) {
            const auto* p = static_cast<const xcb_property_notify_event_t*>(message);
            if (timeAtom != XCB_ATOM_NONE && p->atom == timeAtom) {
                const auto asked = std::find_if(toActivate.begin(), toActivate.end(),
                                                [&](const ToActivate& a) { return a.window == WId(p->window); });
                if (asked != toActivate.end()) {
                    const WId whileIn = asked->whileIn;
                    toActivate.erase(asked);
                    Activate(p->window, whileIn, p->time);
                }
                return false;
            }
            if (managerStateChanged && managerStateAtom != XCB_ATOM_NONE && p->atom == managerStateAtom)
                QMetaObject::invokeMethod(
                    qGuiApp,
                    [this, window = WId(p->window)] {
                        if (managerStateChanged)
                            managerStateChanged(window);
                    },
                    Qt::QueuedConnection);
            if (stackingChanged && stackingAtom != XCB_ATOM_NONE && p->atom == stackingAtom)
                QMetaObject::invokeMethod(
                    qGuiApp,
                    [this] {
                        if (stackingChanged)
                            stackingChanged();
                    },
                    Qt::QueuedConnection);
            return false;
        }
        if (windowSeen || playerActed || pressedNow) {
            WId window = 0;
            WindowNews what = WindowNews::Mapped;
            Press press;
            if (Seen(e, window, what, press)) {
                // One press comes as two events where the X server has the
                // XInput extension: the pointing device's own, then the
                // program's pointer's (the one Qt makes the click of). A
                // window manager that holds the press to give the window
                // the keyboard first holds only the second: the program
                // has the first before the keyboard, and the second after
                // it. The press is told at once only at its first event.
                const bool firstEvent = what == WindowNews::Pressed && !(lastPress && *lastPress == press);
                if (firstEvent)
                    lastPress = press;
                if (what == WindowNews::Pressed)
                    PlayerActed();
                if (firstEvent && pressedNow)
                    pressedNow(window, keyboardIn != 0);
                if (!windowSeen)
                    return false;
                QMetaObject::invokeMethod(
                    qGuiApp,
                    [this, window, what, at = told] {
                        if (windowSeen)
                            windowSeen(window, what, at);
                    },
                    Qt::QueuedConnection);
                return false;
            }
        }
        if (kind != XCB_FOCUS_IN && kind != XCB_FOCUS_OUT)
            return false;
        // FocusIn and FocusOut events have the same layout. The keyboard
        // going to a window inside the window leaves it there.
        const auto* focus = static_cast<const xcb_focus_in_event_t*>(message);
        if (focus->mode == XCB_NOTIFY_MODE_GRAB || focus->mode == XCB_NOTIFY_MODE_UNGRAB
            || focus->detail > XCB_NOTIFY_DETAIL_NONLINEAR_VIRTUAL
            || (kind == XCB_FOCUS_OUT && focus->detail == XCB_NOTIFY_DETAIL_INFERIOR))
            return false;
        if (kind == XCB_FOCUS_IN)
            keyboardIn = focus->event;
        else if (keyboardIn == focus->event)
            keyboardIn = 0;
        QMetaObject::invokeMethod(
            qGuiApp,
            [this, window = WId(focus->event), arrived = kind == XCB_FOCUS_IN, at = told] {
                if (keyboardMoved)
                    keyboardMoved(window, arrived, at);
            },
            Qt::QueuedConnection);
        return false;
    }

    // The request to activate the window, with the X server's time the
    // property's change was stamped with, unless the keyboard has left
    // `whileIn` since, or the window is no longer shown (see ActivateNow).
    static void Activate(xcb_window_t window, WId whileIn, xcb_timestamp_t time);

    void PlayerActed()
    {
        if (playerActed)
            QMetaObject::invokeMethod(
                qGuiApp,
                [this] {
                    if (playerActed)
                        playerActed();
                },
                Qt::QueuedConnection);
    }

    // A window mapped or unmapped, or a press of a button (not the wheel,
    // buttons 4 to 7) in a window: the core event, or the XInput 2 one
    // (XI_ButtonPress), which Qt selects in its place where the X server has
    // the extension.
    bool Seen(const xcb_generic_event_t* e, WId& window, WindowNews& what, Press& press) const
    {
        const uint8_t kind = e->response_type & 0x7F;
        const auto wheel = [](uint32_t button) { return button >= 4 && button <= 7; };
        if (kind == XCB_MAP_NOTIFY || kind == XCB_UNMAP_NOTIFY) {
            // The two events have the same layout up to the window.
            static_assert(offsetof(xcb_map_notify_event_t, event) == offsetof(xcb_unmap_notify_event_t, event)
                          && offsetof(xcb_map_notify_event_t, window) == offsetof(xcb_unmap_notify_event_t, window));
            const auto* m = reinterpret_cast<const xcb_map_notify_event_t*>(e);
            if (m->event != m->window)
                return false;
            window = m->window;
            what = kind == XCB_MAP_NOTIFY ? WindowNews::Mapped : WindowNews::Unmapped;
            return true;
        }
        if (kind == XCB_BUTTON_PRESS) {
            const auto* p = reinterpret_cast<const xcb_button_press_event_t*>(e);
            if (wheel(p->detail))
                return false;
            window = p->event;
            what = WindowNews::Pressed;
            press = {p->time, p->detail};
            return true;
        }
        if (kind != XCB_GE_GENERIC || inputOpcode == 0)
            return false;
        // An XInput 2 device event: the extension's opcode in byte 1, the
        // event type in bytes 8 and 9, the X server's time in bytes 12 to
        // 15, the button in bytes 16 to 19 and the window in bytes 24 to 27.
        constexpr uint16_t XiButtonPress = 4;
        const auto* bytes = reinterpret_cast<const uint8_t*>(e);
        uint16_t type = 0;
        uint32_t time = 0, button = 0, in = 0;
        memcpy(&type, bytes + 8, sizeof type);
        memcpy(&time, bytes + 12, sizeof time);
        memcpy(&button, bytes + 16, sizeof button);
        memcpy(&in, bytes + 24, sizeof in);
        if (bytes[1] != inputOpcode || type != XiButtonPress || wheel(button))
            return false;
        window = in;
        what = WindowNews::Pressed;
        press = {time, button};
        return true;
    }
};

// Installed once for the application.
Followed& FollowedEvents()
{
    // Never destroyed: events may still be filtered while the program ends.
    static auto* filter = new Followed;
    static QPointer<QGuiApplication> installedIn;
    if (qGuiApp && installedIn != qGuiApp) {
        installedIn = qGuiApp;
        filter->stackingAtom = XCB_ATOM_NONE;
        filter->managerStateAtom = XCB_ATOM_NONE;
        qGuiApp->installNativeEventFilter(filter);
    }
    return *filter;
}

// Sends the window manager an event on the program's behalf, through the
// root window, where it takes its requests.
void SendToWindowManager(xcb_connection_t* c, const void* event)
{
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    if (!screen)
        return;
    xcb_send_event(c, 0, screen->root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   static_cast<const char*>(event));
    xcb_flush(c);
}

// Sends the window manager a request of `type` on a top-level window of
// the program, with the message's five values (each request says where the
// request's source goes).
void AskOfTheWindowManager(WId window, const char* type, std::array<uint32_t, 5> values)
{
    xcb_connection_t* c = Connection();
    if (!c)
        return;
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = static_cast<xcb_window_t>(window);
    message.type = Atom(c, type);
    for (std::size_t k = 0; k < values.size(); ++k)
        message.data.data32[k] = values[k];
    SendToWindowManager(c, &message);
}

// The program's top-level window that holds `window` (the window itself or
// one of its ancestors below the root); 0 when none of the program's does.
WId ProgramWindowHolding(xcb_connection_t* c, xcb_window_t window)
{
    QList<WId> own;
    for (const QWindow* w : QGuiApplication::topLevelWindows())
        if (w->handle())
            own.push_back(w->winId());
    // A window the program made inside one of its own lies a level or two
    // down; the window manager's frames above it are not the program's.
    for (int depth = 0; depth < 8 && window != XCB_WINDOW_NONE && window != XCB_INPUT_FOCUS_POINTER_ROOT; ++depth) {
        if (own.contains(WId(window)))
            return WId(window);
        Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr), &free);
        if (!tree || tree->parent == XCB_WINDOW_NONE || tree->parent == tree->root)
            return 0;
        window = tree->parent;
    }
    return 0;
}

void Followed::Activate(xcb_window_t window, WId whileIn, xcb_timestamp_t time)
{
    xcb_connection_t* c = Connection();
    const xcb_screen_t* screen = c ? xcb_setup_roots_iterator(xcb_get_setup(c)).data : nullptr;
    if (!screen)
        return;
    // The player may have gone on since the program asked (a program that
    // takes its events late): to another program, or to the boss key. The
    // request is made only while the keyboard is still where the program
    // saw it, and the window is still shown and not minimised; a request
    // made after the player left would take the keyboard from the program
    // the player went to, and bring back a table the player put away.
    Reply<xcb_get_input_focus_reply_t> focus(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr), &free);
    if (!focus)
        return;
    const WId holding = ProgramWindowHolding(c, focus->focus);
    if (holding == 0 || (whileIn != 0 && holding != whileIn))
        return;
    const QWindow* target = nullptr;
    for (const QWindow* w : QGuiApplication::topLevelWindows())
        if (w->handle() && w->winId() == WId(window))
            target = w;
    if (!target || !target->isVisible() || (target->windowStates() & Qt::WindowMinimized)
        || WindowManagerState(WId(window)) == 3)
        return;
    const xcb_atom_t activeAtom = Atom(c, "_NET_ACTIVE_WINDOW");
    const QByteArray supported = Property(c, screen->root, Atom(c, "_NET_SUPPORTED"), XCB_ATOM_ATOM, 1024);
    bool managerActivates = false;
    for (qsizetype at = 0; at + qsizetype(sizeof(xcb_atom_t)) <= supported.size(); at += sizeof(xcb_atom_t)) {
        xcb_atom_t atom = XCB_ATOM_NONE;
        memcpy(&atom, supported.constData() + at, sizeof atom);
        managerActivates = managerActivates || atom == activeAtom;
    }
    if (!managerActivates) {
        xcb_set_input_focus(c, XCB_INPUT_FOCUS_PARENT, window, time);
        xcb_flush(c);
        return;
    }
    // 1: the program's own request.
    AskOfTheWindowManager(window, "_NET_ACTIVE_WINDOW", {1, time, focus->focus, 0, 0});
}

} // namespace

void ChooseWindowSystem(int argc, char** argv)
{
    // In a Wayland session (GNOME's and KDE Plasma's by default) Qt would
    // pick its Wayland platform by itself. A Wayland compositor lets no
    // program place its own windows, move them, keep one above another or
    // see them minimised, and what the table does with its windows (the
    // full-screen table, 聊天 above the others, a window dragged by its body,
    // the boss key's minimise and restore) rests on that. Those sessions run
    // XWayland, on which the program is an X11 client like any other: where
    // there is an X display and the player named no platform, the program
    // runs there, and on Wayland only when the X display cannot be opened.
    const char* display = std::getenv("DISPLAY");
    const char* named = std::getenv("QT_QPA_PLATFORM");
    if (!display || !*display || (named && *named))
        return;
    for (int i = 1; i < argc; ++i)
        if (argv[i] && (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0))
            return;
    setenv("QT_QPA_PLATFORM", "xcb;wayland", 1);
}

QString WindowManagerName()
{
    xcb_connection_t* c = Connection();
    if (!c)
        return {};
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    if (!screen)
        return {};
    const QByteArray check = Property(c, screen->root, Atom(c, "_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW);
    if (check.size() < int(sizeof(xcb_window_t)))
        return {};
    xcb_window_t checkWindow = 0;
    memcpy(&checkWindow, check.constData(), sizeof checkWindow);
    return QString::fromUtf8(Property(c, checkWindow, Atom(c, "_NET_WM_NAME"), Atom(c, "UTF8_STRING")));
}

uint64_t TimesTold()
{
    return FollowedEvents().told;
}

void FollowTheKeyboard(std::function<void(WId, bool, uint64_t)> moved)
{
    FollowedEvents().keyboardMoved = std::move(moved);
    // Off X11 (Wayland) the window system tells Qt which of the program's
    // windows has the keyboard, and Qt tells the program; once for the
    // application.
    static QPointer<QGuiApplication> followed;
    if (!qGuiApp || followed == qGuiApp || Connection())
        return;
    followed = qGuiApp;
    static QPointer<QWindow> had;
    had = nullptr;
    QObject::connect(qGuiApp, &QGuiApplication::focusWindowChanged, qGuiApp, [](QWindow* focus) {
        // (A window without its platform window any more has gone: asking
        // its id would make it anew.)
        Followed& followed = FollowedEvents();
        const auto& moved = followed.keyboardMoved;
        if (had && had != focus && had->handle() && moved)
            moved(had->winId(), false, ++followed.told);
        const bool arrived = focus && focus != had;
        had = focus;
        if (arrived && focus->handle() && moved)
            moved(focus->winId(), true, ++followed.told);
    });
}

void FollowTheConfigures(std::function<void(WId)> configured)
{
    FollowedEvents().configured = std::move(configured);
}

void FollowThePlayer(std::function<void()> acted)
{
    FollowedEvents().playerActed = std::move(acted);
}

void FollowTheWindowManagerStates(std::function<void(WId)> changed)
{
    Followed& followed = FollowedEvents();
    followed.managerStateChanged = std::move(changed);
    // Qt takes the property changes of the program's top-level windows.
    if (xcb_connection_t* c = Connection(); c && followed.managerStateAtom == XCB_ATOM_NONE)
        followed.managerStateAtom = Atom(c, "WM_STATE");
}


void StackJustBelow(WId window, WId sibling)
{
    // 1: the program's own request.
    AskOfTheWindowManager(window, "_NET_RESTACK_WINDOW", {1, static_cast<uint32_t>(sibling), XCB_STACK_MODE_BELOW, 0, 0});
}

void StackJustAbove(WId window, WId sibling)
{
    xcb_connection_t* c = Connection();
    const xcb_screen_t* screen = c ? xcb_setup_roots_iterator(xcb_get_setup(c)).data : nullptr;
    if (!screen)
        return;
    // The window manager has put each window in a frame of its own, so the
    // two are no siblings for the X server, which would refuse the request
    // made of it: the request goes to the window manager as the one the X
    // server would have passed on.
    xcb_configure_request_event_t request{};
    request.response_type = XCB_CONFIGURE_REQUEST;
    request.stack_mode = XCB_STACK_MODE_ABOVE;
    request.parent = screen->root;
    request.window = static_cast<xcb_window_t>(window);
    request.sibling = static_cast<xcb_window_t>(sibling);
    request.value_mask = XCB_CONFIG_WINDOW_SIBLING | XCB_CONFIG_WINDOW_STACK_MODE;
    SendToWindowManager(c, &request);
}

namespace {

// The presses come as the XInput extension's events where the X server has
// it: its opcode tells them.
void LearnTheInputExtension(Followed& followed)
{
    xcb_connection_t* c = Connection();
    if (!c || followed.inputOpcode != 0)
        return;
    static const char name[] = "XInputExtension";
    Reply<xcb_query_extension_reply_t> input(
        xcb_query_extension_reply(c, xcb_query_extension(c, sizeof name - 1, name), nullptr), &free);
    if (input && input->present)
        followed.inputOpcode = input->major_opcode;
}

} // namespace

void FollowTheWindows(std::function<void(WId, WindowNews, uint64_t)> seen)
{
    Followed& followed = FollowedEvents();
    followed.windowSeen = std::move(seen);
    LearnTheInputExtension(followed);
}

void FollowThePressesAtOnce(std::function<void(WId, bool)> pressed)
{
    Followed& followed = FollowedEvents();
    followed.pressedNow = std::move(pressed);
    LearnTheInputExtension(followed);
}

void FollowTheStacking(std::function<void()> changed)
{
    Followed& followed = FollowedEvents();
    followed.stackingChanged = std::move(changed);
    xcb_connection_t* c = Connection();
    if (!c || followed.stackingAtom != XCB_ATOM_NONE)
        return;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    if (!screen)
        return;
    followed.stackingAtom = Atom(c, "_NET_CLIENT_LIST_STACKING");
    // The root window's property changes, added to what the program already
    // takes from the root window.
    Reply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, screen->root), nullptr), &free);
    const uint32_t mask = (attributes ? attributes->your_event_mask : 0) | XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(c, screen->root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(c);
}

bool ActivateNow(WId window, WId whileIn)
{
    xcb_connection_t* c = Connection();
    if (!c)
        return false;
    // A change of a property of the window's own comes back as an event
    // stamped with the X server's time (see Followed): the request goes out
    // then, without the program waiting for it.
    Followed& followed = FollowedEvents();
    if (followed.timeAtom == XCB_ATOM_NONE)
        followed.timeAtom = Atom(c, "_MJ_TIME_OF_NOW");
    // One request a window, the newest: the window the keyboard must still
    // be in is the one the program saw last.
    const auto asked = std::find_if(followed.toActivate.begin(), followed.toActivate.end(),
                                    [&](const Followed::ToActivate& a) { return a.window == window; });
    if (asked != followed.toActivate.end())
        asked->whileIn = whileIn;
    else
        followed.toActivate.push_back({window, whileIn});
    xcb_change_property(c, XCB_PROP_MODE_APPEND, static_cast<xcb_window_t>(window), followed.timeAtom,
                        XCB_ATOM_INTEGER, 32, 0, nullptr);
    xcb_flush(c);
    return true;
}

void AskForAttention(WId window, bool on)
{
    xcb_connection_t* c = Connection();
    if (!c)
        return;
    // Add (1) or remove (0) the state; 1 in the fourth value: the program's
    // own request.
    AskOfTheWindowManager(window, "_NET_WM_STATE",
                          {on ? 1u : 0u, Atom(c, "_NET_WM_STATE_DEMANDS_ATTENTION"), 0, 1, 0});
}

bool AnotherProgramIsActive()
{
    xcb_connection_t* c = Connection();
    if (!c)
        return false;
    const xcb_setup_t* setup = xcb_get_setup(c);
    const xcb_screen_t* screen = xcb_setup_roots_iterator(setup).data;
    if (!screen)
        return false;
    const QByteArray active = Property(c, screen->root, Atom(c, "_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW, 1);
    xcb_window_t window = XCB_WINDOW_NONE;
    if (active.size() >= qsizetype(sizeof window))
        memcpy(&window, active.constData(), sizeof window);
    // Every window the program makes carries its connection's id base.
    if (window == XCB_WINDOW_NONE || (window & ~setup->resource_id_mask) == setup->resource_id_base)
        return false;
    // The window manager writes its active window once it has heard from
    // the X server that the keyboard moved, which may come after the
    // program has heard of a click in one of its windows: the keyboard, as
    // the X server has it now, is not in one of the program's windows
    // either.
    Reply<xcb_get_input_focus_reply_t> focus(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr), &free);
    return focus && ProgramWindowHolding(c, focus->focus) == 0;
}

QList<WId> StackingOrder()
{
    QList<WId> order;
    xcb_connection_t* c = Connection();
    if (!c)
        return order;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    if (!screen)
        return order;
    const QByteArray ids = Property(c, screen->root, Atom(c, "_NET_CLIENT_LIST_STACKING"), XCB_ATOM_WINDOW, 4096);
    for (qsizetype at = 0; at + qsizetype(sizeof(xcb_window_t)) <= ids.size(); at += sizeof(xcb_window_t)) {
        xcb_window_t id = 0;
        memcpy(&id, ids.constData() + at, sizeof id);
        order.push_back(WId(id));
    }
    return order;
}

int WindowManagerState(WId window)
{
    xcb_connection_t* c = Connection();
    if (!c)
        return -1;
    const xcb_atom_t state = Atom(c, "WM_STATE");
    const QByteArray value = Property(c, static_cast<xcb_window_t>(window), state, state);
    if (value.size() < int(sizeof(uint32_t)))
        return -1;
    uint32_t s = 0;
    memcpy(&s, value.constData(), sizeof s);
    return static_cast<int>(s);
}

std::optional<QPoint> WindowPlace(WId window)
{
    xcb_connection_t* c = Connection();
    if (!c)
        return std::nullopt;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    if (!screen)
        return std::nullopt;
    Reply<xcb_translate_coordinates_reply_t> at(
        xcb_translate_coordinates_reply(
            c, xcb_translate_coordinates(c, static_cast<xcb_window_t>(window), screen->root, 0, 0), nullptr),
        &free);
    if (!at)
        return std::nullopt;
    return QPoint(at->dst_x, at->dst_y);
}

namespace {

// An edge property of a window (left, right, top, bottom, as
// _NET_FRAME_EXTENTS and _GTK_FRAME_EXTENTS give them); nothing when the
// window has none, or one no screen could hold.
std::optional<QMargins> Edges(xcb_connection_t* c, xcb_window_t window, const char* name)
{
    const QByteArray value = Property(c, window, Atom(c, name), XCB_ATOM_CARDINAL, 4);
    std::array<uint32_t, 4> e{};
    if (value.size() < qsizetype(sizeof e))
        return std::nullopt;
    memcpy(e.data(), value.constData(), sizeof e);
    constexpr uint32_t Most = 1u << 15;
    if (std::any_of(e.begin(), e.end(), [](uint32_t v) { return v >= Most; }))
        return std::nullopt;
    return QMargins(int(e[0]), int(e[2]), int(e[1]), int(e[3]));
}

// What the player sees of a top-level window on the screen; nothing when
// it is not viewable. Its own area, with the frame the window manager draws
// round it (_NET_FRAME_EXTENTS: metacity's and marco's frames reach further
// than that, by borders drawn transparent that only take the pointer for a
// resize), less the margin a window that draws its own frame keeps round it
// for its shadow (_GTK_FRAME_EXTENTS). A framed window whose window manager
// does not say how far its frame reaches is seen as its whole frame.
std::optional<QRect> SeenOnScreen(xcb_connection_t* c, xcb_window_t window)
{
    xcb_window_t frame = window;
    for (int depth = 0; depth < 16; ++depth) {
        Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, frame), nullptr), &free);
        if (!tree)
            return std::nullopt;
        if (tree->parent == tree->root || tree->parent == XCB_WINDOW_NONE)
            break;
        frame = tree->parent;
    }
    const auto placed = [c](xcb_window_t w) -> std::optional<QRect> {
        Reply<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, w), nullptr), &free);
        Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, xcb_get_geometry(c, w), nullptr), &free);
        if (!attributes || !geometry || attributes->map_state != XCB_MAP_STATE_VIEWABLE)
            return std::nullopt;
        Reply<xcb_translate_coordinates_reply_t> at(
            xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, w, geometry->root, 0, 0), nullptr), &free);
        if (!at)
            return std::nullopt;
        // The window's border, outside its area, is seen with it.
        const int border = geometry->border_width;
        return QRect(at->dst_x - border, at->dst_y - border, geometry->width + 2 * border,
                     geometry->height + 2 * border);
    };
    const std::optional<QRect> own = placed(window);
    if (!own)
        return std::nullopt;
    QRect seen = *own;
    if (frame != window) {
        if (const std::optional<QMargins> drawn = Edges(c, window, "_NET_FRAME_EXTENTS"))
            seen = seen.marginsAdded(*drawn);
        else if (const std::optional<QRect> whole = placed(frame))
            seen = *whole;
    }
    if (const std::optional<QMargins> shadow = Edges(c, window, "_GTK_FRAME_EXTENTS")) {
        const QRect drawn = seen.marginsRemoved(*shadow);
        if (drawn.isValid())
            seen = drawn;
    }
    return seen;
}

bool IsTheDesktop(xcb_connection_t* c, xcb_window_t window)
{
    const QByteArray types = Property(c, window, Atom(c, "_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM);
    const xcb_atom_t desktop = Atom(c, "_NET_WM_WINDOW_TYPE_DESKTOP");
    for (qsizetype at = 0; at + qsizetype(sizeof(xcb_atom_t)) <= types.size(); at += sizeof(xcb_atom_t)) {
        xcb_atom_t type = 0;
        memcpy(&type, types.constData() + at, sizeof type);
        if (type == desktop)
            return true;
    }
    return false;
}

} // namespace

bool InFullView(WId window, const QRect& comesAt, const QList<WId>& own, Covered covered)
{
    xcb_connection_t* c = Connection();
    if (!c)
        return false;
    const QList<WId> stack = StackingOrder();
    const qsizetype at = stack.indexOf(window);
    if (at < 0 || WindowManagerState(window) != 1)
        return false;
    const std::optional<QRect> frame = SeenOnScreen(c, static_cast<xcb_window_t>(window));
    const std::optional<QPoint> place = WindowPlace(window);
    if (!frame || !place)
        return false;
    // The window that comes up gets a frame like the main window's (what
    // is seen of it, as of the main window).
    Reply<xcb_get_geometry_reply_t> size(
        xcb_get_geometry_reply(c, xcb_get_geometry(c, static_cast<xcb_window_t>(window)), nullptr), &free);
    if (!size)
        return false;
    const QRect client(*place, QSize(size->width, size->height));
    const QRect framed = comesAt.adjusted(frame->left() - client.left(), frame->top() - client.top(),
                                          frame->right() - client.right(), frame->bottom() - client.bottom());
    // What of it lies beyond the main window, where it would come over
    // whatever is there.
    const QRegion beyond = QRegion(framed).subtracted(QRegion(*frame));
    for (qsizetype i = 0; i < stack.size(); ++i) {
        if (i == at || own.contains(stack[i]) || WindowManagerState(stack[i]) == 3)
            continue;
        const auto other = static_cast<xcb_window_t>(stack[i]);
        const std::optional<QRect> shown = SeenOnScreen(c, other);
        if (!shown)
            continue;
        if (i > at ? (covered == Covered::NothingOfEither && shown->intersects(*frame)) || shown->intersects(framed)
                   : !IsTheDesktop(c, other) && beyond.intersects(*shown))
            return false;
    }
    return true;
}

} // namespace mj
