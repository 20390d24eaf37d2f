// The table between hands (code 16): the banker and the continue prompt.
#include "DispatchTable.h"

#include "client/Data.h"
#include "client/Total.h"
#include "client/frmExit.h"
#include "dispatch/Total.h"

#include <QCoreApplication>
#include <QImage>
#include <QKeyEvent>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace mj;
using mjtest::ServerFrame;
namespace frames = mjtest::frames;

namespace {

// The relative luminance of a colour on the screen, 0 (black) to 1 (white).
double Luminance(QColor c)
{
    // The sRGB channel linearisation of the WCAG relative-luminance formula: values up to 0.03928
    // scale linearly, the rest follow the 2.4 power curve. For example, 0.5 gives (0.555 /
    // 1.055)^2.4, about 0.214.
    const auto linear = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    // The weights sum to 1, so pure white gives 1 and pure black gives 0.
    return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
}

// How well the label's text can be read on its window as drawn: the
// contrast ratio (1 to 21) between what lies behind the text (the most
// common brightness of the label's area) and the text pixel that differs
// from it most.
double TextContrast(Form& window, const Label& label)
{
    // The whole window is grabbed and then cut to the label's geometry, which Qt gives in the
    // parent's coordinates, so the right pixels are read only when the label sits directly on the
    // window's widget.
    const QImage shot = window.Widget()->grab().toImage();
    const QRect area = label.Widget()->geometry();
    std::vector<double> lum;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            lum.push_back(Luminance(shot.pixelColor(x, y)));
    // An empty area returns 1, the lowest possible ratio, so any check of at least 4.5 fails.
    if (lum.empty())
        return 1;
    std::vector<double> sorted = lum;
    // A partial sort places the median at the middle index. The median stands for the background
    // as long as text pixels cover less than half the area. The unsorted copy is kept for the scan
    // below.
    std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 2, sorted.end());
    const double behind = sorted[sorted.size() / 2];
    // Starting at 1 means a uniform area, with no pixel differing from the background, reports the
    // minimum ratio.
    double best = 1;
    for (double l : lum)
        best = std::max(best, (std::max(l, behind) + 0.05) / (std::min(l, behind) + 0.05));
    return best;
}

// The own seat is 4: sides 0..3 hold seats 4, 2, 1, 8.
class TableStatus : public DispatchTable {
protected:
    void SetUp() override
    {
        DispatchTable::SetUp();
        // The side index selects the seat mask, so side 0 holds the own seat 4. The banker test
        // expects seat 1 on side 2 and seat 8 on side 3.
        const uint8_t masks[] = {4, 2, 1, 8};
        for (int side = 0; side <= 3; ++side)
            custom[side].SeatMask = masks[side];
        // Fixes the caption that the show's label must carry; TheShowStartsAtOnceWhenAsked
        // compares against this text.
        SeatShuffleTexts[0] = QStringLiteral("正在随机换座中..");
    }

    // The prompt after a hand starts the seat-change show at once.
    void StartTheShow()
    {
        // The banker frame arms the continue prompt (TheBankersWindGoesByItsSeat checks this). An
        // unarmed prompt does nothing.
        mjtest::Dispatch(frames::Banker(4));
        mjtest::Dispatch(frames::ContinuePrompt().ShuffleNext().ShowNow());
    }
    // The banker frame and the round start of the next hand.
    void StartTheHand()
    {
        // A banker frame arriving during the show stops its timer and hides its widgets, as the
        // exit-dialog tests assert.
        mjtest::Dispatch(frames::Banker(1));
        mjtest::Dispatch(frames::WithHeader(4, 1, 3, 4, 2, 5));
    }
    // Esc pressed on the table.
    void PressEsc()
    {
        // sendEvent delivers synchronously to the table's picture widget, so the dialog's state
        // can be checked on the next line without pumping events.
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(w->Pic1.Widget(), &esc);
    }
    // The table window shown with the keyboard on the table.
    void ShowTheTable()
    {
        // Showing and activating the window with focus on the table matches what a player has when
        // pressing Esc; the dialog's contrast is measured on a shown window.
        w->Show();
        w->Widget()->activateWindow();
        w->Pic1.SetFocus();
    }
};

