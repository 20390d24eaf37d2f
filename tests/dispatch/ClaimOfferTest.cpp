// A claim offer (code 6): the claim buttons it lights, the decision it starts
// and the turn clock it runs.
#include "FrameBuilder.h"
#include "SeatedTable.h"

#include "client/SoftTimer.h"
#include "dispatch/Total.h"

using namespace mj;
using mjtest::SeatedTable;
namespace frames = mjtest::frames;

namespace {

constexpr int CodeClaimOffer = 6;

class ClaimOffer : public SeatedTable {
protected:
    void SetUp() override
    {
        SeatedTable::SetUp();
        // With no idle step and no sleep observer, only the explicit Clock::Advance calls move the
        // clock, so TheClockRunOutTimesTheDecisionOut controls each second itself.
        Clock::SetIdleStep(nullptr);
        Clock::SetSleepObserver(nullptr);
        LoggedIn = true;
        // TurnSeconds is the value TurnCountdown must return to once the clock runs out.
        TurnSeconds = 15;
        // SetUp runs Before() once so the fixture starts from the same state each case loop resets
        // to; each test's loop calls Before() again per case.
        Before();
    }
    void TearDown() override
    {
        // TheTurnClockStartsBesideTheWealthPlate sets BossKey per case, so it is put back before
        // the base fixture tears down.
        BossKey = false;
        SeatedTable::TearDown();
    }

