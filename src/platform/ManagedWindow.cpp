#include "platform/ManagedWindow.h"

#include "platform/Forms.h"
#include "platform/HostedWidget.h"
#include "platform/Screen.h"
#include "platform/WindowManager.h"

#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScreen>
#include <QWindow>

#include <algorithm>
#include <vector>

namespace mj {

namespace {

// Every form's window, in the order the forms were made.
std::vector<ManagedWindow*>& AllWindows()
{
    static auto* all = new std::vector<ManagedWindow*>;
    return *all;
}

// The main window; cleared when it goes.
ManagedWindow* g_main = nullptr;

int g_ordersPutBack = 0;

// The program's showings of its windows, and the player's choices of one
// of them, each numbered in the order they came.
uint64_t g_shown = 0;
uint64_t g_chosen = 0;

// Windows of the program that are no form's (message boxes) waiting for the
// player, each with its place in the order of the showings.
struct OtherWaiting {
    QPointer<QWidget> window;
    uint64_t since;
};
std::vector<OtherWaiting>& OthersWaiting()
{
    static auto* waiting = new std::vector<OtherWaiting>;
    return *waiting;
}

// Windows of the program that are no form's, shown over the main window.
std::vector<QPointer<QWidget>>& OthersShown()
{
    static auto* shown = new std::vector<QPointer<QWidget>>;
    return *shown;
}

// The main window asks for the player's attention.
bool g_attentionAsked = false;

// Windows waited for the player when the player's latest press came.
bool g_pressBroughtThePlayerBack = false;

// The main window has been shown: from then on there is a table, with its
// task button, for the player to come back to.
bool g_mainShown = false;

bool UnderAWindowManager()
{
    const QString platform = QGuiApplication::platformName();
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

// Asked once: the window manager stays the one the program met first.
bool AWindowManagerRuns()
{
    static const bool runs = !WindowManagerName().isEmpty();
    return runs;
}

bool IsXfwm4()
{
    static const bool xfwm4 = WindowManagerName().compare(QLatin1String("xfwm4"), Qt::CaseInsensitive) == 0;
    return xfwm4;
}

bool IsKwin()
{
    static const bool kwin = WindowManagerName().compare(QLatin1String("KWin"), Qt::CaseInsensitive) == 0;
    return kwin;
}

} // namespace

ManagedWindow::ManagedWindow(Form& form, QWidget* window) : form_(form), window_(window)
{
    AllWindows().push_back(this);
    restackCheck_.setSingleShot(true);
    connect(&restackCheck_, &QTimer::timeout, this, [this] { PutTheWindowsInOrder(); });
    sinceMade_.start();
}

ManagedWindow::~ManagedWindow()
{
    EndDrag();
    if (g_main == this)
        g_main = nullptr;
    auto& all = AllWindows();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
    // A window that waited goes with its form.
    if (waitingSince_ != 0)
        AskForTheAttentionWhileWaiting();
}

void ManagedWindow::Dismantle()
{
    dismantled_ = true;
    EndDrag();
}

bool ManagedWindow::IsMain() const
{
    return g_main == this;
}

Qt::WindowStates ManagedWindow::QtState() const
{
    return Window() ? Window()->windowState() : Qt::WindowNoState;
}

ManagedWindow::State ManagedWindow::Now() const
{
    const Qt::WindowStates s = QtState();
    if (s & Qt::WindowMinimized)
        return minimised_;
    if (asked_ == 2 && (s & Qt::WindowMaximized))
        return State::Maximised;
    // What a window manager does of its own accord to a covering main window
    // (maximising it, showing it full-screen) leaves it normal, and taking
    // the form back to its normal state must not undo it.
    if ((s & (Qt::WindowMaximized | Qt::WindowFullScreen)) && !CoversTheScreen())
        return State::MaximisedByThePlayer;
    return State::Normal;
}

int16_t ManagedWindow::FormState() const
{
    switch (Now()) {
    case State::Normal:
        return 0;
    case State::MinimiseAsked:
    case State::Minimised:
    case State::WentDown:
        return 1;
    case State::Maximised:
    case State::MaximisedByThePlayer:
        return 2;
    }
    return 0;
}

bool ManagedWindow::CoversTheScreen() const
{
    if (!IsMain() || !Window())
        return false;
    // Without a window manager (the offscreen platform) nothing arranges
    // the windows: the window keeps the form's place and size.
    if (!UnderAWindowManager())
        return false;
    const QScreen* screen = Window()->screen() ? Window()->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return false;
    const QSize size = screen->geometry().size();
    return askedSize_.width() >= size.width() || askedSize_.height() >= size.height();
}

// ---- What the program asks ----------------------------------------------------

void ManagedWindow::MakeMain()
{
    g_main = this;
    g_mainShown = false;
    // Told of every move of the keyboard to and from the program's windows.
    FollowTheKeyboard([](WId window, bool arrived, uint64_t told) {
        if (g_main)
            g_main->KeyboardMoved(window, arrived, told);
        if (g_main)
            g_main->KeyboardBackToTheLine(window, arrived);
    });
    // Told of every mapping of and press in a window, in the same order.
    FollowTheWindows([](WId window, WindowNews what, uint64_t told) {
        if (g_main && what == WindowNews::Mapped) {
            g_main->WindowMapped(window);
        } else if (g_main && what == WindowNews::Unmapped) {
            g_main->WindowUnmapped(window, told);
        } else if (g_main) {
            // A press in a window of the program brings the player back, as
            // the keyboard's arrival does.
            ShowWhatWaited(told);
            // The window the player clicks comes above the others, where the
            // window manager puts it: the windows shown before stand as they
            // are from now on.
            for (ManagedWindow* w : AllWindows())
                w->placedSinceShown_ = true;
            if (ManagedWindow* in = OwnWindow(window))
                in->ChosenByThePlayer();
            g_main->PressedIn(window);
        }
    });
    // Told of each press before the program handles it: a click that
    // brings the player back to the table is known as such by the time its
    // release makes it a click. It brings the player back when something
    // waited for the player, and when the keyboard was elsewhere (at another
    // program, beside which the windows the table showed came up at once).
    FollowThePressesAtOnce([](WId, bool keyboardInTheProgram) {
        g_pressBroughtThePlayerBack = SomethingWaits() || (!keyboardInTheProgram && AWindowManagerRuns());
    });
    // Told of every answer of the window manager on a window's place.
    FollowTheConfigures([](WId window) {
        for (ManagedWindow* w : AllWindows())
            if (w->Window() && w->Window()->windowHandle() && w->Window()->windowHandle()->winId() == window)
                w->TakeInTheAnsweredPlace();
    });
    // Told of every restacking of the windows, and of every press of the
    // player's.
    FollowTheStacking([] {
        if (g_main)
            g_main->StackingChanged();
    });
    FollowThePlayer([] {
        if (g_main)
            g_main->PlayerActed();
    });
    // Told of every change of the state the window manager gives a window.
    FollowTheWindowManagerStates([](WId window) {
        if (ManagedWindow* w = OwnWindow(window))
            w->ManagerStateChanged();
    });
    if (!IsXfwm4())
        return;
    // Told of every move of the keyboard to and from the program, once for
    // the application.
    static QPointer<QGuiApplication> followed;
    if (followed != qGuiApp) {
        followed = qGuiApp;
        QObject::connect(qGuiApp, &QGuiApplication::focusWindowChanged, qGuiApp, [](QWindow* focus) {
            if (g_main)
                g_main->KeepAboveThePanels(focus != nullptr);
        });
    }
}

void ManagedWindow::AskState(int16_t value)
{
    if (!Window())
        return;
    restoreWaiting_ = -1;
    const bool wasMaximised = Now() == State::Maximised;
    asked_ = value;
    askedAt_ = TimesTold();
    askedAgain_ = false;
    downSinceAsked_ = false;
    // Until the window manager reports the window minimised (see
    // StateChanged); only under a window manager, which reports it. Asked
    // again while the window is already minimised (the boss key minimises
    // twice), the request stands as it was: a window manager that has already
    // reported the window minimised reports nothing more.
    if (value != 1)
        minimised_ = State::WentDown;
    else if (!(QtState() & Qt::WindowMinimized)) {
        minimised_ = UnderAWindowManager() ? State::MinimiseAsked : State::Minimised;
        // The report may come for the window alone, while the widget already
        // has the state (see eventFilter).
        if (minimised_ == State::MinimiseAsked && Window()->windowHandle())
            Window()->windowHandle()->installEventFilter(this);
    }
    ForgetMinimiseNotAskedFor();
    // Minimising keeps the window manager's states and the player's
    // maximise, so that the window comes back as it was; only the form's own
    // maximised state is taken back. The normal state also takes back the
    // player's maximise or full-screen of an ordinary window.
    const bool covers = CoversTheScreen();
    Qt::WindowStates s = QtState() & ~Qt::WindowMinimized;
    if (wasMaximised && value != 2)
        s &= ~Qt::WindowMaximized;
    if (value == 0 && !covers)
        s &= ~(Qt::WindowMaximized | Qt::WindowFullScreen);
    if (value == 1)
        s |= Qt::WindowMinimized;
    else if (value == 2)
        s |= Qt::WindowMaximized;
    if (covers)
        s |= Qt::WindowFullScreen;
    // The window system's last report said not minimised while the window
    // manager has the window minimised (see StateChanged): Qt, which
    // believes that report, would not ask for the window to be shown again.
    // It is asked minimised first, which the window manager already has.
    if (notMinimisedTold_ && value != 1) {
        notMinimisedTold_ = false;
        if (QWindow* handle = Window()->windowHandle())
            handle->setWindowStates(handle->windowStates() | Qt::WindowMinimized);
    }
    Window()->setWindowState(s);
}

void ManagedWindow::Show()
{
    if (!Window() || dismantled_)
        return;
    ForgetMinimiseNotAskedFor();
    BelongToMainWindow();
    if (Window()->isVisible())
        return;
    // A window hidden while it waited shows as any other.
    StopWaiting();
    CoverTheScreen();
    if (IsMain())
        g_mainShown = true;
    if (!IsMain() && ThePlayerIsElsewhere()) {
        if (InSightBesideAnotherProgram(Window()->geometry())) {
            Map(false);
            return;
        }
        // The window waits, shown for the program but not mapped, until the
        // player comes back (ShowWhatWaited). Mapped now, the window manager
        // would put it, and with it the table, over the program the player
        // is at, or bring back the table the player put away. The table asks
        // for the player's attention instead.
        waitingSince_ = ++g_shown;
        Window()->setAttribute(Qt::WA_DontShowOnScreen, true);
        Window()->show();
        AskForTheAttentionWhileWaiting();
        return;
    }
    Map();
}

void ManagedWindow::AskStateOnceBack(int16_t value)
{
    if (!Window())
        return;
    if (!IsMain() || !UnderAWindowManager() || !AnotherProgramIsActive()) {
        AskState(value);
        return;
    }
    // Brought back now, the window would come over the program the player
    // is at and take its keyboard: it stays as it is and asks for the
    // player's attention, and the request waits for the player.
    restoreWaiting_ = value;
    AskForTheAttentionWhileWaiting();
}

void ManagedWindow::Hidden()
{
    // A window put away while it waits is never mapped.
    if (waitingSince_ == 0)
        return;
    StopWaiting();
    AskForTheAttentionWhileWaiting();
}

void ManagedWindow::ShowOwnWindow(QWidget* window)
{
    if (!window)
        return;
    QWidget* main = g_main && !g_main->dismantled_ ? g_main->Window() : nullptr;
    BelongToTheTopWindow(window);
    auto& shown = OthersShown();
    shown.erase(std::remove(shown.begin(), shown.end(), nullptr), shown.end());
    if (std::find(shown.begin(), shown.end(), window) == shown.end())
        shown.push_back(window);
    // Over the middle of the table.
    if (main && !window->isVisible()) {
        window->adjustSize();
        window->move(main->geometry().center() - window->rect().center());
    }
    if (!main || !ThePlayerIsElsewhere()) {
        window->show();
        return;
    }
    if (InSightBesideAnotherProgram(window->geometry())) {
        // Shown modal, it would have the keyboard: Qt asks the window
        // manager to activate a modal window once mapped, and xfwm4 gives
        // a new window that says it is modal the keyboard whatever else it
        // says. So it is shown as an ordinary window, and blocks the
        // program's other windows itself while it is up.
        if (window->isModal())
            new InputBlockedBut(window);
        ShowWithoutTheKeyboard(window);
        return;
    }
    Wait(window);
}

void ManagedWindow::BelongToTheTopWindow(QWidget* window)
{
    // It belongs to the main window, as every window of the program does,
    // through the window that stays on top, asked last, when one is mapped
    // (the break-up notice under the box that ends the watching). A window
    // manager keeps a window above the one it belongs to, and the program
    // keeps those that stay on top above its other windows: belonging to
    // the main window alone, the box would stand below such a window. mutter
    // maps a new window that a window staying on top covers in part just
    // below the window that has the keyboard, unless that window is one the
    // new window belongs to, and gives it the keyboard there: the box would
    // have the keyboard under the notice.
    QWidget* main = g_main && !g_main->dismantled_ ? g_main->Window() : nullptr;
    if (!main || !main->windowHandle())
        return;
    QWindow* parent = main->windowHandle();
    uint64_t asked = 0;
    for (const ManagedWindow* w : AllWindows()) {
        const QWidget* widget = w->Window();
        if (w->dismantled_ || !w->StaysOnTop() || w->waitingSince_ != 0 || w->topMostAsked_ <= asked || !widget
            || widget == window || !widget->isVisible() || !widget->windowHandle() || !widget->windowHandle()->handle()
            || (w->QtState() & Qt::WindowMinimized))
            continue;
        asked = w->topMostAsked_;
        parent = widget->windowHandle();
    }
    window->winId();
    if (QWindow* handle = window->windowHandle())
        handle->setTransientParent(parent);
}

void ManagedWindow::Wait(QWidget* window)
{
    window->setAttribute(Qt::WA_DontShowOnScreen, true);
    // Shown as a window again, passing over what a dialog does as it hides
    // (its answer) and shows.
    window->QWidget::setVisible(true);
    OthersWaiting().push_back({window, ++g_shown});
    AskForTheAttentionWhileWaiting();
    // Answered or gone while it waits (a dialog hides as it is answered),
    // it waits no more: the mark goes when nothing else waits.
    if (auto* dialog = qobject_cast<QDialog*>(window))
        QObject::connect(dialog, &QDialog::finished, qApp, [] { AskForTheAttentionWhileWaiting(); });
    QObject::connect(window, &QObject::destroyed, qApp, [] { AskForTheAttentionWhileWaiting(); });
}

void ManagedWindow::TakeDownTheOthersShown()
{
    // kwin_x11 leaves a message box of the main window up as it minimises
    // the main window: the program puts it away itself, once the main window
    // is down (put away before, the box would leave the keyboard to the main
    // window, which the program would take for the player's return), and it
    // waits for the player's return. The other window managers minimise the
    // box with the main window, some a moment after they report the main
    // window minimised: a box put away then, with the keyboard, would have
    // Qt activate the main window again.
    if (!IsKwin())
        return;
    for (const QPointer<QWidget>& window : OthersShown()) {
        if (!window || !window->isVisible() || window->testAttribute(Qt::WA_DontShowOnScreen)
            || !window->windowHandle() || WindowManagerState(window->windowHandle()->winId()) != 1)
            continue;
        window->QWidget::setVisible(false);
        Wait(window);
    }
}

namespace {

// The blocks up, oldest first.
std::vector<InputBlockedBut*>& Blocks()
{
    static std::vector<InputBlockedBut*> blocks;
    return blocks;
}

} // namespace

InputBlockedBut::InputBlockedBut(QWidget* window)
    : QObject(window), window_(window), modality_(window->windowModality())
{
    window->setWindowModality(Qt::NonModal);
    Blocks().push_back(this);
    qApp->installEventFilter(this);
    if (auto* dialog = qobject_cast<QDialog*>(window))
        connect(dialog, &QDialog::finished, this, &InputBlockedBut::Lift);
}

InputBlockedBut::~InputBlockedBut()
{
    auto& blocks = Blocks();
    blocks.erase(std::remove(blocks.begin(), blocks.end(), this), blocks.end());
}

void InputBlockedBut::Lift()
{
    // Shown again, the window is modal as it was.
    if (window_)
        window_->setWindowModality(modality_);
    qApp->removeEventFilter(this);
    auto& blocks = Blocks();
    blocks.erase(std::remove(blocks.begin(), blocks.end(), this), blocks.end());
    deleteLater();
}

bool InputBlockedBut::Exempt(const QWidget* window) const
{
    if (!window || window == window_)
        return true;
    // A window that is to be answered first, shown after this one: modal,
    // or blocking the others itself since.
    if (window->isModal() && window->isVisible())
        return true;
    const auto& blocks = Blocks();
    const auto own = std::find(blocks.begin(), blocks.end(), this);
    return std::any_of(own, blocks.end(), [&](const InputBlockedBut* b) { return b != this && b->window_ == window; });
}

void InputBlockedBut::BringTheKeyboardOver()
{
    QWindow* focus = QGuiApplication::focusWindow();
    if (!focus || !window_->isVisible() || window_->testAttribute(Qt::WA_DontShowOnScreen) || window_->isMinimized()
        || !window_->windowHandle() || !window_->windowHandle()->handle())
        return;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top->windowHandle() != focus)
            continue;
        // Once the window manager has the keyboard in that window, and only
        // while it is still there.
        if (!Exempt(top))
            ActivateNow(window_->windowHandle()->winId(), focus->winId());
        return;
    }
}