TEST_F(TableStatus, TheBankersWindGoesByItsSeat)
{
    const struct {
        uint8_t seat;
        const char* wind;
        // A value of -1 means no side is expected to be flagged as banker.
        int bankerSide; // -1 none
    } cases[] = {
        {1, "北", 2}, {2, "西", 1}, {4, "南", 0}, {8, "东", 3},
        {0x18, "东", 3}, // the seat is the low four bits
        {0, "北", -1}, {3, "西", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.seat));
        // State is reset before each case: banker flags cleared, prompt disarmed, and the show's
        // widgets made visible, so that each effect of the frame can be observed.
        for (int side = 0; side <= 3; ++side)
            custom[side].IsBanker = false;
        ContinuePromptArmed = false;
        w->ImgShuffle.SetVisible(true);
        w->LblShuffle.SetVisible(true);
        w->WebBrowser2.SetVisible(true);
        mjtest::Dispatch(frames::Banker(c.seat).UserId(77));
        EXPECT_EQ(w->Zhuang.Caption(), QString::fromUtf8(c.wind));
        for (int side = 0; side <= 3; ++side)
            EXPECT_EQ(custom[side].IsBanker, side == c.bankerSide) << side;
        EXPECT_EQ(UserId, 77);
        EXPECT_FALSE(w->ImgShuffle.Visible() || w->LblShuffle.Visible() || w->WebBrowser2.Visible());
        EXPECT_TRUE(ContinuePromptArmed);
    }
}

// The reconnect frame carries back the user id's four bytes as they came.
TEST_F(TableStatus, TheUserIdKeepsAllFourBytes)
{
    // These values set the sign bit and use four distinct bytes, so a sign extension or a byte
    // swap would be caught.
    for (const uint32_t id : {0x00000001u, 0x7FFFFFFFu, 0x80000000u, 0xFEDCBA98u}) {
        SCOPED_TRACE(id);
        mjtest::Dispatch(frames::Banker(4).UserId(id));
        Total::WriteReconnectFrame();
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(Total::LoginFrame[268 + i], (id >> (8 * i)) & 0xFF) << i;
    }
}

TEST_F(TableStatus, TheBankerFrameBringsTheWindowBackUnlessTheBossKeyHidIt)
{
    const struct {
        const char* name;
        int16_t state;
        bool bossKey;
        int16_t stateAfter;
        QStringList hall;
    } cases[] = {
        {"minimised by the player", 1, false, 0, {QStringLiteral("minimize")}},
        {"maximised", 2, false, 0, {QStringLiteral("minimize")}},
        {"hidden by the boss key", 1, true, 1, {}},
        {"normal", 0, false, 0, {}},
    };
    w->Show();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        w->SetWindowState(c.state);
        BossKey = c.bossKey;
        // The log's length is taken before dispatch, so only the hall lines caused by this frame
        // are compared.
        const qsizetype seen = hallLog().size();
        mjtest::Dispatch(frames::Banker(8));
        // Both minimised and maximised windows come back to state 0; the boss key leaves a window
        // in state 1 as it is.
        EXPECT_EQ(w->WindowState(), c.stateAfter);
        // Restoring the window minimises the hall (the window shell does
        // it too): nothing else goes to the hall.
        const QStringList hall = hallLog().mid(seen);
        EXPECT_EQ(hall.isEmpty(), c.hall.isEmpty());
        // A count equal to the size means every new hall line is "minimize".
        EXPECT_EQ(hall.count(QStringLiteral("minimize")), hall.size());
    }
}