    // The buttons grey, disabled and hidden, a decision under way, the clock off.
    void Before()
    {
        for (int i = 0; i <= 4; ++i) {
            Image& button = f->Operation(i);
            button.SetVisible(false);
            button.SetEnabled(false);
            // Picture entry 3 * i is button i's unlit picture; the tests expect entry 3 * i + 1
            // once the button is offered.
            Image_Resource::LoadGifResource(CInt(Image_Resource::ClaimButtonPicture[3 * i]), QStringLiteral("GIF"),
                                            button);
            ClaimButtonState[i] = 1;
        }
        // DecisionState 2, RequestSent true, MayDiscard false and OfferBits 0x40 are exactly what
        // expectNothingChanged checks, so an offer that is taken shows up as a change in any of
        // them.
        DecisionState = 2;
        RequestSent = true;
        MayDiscard = false;
        OfferBits = 0x40;
        TurnClockOn = false;
        TurnClockActs = false;
        f->Time_Img.SetVisible(false);
        f->Number.SetVisible(false);
    }
    void Offer(uint8_t seat, uint16_t bits, uint8_t seconds = 10)
    {
        // The seat mask and offer bits go in the header; the seconds go in byte 100.
        mjtest::Dispatch(frames::WithHeader(CodeClaimOffer, seat, bits).Byte(100, seconds));
    }
    // The highest place of a tile image in the table's drawing order.
    int TopmostTile() const
    {
        int top = -1;
        // Every index from 0 through 135 is checked; the result stays -1 only if none has a place.
        for (int i = 0; i <= 135; ++i)
            top = std::max(top, At(i));
        return top;
    }
    int Picture(int button) const { return f->Operation(button).Picture().ResourceId(); }
    static int ButtonPicture(int entry) { return CInt(Image_Resource::ClaimButtonPicture[entry]); }
    // What Before() left, untouched.
    void expectNothingChanged();
};

TEST_P(ClaimOffer, LightsTheOfferedButtonsAndStartsAFreshDecision)
{
    // The table maps bits to buttons: 0x04 to 0, 0x08 to 1, 0x10/0x20/0x40 to 2, 0x80 to 3 and
    // 0x01 to 4; 0x02 lights none, and 0x0108 acts as 0x08. OfferBits takes the offer only when a
    // gang bit is set, otherwise it keeps the 0x40 that Before() left. MayDiscard is true exactly
    // for the held counts 14, 11, 5 and 2, each leaving 2 when divided by 3. Buttons stay hidden
    // for 吃 or 碰 with no tile held.
    const struct {
        const char* name;
        uint16_t bits;
        int16_t held; // own concealed tiles
        std::vector<int16_t> states;
        bool shown;   // buttons 1..4, and 吃 when offered
        uint8_t offerBits;
        bool mayDiscard;
    } cases[] = {
        {"hu and pass", 0x81, 13, {0, 0, 0, 2, 2}, true, 0x40, false},
        {"two gangs", 0x30, 14, {0, 0, 2, 0, 0}, true, 0x30, true},
        {"added gang among others", 0x49, 11, {0, 2, 2, 0, 2}, true, 0x49, true},
        {"chi only", 0x04, 13, {2, 0, 0, 0, 0}, true, 0x40, false},
        {"chi, peng and pass", 0x0D, 13, {2, 2, 0, 0, 2}, true, 0x40, false},
        {"chi and peng with no tile held", 0x0C, 0, {2, 2, 0, 0, 0}, false, 0x40, false},
        {"peng with no tile held", 0x08, 0, {0, 2, 0, 0, 0}, false, 0x40, false},
        {"concealed gang with no tile held", 0x20, 0, {0, 0, 2, 0, 0}, true, 0x20, false},
        {"hu with two tiles held", 0x80, 2, {0, 0, 0, 2, 0}, true, 0x40, true},
        {"the unused bit alone", 0x02, 13, {0, 0, 0, 0, 0}, true, 0x40, false},
        {"only the low byte", 0x0108, 5, {0, 2, 0, 0, 0}, true, 0x40, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Before();
        custom[0].sum = c.held;
        Offer(ownMask(), c.bits);
        EXPECT_EQ(DecisionState, 0);
        EXPECT_FALSE(RequestSent);
        EXPECT_EQ(OfferBits, c.offerBits);
        EXPECT_EQ(MayDiscard, c.mayDiscard);
        for (int i = 0; i <= 4; ++i) {
            SCOPED_TRACE(i);
            const bool offered = c.states[static_cast<size_t>(i)] == 2;
            EXPECT_EQ(ClaimButtonState[i], c.states[static_cast<size_t>(i)]);
            EXPECT_EQ(f->Operation(i).Enabled(), offered);
            // An offered button gets its lit picture (3 * i + 1) and any other button gets its
            // unlit one (3 * i).
            EXPECT_EQ(Picture(i), ButtonPicture(3 * i + (offered ? 1 : 0)));
            // 吃 shows with the others only when chi is offered, and every
            // shown button stands in front of the tiles.
            EXPECT_EQ(f->Operation(i).Visible(), (i > 0 || offered) && c.shown);
            if (f->Operation(i).Visible()) {
                EXPECT_GT(f->Pic1.DrawingOrder().indexOf(f->Operation(i).Name()), TopmostTile());
            }
        }
        EXPECT_TRUE(TurnClockOn && TurnClockActs);
    }
}

TEST_P(ClaimOffer, AnOfferForAnotherSeatOrToAnOnlookerChangesNothing)
{
    struct Case {
        const char* name;
        int side;
        bool watching;
    };
    // The first case addresses side 2's mask; the second addresses the own side, but while
    // watching.
    for (const Case& c : {Case{"another seat", 2, false}, Case{"the watched seat", 0, true}}) {
        SCOPED_TRACE(c.name);
        Before();
        // With 14 tiles held, an offer that was taken would set MayDiscard, so
        // expectNothingChanged would catch it.
        custom[0].sum = 14;
        WatchMode = c.watching;
        // 0xFF offers every bit, so any button lit by mistake would show.
        Offer(MaskOf(c.side), 0xFF);
        // WatchMode is cleared before the checks, so the next case and later tests start seated.
        WatchMode = false;
        expectNothingChanged();
    }
}

void ClaimOffer::expectNothingChanged()
{
    EXPECT_EQ(DecisionState, 2);
    EXPECT_TRUE(RequestSent);
    EXPECT_FALSE(MayDiscard);
    EXPECT_EQ(OfferBits, 0x40);
    for (int i = 0; i <= 4; ++i) {
        EXPECT_EQ(ClaimButtonState[i], 1) << i;
        EXPECT_FALSE(f->Operation(i).Visible() || f->Operation(i).Enabled()) << i;
        EXPECT_EQ(Picture(i), ButtonPicture(3 * i)) << i;
    }
    EXPECT_FALSE(TurnClockOn || TurnClockActs || f->Time_Img.Visible() || f->Number.Visible());
}

TEST_P(ClaimOffer, TheTurnClockStartsBesideTheWealthPlate)
{
    const struct {
        uint8_t byte100;
        bool bossKey;
        int16_t seconds;
    } cases[] = {{0, false, 8}, {1, false, 8}, {2, false, 2}, {255, false, 255}, {30, true, 1}, {0, true, 1}};
    // With the plate at (700, 500)·S, the clock image is expected at (700, 700)·S and the number
    // 48 right and 5 down from it, at (748, 705)·S.
    f->Imgwealth.Move(700 * S(), 500 * S());
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.byte100) << (c.bossKey ? " boss key" : ""));
        Before();
        BossKey = c.bossKey;
        Offer(ownMask(), OpPass, c.byte100);
        EXPECT_EQ(TurnCountdown, c.seconds);
        EXPECT_EQ(f->Number.Caption(), QString::number(c.seconds));
        EXPECT_EQ(f->Number.ForeColor(), 0xFF00);
        EXPECT_TRUE(f->Time_Img.Visible() && f->Number.Visible());
        EXPECT_NEAR(f->Time_Img.Left(), 700 * S(), 1e-3);
        EXPECT_NEAR(f->Time_Img.Top(), 700 * S(), 1e-3);
        EXPECT_NEAR(f->Number.Left(), 748 * S(), 1e-3);
        EXPECT_NEAR(f->Number.Top(), 705 * S(), 1e-3);
        const QStringList order = f->Pic1.DrawingOrder();
        // Brought to the front, the number over the frame.
        EXPECT_EQ(order.indexOf(QStringLiteral("Number")), order.indexOf(QStringLiteral("Time_Img")) + 1);
        // The clock frame must also sit in front of the last claim button, Operation(4).
        EXPECT_GT(order.indexOf(QStringLiteral("Time_Img")), order.indexOf(QStringLiteral("Operation(4)")));
        EXPECT_TRUE(TurnClockOn);
        EXPECT_EQ(TurnClockTicks, 0);
    }
}

