#include "platform/Forms.h"

#include "platform/HostedWidget.h"
#include "platform/WindowManager.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QMoveEvent>
#include <QPixmap>
#include <QResizeEvent>
#include <QScreen>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <typeindex>

namespace mj {

namespace detail {

// The top-level window of a form. Besides input it reports moves and resizes
// made by the window system, window state changes, and a close from the
// window's frame, which unloads the form.
class FormWidget : public HostedWidget<QWidget> {
public:
    FormWidget(Form* form, WidgetHost* host) : HostedWidget<QWidget>(host), form_(form) {}
    void Forget()
    {
        form_ = nullptr;
        Detach();
    }
    // Lets go of the window system's window of a hidden form, with the state
    // Qt keeps for it; showing the form creates a new one.
    void ReleaseNativeWindow() { destroy(); }

protected:
    void moveEvent(QMoveEvent* e) override
    {
        QWidget::moveEvent(e);
        if (form_)
            form_->MoveFromWindow(pos());
    }
    void resizeEvent(QResizeEvent* e) override
    {
        QWidget::resizeEvent(e);
        if (form_)
            form_->ResizeFromWindow(e->size());
    }
    void changeEvent(QEvent* e) override
    {
        QWidget::changeEvent(e);
        if (form_ && e->type() == QEvent::WindowStateChange)
            form_->WindowStateChanged(e->spontaneous());
    }
    // Each state the window system reports for the window, also one the
    // widget already has (which the widget is not told of).
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (form_ && watched == windowHandle() && e->type() == QEvent::WindowStateChange && e->spontaneous()
            && (windowHandle()->windowStates() & Qt::WindowMinimized))
            form_->minimisePending_ = false;
        return false;
    }
    void closeEvent(QCloseEvent* e) override
    {
        e->ignore();
        if (form_)
            UnloadForm(*form_);
    }

private:
    Form* form_;
};

namespace {

struct Entry {
    std::type_index type;
    std::unique_ptr<Form> form;
};

// Never destroyed: forms still loaded when the program exits are not torn
// down after the application object is gone.
std::vector<Entry>& registry()
{
    static auto* forms = new std::vector<Entry>;
    return *forms;
}

std::vector<Entry>::iterator findEntry(const Form& form)
{
    auto& r = registry();
    return std::find_if(r.begin(), r.end(), [&](const Entry& e) { return e.form.get() == &form; });
}

} // namespace

Form* FindForm(const std::type_info& type)
{
    for (const Entry& e : registry())
        if (e.type == std::type_index(type))
            return e.form.get();
    return nullptr;
}

void AddForm(const std::type_info& type, std::unique_ptr<Form> form)
{
    registry().push_back(Entry{std::type_index(type), std::move(form)});
}

void RunFormLoad(Form& form)
{
    form.Form_Load();
}

} // namespace detail

bool UnloadForm(Form& form)
{
    if (detail::findEntry(form) == detail::registry().end() || form.unloading_)
        return false;
    int16_t cancel = 0;
    form.unloading_ = true;
    try {
        form.Form_Unload(cancel);
    } catch (...) {
        form.unloading_ = false;
        throw;
    }
    form.unloading_ = false;
    if (cancel != 0)
        return false;
    const auto it = detail::findEntry(form);
    if (it == detail::registry().end())
        return true;
    std::unique_ptr<Form> owned = std::move(it->form);
    detail::registry().erase(it);
    owned->Dismantle();
    detail::DisposeLater(std::move(owned));
    return true;
}

std::vector<Form*> LoadedForms()
{
    std::vector<Form*> forms;
    for (const auto& e : detail::registry())
        forms.push_back(e.form.get());
    return forms;
}

void DiscardAllForms()
{
    std::vector<detail::Entry> forms = std::move(detail::registry());
    detail::registry().clear();
    for (auto it = forms.rbegin(); it != forms.rend(); ++it) {
        it->form->Dismantle();
        it->form.reset();
    }
    detail::DisposeAllNow();
}