bool InputBlockedBut::eventFilter(QObject* watched, QEvent* e)
{
    if (!window_)
        return false;
    // The keyboard arriving at another window of the program (the player
    // back at the table) goes on to the window, which a modal window would
    // have; also when the window comes back (with the main window's
    // restore) after the keyboard has arrived.
    if ((e->type() == QEvent::WindowActivate && watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow())
        || (watched == window_ && (e->type() == QEvent::Show || e->type() == QEvent::WindowStateChange))) {
        BringTheKeyboardOver();
        return false;
    }
    switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Shortcut:
    case QEvent::ShortcutOverride:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::Close:
        break;
    default:
        return false;
    }
    // The window's own events, and those of its widgets, go through.
    if (auto* widget = qobject_cast<QWidget*>(watched))
        return !Exempt(widget->window());
    if (auto* handle = qobject_cast<QWindow*>(watched)) {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->windowHandle() == handle)
                return !Exempt(top);
        return true;
    }
    return false;
}

bool ManagedWindow::PressBroughtThePlayerBack()
{
    return g_pressBroughtThePlayerBack;
}

bool ManagedWindow::ThePlayerIsElsewhere()
{
    if (!UnderAWindowManager())
        return false;
    // Before the table has shown, the program has nothing on the screen the
    // player could come back by: a window shown then (a box of start-up's)
    // shows at once, whatever program is active, or the program would sit
    // invisible.
    if (!g_mainShown)
        return false;
    // The main window minimised (the boss key, the player's own minimise):
    // some window managers bring it back with a window of it that maps.
    if (g_main && g_main->Window() && !g_main->dismantled_ && (g_main->QtState() & Qt::WindowMinimized))
        return true;
    return AnotherProgramIsActive();
}