TEST_P(ClaimOffer, TheClockRunOutTimesTheDecisionOut)
{
    // A real hand: the time-out play discards from it.
    Deal(0, {0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19, 0x21, 0x22, 0x23});
    Draw(0, 0x24);
    Draw(0, 0x25);
    Offer(ownMask(), OpPass | OpHu, 3);
    // One simulated second is a clock advance of 1.0 followed by one turn of the timer handler.
    const auto second = [&] {
        Clock::Advance(1.0);
        f->TimerBong_Timer();
    };
    // A 3-second offer shows 2, 1 and 0 while the decision stays open (state 0); the fourth second
    // sets state 3, hides the clock and resets TurnCountdown to TurnSeconds.
    for (const char* shown : {"2", "1", "0"}) {
        second();
        EXPECT_EQ(f->Number.Caption(), QString::fromLatin1(shown));
        EXPECT_EQ(DecisionState, 0);
        EXPECT_TRUE(f->Time_Img.Visible() && f->Number.Visible());
    }
    second();
    EXPECT_EQ(DecisionState, 3);
    EXPECT_FALSE(f->Time_Img.Visible() || f->Number.Visible());
    EXPECT_FALSE(TurnClockOn);
    EXPECT_EQ(TurnCountdown, TurnSeconds);

    // The next offer starts over.
    Offer(ownMask(), OpPass, 5);
    EXPECT_EQ(DecisionState, 0);
    EXPECT_TRUE(TurnClockOn && f->Time_Img.Visible());
}

MJ_SEATED_CASES(ClaimOffer);

} // namespace