namespace {

[[noreturn]] void invalidValue()
{
    Raise(ErrInvalidPropertyValue, QStringLiteral("Invalid property value"));
}

constexpr double PixelsPerTwip = 1.0 / 15.0;

// The form every other form belongs to; cleared when it goes.
Form* g_mainWindow = nullptr;

} // namespace

// ---- Form ------------------------------------------------------------------

Form::Form(const QString& name, ScaleMode units) : Container(units), name_(name)
{
    widget_ = new detail::FormWidget(this, this);
    widget_->setObjectName(name);
    SetContainerWidget(widget_);
    ApplyGeometry();
}

Form::~Form()
{
    if (g_mainWindow == this)
        g_mainWindow = nullptr;
    ForgetWidget();
    delete widget_.data();
}

void Form::ForgetWidget()
{
    if (widget_)
        static_cast<detail::FormWidget*>(widget_.data())->Forget();
}

void Form::SetCaption(const QString& value)
{
    caption_ = value;
    if (widget_)
        widget_->setWindowTitle(value);
}

void Form::ApplyGeometry()
{
    if (!widget_)
        return;
    const int x0 = detail::ToPixel(left_ * PixelsPerTwip);
    const int y0 = detail::ToPixel(top_ * PixelsPerTwip);
    const int x1 = detail::ToPixel((left_ + width_) * PixelsPerTwip);
    const int y1 = detail::ToPixel((top_ + height_) * PixelsPerTwip);
    expectedPosition_ = QPoint(x0, y0);
    expectedSize_ = QSize(std::max(0, x1 - x0), std::max(0, y1 - y0));
    widget_->move(expectedPosition_);
    widget_->resize(expectedSize_);
}

void Form::SetLeft(double value)
{
    Move(value);
}

void Form::SetTop(double value)
{
    Move(left_, value);
}

void Form::SetWidth(double value)
{
    Move(left_, top_, value);
}

void Form::SetHeight(double value)
{
    Move(left_, top_, width_, value);
}

void Form::Move(double left, std::optional<double> top, std::optional<double> width, std::optional<double> height)
{
    const bool resized = detail::MoveGeometry(left_, top_, width_, height_, left, top, width, height);
    ApplyGeometry();
    if (resized && Visible())
        Form_Resize();
}

double Form::ScaleWidth() const
{
    return width_ * PixelsPerTwip / PixelsPerUnit();
}

double Form::ScaleHeight() const
{
    return height_ * PixelsPerTwip / PixelsPerUnit();
}

void Form::ResizeFromWindow(QSize size)
{
    if (size == expectedSize_ || (widget_->windowState() & Qt::WindowMinimized))
        return;
    // The size a window manager gives a window it shows full-screen, or
    // maximised other than at the form's asking (of its own accord, or at
    // the player's key), is the window manager's, not the form's: the form
    // keeps the size the window comes back to when it is restored, and a
    // smaller table the player maximised stays smaller than the screen, its
    // maximised state the form's. So is the screen's size of the table that
    // covers it, whenever the window manager reports it.
    if (CoversTheScreen() || widget_->windowState() & Qt::WindowFullScreen
        || (widget_->windowState() & Qt::WindowMaximized && !maximised_))
        return;
    expectedSize_ = size;
    width_ = size.width() / PixelsPerTwip;
    height_ = size.height() / PixelsPerTwip;
    if (Visible())
        Form_Resize();
}

void Form::MoveFromWindow(QPoint position)
{
    if (position == expectedPosition_ || CoversTheScreen())
        return;
    expectedPosition_ = position;
    left_ = position.x() / PixelsPerTwip;
    top_ = position.y() / PixelsPerTwip;
}

