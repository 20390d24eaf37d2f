/*
 * Builds form controls on Qt widgets. Helpers turn packed colors, point sizes and unit coordinates
 * into Qt values. Container keeps its child controls in drawing order, with windowless ones below
 * windowed ones, and holds an image layer that PaintPicture draws into. Control keeps geometry,
 * font, color and cursor properties in container units, pushes them to its widget once one is
 * attached, and routes host events to its handler callbacks, letting the owning form preview keys
 * first. The subclasses add their own state on top of this, and Timer registers itself with its
 * form. Controls and forms handed to DisposeLater are deleted when the event loop runs, or at once
 * by DisposeAllNow.
 */
#include "platform/Controls.h"

#include "platform/Clock.h"
#include "platform/Forms.h"

#include <QCursor>
#include <QFontInfo>
#include <QFontMetrics>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QValidator>

#include <algorithm>
#include <functional>
#include <cmath>

namespace mj {

// ---- Helpers ---------------------------------------------------------------

QColor VbColor(int32_t value)
{
    // Red comes from the low byte, green from the next and blue from the third, and the top byte
    // is ignored: 0x0000FF gives (255, 0, 0) and 0xFF8000 gives (0, 128, 255).
    const auto v = static_cast<uint32_t>(value);
    return QColor(static_cast<int>(v & 0xFF), static_cast<int>((v >> 8) & 0xFF), static_cast<int>((v >> 16) & 0xFF));
}

int FontPixelSize(double points)
{
    // A non-finite or non-positive size gives 1 pixel, so a font never gets a zero or negative
    // pixel size.
    if (!std::isfinite(points) || points <= 0)
        return 1;
    // Converts at 96 pixels per inch and rounds half up: 9 points gives 12 pixels, and 0.5 points
    // gives floor(1.17) = 1; the max keeps tiny sizes at 1.
    return std::max(1, static_cast<int>(std::floor(points * 96.0 / 72.0 + 0.5)));
}

QFont MakeFont(const QString& name, double points, bool bold)
{
    QFont font;
    // The face the program ships with covers Chinese when the named one is not installed.
    font.setFamilies({name, QStringLiteral("WenQuanYi Zen Hei")});
    // A pixel size, unlike a point size, does not change with the screen's DPI setting.
    font.setPixelSize(FontPixelSize(points));
    font.setBold(bold);
    return font;
}

// Both ends are included, so IndexRange(2, 4) gives {2, 3, 4}; first greater than last gives an
// empty vector.
std::vector<int> IndexRange(int first, int last)
{
    std::vector<int> indexes;
    for (int i = first; i <= last; ++i)
        indexes.push_back(i);
    return indexes;
}

namespace detail {

// Rounds half up after clamping, so 2.5 gives 3 and -2.5 gives -2, and an infinity becomes the
// limit; NaN has no order, so it is caught before the clamp and gives 0.
int ToPixel(double value)
{
    constexpr double limit = 16777215.0; // the largest widget coordinate Qt takes
    if (std::isnan(value))
        return 0;
    return static_cast<int>(std::floor(std::clamp(value, -limit, limit) + 0.5));
}

namespace {

// Holds an unloaded control or form until the event loop deletes it.
class Reaper : public QObject {
public:
    // Every reaper registers itself, so DisposeAllNow can reach it before the event loop does.
    Reaper() { pending().push_back(this); }
    ~Reaper() override
    {
        // The reaper leaves the list before freeing what it holds, so the DisposeAllNow loop,
        // which always deletes the last entry, sees the list shrink and ends.
        auto& list = pending();
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
        control.reset();
        form.reset();
    }
    // Never destroyed, so what waits here at program exit is not a leak.
    static std::vector<Reaper*>& pending()
    {
        static auto* list = new std::vector<Reaper*>;
        return *list;
    }