bool ManagedWindow::InSightBesideAnotherProgram(const QRect& comesAt)
{
    // Only an ordinary main window: one that covers the screen is in full
    // view only while xfwm4 still keeps it above the program the player
    // has just gone to, until the program lowers it.
    const QWidget* main = g_main && !g_main->dismantled_ ? g_main->Window() : nullptr;
    if (!main || !main->isVisible() || (g_main->QtState() & Qt::WindowMinimized) || !main->windowHandle()
        || g_main->CoversTheScreen() || !AnotherProgramIsActive())
        return false;
    QList<WId> own;
    for (QWindow* w : QGuiApplication::allWindows())
        if (w->handle())
            own.push_back(w->winId());
    // kwin_x11 (through the program's answer to its restack) and xfwm4
    // raise the table with the window that comes up: the whole table must
    // be in full view. The others stack the new window alone, above the
    // table (openbox on top, metacity, marco and mutter just below the
    // active window): only where it comes up must be.
    const Covered covered = IsKwin() || IsXfwm4() ? Covered::NothingOfEither : Covered::NothingOfTheNewWindow;
    return InFullView(main->windowHandle()->winId(), comesAt, own, covered);
}

void ManagedWindow::ShowWithoutTheKeyboard(QWidget* window)
{
    // Mapped with a user time of 0 (_NET_WM_USER_TIME), which every window
    // manager takes for a window that is not to have the keyboard; the
    // window's own setting is kept for its later showings.
    window->winId();
    QWindow* handle = window->windowHandle();
    const bool attribute = window->testAttribute(Qt::WA_ShowWithoutActivating);
    const QVariant property = handle ? handle->property("_q_showWithoutActivating") : QVariant();
    window->setAttribute(Qt::WA_ShowWithoutActivating, true);
    if (handle)
        handle->setProperty("_q_showWithoutActivating", true);
    window->show();
    window->setAttribute(Qt::WA_ShowWithoutActivating, attribute);
    if (handle)
        handle->setProperty("_q_showWithoutActivating", property);
}

bool ManagedWindow::SomethingWaits()
{
    for (const ManagedWindow* w : AllWindows())
        if (w->waitingSince_ != 0 || w->restoreWaiting_ >= 0)
            return true;
    for (const OtherWaiting& o : OthersWaiting())
        if (o.window && o.window->isVisible())
            return true;
    return false;
}