void Form::WindowStateChanged(bool fromWindowSystem)
{
    // Only a change of the form's own state (minimised, restored, maximised)
    // is one; a window manager showing the window full-screen or maximising
    // it is not.
    const int16_t state = WindowState();
    // The program asked for the window to be minimised and the window
    // manager has not done it yet: a state the window system reports in the
    // meantime (one it read from the window's properties before the window
    // manager got to the request) is not the player bringing the window
    // back. Taken as a restore, it would bring the table to the front and
    // ask for it to be activated, which the window manager, having
    // minimised it meanwhile, would take as a request to restore it. The
    // form stays minimised and asks once more.
    if (fromWindowSystem && minimisePending_ && state != 1) {
        Qt::WindowStates s = widget_->windowState() | Qt::WindowMinimized;
        if (CoversTheScreen())
            s |= Qt::WindowFullScreen;
        widget_->setWindowState(s);
        return;
    }
    if (!(widget_->windowState() & Qt::WindowMinimized))
        keyboardLeftWhileMinimised_ = false;
    if (state == reportedState_)
        return;
    reportedState_ = state;
    if (Visible())
        Form_Resize();
}

bool Form::Visible() const
{
    return widget_ && widget_->isVisible();
}

void Form::SetVisible(bool value)
{
    if (value)
        Show();
    else
        Hide();
}

void Form::Show()
{
    if (!widget_ || dismantled_)
        return;
    ForgetMinimiseNotAskedFor();
    BelongToMainWindow();
    if (!widget_->isVisible()) {
        CoverTheScreen();
        widget_->show();
    }
    if (!shownOnce_) {
        shownOnce_ = true;
        Form_Resize();
    }
}

void Form::Hide()
{
    if (widget_)
        widget_->hide();
}

int16_t Form::WindowState() const
{
    const Qt::WindowStates s = widget_ ? widget_->windowState() : Qt::WindowNoState;
    if (s & Qt::WindowMinimized)
        return 1;
    // Maximised is what the form asked for, or what the player did with the
    // window manager's key or button to a window smaller than the screen
    // (also showing it full-screen). A window manager that maximises a table
    // as wide or as high as the screen of its own accord, or shows it
    // full-screen, leaves the form in its normal state, and bringing the
    // form back to its normal state must not undo what the window manager
    // did.
    if (maximised_ && (s & Qt::WindowMaximized))
        return 2;
    if ((s & (Qt::WindowMaximized | Qt::WindowFullScreen)) && !CoversTheScreen())
        return 2;
    return 0;
}

void Form::SetWindowState(int16_t value)
{
    if (value < 0 || value > 2)
        invalidValue();
    if (!widget_)
        return;
    minimisedByProgram_ = value == 1;
    keyboardLeftWhileMinimised_ = false;
    // Until the window manager reports the window minimised (see
    // WindowStateChanged); only under a window manager, which reports it.
    // Asked again while the program already has it minimised (the boss key
    // minimises twice), the request stands as it was: a window manager that
    // has already reported the window minimised reports nothing more.
    const QString platform = QGuiApplication::platformName();
    if (value != 1)
        minimisePending_ = false;
    else if (!(widget_->windowState() & Qt::WindowMinimized))
        minimisePending_ = platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
    if (minimisePending_ && widget_->windowHandle())
        widget_->windowHandle()->installEventFilter(widget_);
    ForgetMinimiseNotAskedFor();
    // Minimising keeps the window manager's states and the player's
    // maximise, so that the window comes back as it was; only the form's own
    // maximised state is taken back. The normal state also takes back the
    // player's maximise or full-screen of a window smaller than the screen.
    Qt::WindowStates s = widget_->windowState() & ~Qt::WindowMinimized;
    if (maximised_ && value != 2)
        s &= ~Qt::WindowMaximized;
    if (value == 0 && !CoversTheScreen())
        s &= ~(Qt::WindowMaximized | Qt::WindowFullScreen);
    maximised_ = value == 2;
    if (value == 1)
        s |= Qt::WindowMinimized;
    else if (value == 2)
        s |= Qt::WindowMaximized;
    if (CoversTheScreen())
        s |= Qt::WindowFullScreen;
    widget_->setWindowState(s);
}