    // A reaper is given exactly one of these two; the other stays empty and resetting it does
    // nothing.
    std::unique_ptr<Control> control;
    std::unique_ptr<Form> form;
};

} // namespace

// Ownership passes to a reaper that deleteLater frees from the event loop, so a caller still
// running inside the control's own handler keeps a live object until it returns.
void DisposeLater(std::unique_ptr<Control> control)
{
    auto* reaper = new Reaper;
    reaper->control = std::move(control);
    reaper->deleteLater();
}

void DisposeLater(std::unique_ptr<Form> form)
{
    auto* reaper = new Reaper;
    reaper->form = std::move(form);
    reaper->deleteLater();
}

// Deletes the pending reapers last first without waiting for the event loop; each destructor takes
// its reaper off the list, so the loop stops when the list is empty.
void DisposeAllNow()
{
    while (!Reaper::pending().empty())
        delete Reaper::pending().back();
}

namespace {

void checkFinite(double value)
{
    if (!std::isfinite(value))
        Raise(ErrInvalidPropertyValue, QStringLiteral("Invalid property value"));
}

// Like checkFinite but also rejects negative values; zero is a valid size.
void checkSize(double value)
{
    if (!std::isfinite(value) || value < 0)
        Raise(ErrInvalidPropertyValue, QStringLiteral("Invalid property value"));
}

} // namespace

// Every given value is checked before any field is written, so a bad value raises and leaves all
// four fields unchanged. Left is always replaced and a missing optional keeps its field. The
// result is true only when a given width or height differs: with width 100, a newWidth of 100
// returns false, and a move alone returns false.
bool MoveGeometry(double& left, double& top, double& width, double& height, double newLeft,
                  std::optional<double> newTop, std::optional<double> newWidth, std::optional<double> newHeight)
{
    checkFinite(newLeft);
    if (newTop)
        checkFinite(*newTop);
    if (newWidth)
        checkSize(*newWidth);
    if (newHeight)
        checkSize(*newHeight);
    const bool resized = (newWidth && *newWidth != width) || (newHeight && *newHeight != height);
    left = newLeft;
    top = newTop.value_or(top);
    width = newWidth.value_or(width);
    height = newHeight.value_or(height);
    return resized;
}

} // namespace detail

namespace {

[[noreturn]] void invalidValue()
{
    Raise(ErrInvalidPropertyValue, QStringLiteral("Invalid property value"));
}

} // namespace

// ---- Container -------------------------------------------------------------

Container::Container(ScaleMode units) : units_(units) {}

Container::~Container() = default;

// children_ runs from bottom to top, since Restack puts lowered controls at the front and raised
// ones at the back, so the first name is the lowest control.
QStringList Container::DrawingOrder() const
{
    QStringList names;
    for (const Control* c : children_)
        names.append(c->Name());
    return names;
}

// Restack first removes the control, so the push_back above leaves no duplicate, and then puts it
// at the top of its own layer.
void Container::Add(Control* control)
{
    children_.push_back(control);
    Restack(control, true);
}

// Removes every occurrence; a control not in the list leaves it unchanged.
void Container::Remove(Control* control)
{
    children_.erase(std::remove(children_.begin(), children_.end(), control), children_.end());
}

// Keeps children_ as all windowless controls followed by all windowed ones and stacks the widgets
// to match. firstWindowed is found after the control's own removal, so it never points at the
// control itself. Windowless to back goes first in the list, windowed to front goes last, and the
// two other cases go just before the first windowed control.
void Container::Restack(Control* control, bool toFront)
{
    Remove(control);
    const auto windowed = [](const Control* c) { return c->LayerOf() == Control::Layer::Windowed; };
    const auto firstWindowed = std::find_if(children_.begin(), children_.end(), windowed);
    QWidget* firstWindowedWidget = firstWindowed == children_.end() ? nullptr : (*firstWindowed)->Widget();
    QWidget* w = control->Widget();
    const bool isWindowed = windowed(control);

    if (!isWindowed && !toFront) {
        children_.insert(children_.begin(), control);
        if (w)
            w->lower();
    } else if (isWindowed && toFront) {
        children_.push_back(control);
        if (w)
            w->raise();
    } else {
        // Top of the windowless layer, or bottom of the windowed one: just
        // below the lowest windowed control.
        children_.insert(firstWindowed, control);
        if (w) {
            if (firstWindowedWidget)
                w->stackUnder(firstWindowedWidget);
            else
                w->raise();
        }
    }
}

// A null picture raises. Coordinates are in container units and are scaled by PixelsPerUnit; a
// missing size uses the picture's natural pixel size and a missing source origin uses 0. With k =
// 2, x1 = 10, y1 = 5 and no sizes, the target is (20, 10, natural width, natural height).
void Container::PaintPicture(const mj::Picture& picture, double x1, double y1, std::optional<double> width1,
                             std::optional<double> height1, std::optional<double> x2, std::optional<double> y2,
                             std::optional<double> width2, std::optional<double> height2)
{
    if (picture.IsNull())
        Raise(ErrInvalidPicture);
    const double k = PixelsPerUnit();
    const QSizeF natural(picture.Size());
    const double values[] = {x1, y1, width1.value_or(0), height1.value_or(0), x2.value_or(0),
                             y2.value_or(0), width2.value_or(0), height2.value_or(0)};
    // All eight values are checked before anything is drawn, so one bad value paints nothing;
    // missing values are checked as 0.
    for (double v : values)
        detail::checkFinite(v);
    const QRectF target(x1 * k, y1 * k, width1 ? *width1 * k : natural.width(),
                        height1 ? *height1 * k : natural.height());
    const QRectF source(x2.value_or(0) * k, y2.value_or(0) * k, width2 ? *width2 * k : natural.width(),
                        height2 ? *height2 * k : natural.height());

    // The painted layer grows to cover the container and the target.
    QSize need = containerWidget_ ? containerWidget_->size() : QSize();
    // The layer must reach the target's bottom-right corner, but each side is capped at 4096
    // pixels, so a far-off target is clipped.
    need = need.expandedTo(QSize(detail::ToPixel(target.right()), detail::ToPixel(target.bottom())));
    need = need.boundedTo(QSize(4096, 4096));
    // The layer is reallocated only when too small and never shrinks, because the new size also
    // expands to the old one. The old content is copied at the origin, so earlier paintings
    // survive the growth.
    if (painted_.isNull() || painted_.width() < need.width() || painted_.height() < need.height()) {
        QImage grown(need.expandedTo(painted_.size()), QImage::Format_ARGB32_Premultiplied);
        grown.fill(Qt::transparent);
        if (!painted_.isNull()) {
            QPainter copy(&grown);
            copy.drawImage(0, 0, painted_);
        }
        painted_ = grown;
    }
    {
        // The painter is closed at the end of this block, before the widget is asked to repaint.
        QPainter painter(&painted_);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(target, picture.Image(), source);
    }
    if (containerWidget_)
        containerWidget_->update();
}

// Paints the back color, then the picture at its natural size from the origin, then the painted
// layer, so PaintPicture output lies over the Picture property.
void Container::PaintSurface(QPainter& painter, int32_t backColor, const mj::Picture& picture) const
{
    if (containerWidget_)
        painter.fillRect(containerWidget_->rect(), VbColor(backColor));
    if (!picture.IsNull())
        painter.drawImage(0, 0, picture.Image());
    if (!painted_.isNull())
        painter.drawImage(0, 0, painted_);
}

// ---- Control ---------------------------------------------------------------

Control::Control(Container& parent, const QString& name, Layer layer) : parent_(&parent), name_(name), layer_(layer)
{
}

// A control taken out with TakeOut has already left the container, so it is removed only while
// still in it. The link is detached before the widget is deleted.
Control::~Control()
{
    if (inContainer_)
        parent_->Remove(this);
    if (widget_) {
        if (link_)
            link_->Detach();
        delete widget_.data();
    }
}

// Registering with the container restacks the control to the top of its layer. Geometry and font
// are applied before the widget is made visible, so it first appears in its final place.
// Windowless widgets get no focus, which makes SetFocus raise for them.
void Control::AttachWidget(QWidget* widget)
{
    widget_ = widget;
    widget->setObjectName(Name());
    if (layer_ == Layer::Windowless)
        widget->setFocusPolicy(Qt::NoFocus);
    inContainer_ = true;
    parent_->Add(this);
    ApplyGeometry();
    AppearanceChanged();
    widget->setVisible(visible_);
}

// A member of a control array is named with its index, so name "Cmd" with index 3 gives "Cmd(3)";
// a negative index means the control is not in an array.
QString Control::Name() const
{
    if (index_ < 0)
        return name_;
    return QStringLiteral("%1(%2)").arg(name_).arg(index_);
}

// Both edges are rounded and the size is their difference, so controls that touch in units also
// touch in pixels. With k = 1.5, left 1 and width 1: x0 = ToPixel(1.5) = 2, x1 = ToPixel(3) = 3,
// width 1. A negative difference becomes 0.
void Control::ApplyGeometry()
{
    if (!widget_)
        return;
    const double k = parent_->PixelsPerUnit();
    const int x0 = detail::ToPixel(left_ * k);
    const int y0 = detail::ToPixel(top_ * k);
    const int x1 = detail::ToPixel((left_ + width_) * k);
    const int y1 = detail::ToPixel((top_ + height_) * k);
    widget_->setGeometry(x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0));
}