void ManagedWindow::AskForTheAttentionWhileWaiting()
{
    // The mark is asked of the window manager itself: Qt asks nothing for a
    // window it still counts active, as it does for a moment after the
    // player left it.
    const bool wanted = SomethingWaits();
    const QWidget* main = g_main && !g_main->dismantled_ ? g_main->Window() : nullptr;
    if (wanted == g_attentionAsked || !main || !main->windowHandle() || !main->windowHandle()->handle())
        return;
    g_attentionAsked = wanted;
    AskForAttention(main->windowHandle()->winId(), wanted);
}

void ManagedWindow::AskForTheAttentionAgain()
{
    // A window manager refuses the mark to the window it still counts
    // active (openbox), and takes it off as it gives the window the
    // keyboard: asked again once the window has gone down or lost the
    // keyboard, whatever the program asked before.
    g_attentionAsked = false;
    AskForTheAttentionWhileWaiting();
}

void ManagedWindow::Map(bool withTheKeyboard)
{
    // Comes above the program's windows already shown (see
    // PutTheWindowsInOrder).
    shownAsked_ = ++g_shown;
    placedSinceShown_ = false;
    ChosenByThePlayer();
    if (!withTheKeyboard) {
        ShowWithoutTheKeyboard(Window());
        return;
    }
    ExpectTheKeyboardOnceMapped();
    Window()->show();
}

void ManagedWindow::StopWaiting()
{
    if (waitingSince_ == 0)
        return;
    waitingSince_ = 0;
    if (Window())
        Window()->setAttribute(Qt::WA_DontShowOnScreen, false);
}

void ManagedWindow::ShowWhatWaited(uint64_t told)
{
    // The player came back and put the main window away again (the boss
    // key, pressed at once) before the program took in the return: mapped
    // now, the windows would come up over the minimised window, and some
    // window managers bring it back with them. They wait for the next
    // return.
    if (g_main && !g_main->dismantled_ && g_main->asked_ == 1 && told <= g_main->askedAt_
        && (g_main->QtState() & Qt::WindowMinimized)) {
        // The window manager took the mark off the task button as it gave
        // the window the keyboard: it is asked for again.
        AskForTheAttentionAgain();
        return;
    }
    // The main window's own state first, the windows over it after.
    for (ManagedWindow* w : AllWindows()) {
        if (w->restoreWaiting_ < 0)
            continue;
        const int16_t asked = w->restoreWaiting_;
        w->restoreWaiting_ = -1;
        if (!w->dismantled_ && w->FormState() != asked)
            w->AskState(asked);
    }
    struct Waiting {
        uint64_t since;
        ManagedWindow* form;
        QPointer<QWidget> other;
    };
    std::vector<Waiting> waiting;
    for (ManagedWindow* w : AllWindows())
        if (w->waitingSince_ != 0)
            waiting.push_back({w->waitingSince_, w, nullptr});
    for (const OtherWaiting& o : OthersWaiting())
        waiting.push_back({o.since, nullptr, o.window});
    OthersWaiting().clear();
    std::sort(waiting.begin(), waiting.end(), [](const Waiting& a, const Waiting& b) { return a.since < b.since; });
    for (const Waiting& w : waiting) {
        if (ManagedWindow* form = w.form) {
            // The window may have gone meanwhile, with the form of a window
            // mapped before it.
            if (std::find(AllWindows().begin(), AllWindows().end(), form) == AllWindows().end())
                continue;
            QWidget* widget = form->Window();
            const bool shown = widget && widget->isVisible() && !form->dismantled_;
            // Qt maps a window only as it shows it.
            if (shown)
                widget->hide();
            form->StopWaiting();
            if (shown)
                form->Map();
        } else if (QWidget* widget = w.other) {
            if (!widget->isVisible())
                continue;
            // Hidden and shown again as a window, passing over what a
            // dialog does as it hides (its answer) and shows (its first
            // focus, set as it was shown for the program).
            widget->QWidget::setVisible(false);
            widget->setAttribute(Qt::WA_DontShowOnScreen, false);
            // Above the windows that waited before it, now mapped.
            BelongToTheTopWindow(widget);
            widget->QWidget::setVisible(true);
        }
    }
    AskForTheAttentionWhileWaiting();
}

void ManagedWindow::ChosenByThePlayer()
{
    if (!IsMain() && !StaysOnTop())
        chosen_ = ++g_chosen;
}

void ManagedWindow::CoverTheScreen()
{
    // The covering main window fills the screen full-screen. The form keeps
    // the place and size it was given: its controls stand where they were
    // laid out (from the top-left corner), and what the screen has beyond
    // them shows the form's back colour.
    if (CoversTheScreen() && !(QtState() & Qt::WindowFullScreen))
        Window()->setWindowState(QtState() | Qt::WindowFullScreen);
}

void ManagedWindow::ForgetMinimiseNotAskedFor()
{
    // A window manager minimises the windows that belong to the main window
    // together with it, and some (openbox) withdraw one that is hidden while
    // minimised by deleting its state, which Qt does not take as a change:
    // a form hidden while the main window went down (the boss key minimises
    // the table, then hides the windows over it) can keep that minimised
    // state in Qt. Shown so, it asks to be mapped minimised, and openbox then
    // minimises the main window and every window of it once more. Only the
    // program minimises a form: a hidden form lets go of a minimised state
    // it did not ask for. The window goes with it, since Qt maps a window it
    // takes out of the minimised state at once, hidden or not.
    QWidget* w = Window();
    if (!w || w->isVisible() || asked_ == 1 || !(QtState() & Qt::WindowMinimized))
        return;
    if (w->windowHandle())
        form_.ReleaseNativeWindow();
    w->overrideWindowState(QtState() & ~Qt::WindowMinimized);
    minimised_ = State::WentDown;
}

void ManagedWindow::ChangeWindowFlag(Qt::WindowType flag, bool on)
{
    if (!Window() || Window()->windowFlags().testFlag(flag) == on)
        return;
    SetWindowFlags(Window()->windowFlags().setFlag(flag, on));
}

void ManagedWindow::SetWindowFlags(Qt::WindowFlags flags)
{
    if (QWindow* window = Window()->windowHandle()) {
        // A window that exists takes the new flags as it stands: setting
        // them on the widget would destroy it and map a new one, and the
        // player would see the window flash (the main window is brought to
        // the front each time it is restored).
        Window()->overrideWindowFlags(flags);
        window->setFlags(flags);
        return;
    }
    Window()->setWindowFlags(flags);
}

void ManagedWindow::BelongToMainWindow()
{
    ManagedWindow* owner = g_main;
    if (!owner || owner == this || !owner->Window() || owner->dismantled_)
        return;
    // A dialog with the main window as its transient parent. A window
    // manager lifts a full-screen window into its full-screen layer whenever
    // it has the keyboard, above every ordinary window; only the windows that
    // belong to it (transient for it, which the window system writes for
    // dialogs and not for normal windows) go with it and stay above it.
    // Place, size and frame stay the form's own.
    const Qt::WindowFlags flags = Window()->windowFlags();
    if ((flags & Qt::WindowType_Mask) != Qt::Dialog)
        SetWindowFlags((flags & ~Qt::WindowType_Mask) | Qt::Dialog);
    Window()->winId();
    owner->Window()->winId();
    QWindow* own = Window()->windowHandle();
    QWindow* parent = owner->Window()->windowHandle();
    if (own && parent && own->transientParent() != parent)
        own->setTransientParent(parent);
}

