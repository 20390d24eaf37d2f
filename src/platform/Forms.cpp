/*
 * Keeps the loaded forms and drives each form's top-level window. A registry owns every loaded
 * form and files it under its C++ type. UnloadForm runs Form_Unload; unless that cancels, it takes
 * the form out of the registry, dismantles it and leaves the deletion to the event loop. A form's
 * geometry is stored in twips and pushed to its window by ApplyGeometry, which records the pixel
 * place and size it asked for, so the window's echoing move and resize events can be told apart
 * from changes made by the window system. Window settings pass through to the ManagedWindow, and
 * input and painting forward to the form's Form_ procedures.
 */
#include "platform/Forms.h"

#include "platform/HostedWidget.h"

#include <QCloseEvent>
#include <QIcon>
#include <QMoveEvent>
#include <QPixmap>
#include <QResizeEvent>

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
        // Clearing form_ stops moves, resizes, state changes and closes from reaching a form that
        // is being dismantled or destroyed; Detach then drops the widget's host as well.
        form_ = nullptr;
        Detach();
    }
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
    void closeEvent(QCloseEvent* e) override
    {
        // Qt never closes the window itself: a close is turned into an unload, which Form_Unload
        // may cancel, and a completed unload hides the window through Dismantle.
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
    // When several forms of one type are loaded, the first one loaded is returned; nullptr when
    // none is.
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
    // A form that is not loaded, or is already inside its own Form_Unload (say the procedure
    // closes its own window), gives false at once, so Form_Unload never runs twice at the same
    // time.
    if (detail::findEntry(form) == detail::registry().end() || form.unloading_)
        return false;
    int16_t cancel = 0;
    form.unloading_ = true;
    // unloading_ is cleared on every way out, so an exception from Form_Unload leaves the form
    // loaded and able to be unloaded again.
    try {
        form.Form_Unload(cancel);
    } catch (...) {
        form.unloading_ = false;
        throw;
    }
    form.unloading_ = false;
    if (cancel != 0)
        return false;
    // Looked up again because Form_Unload may change the registry, for example by loading forms
    // that move the vector's entries; a form that is no longer there still counts as unloaded.
    const auto it = detail::findEntry(form);
    if (it == detail::registry().end())
        return true;
    std::unique_ptr<Form> owned = std::move(it->form);
    detail::registry().erase(it);
    // Dismantled before deletion is put off, so its window hides and its timers die at once, while
    // an event procedure still running on it can finish.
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
    // The registry is emptied before anything is torn down, so no form dismantled here can be
    // found or unloaded again. Forms go in reverse order of loading and are deleted here, not
    // later, before DisposeAllNow is called.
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

// A form's own geometry is always in twips, whatever its ScaleMode; the mode changes only the
// units of its controls and of ScaleWidth and ScaleHeight.
constexpr double PixelsPerTwip = 1.0 / 15.0;

} // namespace

// ---- Form ------------------------------------------------------------------

Form::Form(const QString& name, ScaleMode units) : Container(units), name_(name)
{
    // The form is passed twice: once as the form that gets window events (moves, resizes, state,
    // close) and once as the host that gets input and painting.
    widget_ = new detail::FormWidget(this, this);
    widget_->setObjectName(name);
    managed_ = std::make_unique<ManagedWindow>(*this, widget_);
    SetContainerWidget(widget_);
    ApplyGeometry();
}

Form::~Form()
{
    // The ManagedWindow goes first. Then the widget is cut off from the form, so nothing it does
    // while being deleted calls back into a half-destroyed form. widget_ may already be null, and
    // deleting null does nothing.
    managed_.reset();
    ForgetWidget();
    delete widget_.data();
}

void Form::ReleaseNativeWindow()
{
    if (widget_)
        static_cast<detail::FormWidget*>(widget_.data())->ReleaseNativeWindow();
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
    // Each edge is rounded on its own: left 100 and width 200 twips give x0 = round(6.67) = 7 and
    // x1 = round(20) = 20, so the window is 13 pixels wide.
    const int x0 = detail::ToPixel(left_ * PixelsPerTwip);
    const int y0 = detail::ToPixel(top_ * PixelsPerTwip);
    const int x1 = detail::ToPixel((left_ + width_) * PixelsPerTwip);
    const int y1 = detail::ToPixel((top_ + height_) * PixelsPerTwip);
    // Recorded before the move and resize, so the events they cause match these values and are not
    // read back as changes made by the window system.
    expectedPosition_ = QPoint(x0, y0);
    expectedSize_ = QSize(std::max(0, x1 - x0), std::max(0, y1 - y0));
    managed_->SetAskedSize(expectedSize_);
    widget_->move(expectedPosition_);
    widget_->resize(expectedSize_);
}

// All four setters go through Move, so they share its checks and its Resize rule.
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
    // Form_Resize is raised only when the size changed and the form is visible; a move alone
    // raises nothing.
    const bool resized = detail::MoveGeometry(left_, top_, width_, height_, left, top, width, height);
    ApplyGeometry();
    if (resized && Visible())
        Form_Resize();
}

double Form::ScaleWidth() const
{
    // Twips to this form's units: 4800 twips stays 4800 in Twips mode and becomes 4800 / 15 = 320
    // in Pixels mode.
    return width_ * PixelsPerTwip / PixelsPerUnit();
}