// Each single-property setter passes the current values for the parameters before its own and
// leaves the later ones empty, so those keep their values inside MoveGeometry.
void Control::SetLeft(double value)
{
    Move(value);
}

void Control::SetTop(double value)
{
    Move(left_, value);
}

void Control::SetWidth(double value)
{
    Move(left_, top_, value);
}

void Control::SetHeight(double value)
{
    Move(left_, top_, width_, value);
}

void Control::Move(double left, std::optional<double> top, std::optional<double> width, std::optional<double> height)
{
    // If MoveGeometry raises, nothing below runs and the control keeps its old geometry.
    const bool changed = detail::MoveGeometry(left_, top_, width_, height_, left, top, width, height);
    ApplyGeometry();
    // Only a real size change reaches SizeChanged, so a plain move does not make a Label re-fit
    // its caption.
    if (changed)
        SizeChanged();
}

// Skips validation and SizeChanged, so FitToCaption and FitToPicture can resize the control
// without setting off another fit.
void Control::SetSizeInternal(double width, double height)
{
    width_ = width;
    height_ = height;
    ApplyGeometry();
}

void Control::SetVisible(bool value)
{
    // The value is kept even without a widget or when the control is out of its container, and
    // AttachWidget applies it later.
    visible_ = value;
    if (widget_ && inContainer_)
        widget_->setVisible(value);
}

void Control::SetEnabled(bool value)
{
    enabled_ = value;
    if (widget_)
        widget_->setEnabled(value);
}

void Control::SetToolTipText(const QString& value)
{
    toolTip_ = value;
    if (widget_)
        widget_->setToolTip(value);
}

void Control::SetForeColor(int32_t value)
{
    foreColor_ = value;
    AppearanceChanged();
}

void Control::SetBackColor(int32_t value)
{
    backColor_ = value;
    AppearanceChanged();
}

void Control::SetFontName(const QString& value)
{
    fontName_ = value;
    AppearanceChanged();
}

void Control::SetFontSize(double points)
{
    // Accepted sizes run from just above 0 up to 2048 points; anything else raises and the old
    // size stays.
    if (!std::isfinite(points) || points <= 0 || points > 2048)
        invalidValue();
    fontSize_ = points;
    AppearanceChanged();
}

void Control::SetFontBold(bool value)
{
    fontBold_ = value;
    AppearanceChanged();
}

// Subclasses extend this to refit or recolor; without a widget the new values are only stored.
void Control::AppearanceChanged()
{
    if (!widget_)
        return;
    widget_->setFont(Font());
    widget_->update();
}

void Control::SetMousePointer(int16_t value)
{
    // Accepts 0 to 15 and vbCustom; any other value raises and leaves the current pointer.
    if (!((value >= 0 && value <= 15) || value == vbCustom))
        invalidValue();
    mousePointer_ = value;
    ApplyCursor();
}

void Control::SetMouseIcon(const mj::Picture& value)
{
    mouseIcon_ = value;
    ApplyCursor();
}