void ManagedWindow::SetFrameless(bool value)
{
    ChangeWindowFlag(Qt::FramelessWindowHint, value);
}

void ManagedWindow::SetTakesKeyboard(bool value)
{
    if (!Window())
        return;
    // Said to the window manager both ways: the window asks not to be made
    // active when it is mapped (a user time of 0), and it takes no keyboard
    // input (the input hint), so that a click on it leaves the keyboard
    // where it was too. A window manager that takes a window offering to
    // take the focus itself (as Qt's windows do) for one that wants input,
    // whatever its hint, still heeds the user time when the window maps.
    Window()->setAttribute(Qt::WA_ShowWithoutActivating, !value);
    if (QWindow* window = Window()->windowHandle())
        window->setProperty("_q_showWithoutActivating", !value);
    ChangeWindowFlag(Qt::WindowDoesNotAcceptFocus, !value);
}

void ManagedWindow::SetTopMost(bool value)
{
    // The main window is only brought to the front: a covering one already
    // stands above every other window while the program has the keyboard
    // (under xfwm4 by asking to stay above, KeepAboveThePanels alone sets the
    // hint on it), and some window managers put a full-screen window whose
    // stays-on-top hint goes on and off again back under their panels; an
    // ordinary one never asks to stay above the others.
    if (!IsMain())
        ChangeWindowFlag(Qt::WindowStaysOnTopHint, value);
    // Of the windows that stay on top, the one asked last stays above the
    // others (the break-up notice above 聊天).
    static uint64_t asked = 0;
    if (value && !IsMain())
        topMostAsked_ = ++asked;
    if (value && Window() && Window()->isVisible() && waitingSince_ == 0)
        Window()->raise();
}

// ---- What the window system reports ----------------------------------------------

bool ManagedWindow::SizeIsTheForms() const
{
    // The size a window manager gives a window it shows full-screen, or
    // maximised other than at the form's asking (of its own accord, or at
    // the player's key), is the window manager's, not the form's: the form
    // keeps the size the window comes back to when it is restored. So is the
    // screen's size of the covering main window, whenever the window manager
    // reports it.
    const Qt::WindowStates s = QtState();
    if (s & Qt::WindowMinimized)
        return false;
    return !CoversTheScreen() && !(s & Qt::WindowFullScreen)
        && !((s & Qt::WindowMaximized) && Now() != State::Maximised);
}

bool ManagedWindow::StateChanged(bool fromWindowSystem)
{
    if (!Window())
        return false;
    const Qt::WindowStates s = QtState();
    if (s & Qt::WindowMinimized) {
        // The program's own request, echoed, is not yet the window manager's
        // report. A minimise the program did not ask for stays WentDown, the
        // state every window leaves minimising in (below).
        if (fromWindowSystem && minimised_ == State::MinimiseAsked)
            minimised_ = State::Minimised;
        if (IsMain() && fromWindowSystem)
            TakeDownWhatWasLeftUp();
        if (IsMain())
            returnAwaited_ = true;
        return true;
    }
    // The program asked for the window to be minimised and the window
    // manager has not done it yet: a state the window system reports in the
    // meantime (one it read from the window's properties before the window
    // manager got to the request) is not the player bringing the window
    // back. Taken as a restore, it would bring the main window to the front
    // and ask for it to be activated, which the window manager, having
    // minimised it meanwhile, would take as a request to restore it. The
    // window stays minimised and asks once more, once only: a Wayland
    // compositor never reports a window minimised, and Qt answers each
    // request there with a state report of its own, so asked each time, the
    // request and its report would follow each other without end. After
    // that the window keeps its minimised state for the program without
    // asking the window system again.
    //
    // The window system makes up each report from what it reads of the
    // window's properties as it takes in each change of them, and a window
    // manager writes them more than once as it minimises a window (openbox
    // takes it out of full-screen first, as Qt asks it to): a report taken
    // in after the window manager has minimised the window may still say it
    // is not minimised. A report that says so while the window manager has
    // the window minimised (WM_STATE iconic, read as it stands now) is no
    // restore either, and needs no new request: the window stays minimised
    // for the program, and the window system's next report tells what came
    // of it. The window system may report nothing at the player's restore
    // (its last report already says not minimised): the window manager's
    // own state tells of it then (ManagerStateChanged).
    if (fromWindowSystem && asked_ == 1
        && (minimised_ == State::MinimiseAsked || minimised_ == State::Minimised) && Window()->windowHandle()
        && WindowManagerState(Window()->windowHandle()->winId()) == 3) {
        notMinimisedTold_ = true;
        Qt::WindowStates kept = s | Qt::WindowMinimized;
        if (CoversTheScreen())
            kept |= Qt::WindowFullScreen;
        Window()->overrideWindowState(kept);
        return false;
    }
    if (fromWindowSystem && minimised_ == State::MinimiseAsked && asked_ == 1) {
        Qt::WindowStates again = s | Qt::WindowMinimized;
        if (CoversTheScreen())
            again |= Qt::WindowFullScreen;
        if (askedAgain_) {
            Window()->overrideWindowState(again);
        } else {
            askedAgain_ = true;
            Window()->setWindowState(again);
        }
        return false;
    }
    minimised_ = State::WentDown;
    downSinceAsked_ = false;
    notMinimisedTold_ = false;
    // The main window is back (the player's restore, or the program's with
    // the player at no other program): what waited for it comes up, also
    // where the window manager gives the window no keyboard.
    if (IsMain() && SomethingWaits() && !AnotherProgramIsActive())
        QTimer::singleShot(0, this, [told = TimesTold()] { ShowWhatWaited(told); });
    // Reported back after the keyboard has arrived at it.
    if (IsMain() && Window()->windowHandle() && QGuiApplication::focusWindow() == Window()->windowHandle())
        KeyboardBackAfterGoingDown(Window()->windowHandle()->winId());
    // A notice that asks the player, reported back after the main window.
    if (asksThePlayer_ && g_main && !g_main->dismantled_)
        g_main->KeyboardToTheNotice();
    return true;
}

bool ManagedWindow::eventFilter(QObject* watched, QEvent* e)
{
    // Each state the window system reports for the window, also one the
    // widget already has (which the widget is not told of): the report of
    // the minimise the program asked for.
    if (Window() && watched == Window()->windowHandle() && e->type() == QEvent::WindowStateChange
        && e->spontaneous() && (Window()->windowHandle()->windowStates() & Qt::WindowMinimized)) {
        // The window system's last report says minimised again.
        notMinimisedTold_ = false;
        if (minimised_ != State::MinimiseAsked)
            return false;
        minimised_ = State::Minimised;
        if (IsMain()) {
            returnAwaited_ = true;
            TakeDownWhatWasLeftUp();
        }
        return false;
    }
    if (!drag_)
        return false;
    switch (e->type()) {
    case QEvent::MouseMove:
        if (watched->isWidgetType()) {
            const auto* m = static_cast<QMouseEvent*>(e);
            Dragged(m->globalPosition(), m->buttons());
        }
        break;
    case QEvent::MouseButtonRelease:
        // Only the release of the button that started the drag ends it.
        if (static_cast<QMouseEvent*>(e)->button() == drag_->button)
            EndDrag();
        break;
    case QEvent::Hide:
        if (watched == Window())
            EndDrag();
        break;
    default:
        break;
    }
    return false;
}