TEST_F(TableStatus, TheContinuePromptActsOncePerArming)
{
    const struct {
        float scale;
    } scales[] = {{1.0f}, {0.78125f}};
    for (const auto& s : scales) {
        SCOPED_TRACE(s.scale);
        ScaleX = ScaleY = s.scale;
        mjtest::Dispatch(frames::Banker(4));
        GameRunning = true;
        SeatShuffleShown = SeatShuffleAllowed = false;
        // The wealth plate is the anchor for the clock image and the number.
        w->Imgwealth.Move(300, 40);
        mjtest::Dispatch(frames::ContinuePrompt().ShuffleNext());
        EXPECT_FALSE(ContinuePromptArmed);
        EXPECT_FALSE(GameRunning);
        EXPECT_TRUE(SeatShuffleAllowed);
        EXPECT_TRUE(SeatShuffleShown);
        EXPECT_DOUBLE_EQ(w->Time_Img.Left(), 300);
        // At 0.78125 this gives 40 + 156.25 = 196.25.
        EXPECT_DOUBLE_EQ(w->Time_Img.Top(), 40 + 200 * s.scale);
        // At 0.78125 this gives 300 + 37.5 = 337.5.
        EXPECT_DOUBLE_EQ(w->Number.Left(), 300 + 48 * s.scale);
        EXPECT_DOUBLE_EQ(w->Number.Top(), 40 + 205 * s.scale);
        EXPECT_DOUBLE_EQ(w->ImgShuffle.Left(), 136 * s.scale);
        EXPECT_DOUBLE_EQ(w->ImgShuffle.Top(), 520 * s.scale);
        EXPECT_DOUBLE_EQ(w->LblShuffle.Left(), 136 * s.scale);
        EXPECT_DOUBLE_EQ(w->LblShuffle.Top(), 526 * s.scale);
        EXPECT_DOUBLE_EQ(w->WebBrowser2.Left(), w->ImgShuffle.Left());
        EXPECT_DOUBLE_EQ(w->WebBrowser2.Top(), w->ImgShuffle.Top() + w->ImgShuffle.Height());
        EXPECT_DOUBLE_EQ(w->WebBrowser2.Width(), w->ImgShuffle.Width());
        // The page is placed directly under the shuffle image, with the same width and twice its
        // height.
        EXPECT_DOUBLE_EQ(w->WebBrowser2.Height(), 2 * w->ImgShuffle.Height());
        EXPECT_FALSE(w->ImgShuffle.Visible()); // not asked to show now

        // Unarmed: a second prompt asking for the show changes nothing.
        GameRunning = true;
        SeatShuffleShown = SeatShuffleAllowed = false;
        w->Time_Img.Move(1, 2);
        mjtest::Dispatch(frames::ContinuePrompt().ShuffleNext().ShowNow());
        EXPECT_TRUE(GameRunning);
        EXPECT_FALSE(SeatShuffleShown || SeatShuffleAllowed);
        EXPECT_DOUBLE_EQ(w->Time_Img.Left(), 1);
        EXPECT_FALSE(w->ImgShuffle.Visible());
    }
}