void Control::ApplyCursor()
{
    if (!widget_)
        return;
    Qt::CursorShape shape = Qt::ArrowCursor;
    // vbDefault unsets the cursor, so the widget inherits its parent's cursor. vbCustom with no
    // icon falls back to the same, and values without a case here get the arrow.
    switch (mousePointer_) {
    case vbDefault: widget_->unsetCursor(); return;
    case vbCustom:
        if (mouseIcon_.IsNull())
            widget_->unsetCursor();
        else
            widget_->setCursor(QCursor(QPixmap::fromImage(mouseIcon_.Image())));
        return;
    case vbCrosshair: shape = Qt::CrossCursor; break;
    case vbIbeam: shape = Qt::IBeamCursor; break;
    case vbSizePointer:
    case vbSizeAll: shape = Qt::SizeAllCursor; break;
    case 6: shape = Qt::SizeBDiagCursor; break;
    case vbSizeNS: shape = Qt::SizeVerCursor; break;
    case 8: shape = Qt::SizeFDiagCursor; break;
    case vbSizeWE: shape = Qt::SizeHorCursor; break;
    case 10: shape = Qt::UpArrowCursor; break;
    case vbHourglass: shape = Qt::WaitCursor; break;
    case vbNoDrop: shape = Qt::ForbiddenCursor; break;
    case 13: shape = Qt::BusyCursor; break;
    case 14: shape = Qt::WhatsThisCursor; break;
    default: shape = Qt::ArrowCursor; break;
    }
    widget_->setCursor(shape);
}

void Control::Refresh()
{
    // repaint draws at once, unlike update; a hidden widget is skipped.
    if (widget_ && widget_->isVisible())
        widget_->repaint();
}

void Control::ZOrder(int16_t position)
{
    // 0 brings the control to the front of its layer and 1 sends it to the back; a control out of
    // its container is checked but not moved.
    if (position != 0 && position != 1)
        Raise(ErrInvalidCall);
    if (inContainer_)
        parent_->Restack(this, position == 0);
}

void Control::SetFocus()
{
    // The control must be attached, in its container, visible and enabled both as properties and
    // in Qt, and must accept focus; otherwise the call raises.
    if (!widget_ || !inContainer_ || !visible_ || !enabled_ || !widget_->isVisible() || !widget_->isEnabled()
        || widget_->focusPolicy() == Qt::NoFocus)
        Raise(ErrInvalidCall);
    // Asked through Qt, with the last time the program saw: the focus
    // follows the player's own click or key in the program, or the
    // program's own events, and from a program the player has left the
    // window manager weighs it against the program the player is at.
    widget_->window()->activateWindow();
    widget_->setFocus(Qt::OtherFocusReason);
}

// Takes the control out of its container's order and hides its widget. The flag is cleared, so the
// destructor does not remove it again and SetVisible no longer shows it.
void Control::TakeOut()
{
    if (inContainer_)
        parent_->Remove(this);
    inContainer_ = false;
    if (widget_) {
        if (link_)
            link_->Detach();
        widget_->hide();
    }
}

// Copies geometry, appearance, cursor, tag and tooltip, but not visibility, name or index. Fields
// are assigned directly, so no validation or SizeChanged runs; the widget is then brought up to
// date in one pass.
void Control::CopyPropertiesFrom(const Control& source)
{
    left_ = source.left_;
    top_ = source.top_;
    width_ = source.width_;
    height_ = source.height_;
    enabled_ = source.enabled_;
    toolTip_ = source.toolTip_;
    tag_ = source.tag_;
    foreColor_ = source.foreColor_;
    backColor_ = source.backColor_;
    fontName_ = source.fontName_;
    fontSize_ = source.fontSize_;
    fontBold_ = source.fontBold_;
    mousePointer_ = source.mousePointer_;
    mouseIcon_ = source.mouseIcon_;
    ApplyGeometry();
    AppearanceChanged();
    ApplyCursor();
    if (widget_) {
        widget_->setEnabled(enabled_);
        widget_->setToolTip(toolTip_);
    }
}

double Control::MouseUnitsPerPixel() const
{
    // Container units per pixel: a container with PixelsPerUnit 2 gives 0.5.
    return 1.0 / parent_->PixelsPerUnit();
}

void Control::HostMouseDown(int16_t button, int16_t shift, float x, float y)
{
    if (OnMouseDown)
        OnMouseDown(button, shift, x, y);
}

void Control::HostMouseMove(int16_t button, int16_t shift, float x, float y)
{
    if (OnMouseMove)
        OnMouseMove(button, shift, x, y);
}

void Control::HostMouseUp(int16_t button, int16_t shift, float x, float y)
{
    if (OnMouseUp)
        OnMouseUp(button, shift, x, y);
}

void Control::HostClick()
{
    if (OnClick)
        OnClick();
}

void Control::HostDblClick()
{
    if (OnDblClick)
        OnDblClick();
}

void Control::HostKeyDown(int16_t& keyCode, int16_t shift)
{
    // With KeyPreview on, the form sees the key first. Setting keyCode to 0 consumes it, and a
    // control taken out by the form's handler gets no event. keyCode is a reference, so changes
    // made by either handler reach the caller.
    Form& form = parent_->OwnerForm();
    if (form.KeyPreview()) {
        form.Form_KeyDown(keyCode, shift);
        if (keyCode == 0 || !inContainer_)
            return;
    }
    if (OnKeyDown)
        OnKeyDown(keyCode, shift);
}