// ---- The keyboard ----------------------------------------------------------------

void ManagedWindow::KeyboardMoved(WId window, bool arrived, uint64_t told)
{
    if (!Window() || dismantled_ || !Window()->windowHandle())
        return;
    const bool own = Window()->windowHandle()->winId() == window;
    if (!arrived) {
        // Only a move told after the program's last request: one told before
        // it and taken in after it (the program answered the boss key, which
        // came after the move, first) left a window the request had not yet
        // minimised.
        if (own && (QtState() & Qt::WindowMinimized) && told > askedAt_)
            downSinceAsked_ = true;
        if (own && IsMain() && (QtState() & Qt::WindowMinimized) && SomethingWaits())
            AskForTheAttentionAgain();
        return;
    }
    TakeInARestoreNotReported();
    if (own && IsXfwm4())
        KeyboardArrivedAtTheMainWindow();
    // A window the desktop gave the keyboard (the taskbar, Alt+Tab) is the
    // player's choice, not one the window manager gives a window the
    // program has just shown.
    if (ManagedWindow* at = OwnWindow(window); at && backToTheLine_.mapped != window)
        at->ChosenByThePlayer();
    // The player is back: what the program showed meanwhile comes up.
    ShowWhatWaited(told);
    if (IsMain())
        KeyboardBackAfterGoingDown(window);
}

void ManagedWindow::KeyboardBackAfterGoingDown(WId window)
{
    // An arrival while the main window is still down (some window managers
    // move the keyboard through it as they minimise its windows) is no
    // return.
    if (!returnAwaited_ || !Window()->windowHandle() || (QtState() & Qt::WindowMinimized))
        return;
    returnAwaited_ = false;
    noticeOwed_ = window == Window()->windowHandle()->winId();
    KeyboardToTheNotice();
}

void ManagedWindow::KeyboardToTheNotice()
{
    if (!noticeOwed_ || !Window() || !Window()->windowHandle())
        return;
    // Only while the keyboard is still in the main window.
    const QWindow* own = Window()->windowHandle();
    if (QGuiApplication::focusWindow() != own) {
        noticeOwed_ = false;
        return;
    }
    // The newest notice up that asks the player, shown for the player.
    const ManagedWindow* notice = nullptr;
    for (const ManagedWindow* w : AllWindows()) {
        const QWidget* widget = w->Window();
        if (w->asksThePlayer_ && !w->dismantled_ && w->waitingSince_ == 0 && widget && widget->isVisible()
            && widget->windowHandle() && widget->windowHandle()->handle()
            && (!notice || w->shownAsked_ > notice->shownAsked_))
            notice = w;
    }
    if (!notice) {
        noticeOwed_ = false;
        return;
    }
    // A notice the window manager has not yet brought back with the main
    // window (mutter, marco) takes the keyboard once it reports it back.
    if (notice->QtState() & Qt::WindowMinimized)
        return;
    noticeOwed_ = false;
    ActivateFor(notice->Window()->windowHandle()->winId(), own->winId());
}

void ManagedWindow::TakeInARestoreNotReported()
{
    // The window system reports a window's state from what it reads when it
    // takes in the window manager's change of it, and only when that differs
    // from the state it reported last. A program that takes its events late
    // (a busy machine) after the window manager minimised the window at the
    // program's asking and the player brought it straight back reads the
    // window as it was, and hears of no change: the window stays minimised
    // for the program, which neither runs its restore nor can minimise it
    // again. Once the window manager has taken the window down after the
    // request (the keyboard left it, or it was unmapped), the keyboard
    // arriving back at one of the program's windows, the window mapped
    // again, or the window manager's state of the window changing, while
    // the window manager has the window in its normal state, tells of the
    // restore.
    // Without a window manager's state (WM_STATE) to read, on Wayland, where
    // the compositor never reports the window minimised, the keyboard coming
    // back while the minimise the program asked for was never reported is
    // the restore.
    if (!downSinceAsked_ || !(QtState() & Qt::WindowMinimized))
        return;
    const int managerState = WindowManagerState(Window()->windowHandle()->winId());
    if (managerState != 1 && !(managerState == -1 && minimised_ == State::MinimiseAsked))
        return;
    downSinceAsked_ = false;
    Window()->setWindowState(QtState() & ~Qt::WindowMinimized);
}

void ManagedWindow::ManagerStateChanged()
{
    // A notice that asks the player, brought back by the window manager
    // after the main window.
    if (asksThePlayer_ && g_main && !g_main->dismantled_)
        QTimer::singleShot(0, g_main, [] {
            if (g_main)
                g_main->KeyboardToTheNotice();
        });
    if (dismantled_ || !Window() || !Window()->windowHandle())
        return;
    // The window manager brought the window back without giving the
    // keyboard to any window (metacity and marco at a map request, marco
    // now and then at Alt+Tab on a busy machine): its own state tells of the
    // restore the window system did not report.
    TakeInARestoreNotReported();
    // The window system's last report said the window was not minimised
    // while the window manager had it minimised (see StateChanged): the
    // window manager showing it again is the restore, which the window
    // system does not report, its last report already saying so.
    if (!notMinimisedTold_)
        return;
    if (!(QtState() & Qt::WindowMinimized)) {
        notMinimisedTold_ = false;
        return;
    }
    if (WindowManagerState(Window()->windowHandle()->winId()) != 1)
        return;
    notMinimisedTold_ = false;
    Window()->setWindowState(QtState() & ~Qt::WindowMinimized);
}

void ManagedWindow::KeepAboveThePanels(bool programHasTheKeyboard)
{
    if (!Window() || dismantled_ || !Window()->windowHandle())
        return;
    const bool above = programHasTheKeyboard && CoversTheScreen() && Window()->isVisible()
        && !(QtState() & Qt::WindowMinimized);
    if (above == aboveThePanels_)
        return;
    aboveThePanels_ = above;
    ChangeWindowFlag(Qt::WindowStaysOnTopHint, above);
    if (above)
        Window()->raise();
    else if (!programHasTheKeyboard && !(QtState() & Qt::WindowMinimized))
        LowerOwnWindowsOntoTheMainWindow();
}

void ManagedWindow::KeyboardArrivedAtTheMainWindow()
{
    if (aboveThePanels_) {
        aboveThePanels_ = false;
        ChangeWindowFlag(Qt::WindowStaysOnTopHint, false);
    }
    KeepAboveThePanels(true);
}

void ManagedWindow::LowerOwnWindowsOntoTheMainWindow()
{
    // xfwm4 lowers a window that belongs to another just above that one.
    // Taken topmost first, the program's windows keep their order, all
    // under the program that has the keyboard; a window that asks to stay
    // on top stays above it, as under the other window managers.
    QList<WId> stacking = StackingOrder();
    std::reverse(stacking.begin(), stacking.end());
    for (const WId id : stacking) {
        for (ManagedWindow* w : AllWindows()) {
            QWidget* widget = w->Window();
            if (w != this && widget && widget->isVisible() && !(w->QtState() & Qt::WindowMinimized)
                && !w->StaysOnTop() && widget->windowHandle() && widget->windowHandle()->winId() == id)
                widget->lower();
        }
    }
}