TEST_F(TableStatus, TheShowStartsAtOnceWhenAsked)
{
    const struct {
        const char* name;
        QString ad;
        bool page;
    } cases[] = {
        {"no page without an address", QString(), false},
        {"no page for an address the panel refuses", QStringLiteral("javascript:alert(1).gamead"), false},
        {"with its page", QStringLiteral("http://127.0.0.1:9/b.gamead"), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AdPageUrl = c.ad;
        // Seeded with non-starting values, so the reset to step 0 and the running flag are both
        // observable.
        SeatShuffleRunning = false;
        SeatShuffleStep = 3;
        mjtest::Dispatch(frames::Banker(4));
        mjtest::Dispatch(frames::ContinuePrompt().ShowNow());
        EXPECT_FALSE(SeatShuffleAllowed);
        EXPECT_TRUE(w->ImgShuffle.Visible());
        EXPECT_TRUE(w->LblShuffle.Visible());
        EXPECT_EQ(w->LblShuffle.Caption(), QStringLiteral("正在随机换座中.."));
        EXPECT_TRUE(w->TimerShuffle.Enabled());
        // The show's timer ticks every 300 ms.
        EXPECT_EQ(w->TimerShuffle.Interval(), 300);
        EXPECT_TRUE(SeatShuffleRunning);
        EXPECT_EQ(SeatShuffleStep, 0);
        EXPECT_EQ(w->WebBrowser2.Visible(), c.page);
        EXPECT_EQ(w->WebBrowser2.LocationURL(), c.page ? c.ad : QString());
        // The timer is stopped so that it cannot fire into the next case.
        w->TimerShuffle.SetEnabled(false);
    }
}

TEST_F(TableStatus, InWatchModeThePromptOnlyDisarmsAndRefreshesTheWealth)
{
    // In watch mode, the prompt clears the armed and running flags and takes the new multiplier,
    // but it starts no show and moves no layout.
    WatchMode = true;
    WealthRate = 3;
    mjtest::Dispatch(frames::Banker(4));
    GameRunning = true;
    w->Time_Img.Move(1, 2);
    mjtest::Dispatch(frames::ContinuePrompt().ShuffleNext().ShowNow().WealthRate(40));
    EXPECT_FALSE(ContinuePromptArmed);
    EXPECT_FALSE(GameRunning);
    EXPECT_FALSE(SeatShuffleShown || SeatShuffleAllowed);
    EXPECT_DOUBLE_EQ(w->Time_Img.Left(), 1);
    EXPECT_FALSE(w->ImgShuffle.Visible());
    EXPECT_EQ(WealthRate, 40);
    EXPECT_EQ(w->lbwealth.Caption(), QStringLiteral("40"));
}

TEST_F(TableStatus, EveryPromptShowsTheRoomsWealthMultiplier)
{
    const struct {
        const char* name;
        int32_t before;
        uint32_t rate;
        float scale;
        bool shown;
        const char* caption;
        double fontSize;
    } cases[] = {
        {"150, small layout", 1, 150, 0.78125f, true, "150", 11},
        {"9, small layout", 1, 9, 0.78125f, true, "9", 15},
        {"100, full layout", 1, 100, 1.0f, true, "100", 12},
        {"99, full layout", 1, 99, 1.0f, true, "99", 16},
        {"a room without one", 0, 150, 1.0f, false, "", 0},
        {"2^31 and more read unsigned", 1, 0x80000005u, 1.0f, true, "2147483653", 12},
        {"down to 0: the plate shows 0", 5, 0, 1.0f, true, "0", 16},
        {"0 in the small layout", 5, 0, 0.78125f, true, "0", 15},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WealthRate = c.before;
        ScaleX = ScaleY = c.scale;
        // The caption is cleared and visibility set opposite to the expected result, so both
        // changes are seen.
        w->lbwealth.SetCaption(QString());
        w->Imgwealth.SetVisible(!c.shown);
        w->lbwealth.SetVisible(!c.shown);
        mjtest::Dispatch(frames::ContinuePrompt().WealthRate(c.rate));
        EXPECT_EQ(w->Imgwealth.Visible(), c.shown);
        EXPECT_EQ(w->lbwealth.Visible(), c.shown);
        if (c.shown) {
            EXPECT_EQ(w->lbwealth.Caption(), QString::fromLatin1(c.caption));
            EXPECT_EQ(w->lbwealth.FontSize(), c.fontSize);
        } else {
            EXPECT_EQ(w->lbwealth.Caption(), QString());
        }
    }
}

// The seat-change show that the prompt starts ends with the banker frame:
// its timer stops. Esc then opens the exit dialog with its picture through
// the hand; during the show it opens without it. Either way its text can be
// read.
TEST_F(TableStatus, TheBankerFrameEndsTheSeatChangeShowAndTheExitDialogCanBeRead)
{
    const struct {
        const char* name;
        bool handStarted;
    } cases[] = {{"during the show", false}, {"in the hand after the show", true}};
    ShowTheTable();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with no dialog loaded, so the dialog is built in that case's state.
        unload<frmExit>();
        StartTheShow();
        ASSERT_TRUE(w->TimerShuffle.Enabled());
        ASSERT_TRUE(SeatShuffleRunning);
        if (c.handStarted) {
            StartTheHand();
            EXPECT_FALSE(w->TimerShuffle.Enabled()) << "the show's timer runs on through the hand";
            EXPECT_FALSE(SeatShuffleRunning);
            EXPECT_FALSE(w->ImgShuffle.Visible() || w->LblShuffle.Visible());
        }
        PressEsc();
        ASSERT_TRUE(isLoaded<frmExit>());
        frmExit& dialog = form<frmExit>();
        ASSERT_TRUE(dialog.Visible());
        // The dialog has no picture when opened during the show, and has one when opened in the
        // hand.
        EXPECT_EQ(dialog.Picture().IsNull(), !c.handStarted);
        // 4.5 is the WCAG minimum contrast for normal-size text.
        EXPECT_GE(TextContrast(dialog, dialog.Label1), 4.5);
        // Label2 is made visible so that its text is drawn in the grab.
        dialog.Label2.SetVisible(true);
        EXPECT_GE(TextContrast(dialog, dialog.Label2), 4.5);
        w->TimerShuffle.SetEnabled(false);
    }
}