void Control::HostKeyPress(int16_t& keyAscii)
{
    Form& form = parent_->OwnerForm();
    if (form.KeyPreview()) {
        form.Form_KeyPress(keyAscii);
        if (keyAscii == 0 || !inContainer_)
            return;
    }
    if (OnKeyPress)
        OnKeyPress(keyAscii);
}

void Control::HostKeyUp(int16_t& keyCode, int16_t shift)
{
    Form& form = parent_->OwnerForm();
    if (form.KeyPreview()) {
        form.Form_KeyUp(keyCode, shift);
        if (keyCode == 0 || !inContainer_)
            return;
    }
    if (OnKeyUp)
        OnKeyUp(keyCode, shift);
}

void Control::HostGotFocus()
{
    if (OnGotFocus)
        OnGotFocus();
}

void Control::HostLostFocus()
{
    if (OnLostFocus)
        OnLostFocus();
}

// ---- PictureBox ------------------------------------------------------------

PictureBox::PictureBox(Container& parent, const QString& name, ScaleMode units)
    : Control(parent, name, Layer::Windowed), Container(units)
{
    // The box is both a control in its parent and a container; this widget is what its own
    // children are placed in, and it takes focus from both tab and click.
    auto* w = new detail::HostedWidget<QWidget>(this, parent.ContainerWidget());
    w->setFocusPolicy(Qt::StrongFocus);
    SetContainerWidget(w);
    Attach(w);
}

PictureBox::~PictureBox() = default;

void PictureBox::SetPicture(const mj::Picture& picture)
{
    picture_ = picture;
    // Setting a picture erases what PaintPicture drew.
    ClearPainting();
    if (Widget())
        Widget()->update();
}

double PictureBox::ScaleWidth() const
{
    // Width in parent units, turned into pixels, then into the box's own units: width 100 with a
    // parent factor of 0.1 gives 10 pixels, and with an own factor of 1 that is 10.
    return Width() * Control::Parent().PixelsPerUnit() / PixelsPerUnit();
}

double PictureBox::ScaleHeight() const
{
    return Height() * Control::Parent().PixelsPerUnit() / PixelsPerUnit();
}

void PictureBox::CopyPropertiesFrom(const Control& source)
{
    // The source must be a PictureBox; the cast does not check this.
    picture_ = static_cast<const PictureBox&>(source).picture_;
    Control::CopyPropertiesFrom(source);
}

double PictureBox::MouseUnitsPerPixel() const
{
    // Mouse coordinates inside the box are in its own scale, not its parent's.
    return 1.0 / PixelsPerUnit();
}

void PictureBox::HostPaint(QPainter& painter)
{
    PaintSurface(painter, BackColor(), picture_);
}

// ---- Image -----------------------------------------------------------------

Image::Image(Container& parent, const QString& name) : Control(parent, name, Layer::Windowless)
{
    Attach(new detail::HostedWidget<QWidget>(this, parent.ContainerWidget()));
}

void Image::SetPicture(const mj::Picture& picture)
{
    // The same picture again (a blinking button set to the picture it shows)
    // needs no repaint.
    const bool unchanged = picture == picture_;
    picture_ = picture;
    // Without stretch, the control takes the picture's size.
    if (!stretch_)
        FitToPicture();
    if (!unchanged && Widget())
        Widget()->update();
}

void Image::SetStretch(bool value)
{
    stretch_ = value;
    if (!stretch_)
        FitToPicture();
    if (Widget())
        Widget()->update();
}

void Image::FitToPicture()
{
    // A null picture leaves the size as it is.
    if (picture_.IsNull())
        return;
    const double k = Parent().PixelsPerUnit();
    // Pixels are turned into parent units: a 32-pixel-wide picture with a factor of 2 gives a
    // width of 16.
    SetSizeInternal(picture_.Size().width() / k, picture_.Size().height() / k);
}

void Image::CopyPropertiesFrom(const Control& source)
{
    const auto& image = static_cast<const Image&>(source);
    picture_ = image.picture_;
    stretch_ = image.stretch_;
    Control::CopyPropertiesFrom(source);
}

void Image::HostPaint(QPainter& painter)
{
    if (picture_.IsNull() || !Widget())
        return;
    // Stretched pictures are scaled to the whole widget; otherwise the picture is drawn at natural
    // size from the origin and cut off by the widget's edge.
    if (stretch_) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(Widget()->rect(), picture_.Image());
    } else {
        painter.drawImage(0, 0, picture_.Image());
    }
}

// ---- Label -----------------------------------------------------------------

Label::Label(Container& parent, const QString& name) : Control(parent, name, Layer::Windowless)
{
    Attach(new detail::HostedWidget<QWidget>(this, parent.ContainerWidget()));
}

void Label::SetCaption(const QString& value)
{
    caption_ = value;
    FitToCaption();
    if (Widget())
        Widget()->update();
}

void Label::SetAlignment(int16_t value)
{
    // Only values from vbLeftJustify to vbCenter are accepted; others raise and leave the
    // alignment unchanged.
    if (value < vbLeftJustify || value > vbCenter)
        invalidValue();
    alignment_ = value;
    if (Widget())
        Widget()->update();
}

void Label::SetBackStyle(int16_t value)
{
    if (value != vbTransparent && value != vbOpaque)
        invalidValue();
    backStyle_ = value;
    if (Widget())
        Widget()->update();
}