bool ManagedWindow::StaysOnTop() const
{
    return !IsMain() && Window() && Window()->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
}

void ManagedWindow::StackingChanged()
{
    // The window manager restacks the windows once for each request it
    // takes in: the program's own raises come back as a burst of restacks,
    // which is looked at once, when it is over.
    if (!restackCheck_.isActive() || restackCheck_.remainingTime() > SettleMs)
        restackCheck_.start(SettleMs);
}

void ManagedWindow::PlayerActed()
{
    // The player's press starts a new count of the window manager's
    // restacks, and what a restack left under another window is put back
    // at once.
    raisedAt_.clear();
    if (restackCheck_.isActive() && restackCheck_.remainingTime() > SettleMs)
        restackCheck_.start(SettleMs);
}

int ManagedWindow::OrdersPutBack()
{
    return g_ordersPutBack;
}

std::pair<int, uint64_t> ManagedWindow::PlaceInTheOrder() const
{
    if (StaysOnTop())
        return {2, topMostAsked_};
    // kwin_x11 stacks the others anew whenever it raises the main window
    // (below): their order is the player's as the program kept it.
    if (IsKwin())
        return {0, chosen_};
    if (!placedSinceShown_)
        return {1, shownAsked_};
    return {0, 0};
}

void ManagedWindow::PutTheWindowsInOrder()
{
    // A window manager puts the windows that belong to a full-screen main
    // window in its layer and raises the one the player clicks above the
    // others, whether one of them asks to stay on top or not (openbox,
    // metacity, marco, kwin_x11, xfwm4), and some put a window the program
    // shows under the others (kwin_x11 with a window that stays on top
    // open). The program puts its windows back in order: the others as
    // they stand but those shown since, above them in the order shown, and
    // those that ask to stay on top above all, in the order asked.
    struct Shown {
        qsizetype at;
        ManagedWindow* w;
        WId id;
    };
    const QList<WId> stacking = StackingOrder();
    std::vector<Shown> shown;
    qsizetype mainAt = -1;
    WId mainId = 0;
    for (ManagedWindow* w : AllWindows()) {
        QWidget* widget = w->Window();
        if (w->dismantled_ || !widget || !widget->isVisible() || !widget->windowHandle()
            || (w->QtState() & Qt::WindowMinimized))
            continue;
        const WId id = widget->windowHandle()->winId();
        const qsizetype at = stacking.indexOf(id);
        if (at < 0)
            continue;
        if (w->IsMain()) {
            mainAt = at;
            mainId = id;
        } else {
            shown.push_back({at, w, id});
        }
    }
    std::sort(shown.begin(), shown.end(), [](const Shown& a, const Shown& b) { return a.at < b.at; });
    std::vector<Shown> wanted = shown;
    std::stable_sort(wanted.begin(), wanted.end(), [](const Shown& a, const Shown& b) {
        return a.w->PlaceInTheOrder() < b.w->PlaceInTheOrder();
    });
    // The first window out of its place, bottom first; a window that stays
    // on top under the main window is out of place too.
    std::size_t from = 0;
    while (from < shown.size() && shown[from].w == wanted[from].w)
        ++from;
    if (from == shown.size()) {
        const auto under = std::find_if(shown.begin(), shown.end(),
                                        [&](const Shown& s) { return s.w->StaysOnTop() && s.at < mainAt; });
        if (under == shown.end()) {
            // In place: a window shown since is placed from now on.
            for (const Shown& s : shown)
                s.w->placedSinceShown_ = true;
            return;
        }
        from = 0;
    }
    // Where the program raises its windows to put them in order (below), a
    // raise would also bring the window above the program the player went
    // to (openbox, on a busy machine, takes in the restack of the player's
    // going there only after it): the order is put right once the player is
    // back, when the window manager restacks the windows again.
    if (!IsKwin() && !IsXfwm4() && AnotherProgramIsActive())
        return;
    // A window manager that stacks them back each time is answered at most
    // MostRaises times within RaisesWithinMs, then again once the oldest of
    // those answers is that old, or at the player's next press: never a
    // loop as fast as the window manager goes, and never a window left
    // under another for good.
    const qint64 now = sinceMade_.elapsed();
    while (!raisedAt_.empty() && now - raisedAt_.front() >= RaisesWithinMs)
        raisedAt_.pop_front();
    if (raisedAt_.size() >= MostRaises) {
        restackCheck_.start(static_cast<int>(RaisesWithinMs - (now - raisedAt_.front())));
        return;
    }
    raisedAt_.push_back(now);
    ++g_ordersPutBack;
    // Looked at again after a while, restacked or not: a window manager
    // that is still busy with the player's click may pass over the answer
    // (kwin_x11).
    restackCheck_.start(LookAgainMs);
    // Where the window manager stacks each window itself (all but
    // kwin_x11), only those shown since and those that stay on top are
    // moved: the others stand as it put them.
    std::size_t firstMoved = from;
    while (firstMoved < wanted.size() && wanted[firstMoved].w->PlaceInTheOrder().first == 0)
        ++firstMoved;
    if (IsXfwm4()) {
        // xfwm4 activates a window the program raises (but the one it
        // raised last), which would take the keyboard from the window the
        // player is at, or from the program the player just went to. A
        // window stacked above a sibling is not activated: each window out
        // of its place is stacked just above the one it belongs over.
        WId under = firstMoved > 0 ? wanted[firstMoved - 1].id : mainId;
        for (std::size_t i = firstMoved; i < wanted.size(); ++i) {
            if (under)
                StackJustAbove(wanted[i].id, under);
            under = wanted[i].id;
        }
        return;
    }
    if (!IsKwin()) {
        // Raised lowest first, each comes above the one before.
        for (std::size_t i = firstMoved; i < wanted.size(); ++i)
            wanted[i].w->Window()->raise();
        return;
    }
    // kwin_x11 raises a window's main window with it, and then puts the main
    // window's other windows just above the main window in the order they
    // came to belong to it (the order they were mapped), whatever their
    // order before: of several windows raised one after the other only the
    // last stays above the rest, and the others stand newest lowest. So the
    // highest is raised, and each of the others is stacked just below the
    // one above it, which keeps them all above the main window.
    wanted.back().w->Window()->raise();
    for (std::size_t i = wanted.size() - 1; i-- > 0;)
        StackJustBelow(wanted[i].id, wanted[i + 1].id);
}

void ManagedWindow::TakeDownWhatWasLeftUp()
{
    // xfwm4 minimises the windows that belong to the main window with it,
    // but for those in a higher layer than its own: a window that asks to
    // stay above the others (聊天) over an ordinary main window stays up,
    // alone over the desktop. It goes down too, and xfwm4 brings it back
    // with the main window's restore, as it does every window of it
    // (clientShow of the main window and its transients, at its restore
    // from the taskbar, by Alt+Tab or by the program).
    TakeDownTheOthersShown();
    if (SomethingWaits())
        AskForTheAttentionAgain();
    if (!IsXfwm4())
        return;
    for (ManagedWindow* w : AllWindows()) {
        QWidget* widget = w->Window();
        if (w == this || w->dismantled_ || !widget || !widget->isVisible() || !widget->windowHandle()
            || (w->QtState() & Qt::WindowMinimized) || WindowManagerState(widget->windowHandle()->winId()) != 1)
            continue;
        w->minimised_ = State::WentDown;
        widget->setWindowState(w->QtState() | Qt::WindowMinimized);
    }
}

