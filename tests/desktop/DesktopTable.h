// The seated table linked to the scripted server, shown on the desktop the
// test program runs on (see Desktop.h): the table window is fitted to the
// real screen by the client's own start-up fit, laid out at the scale that
// screen gives, shown as start-up shows it, mapped and active.
#pragma once

#include "Desktop.h"
#include "FakeHall.h"

#include "controls/PlayTable.h"
#include "platform/Gbk.h"
#include "platform/Screen.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QStyleHints>
#include <QWindow>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace mjtest {

// The layout scale of the screen the desktop was started with: the small
// table below 1024 x 768.
inline float ScaleOfTheDesktop()
{
    const char* size = getenv("MJ_TEST_DESKTOP");
    int width = 0, height = 0;
    if (!size || std::sscanf(size, "%dx%d", &width, &height) != 2)
        return 1.0f;
    return width < 1024 || height < 768 ? SmallScale : 1.0f;
}

class OnTheDesktop : public PlayTable {
protected:
    void SetUp() override
    {
        ASSERT_EQ(Desktop::Missing(), QString());
        // The test's clicks follow each other within microseconds; a player's
        // two clicks on a button are two clicks, not a double click.
        QGuiApplication::styleHints()->setMouseDoubleClickInterval(0);
        // Start-up's fit of the window to the real screen, before the layout.
        mj::Screen::Reset();
        mj::Image_Resource::InitPictureIds();
        mj::formWithoutLoadEvent<mj::MainForm>().FitToScreen();
        ASSERT_EQ(mj::ScaleX, scale());
        PlayTable::SetUp();
        fitted = Fitted();
        // The hall the table sends down each time it comes up.
        ASSERT_TRUE(hall.Listening());
        mj::HallTitle = HallTitle;
        f->Show();
        // The window manager has mapped the table and given it the keyboard.
        // A window manager that keeps a new window from the keyboard on a
        // busy machine (kwin_x11's focus stealing prevention) gives it when
        // the player picks the table in the taskbar.
        const auto stacking = [] {
            const QList<uint32_t> stack = Desktop::Stacking();
            return ::testing::PrintToString(std::vector<uint32_t>(stack.begin(), stack.end()));
        };
        ASSERT_TRUE(PumpUntil([&] { return Desktop::InSight(f->Widget()) > 0; }))
            << WhereTheTableIs() << ", WM_STATE " << Desktop::WmState(Table()) << ", stacking " << stacking()
            << ", the table " << Table() << ", " << Desktop::ManagerState();
        Desktop::CaughtUp();
        if (Desktop::ActiveWindow() != Table())
            Desktop::ActivateFromTaskbar(Table());
        ASSERT_TRUE(PumpUntil([&] { return Desktop::ActiveWindow() == Table(); }))
            << "active window " << Desktop::ActiveWindow();
        // A table smaller than the screen is an ordinary window, which the
        // window manager places beside its panels: the place is the window
        // manager's, the size stays the fit's.
        if (const QSize screen = f->Widget()->screen()->geometry().size();
            f->Widget()->width() < screen.width() && f->Widget()->height() < screen.height()) {
            const Fit placed = Fitted();
            ASSERT_TRUE(placed.width == fitted.width && placed.height == fitted.height
                        && placed.table.size() == fitted.table.size())
                << WhereTheTableIs();
            fitted = placed;
        }
    }
    // A test that failed says whether the window manager still ran (and
    // how it ended if it did not) and what windows it had.
    void TearDown() override
    {
        if (HasFailure()) {
            std::fprintf(stderr, "the desktop: %s\n", Desktop::ManagerState().c_str());
            std::fprintf(stderr, "its windows: %s\n", Desktop::Windows().c_str());
        }
        PlayTable::TearDown();
    }
    static inline const QString HallTitle = QStringLiteral("桌面测试大厅");
    FakeHall hall{HallTitle};

    uint32_t Table() const { return Desktop::WindowOf(f->Widget()); }
    // The chat line `text` as the server receives it from the own seat, in hex.
    QByteArray Line(const QString& text) const
    {
        return RequestFrame(19, Own(), {0, 0, 0, 0}, mj::Gbk::Encode(text)).toHex();
    }