bool Form::CoversTheScreen() const
{
    if (g_mainWindow != this || !widget_)
        return false;
    // Without a window manager (the offscreen platform) nothing arranges
    // the windows: the window keeps the form's place and size.
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal"))
        return false;
    const QScreen* screen = widget_->screen() ? widget_->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return false;
    const QSize size = screen->geometry().size();
    return expectedSize_.width() >= size.width() || expectedSize_.height() >= size.height();
}

void Form::CoverTheScreen()
{
    // The table window as wide or as high as the screen fills it: it is
    // shown full-screen, which every window manager stacks above its panels
    // while the table has the keyboard, and neither moves, shrinks nor
    // maximises. The form keeps the place and size it was given: its
    // controls stand where they were laid out (from the top-left corner),
    // and what the screen has beyond them shows the form's back colour. A
    // smaller table is an ordinary window that the window manager places
    // beside its panels.
    if (CoversTheScreen() && !(widget_->windowState() & Qt::WindowFullScreen))
        widget_->setWindowState(widget_->windowState() | Qt::WindowFullScreen);
}

void Form::ForgetMinimiseNotAskedFor()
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
    if (!widget_ || widget_->isVisible() || minimisedByProgram_ || !(widget_->windowState() & Qt::WindowMinimized))
        return;
    if (widget_->windowHandle())
        static_cast<detail::FormWidget*>(widget_.data())->ReleaseNativeWindow();
    widget_->overrideWindowState(widget_->windowState() & ~Qt::WindowMinimized);
}

void Form::ChangeWindowFlag(Qt::WindowType flag, bool on)
{
    if (!widget_ || widget_->windowFlags().testFlag(flag) == on)
        return;
    SetWindowFlags(widget_->windowFlags().setFlag(flag, on));
}

void Form::SetWindowFlags(Qt::WindowFlags flags)
{
    if (QWindow* window = widget_->windowHandle()) {
        // A window that exists takes the new flags as it stands: setting
        // them on the widget would destroy it and map a new one, and the
        // player would see the window flash (the table window is brought to
        // the front this way each time it is restored).
        widget_->overrideWindowFlags(flags);
        window->setFlags(flags);
        return;
    }
    widget_->setWindowFlags(flags);
}

void Form::MakeMainWindow()
{
    g_mainWindow = this;
    // Told of every move of the keyboard to and from the program's windows.
    FollowTheKeyboard([](WId window, bool arrived) {
        if (g_mainWindow)
            g_mainWindow->KeyboardMoved(window, arrived);
    });
    if (!FullScreenLeavesItsLayerWithTheKeyboard())
        return;
    // Told of every move of the keyboard to and from the program, once for
    // the application.
    static QPointer<QGuiApplication> followed;
    if (followed != qGuiApp) {
        followed = qGuiApp;
        QObject::connect(qGuiApp, &QGuiApplication::focusWindowChanged, qGuiApp, [](QWindow* focus) {
            if (g_mainWindow)
                g_mainWindow->KeepAboveThePanels(focus != nullptr);
        });
    }
}

void Form::KeyboardMoved(WId window, bool arrived)
{
    if (!widget_ || dismantled_ || !widget_->windowHandle())
        return;
    const bool own = widget_->windowHandle()->winId() == window;
    if (!arrived) {
        if (own && (widget_->windowState() & Qt::WindowMinimized))
            keyboardLeftWhileMinimised_ = true;
        return;
    }
    TakeInARestoreNotReported();
    if (own && FullScreenLeavesItsLayerWithTheKeyboard())
        KeyboardArrivedAt();
}

void Form::TakeInARestoreNotReported()
{
    // The window system reports a window's state from what it reads when it
    // takes in the window manager's change of it, and only when that differs
    // from the state it reported last. A program that takes its events late
    // (a busy machine) after the window manager minimised the window at the
    // program's asking and the player brought it straight back reads the
    // window as it was, and hears of no change: the window stays minimised
    // for the program, which neither runs its restore nor can minimise it
    // again. The keyboard that left the minimised window and arrives back at
    // one of the program's windows while the window manager has the window
    // in its normal state tells of the restore.
    if (!keyboardLeftWhileMinimised_ || !(widget_->windowState() & Qt::WindowMinimized)
        || WindowManagerState(widget_->windowHandle()->winId()) != 1)
        return;
    keyboardLeftWhileMinimised_ = false;
    minimisePending_ = false;
    widget_->setWindowState(widget_->windowState() & ~Qt::WindowMinimized);
}