void Label::SetWordWrap(bool value)
{
    wordWrap_ = value;
    FitToCaption();
}

void Label::SetAutoSize(bool value)
{
    autoSize_ = value;
    FitToCaption();
}

// CRLF is replaced before a lone CR, so "a\r\nb\rc" gives "a\nb\nc"; the other order would turn
// CRLF into two line breaks.
QString Label::DisplayText() const
{
    QString text = caption_;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    return text;
}

int Label::TextFlags() const
{
    // Word wrap is always requested when measuring or painting with these flags; the WordWrap
    // property only decides how FitToCaption measures.
    int flags = Qt::AlignTop | Qt::TextWordWrap;
    switch (alignment_) {
    case vbRightJustify: flags |= Qt::AlignRight; break;
    case vbCenter: flags |= Qt::AlignHCenter; break;
    default: flags |= Qt::AlignLeft; break;
    }
    return flags;
}

void Label::FitToCaption()
{
    // Works only with AutoSize on; fitting_ stops a nested fit while this one is resizing.
    if (!autoSize_ || fitting_)
        return;
    fitting_ = true;
    const QFontMetrics metrics(Font());
    const double k = Parent().PixelsPerUnit();
    const QString text = DisplayText();
    constexpr int unbounded = 1 << 20;
    // With wrap, the width is kept and the height fits the text wrapped at the current widget
    // width. Without wrap, both come from the unwrapped text. The height is never below one line,
    // even for an empty caption.
    if (wordWrap_) {
        const int w = std::max(1, Widget() ? Widget()->width() : 1);
        const QRect r = metrics.boundingRect(QRect(0, 0, w, unbounded), TextFlags(), text);
        SetSizeInternal(Width(), std::max(r.height(), metrics.height()) / k);
    } else {
        const QRect r = metrics.boundingRect(QRect(0, 0, unbounded, unbounded), Qt::AlignLeft | Qt::AlignTop, text);
        SetSizeInternal(r.width() / k, std::max(r.height(), metrics.height()) / k);
    }
    fitting_ = false;
}

void Label::CopyPropertiesFrom(const Control& source)
{
    const auto& label = static_cast<const Label&>(source);
    caption_ = label.caption_;
    alignment_ = label.alignment_;
    backStyle_ = label.backStyle_;
    wordWrap_ = label.wordWrap_;
    autoSize_ = label.autoSize_;
    Control::CopyPropertiesFrom(source);
}

void Label::AppearanceChanged()
{
    Control::AppearanceChanged();
    // A font change alters the text's size, so the caption is re-fitted.
    FitToCaption();
}

void Label::SizeChanged()
{
    // Only wrapped text depends on the width, so only then does a resize change the fitted height.
    if (wordWrap_)
        FitToCaption();
}

void Label::HostPaint(QPainter& painter)
{
    if (!Widget())
        return;
    const QRect r = Widget()->rect();
    // A transparent label draws only its text, leaving the container's surface visible behind it.
    if (backStyle_ == vbOpaque)
        painter.fillRect(r, VbColor(BackColor()));
    painter.setFont(PaintFont());
    painter.setPen(VbColor(ForeColor()));
    painter.drawText(r, TextFlags(), DisplayText());
}

// ---- ListBox ---------------------------------------------------------------

namespace {

// Runs an action whenever the widget it belongs to is shown. It is the
// widget's child, so it goes with the widget.
class ShowWatch : public QObject {
public:
    ShowWatch(QWidget* widget, std::function<void()> action) : QObject(widget), action_(std::move(action))
    {
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Show)
            action_();
        // Returning false lets the Show event still reach the widget.
        return false;
    }

private:
    std::function<void()> action_;
};

// Lines spaced by the font's size, as the system's list box spaces them,
// rather than by the shipped face's taller line height (16 pixels for a
// 12-pixel font): a list holds as many lines in its height as the form's
// design counts on, so the score sheet's columns show every line of a
// settlement. The glyphs of the shipped face stand in the top 13 pixels of
// a 12-pixel font's 16, so a line of 14 keeps them whole.
class FontSizedLines : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        size.setHeight(QFontInfo(option.font).pixelSize() + 2);
        return size;
    }
};

} // namespace

ListBox::ListBox(Container& parent, const QString& name) : Control(parent, name, Layer::Windowed)
{
    auto* w = new detail::HostedWidget<QListWidget>(this, parent.ContainerWidget());
    list_ = w;
    list_->setFrameShape(QFrame::NoFrame);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    list_->setUniformItemSizes(true);
    // The delegate is parented to the list, so it is freed with it.
    list_->setItemDelegate(new FontSizedLines(list_));
    list_->setTextElideMode(Qt::ElideNone); // a line too long is cut at the edge
    // Setting the back color before Attach stores it; the list's palette is set at once, since
    // ListBox::AppearanceChanged uses list_ directly.
    SetBackColor(0xFFFFFF);
    Attach(w);
    // A hidden list has no layout to scroll with, so a requested top row waits until the list is
    // shown.
    new ShowWatch(list_, [this] { scrollToPendingTop(); });
}

void ListBox::AddItem(const QString& item, std::optional<int> index)
{
    const int count = list_->count();
    // The index may be from 0 up to the count, where the count appends; anything else raises.
    // Without an index the item is appended.
    if (index && (*index < 0 || *index > count))
        Raise(ErrInvalidCall);
    // A list line is a NUL-terminated string to the system's list box: text
    // after a NUL character is not part of it.
    const qsizetype nul = item.indexOf(QChar(0));
    // "ab\0cd" is stored as "ab".
    list_->insertItem(index.value_or(count), nul >= 0 ? item.left(nul) : item);
}