    // The table window's place and size (twips) and its table picture's
    // place and size on the screen (pixels).
    struct Fit {
        double left, top, width, height;
        QRect table;
        bool operator==(const Fit&) const = default;
    };
    Fit Fitted() const
    {
        const QWidget* pic = f->Pic1.Widget();
        return {f->Left(), f->Top(), f->Width(), f->Height(), QRect(pic->mapToGlobal(QPoint(0, 0)), pic->size())};
    }
    // The place and size start-up's fit gave the table.
    Fit fitted{};
    // The whole table is in sight, above the panels, at the place and size
    // the fit gave it, and the window manager shows it.
    bool Whole() const { return WhyNotWhole().empty(); }
    // What keeps the table from being whole at this moment; empty when it is.
    std::string WhyNotWhole() const
    {
        const QRect onScreen = Desktop::Placed(f->Widget());
        const double inSight = Desktop::InSight(f->Widget());
        std::string why;
        if (!(Fitted() == fitted))
            why += " not at the fitted place and size;";
        if (f->WindowState() != 0)
            why += " window state " + std::to_string(f->WindowState()) + ";";
        if (inSight != 1.0)
            why += " in sight " + std::to_string(inSight) + ";";
        if (Desktop::Minimised(f->Widget()))
            why += " minimised;";
        if (!onScreen.contains(fitted.table))
            why += " the window shows at " + std::to_string(onScreen.x()) + ", " + std::to_string(onScreen.y()) + " "
                + std::to_string(onScreen.width()) + "x" + std::to_string(onScreen.height()) + ";";
        // ... and the screen shows it as the table drew itself: no band of
        // it left unpainted, nothing of it shown away from its place.
        if (why.empty())
            if (const std::string drawn = Desktop::NotAsDrawn(f->Widget()); !drawn.empty())
                why += " " + drawn + ";";
        return why;
    }
    static std::string Described(const QRect& r) { return Desktop::Described(r); }
    std::string WhereTheTableIs() const
    {
        const Fit now = Fitted();
        return "table window " + Described(Desktop::Placed(f->Widget())) + ", table picture " + Described(now.table)
            + " (fitted " + Described(fitted.table) + "), form "
            + std::to_string(now.width / 15) + "x" + std::to_string(now.height / 15) + ", in sight "
            + std::to_string(Desktop::InSight(f->Widget())) + (Desktop::Minimised(f->Widget()) ? ", minimised" : "")
            + ", window state " + std::to_string(f->WindowState()) + " qt widget "
            + std::to_string(int(f->Widget()->windowState())) + " qwindow "
            + std::to_string(int(f->Widget()->windowHandle()->windowStates()));
    }
    // A real click on a shown control, in its middle on the screen. While
    // one of the program's windows has the keyboard, nothing but the table's
    // own windows is ever over the full-screen table, under every window
    // manager: no panel covers a control of the table where the player
    // clicks it.
    void ClickOn(const mj::Control& c)
    {
        ASSERT_TRUE(c.Widget()->isVisible()) << c.Name().toStdString();
        const QPoint at = Desktop::CentreOf(c.Widget());
        if (c.Widget()->window() == f->Widget())
            NoPanelOverTheTableAt(at, c.Name().toStdString());
        if (HasFatalFailure())
            return;
        Desktop::Click(at);
    }
    // No panel shows over the table at `at` once the window manager has
    // handled what came before, with what the program asked of it in answer.
    void NoPanelOverTheTableAt(QPoint at, const std::string& what)
    {
        Desktop::CaughtUp();
        ASSERT_TRUE(PumpUntil([&] { return !Desktop::IsPanel(Desktop::WindowAt(at)); }))
            << "a panel (" << Desktop::WindowAt(at) << ") over " << what << " at (" << at.x() << ", " << at.y()
            << "), the table " << Table() << ", active window " << Desktop::ActiveWindow();
    }
    // The first of `places` where the window manager shows the table.
    std::optional<QPoint> FirstWhereTheTableShows(const std::vector<QPoint>& places) const
    {
        for (const QPoint at : places)
            if (Desktop::WindowAt(at) == Table())
                return at;
        return std::nullopt;
    }
    // The same, where no panel covers the first of them (ClickOn).
    std::optional<QPoint> WhereTheTableShows(const std::vector<QPoint>& places, const std::string& what)
    {
        if (!places.empty())
            NoPanelOverTheTableAt(places[0], what);
        return FirstWhereTheTableShows(places);
    }
    // A point in the middle of a line on the screen and near its two ends.
    static std::vector<QPoint> AlongTheLine(const QWidget* line)
    {
        const QRect r(line->mapToGlobal(QPoint(0, 0)), line->size());
        return {r.center(), QPoint(r.left() + 4, r.center().y()), QPoint(r.right() - 4, r.center().y())};
    }
    // The keyboard in the chat line: a real click on it where no window
    // covers it.
    void ClickInTheChatLine()
    {
        const std::optional<QPoint> line = WhereTheTableShows(AlongTheLine(f->Chat.Widget()), "the chat line");
        ASSERT_TRUE(line) << "the open windows cover the chat line";
        Desktop::Click(*line);
        ASSERT_TRUE(PumpUntil([&] { return f->Chat.Widget()->hasFocus(); }));
    }
    // Shown and stacked above the table by the window manager (another
    // window may cover it).
    static bool StackedAbove(const mj::Form& w, uint32_t table)
    {
        const QList<uint32_t> stack = Desktop::Stacking();
        return w.Visible() && stack.contains(table) && stack.indexOf(Desktop::WindowOf(w.Widget())) > stack.indexOf(table);
    }
    // Stacked above the table by the window manager, all of it in sight.
    static bool AboveTheTable(const mj::Form& w, uint32_t table)
    {
        return StackedAbove(w, table) && Desktop::InSight(w.Widget()) > 0.99;
    }
    // A window opened with its button on the table: its window system
    // window once it is above the table (for InSight's `mayCover`, where it
    // stays on top), 0 when it does not come there.
    uint32_t OpenAboveTheTable(const mj::Form& window, const mj::Control& button)
    {
        ClickOn(button);
        if (!PumpUntil([&] { return AboveTheTable(window, Table()); }))
            return 0;
        return Desktop::WindowOf(window.Widget());
    }
    // A point of the window's own surface where the screen shows it (where
    // the X server has the window): where no control of it is, on the
    // screen between the panels' rows and not in `away` (another window
    // over it), as near its middle as there is one.
    static std::optional<QPoint> OwnSurface(const mj::Form& w, const QRect& away = QRect())
    {
        const QWidget* widget = w.Widget();
        const QPoint shownAt = Desktop::Placed(widget).topLeft();
        const QRect screen = widget->screen()->geometry();
        const int panel = static_cast<int>(Desktop::PanelHeight);
        const QRect open = screen.adjusted(0, panel, 0, -panel);
        const QPoint middle = widget->rect().center();
        std::optional<QPoint> best;
        for (int y = 4; y < widget->height() - 4; y += 4) {
            for (int x = 4; x < widget->width() - 4; x += 4) {
                const QPoint at(x, y);
                if (widget->childAt(at) || away.contains(shownAt + at) || !open.contains(shownAt + at))
                    continue;
                if (!best || (at - middle).manhattanLength() < (*best - middle).manhattanLength())
                    best = at;
            }
        }
        if (best)
            return shownAt + *best;
        return std::nullopt;
    }
    // The form's place (Left, Top) on the screen, in pixels.
    static QPoint FormPlace(const mj::Form& w)
    {
        return QPoint(qRound(w.Left() / 15), qRound(w.Top() / 15));
    }
    // Where the window stands, for failure messages.
    std::string Where(const mj::Form& w) const
    {
        const QList<uint32_t> stack = Desktop::Stacking();
        return w.Name().toStdString() + (w.Visible() ? " shown" : " hidden") + ", stacked at "
            + std::to_string(stack.indexOf(Desktop::WindowOf(w.Widget()))) + " of " + std::to_string(stack.size())
            + " (the table at " + std::to_string(stack.indexOf(Table())) + "), in sight "
            + std::to_string(Desktop::InSight(w.Widget())) + ", placed " + Described(Desktop::Placed(w.Widget()));
    }
    // The screen as the player sees it, for people to look at.
    void Shot(const QString& name)
    {
        // As a player sees it a moment later: the window manager has handled
        // what came before, the program has painted what it uncovered and
        // the window manager has drawn the screen since, until the screen
        // stops changing (a window manager that animates a minimise or a
        // restore has taken the table down or put it in its place).
        Desktop::CaughtUp();
        if (Desktop::InSight(f->Widget()) > 0)
            if (const std::string drawn = Desktop::NotAsDrawn(f->Widget()); !drawn.empty())
                std::fprintf(stderr, "the picture %s: %s\n", name.toUtf8().constData(), drawn.c_str());
        Desktop::SettledScreenshot().save(ArtifactDir()
                                   + QStringLiteral("/desktop-%1-%2-%3.png")
                                         .arg(name, QString::fromStdString(Desktop::Manager()),
                                              QString::fromLatin1(getenv("MJ_TEST_DESKTOP"))));
    }
};

// One run per test program, at the size of the desktop it runs on.
#define MJ_DESKTOP_CASES(fixture)                                                                                  \
    INSTANTIATE_TEST_SUITE_P(Screen, fixture,                                                                      \
                             ::testing::Values(std::make_tuple(::mjtest::ScaleOfTheDesktop(), uint8_t{1})),       \
                             [](const auto&) { return std::string("OwnMask1"); })

// Counts the states the window system reports for a window while it lives:
// all of them, and those that are not minimised.
class StateReports : public QObject {
public:
    explicit StateReports(QWindow* window) : window_(window) { window_->installEventFilter(this); }
    ~StateReports() override
    {
        if (window_)
            window_->removeEventFilter(this);
    }
    int all = 0;
    int notMinimised = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (watched == window_ && e->type() == QEvent::WindowStateChange && e->spontaneous()) {
            ++all;
            if (!(window_->windowStates() & Qt::WindowMinimized))
                ++notMinimised;
        }
        return false;
    }

private:
    QPointer<QWindow> window_;
};

} // namespace mjtest