double Form::ScaleHeight() const
{
    return height_ * PixelsPerTwip / PixelsPerUnit();
}

bool Form::TakeWindowSize(QSize size)
{
    // An echo of the form's own resize, or a size the ManagedWindow says is not the form's, leaves
    // the stored size alone. Otherwise 320 pixels is stored as 320 * 15 = 4800 twips.
    if (size == expectedSize_ || !managed_->SizeIsTheForms())
        return false;
    expectedSize_ = size;
    width_ = size.width() / PixelsPerTwip;
    height_ = size.height() / PixelsPerTwip;
    return true;
}

void Form::ResizeFromWindow(QSize size)
{
    if (TakeWindowSize(size) && Visible())
        Form_Resize();
}

void Form::MoveFromWindow(QPoint position)
{
    if (position == expectedPosition_ || !managed_->PlaceIsTheForms())
        return;
    expectedPosition_ = position;
    left_ = position.x() / PixelsPerTwip;
    top_ = position.y() / PixelsPerTwip;
}

void Form::WindowStateChanged(bool fromWindowSystem)
{
    if (!managed_->StateChanged(fromWindowSystem))
        return;
    // Back to normal, the window's size and place are the form's again,
    // whichever the window system reported first; one Resize tells of both.
    bool resized = false;
    if (managed_->Now() == ManagedWindow::State::Normal) {
        resized = TakeWindowSize(widget_->size());
        MoveFromWindow(widget_->pos());
    }
    const int16_t state = WindowState();
    // Resize is raised only when the state differs from the last one reported or the normal size
    // changed, so repeated notices of one state raise nothing.
    if (state == reportedState_ && !resized)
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
    // A dismantled form never shows again. The first show raises Resize once, even when the size
    // has not changed since loading.
    if (!widget_ || dismantled_)
        return;
    managed_->Show();
    if (!shownOnce_) {
        shownOnce_ = true;
        Form_Resize();
    }
}

void Form::Hide()
{
    if (!widget_)
        return;
    widget_->hide();
    managed_->Hidden();
}

int16_t Form::WindowState() const
{
    return managed_->FormState();
}

void Form::SetWindowState(int16_t value)
{
    // Only 0, 1 and 2 are accepted; any other value raises error 380.
    if (value < 0 || value > 2)
        invalidValue();
    managed_->AskState(value);
}

void Form::SetWindowStateOnceThePlayerIsBack(int16_t value)
{
    // Here only 0 or 2 are accepted, not 1.
    if (value != 0 && value != 2)
        invalidValue();
    managed_->AskStateOnceBack(value);
}

void Form::MakeMainWindow()
{
    managed_->MakeMain();
}

void Form::SetBorderless(bool value)
{
    borderless_ = value;
    managed_->SetFrameless(value);
}

void Form::SetWindowAlpha(int16_t alpha)
{
    if (alpha < 0 || alpha > 255)
        invalidValue();
    alpha_ = alpha;
    // For example, 128 gives an opacity of 128 / 255, about 0.5.
    if (widget_)
        widget_->setWindowOpacity(alpha / 255.0);
}

void Form::SetTakesKeyboard(bool value)
{
    managed_->SetTakesKeyboard(value);
}

void Form::SetHoldsNoTyping(bool value)
{
    managed_->SetHoldsNoTyping(value);
}

void Form::SetAsksThePlayer(bool value)
{
    managed_->SetAsksThePlayer(value);
}

void Form::SetTopMost(bool value)
{
    topMost_ = value;
    managed_->SetTopMost(value);
}

void Form::ZOrder(int16_t position)
{
    // Any position other than 0 or 1 raises ErrInvalidCall, even when the form has no widget.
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
    managed_->StartDrag();
}

int Form::DragsStarted() const
{
    return managed_->DragsStarted();
}

void Form::SetPicture(const mj::Picture& picture)
{
    picture_ = picture;
    // A new picture drops whatever PaintPicture had painted.
    ClearPainting();
    if (widget_)
        widget_->update();
}

void Form::SetIcon(const mj::Picture& picture)
{
    icon_ = picture;
    // An empty picture clears the window icon.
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
    // Only a visible form repaints at once; a hidden one is left alone.
    if (Visible())
        widget_->repaint();
}

QImage Form::Grab() const
{
    // Without a widget the grab is an empty image, and SaveImage returns whatever saving that
    // image gives.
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
    // Marked first so that Show does nothing from here on. Timers are killed so that none fires on
    // a form waiting to be deleted, and ForgetWidget stops the window from reporting a close that
    // would unload the form again.
    dismantled_ = true;
    managed_->Dismantle();
    for (Timer* timer : timers_)
        timer->Kill();
    ForgetWidget();
    if (widget_)
        widget_->hide();
}

double Form::MouseUnitsPerPixel() const
{
    // Mouse positions arrive in pixels: 15 twips to a pixel in Twips mode, so a click 10 pixels in
    // reports 150.
    return 1.0 / PixelsPerUnit();
}

void Form::HostMouseDown(int16_t button, int16_t shift, float x, float y)
{
    // Each Host callback hands its event straight to the matching Form_ procedure, passing the key
    // arguments by reference so the procedure can change them.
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