void ListBox::RemoveItem(int index)
{
    if (index < 0 || index >= list_->count())
        Raise(ErrInvalidCall);
    // The pending top row is applied first, so it refers to rows as they were before this removal.
    scrollToPendingTop();
    const bool wasSelected = ListIndex() == index;
    delete list_->takeItem(index);
    // Removing the selected row clears the selection completely rather than moving it to a
    // neighbor.
    if (wasSelected)
        SetListIndex(-1);
}

void ListBox::Clear()
{
    pendingTop_ = -1;
    list_->clear();
}

int ListBox::ListCount() const
{
    return list_->count();
}

QString ListBox::List(int index) const
{
    const QListWidgetItem* item = index >= 0 ? list_->item(index) : nullptr;
    return item ? item->text() : QString();
}

int ListBox::ListIndex() const
{
    const QModelIndexList rows = list_->selectionModel()->selectedIndexes();
    // The value is read from the selection, not the current row, so it is -1 after
    // SetListIndex(-1) and after the selected row is removed.
    return rows.isEmpty() ? -1 : rows.first().row();
}

void ListBox::SetListIndex(int index)
{
    // -1 means no selection; an index at or past the count raises.
    if (index < -1 || index >= list_->count())
        invalidValue();
    if (index == -1) {
        list_->clearSelection();
        // NoUpdate clears the current index without touching the selection again.
        list_->selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    } else {
        list_->setCurrentRow(index, QItemSelectionModel::ClearAndSelect);
    }
}

int ListBox::TopIndex() const
{
    // A pending request is applied first, so the result shows the row that was asked for.
    scrollToPendingTop();
    if (list_->count() == 0)
        return 0;
    // The row under the pixel near the top-left corner is the top row; an empty spot gives 0.
    const QModelIndex top = list_->indexAt(QPoint(1, 1));
    return top.isValid() ? top.row() : 0;
}

void ListBox::SetTopIndex(int index)
{
    // The index must be below the count, but 0 is also accepted on an empty list and is then
    // ignored.
    if (index < 0 || index >= std::max(1, list_->count()))
        invalidValue();
    if (list_->count() == 0)
        return;
    pendingTop_ = index;
    if (list_->isVisible())
        scrollToPendingTop();
}

void ListBox::scrollToPendingTop() const
{
    if (pendingTop_ < 0)
        return;
    // The row is clamped to the last one in case rows were removed since the request, and the
    // request is cleared before scrolling, so each one is applied once.
    const int index = std::min(pendingTop_, list_->count() - 1);
    pendingTop_ = -1;
    if (index < 0)
        return;
    // Forces a layout so scrollToItem has item positions even right after items were added.
    list_->doItemsLayout();
    list_->scrollToItem(list_->item(index), QAbstractItemView::PositionAtTop);
}

void ListBox::AppearanceChanged()
{
    Control::AppearanceChanged();
    QPalette palette = list_->palette();
    palette.setColor(QPalette::Base, VbColor(BackColor()));
    palette.setColor(QPalette::Window, VbColor(BackColor()));
    palette.setColor(QPalette::Text, VbColor(ForeColor()));
    list_->setPalette(palette);
}

// ---- TextBox ---------------------------------------------------------------

namespace {

// Keeps what the user puts in (typed, pasted, or committed by an input
// method) within MaxLength: of an edit that would pass the limit, the
// characters that fit go in and the rest are dropped, as a text box with a
// limit does. Text set by the program may be longer; an edit may still
// shorten it, and may not make it longer than it was.
class MaxLengthValidator : public QValidator {
public:
    // Holds references to the text box's fields, so each validation sees MaxLength, the last
    // accepted text and the programmatic flag as they are at that moment.
    MaxLengthValidator(const int& maxLength, const QString& lastText, const bool& programmatic, QObject* parent)
        : QValidator(parent), maxLength_(maxLength), lastText_(lastText), programmatic_(programmatic)
    {
    }
    State validate(QString& input, int& pos) const override
    {
        // Text set by the program, or a MaxLength of 0, is accepted at any length.
        if (programmatic_ || maxLength_ <= 0)
            return Acceptable;
        const QString& before = lastText_;
        // The limit is the larger of MaxLength and the previous length, so text longer than the
        // limit may shrink but never grow.
        const qsizetype limit = std::max<qsizetype>(maxLength_, before.size());
        qsizetype excess = input.size() - limit;
        if (excess <= 0)
            return Acceptable;
        // What the edit put in ends at the caret, and may have replaced a
        // selection: the line after the caret is the end of the line as it
        // was, and what went in starts where the line first differs from
        // what it was before that end.
        if (pos < 0 || pos > input.size())
            return Invalid;
        const qsizetype tail = input.size() - pos;
        if (tail > before.size() || QStringView(input).sliced(pos) != QStringView(before).last(tail))
            return Invalid;
        const qsizetype sameBefore = std::min<qsizetype>(pos, before.size() - tail);
        qsizetype start = 0;
        while (start < sameBefore && input.at(start) == before.at(start))
            ++start;
        // Fewer new characters than the excess means the edit cannot be trimmed to fit, so it is
        // refused.
        if (pos - start < excess)
            return Invalid;
        // The end of what went in is dropped, never half a character: a
        // pair cut in two loses its first half too.
        qsizetype keep = pos - excess;
        if (keep > 0 && input.at(keep - 1).isHighSurrogate() && input.at(keep).isLowSurrogate()) {
            --keep;
            ++excess;
        }
        // With MaxLength 5 and "abc", typing "defg" at the end gives "abcdefg" with the caret at 7
        // and an excess of 2; start is 3, keep is 5, so "fg" is dropped and "abcde" stays with the
        // caret at 5.
        input.remove(keep, excess);
        pos = static_cast<int>(keep);
        return Acceptable;
    }

private:
    const int& maxLength_;
    const QString& lastText_;
    const bool& programmatic_;
};

} // namespace