// ---- The keyboard back to the line -------------------------------------------------

ManagedWindow* ManagedWindow::OwnWindow(WId window)
{
    if (window == 0)
        return nullptr;
    for (ManagedWindow* w : AllWindows()) {
        const QWindow* handle = w->Window() ? w->Window()->windowHandle() : nullptr;
        if (!w->dismantled_ && handle && handle->handle() && handle->winId() == window)
            return w;
    }
    return nullptr;
}

bool ManagedWindow::TheLineHasTheFocus() const
{
    const auto* line = Window() ? qobject_cast<const QLineEdit*>(Window()->focusWidget()) : nullptr;
    return line && !line->isReadOnly() && line->isEnabled() && line->isVisible();
}

void ManagedWindow::ActivateFor(WId window, WId whileIn)
{
    // Asked of the window system for the window itself: the program may
    // still take the window for the active one. On X11 with the X server's
    // time of now (the window manager's move of the keyboard that this
    // answers is stamped later than anything the program has seen), and
    // only if the keyboard is still in `whileIn` when the request goes out.
    if (ManagedWindow* w = OwnWindow(window))
        if (!ActivateNow(window, whileIn))
            if (QWindow* handle = w->Window()->windowHandle())
                handle->requestActivate();
}

void ManagedWindow::WindowMapped(WId window)
{
    // The main window mapped again by the window manager that took it down:
    // a restore the window system may not have reported.
    if (Window() && Window()->windowHandle() && window == Window()->windowHandle()->winId())
        TakeInARestoreNotReported();
    ManagedWindow* w = OwnWindow(window);
    if (!w || !w->mapAsked_)
        return;
    w->mapAsked_ = false;
    backToTheLine_.mapped = window;
}

void ManagedWindow::WindowUnmapped(WId window, uint64_t told)
{
    // The window manager took the main window down after the program asked
    // it minimised. The keyboard may not have left it (F1 pressed in a
    // notice, which goes down with it), and a program that takes its events
    // late reads the window manager's state of it as it stands by then,
    // perhaps already restored.
    if (Window() && Window()->windowHandle() && window == Window()->windowHandle()->winId()
        && (QtState() & Qt::WindowMinimized) && told > askedAt_)
        downSinceAsked_ = true;
}

void ManagedWindow::PressedIn(WId window)
{
    BackToTheLine& b = backToTheLine_;
    ManagedWindow* in = OwnWindow(window);
    if (!in || !in->holdsNoTyping_) {
        // The player acts elsewhere: what the program asked or saw for a
        // window before (a window it showed that the window manager did not
        // give the keyboard) tells nothing of the keyboard's next arrival
        // there.
        b.mapped = b.pressed = b.asked = b.recalledFrom = 0;
        return;
    }
    if (b.recalledFrom == window) {
        // The click that gave the window the keyboard, judged before its
        // press came.
        b.recalledFrom = 0;
        b.asked = window;
        // The keyboard is in the table or still in this window, as the
        // request goes out.
        ActivateFor(window, 0);
        return;
    }
    if (b.keyboardAt != window)
        b.pressed = window;
}

void ManagedWindow::KeyboardBackToTheLine(WId window, bool arrived)
{
    if (!Window() || dismantled_ || !Window()->windowHandle())
        return;
    BackToTheLine& b = backToTheLine_;
    const WId own = Window()->windowHandle()->winId();
    if (!arrived) {
        if (b.keyboardAt == window)
            b.keyboardAt = 0;
        if (window == own)
            b.lineHadIt = TheLineHasTheFocus();
        return;
    }
    b.keyboardAt = window;
    const bool mapped = b.mapped == window;
    b.mapped = 0;
    ManagedWindow* at = OwnWindow(window);
    if (!at || !at->holdsNoTyping_) {
        b.pressed = 0;
        if (window != own)
            b.recalledFrom = 0;
        return;
    }
    const bool clicked = b.pressed == window;
    const bool asked = b.asked == window;
    b.pressed = 0;
    if (asked)
        b.asked = 0;
    b.recalledFrom = 0;
    if (clicked || asked || mapped || !b.lineHadIt || !Window()->isVisible() || (QtState() & Qt::WindowMinimized))
        return;
    b.recalledFrom = window;
    // Only while the keyboard is still in that window as the request goes
    // out: a program that takes its events late may answer an arrival the
    // player has left since.
    ActivateFor(own, window);
}

// ---- Moves -----------------------------------------------------------------------

void ManagedWindow::StartDrag()
{
    ++dragsStarted_;
    // A press of another button while a drag goes on changes nothing.
    if (drag_)
        return;
    // The covering main window does not move, nor does a maximised window.
    if (!Window() || dismantled_ || CoversTheScreen() || Now() != State::Normal)
        return;
    // The press may come with the window system's answer to the last move,
    // before the program has looked at it.
    TakeInTheAnsweredPlace();
    drag_ = Drag{detail::LastPressAt(), detail::LastPressButton(), Window()->pos(), false};
    qApp->installEventFilter(this);
}

void ManagedWindow::TakeInThePlace(QPoint place)
{
    // The window and the form take the place in with a move there, which
    // asks the window manager for nothing when its last answer already said
    // so.
    QWidget* w = Window();
    const QPoint believed = w->geometry().topLeft();
    if (place != believed)
        w->move(w->pos() + (place - believed));
}

void ManagedWindow::TakeInTheAnsweredPlace()
{
    // A window manager that keeps a moved window where it stands (at the
    // screen's edge, off its panels) answers the program's move with the
    // place the window had; Qt, whose last report was that place, takes it
    // for no change and keeps the place the program asked for. When the
    // window system's last report differs from where the program has the
    // window and the X server has the window there, that is where it is. A
    // report the X server has already gone past (the answer to an earlier
    // move while later ones are on their way) is left to the answers that
    // follow it.
    QWidget* w = Window();
    if (dismantled_ || !w || !w->isVisible() || !w->windowHandle() || CoversTheScreen() || Now() != State::Normal)
        return;
    const QPoint reported = w->windowHandle()->geometry().topLeft();
    if (reported != w->geometry().topLeft() && WindowPlace(w->windowHandle()->winId()) == reported)
        TakeInThePlace(reported);
}

void ManagedWindow::Dragged(QPointF global, Qt::MouseButtons held)
{
    if (!(held & drag_->button)) {
        EndDrag();
        return;
    }
    const QPoint by = (global - drag_->pressedAt).toPoint();
    if (!drag_->moving && by.manhattanLength() < QApplication::startDragDistance())
        return;
    drag_->moving = true;
    const QPoint to = drag_->startedAt + by;
    form_.Move(to.x() * Screen::TwipsPerPixelX, to.y() * Screen::TwipsPerPixelY);
}

void ManagedWindow::EndDrag()
{
    if (!drag_)
        return;
    drag_.reset();
    if (qApp)
        qApp->removeEventFilter(this);
}

} // namespace mj
