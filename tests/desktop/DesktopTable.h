// The seated table linked to the scripted server, shown on the desktop the
// test program runs on (see Desktop.h): the table window is the size of the
// screen, laid out at the scale that screen gives, mapped and active.
#pragma once

#include "Desktop.h"
#include "FakeHall.h"

#include "controls/PlayTable.h"

#include <QGuiApplication>
#include <QScreen>
#include <QStyleHints>

#include <cstdlib>
#include <cstring>
#include <string>

namespace mjtest {

// The layout scale of the screen the desktop was started with.
inline float ScaleOfTheDesktop()
{
    const char* size = getenv("MJ_TEST_DESKTOP");
    return size && std::strcmp(size, "800x600") == 0 ? SmallScale : 1.0f;
}

class OnTheDesktop : public PlayTable {
protected:
    void SetUp() override
    {
        ASSERT_EQ(Desktop::Missing(), QString());
        // The test's clicks follow each other within microseconds; a player's
        // two clicks on a button are two clicks, not a double click.
        QGuiApplication::styleHints()->setMouseDoubleClickInterval(0);
        // Start-up's fit of the window to the screen, before the layout.
        const QSize screen = QGuiApplication::primaryScreen()->size();
        mj::ScaleX = mj::ScaleY = scale();
        mj::Image_Resource::InitPictureIds();
        FitTableToScreen(mj::formWithoutLoadEvent<mj::MainForm>(), screen.width(), screen.height());
        PlayTable::SetUp();
        ASSERT_EQ(QSize(qRound(f->Width() / 15), qRound(f->Height() / 15)), screen);
        // The hall the table sends down each time it comes up.
        ASSERT_TRUE(hall.Listening());
        mj::HallTitle = HallTitle;
        f->Show();
        // The window manager has mapped the table and given it the keyboard.
        ASSERT_TRUE(PumpUntil([&] { return Desktop::ActiveWindow() == Table(); }))
            << "active window " << Desktop::ActiveWindow();
    }
    static inline const QString HallTitle = QStringLiteral("桌面测试大厅");
    FakeHall hall{HallTitle};

    uint32_t Table() const { return Desktop::WindowOf(f->Widget()); }
    // A real click on a shown control, in its middle on the screen.
    void ClickOn(const mj::Control& c)
    {
        ASSERT_TRUE(c.Widget()->isVisible()) << c.Name().toStdString();
        Desktop::Click(Desktop::CentreOf(c.Widget()));
    }
    // Stacked above the table by the window manager, all of it in sight.
    static bool AboveTheTable(const mj::Form& w, uint32_t table)
    {
        const QList<uint32_t> stack = Desktop::Stacking();
        return w.Visible() && stack.contains(table)
            && stack.indexOf(Desktop::WindowOf(w.Widget())) > stack.indexOf(table) && Desktop::InSight(w.Widget()) > 0.99;
    }
    // Where the window stands, for failure messages.
    std::string Where(const mj::Form& w) const
    {
        const QList<uint32_t> stack = Desktop::Stacking();
        return w.Name().toStdString() + (w.Visible() ? " shown" : " hidden") + ", stacked at "
            + std::to_string(stack.indexOf(Desktop::WindowOf(w.Widget()))) + " of " + std::to_string(stack.size())
            + " (the table at " + std::to_string(stack.indexOf(Table())) + "), in sight "
            + std::to_string(Desktop::InSight(w.Widget()));
    }
    // The screen as the player sees it, for people to look at.
    void Shot(const QString& name)
    {
        // The windows the window manager uncovered paint themselves first.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        Desktop::Screenshot().save(ArtifactDir()
                                   + QStringLiteral("/desktop-%1-%2.png").arg(name, small() ? "800x600" : "1024x768"));
    }
};

// One run per test program, at the size of the desktop it runs on.
#define MJ_DESKTOP_CASES(fixture)                                                                                  \
    INSTANTIATE_TEST_SUITE_P(Screen, fixture,                                                                      \
                             ::testing::Values(std::make_tuple(::mjtest::ScaleOfTheDesktop(), uint8_t{1})),       \
                             [](const auto&) { return std::string("OwnMask1"); })

} // namespace mjtest