// Asked once: the window manager stays the one the program met first.
bool Form::FullScreenLeavesItsLayerWithTheKeyboard()
{
    static const bool leaves = WindowManagerName().compare(QLatin1String("xfwm4"), Qt::CaseInsensitive) == 0;
    return leaves;
}

// The table that covers the screen is shown full-screen, which a window
// manager stacks above its panels while the table or a window that belongs
// to it has the keyboard. xfwm4 does so only while the table itself has it:
// the keyboard going to any other window, one of the table's own among
// them, puts the table back among the ordinary windows, under the panels,
// with the windows that belong to it. It stacks a window that asks to stay
// above the others (_NET_WM_STATE_ABOVE), with the windows that belong to
// it, above both its panels and its full-screen windows, wherever the
// keyboard is. So under xfwm4 the table asks to stay above for as long as
// one of the program's windows has the keyboard, and stops asking when
// another program has it, which then comes above the table as it would over
// any full-screen window.
//
// Two more of xfwm4's ways are met here. Each time the table itself gets the
// keyboard, xfwm4 moves it back among its full-screen windows, out of which
// the next window to take the keyboard would take it under the panels: the
// table asks once more (the request taken off and made again) whenever it
// gets the keyboard. And a window whose layer changes while a window that
// belongs to it has the keyboard goes just under that window, above the
// others that belong to it: the table is raised after each request, which
// brings all of them back above it in their order.
void Form::KeepAboveThePanels(bool programHasTheKeyboard)
{
    if (!widget_ || dismantled_ || !widget_->windowHandle())
        return;
    const bool above = programHasTheKeyboard && CoversTheScreen() && widget_->isVisible()
        && !(widget_->windowState() & Qt::WindowMinimized);
    if (above == aboveThePanels_)
        return;
    aboveThePanels_ = above;
    ChangeWindowFlag(Qt::WindowStaysOnTopHint, above || (topMost_ && !CoversTheScreen()));
    // Not raised when it stops asking: another program has the keyboard and
    // stays above the table.
    if (above)
        widget_->raise();
}

void Form::KeyboardArrivedAt()
{
    if (aboveThePanels_) {
        aboveThePanels_ = false;
        ChangeWindowFlag(Qt::WindowStaysOnTopHint, false);
    }
    KeepAboveThePanels(true);
}

void Form::BelongToMainWindow()
{
    Form* owner = g_mainWindow;
    if (!owner || owner == this || !owner->widget_ || owner->dismantled_)
        return;
    // A dialog with the main window as its transient parent. The table window
    // fills the screen without a frame, and a window manager lifts such a
    // window into its full-screen layer whenever it has the keyboard, above
    // every ordinary window; only the windows that belong to it (transient
    // for it, which the window system writes for dialogs and not for normal
    // windows) go with it and stay above it. Place, size and frame stay the
    // form's own.
    const Qt::WindowFlags flags = widget_->windowFlags();
    if ((flags & Qt::WindowType_Mask) != Qt::Dialog)
        SetWindowFlags((flags & ~Qt::WindowType_Mask) | Qt::Dialog);
    widget_->winId();
    owner->widget_->winId();
    QWindow* own = widget_->windowHandle();
    QWindow* parent = owner->widget_->windowHandle();
    if (own && parent && own->transientParent() != parent)
        own->setTransientParent(parent);
}

void Form::SetBorderless(bool value)
{
    borderless_ = value;
    ChangeWindowFlag(Qt::FramelessWindowHint, value);
}

void Form::SetWindowAlpha(int16_t alpha)
{
    if (alpha < 0 || alpha > 255)
        invalidValue();
    alpha_ = alpha;
    if (widget_)
        widget_->setWindowOpacity(alpha / 255.0);
}