TextBox::TextBox(Container& parent, const QString& name) : Control(parent, name, Layer::Windowed)
{
    auto* w = new detail::HostedWidget<QLineEdit>(this, parent.ContainerWidget());
    edit_ = w;
    edit_->setFrame(false);
    // A fixed upper bound for the edit itself; MaxLength is enforced by the validator.
    edit_->setMaxLength(32767);
    edit_->setValidator(new MaxLengthValidator(maxLength_, lastText_, settingText_, edit_));
    // Runs for program and user changes alike; lastText_ is updated before OnChange, so the next
    // validation compares against this text.
    QObject::connect(edit_, &QLineEdit::textChanged, edit_, [this](const QString& text) {
        lastText_ = text;
        if (OnChange)
            OnChange();
    });
    SetBackColor(0xFFFFFF);
    Attach(w);
}

QString TextBox::Text() const
{
    return edit_->text();
}

void TextBox::SetText(const QString& value)
{
    // Setting the same text returns early, so OnChange does not fire.
    if (value == edit_->text())
        return;
    // The flag lets the validator accept text of any length while the program sets it.
    settingText_ = true;
    edit_->setText(value);
    settingText_ = false;
}

int TextBox::SelStart() const
{
    // The selection start when there is a selection, otherwise the caret position.
    return edit_->hasSelectedText() ? edit_->selectionStart() : edit_->cursorPosition();
}

void TextBox::SetSelStart(int value)
{
    if (value < 0)
        invalidValue();
    // Positions past the end put the caret at the end.
    edit_->setCursorPosition(std::min(value, static_cast<int>(edit_->text().size())));
}

int TextBox::SelLength() const
{
    return edit_->selectionLength();
}

void TextBox::SetSelLength(int value)
{
    if (value < 0)
        invalidValue();
    const int start = SelStart();
    // The length is clamped to what lies after SelStart: in "hello" with SelStart 3, a value of 10
    // selects "lo", and 0 just places the caret.
    const int length = std::min(value, static_cast<int>(edit_->text().size()) - start);
    if (length <= 0)
        edit_->setCursorPosition(start);
    else
        edit_->setSelection(start, length);
}

void TextBox::SetLocked(bool value)
{
    locked_ = value;
    edit_->setReadOnly(value);
}

void TextBox::SetMaxLength(int value)
{
    // 0 means no limit for the validator, and text already longer is not trimmed.
    if (value < 0)
        invalidValue();
    maxLength_ = value;
}

void TextBox::CopyPropertiesFrom(const Control& source)
{
    const auto& box = static_cast<const TextBox&>(source);
    // MaxLength is copied before the text, and SetText runs with the programmatic flag, so a
    // longer source text is kept whole.
    SetLocked(box.locked_);
    maxLength_ = box.maxLength_;
    SetText(box.Text());
    Control::CopyPropertiesFrom(source);
}

void TextBox::AppearanceChanged()
{
    Control::AppearanceChanged();
    QPalette palette = edit_->palette();
    palette.setColor(QPalette::Base, VbColor(BackColor()));
    palette.setColor(QPalette::Text, VbColor(ForeColor()));
    edit_->setPalette(palette);
}

// ---- Timer -----------------------------------------------------------------

Timer::Timer(Form& owner, const QString& name) : owner_(&owner), name_(name)
{
    QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] { Fire(); });
    // The timer registers itself with its owner and leaves the list in its destructor, so the
    // owner must outlive it.
    owner.timers_.push_back(this);
}

Timer::~Timer()
{
    auto& list = owner_->timers_;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

void Timer::SetEnabled(bool value)
{
    // Setting the same value returns early, so enabling a running timer does not restart its
    // count.
    if (value == enabled_)
        return;
    enabled_ = value;
    Update();
}

void Timer::SetInterval(int32_t milliseconds)
{
    // Accepts 0 to 65535; 0 stops the timer. Even an unchanged value restarts the count through
    // Update.
    if (milliseconds < 0 || milliseconds > 65535)
        invalidValue();
    interval_ = milliseconds;
    Update();
}

void Timer::Update()
{
    // Starting restarts the count from now with the interval converted by Clock::RealMilliseconds;
    // a killed timer always stays stopped.
    if (enabled_ && interval_ > 0 && !dead_)
        timer_.start(static_cast<int>(Clock::RealMilliseconds(interval_)));
    else
        timer_.stop();
}

void Timer::Kill()
{
    // Once dead, later SetEnabled or SetInterval calls never start the timer again.
    dead_ = true;
    timer_.stop();
}

void Timer::Fire()
{
    if (OnTimer)
        OnTimer();
}

} // namespace mj