// The exit dialog loaded during the show and put away only hidden takes the
// look of the moment each time it shows again: with its picture and light
// yellow text in the hand after the show, without the picture and with black
// text in the next show.
TEST_F(TableStatus, TheExitDialogHiddenDuringTheShowOpensWithItsPictureInTheHand)
{
    enum class PutAway { BareTableClick, EscAgain };
    const struct {
        const char* name;
        PutAway path;
    } cases[] = {
        {"loaded hidden by a click on the bare table", PutAway::BareTableClick},
        {"shown by Esc and hidden by Esc again", PutAway::EscAgain},
    };
    // ASSERT inside the lambda returns only from the lambda; the caller's later steps still run.
    const auto expectShownAs = [](frmExit& dialog, bool picture) {
        ASSERT_TRUE(dialog.Visible());
        EXPECT_EQ(dialog.Picture().IsNull(), !picture);
        dialog.Label2.SetVisible(true);
        for (const Label* label : {&dialog.Label1, &dialog.Label2}) {
            // With the picture, the text colour is 0xC0FFFF; without it, the colour is 0.
            EXPECT_EQ(label->ForeColor(), picture ? 0xC0FFFF : 0) << label->Name().toStdString();
            EXPECT_GE(TextContrast(dialog, *label), 4.5) << label->Name().toStdString();
        }
    };
    ShowTheTable();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        unload<frmExit>();
        StartTheShow();
        ASSERT_TRUE(SeatShuffleRunning);
        if (c.path == PutAway::BareTableClick) {
            // A click at (5, 5) must reach the table widget itself, with nothing covering it. The
            // click loads the dialog but leaves it hidden.
            ASSERT_EQ(mjtest::ClickWhereShown(w->Pic1.Widget(), QPointF(5, 5)), w->Pic1.Widget());
        } else {
            PressEsc();
            ASSERT_TRUE(isLoaded<frmExit>() && form<frmExit>().Visible());
            // The second Esc hides the dialog without unloading it.
            PressEsc();
        }
        ASSERT_TRUE(isLoaded<frmExit>());
        frmExit& dialog = form<frmExit>();
        ASSERT_FALSE(dialog.Visible());

        StartTheHand();
        ASSERT_FALSE(SeatShuffleRunning);
        // The kept dialog must take the hand's look when shown again, not the look it had when
        // loaded.
        ASSERT_TRUE(isLoaded<frmExit>()) << "the hidden dialog is kept into the hand";
        PressEsc();
        {
            SCOPED_TRACE("in the hand");
            expectShownAs(dialog, true);
        }

        // Esc hides the dialog again before the next show; its look is checked there.
        PressEsc();
        ASSERT_FALSE(dialog.Visible());
        StartTheShow();
        ASSERT_TRUE(SeatShuffleRunning);
        PressEsc();
        {
            SCOPED_TRACE("in the next show");
            expectShownAs(dialog, false);
        }
        w->TimerShuffle.SetEnabled(false);
    }
}

} // namespace