void Form::SetTakesKeyboard(bool value)
{
    if (!widget_)
        return;
    // Said to the window manager both ways: the window asks not to be made
    // active when it is mapped (a user time of 0), and it takes no keyboard
    // input (the input hint), so that a click on it leaves the keyboard
    // where it was too. A window manager that takes a window offering to
    // take the focus itself (as Qt's windows do) for one that wants input,
    // whatever its hint, still heeds the user time when the window maps.
    widget_->setAttribute(Qt::WA_ShowWithoutActivating, !value);
    if (QWindow* window = widget_->windowHandle())
        window->setProperty("_q_showWithoutActivating", !value);
    ChangeWindowFlag(Qt::WindowDoesNotAcceptFocus, !value);
}

void Form::SetTopMost(bool value)
{
    topMost_ = value;
    // A table that fills the screen already stands above every other
    // window while the program has the keyboard (see KeepAboveThePanels,
    // which alone sets the hint on it); some window managers put a
    // full-screen window whose stays-on-top hint goes on and off again back
    // under their panels, so TopMost keeps the hint from it and only the
    // raise is done.
    if (!CoversTheScreen())
        ChangeWindowFlag(Qt::WindowStaysOnTopHint, value);
    if (value && Visible())
        widget_->raise();
}

void Form::ZOrder(int16_t position)
{
    if (position != 0 && position != 1)
        Raise(ErrInvalidCall);
    if (!widget_)
        return;
    if (position == 0)
        widget_->raise();
    else
        widget_->lower();
}

void Form::StartDrag()
{
    ++dragsStarted_;
    if (QWidget* grabber = QWidget::mouseGrabber())
        grabber->releaseMouse();
    if (widget_ && widget_->windowHandle())
        widget_->windowHandle()->startSystemMove();
}

void Form::SetPicture(const mj::Picture& picture)
{
    picture_ = picture;
    ClearPainting();
    if (widget_)
        widget_->update();
}

void Form::SetIcon(const mj::Picture& picture)
{
    icon_ = picture;
    if (widget_)
        widget_->setWindowIcon(picture.IsNull() ? QIcon() : QIcon(QPixmap::fromImage(picture.Image())));
}

void Form::SetBackColor(int32_t value)
{
    backColor_ = value;
    if (widget_)
        widget_->update();
}

void Form::Refresh()
{
    if (Visible())
        widget_->repaint();
}

QImage Form::Grab() const
{
    if (!widget_)
        return QImage();
    return widget_->grab().toImage();
}

bool Form::SaveImage(const QString& path) const
{
    return Grab().save(path, "PNG");
}

bool Form::Unload()
{
    return UnloadForm(*this);
}

void Form::Dismantle()
{
    dismantled_ = true;
    for (Timer* timer : timers_)
        timer->Kill();
    ForgetWidget();
    if (widget_)
        widget_->hide();
}

double Form::MouseUnitsPerPixel() const
{
    return 1.0 / PixelsPerUnit();
}

void Form::HostMouseDown(int16_t button, int16_t shift, float x, float y)
{
    Form_MouseDown(button, shift, x, y);
}

void Form::HostMouseMove(int16_t button, int16_t shift, float x, float y)
{
    Form_MouseMove(button, shift, x, y);
}

void Form::HostMouseUp(int16_t button, int16_t shift, float x, float y)
{
    Form_MouseUp(button, shift, x, y);
}

void Form::HostClick()
{
    Form_Click();
}

void Form::HostDblClick()
{
    Form_DblClick();
}

void Form::HostKeyDown(int16_t& keyCode, int16_t shift)
{
    Form_KeyDown(keyCode, shift);
}

void Form::HostKeyPress(int16_t& keyAscii)
{
    Form_KeyPress(keyAscii);
}

void Form::HostKeyUp(int16_t& keyCode, int16_t shift)
{
    Form_KeyUp(keyCode, shift);
}

void Form::HostPaint(QPainter& painter)
{
    PaintSurface(painter, backColor_, picture_);
}

} // namespace mj
