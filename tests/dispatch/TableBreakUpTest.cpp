// The table breaking up: players quitting and out of coins (code 16, value
// 3 = 1 or another value), a member leaving (code 21), coins changing
// (codes 91, 92) and the server's notice (code 22).
#include "DispatchTable.h"

#include "client/Data.h"
#include "client/SoftTimer.h"
#include "client/frmOtherExit.h"
#include "controls/Hero.h"
#include "controls/Score.h"
#include "dispatch/Total.h"
#include "platform/Clock.h"
#include "social/Mod_Prop.h"
#include "video/VideoState.h"

#include <QImage>

#include <limits>

using namespace mj;
using mjtest::ServerFrame;
namespace frames = mjtest::frames;

namespace {

// Frame codes the dispatcher branches on: one status code for both quits and running out of coins,
// then member-left, the server's notice, and the own and another player's coin changes.
constexpr int CodeTableStatus = 16, CodeMemberLeft = 21, CodeNotice = 22, CodeOwnCoins = 91, CodeOtherCoins = 92;

// Per-side account strings and display names, indexed by side 0 (own) to 3. The coin and
// member-left frames name seats by the accounts, and the expected lines and dialog texts are built
// from the names.
const char* const Accounts[4] = {"me", "east", "south", "west"};
const char* const Names[4] = {"我", "东家", "南家", "西家"};

// Byte 1 of the header is the mask of seats still at the table, with 15 meaning all four stay. The
// last header value 1 picks the quit branch over the out-of-coins one.
ServerFrame Quit(uint8_t staying)
{
    return frames::WithHeader(CodeTableStatus, staying, 0, 0, 0, 1);
}

// Same status code as a quit, but the last header value is 3. roomChange is the byte the own-seat
// case reads to choose between the change-rooms text (4) and the allowance text (2).
ServerFrame OutOfCoins(uint8_t staying, uint8_t roomChange = 0)
{
    return frames::WithHeader(CodeTableStatus, staying, 0, roomChange, 0, 3);
}

// Byte 8 shifts the first character of the name, byte 11 picks the ten-second countdown, and the
// name itself starts at byte 16.
ServerFrame MemberLeft(const QByteArray& name, uint8_t shifted = 0, uint8_t tenSeconds = 0)
{
    return ServerFrame(CodeMemberLeft).Byte(8, shifted).Byte(11, tenSeconds).Bytes(16, name);
}

// Byte 16 is the sign, where 0 adds and any other value subtracts. The amount is a little-endian
// 64-bit value at byte 17, and the account, read only by code 92, starts at byte 25.
ServerFrame Coins(int code, uint8_t sign, uint64_t amount, const QByteArray& account = {})
{
    return ServerFrame(code).Byte(16, sign).U64le(17, amount).Bytes(25, account);
}

// A full table; the own seat by the parameter, the clock at 21:03:09.
class BreakUp : public DispatchTable {
protected:
    // Gives each side a distinct single-bit seat mask and fills every field the break-up branches
    // clear or print. It is called again by the loops, so each case starts from a full table.
    void Seat(uint8_t own)
    {
        // Rotates the four bits 1, 2, 4 and 8 around the own bit. For example, own 4 gives {4, 2,
        // 1, 8} and own 1 gives {1, 8, 4, 2}, so a staying mask always names sides through this
        // order.
        const uint8_t order[4] = {own, static_cast<uint8_t>(own == 1 ? 8 : own / 2),
                                  static_cast<uint8_t>(own <= 2 ? own * 4 : own / 4),
                                  static_cast<uint8_t>(own == 8 ? 1 : own * 2)};
        for (int side = 0; side <= 3; ++side) {
            custom[side].SeatMask = order[side];
            custom[side].Name = QString::fromLatin1(Accounts[side]);
            Players[side].Name = QString::fromUtf8(Names[side]);
            Players[side].Account = custom[side].Name;
            Players[side].Coins = 1000;
            Players[side].Face = QStringLiteral("m2");
            Players[side].Tag = QStringLiteral("tag");
            Players[side].UserId = 10 + side;
            OtherPlayerNames[side == 0 ? 1 : side] = Players[side].Name;
            w->Nid(side).SetCaption(Players[side].Name);
            w->Cash(side).SetCaption(QStringLiteral("1000金币"));
            w->Level(side).SetCaption(QStringLiteral("雀士"));
            w->OK(side).SetVisible(true);
            // Distinct per-side multipliers let the tests see whether a refresh shows the own rate
            // (100) or a cleared seat's rate dropping to 0.
            SeatWealthRates[side] = 100 + side;
        }
        OthersSeated = 3;
        WealthRate = 100;
        GameRunning = true;
        TableResetDone = true;
        NextRoundCountdownOn = true;
        LoggedIn = true;
    }
    void SetUp() override
    {
        DispatchTable::SetUp();
        // Advancing 11 h 3 min 9 s is what produces the "21:3:9" stamps expected below, with
        // minutes and seconds printed unpadded.
        Clock::Advance(11 * 3600 + 3 * 60 + 9);
        // Each idle wait in the code under test moves the clock on by 0.05 s, so its timed pauses
        // end. The notice test relies on this to measure its pause of at least 2 s.
        Clock::SetIdleStep([] { Clock::Advance(0.05); });
        Seat(4);
    }
    void TearDown() override
    {
        // The prop-module statics are set by the out-of-coins cases and must not leak into the
        // next test.
        Mod_Prop::ResetState();
        DispatchTable::TearDown();
    }
    // Account and UserId are left out on purpose, because clearing a seat keeps them, as the quit
    // test checks separately.
    bool cleared(int side) const
    {
        return custom[side].Name.isEmpty() && Players[side].Name.isEmpty() && Players[side].Coins == 0 &&
               w->Nid(side).Caption().isEmpty() && !w->OK(side).Visible();
    }
    // Both helpers check that the form is loaded first, so an absent dialog reads as not shown and
    // as an empty text rather than loading it.
    bool dialogShown() const { return isLoaded<frmOtherExit>() && form<frmOtherExit>().Visible(); }
    QString dialogText() const { return isLoaded<frmOtherExit>() ? form<frmOtherExit>().Label1.Caption() : QString(); }
};

// ---- Players quit --------------------------------------------------------------

TEST_F(BreakUp, PlayersWhoQuitAreNamedTheSeatsClearedAndTheLinkClosed)
{
    // For own 1 and staying 7, mask 8 quits, which is side 1 (东家). For own 2 and staying 5, masks
    // 2 and 8 quit, which are sides 0 and 2. Names are listed in side order, each followed by a
    // comma.
    const struct {
        const char* name;
        uint8_t own, staying;
        QString names;
        int16_t seatedAfter;
    } cases[] = {
        {"seat 8 quits while the own seat is 1", 1, 7, "东家,", 2},
        {"seats 2 and 8 quit, the own seat 2 among them", 2, 5, "我,南家,", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The dialog from the previous case is unloaded so that its text and visibility are judged
        // afresh.
        unload<frmOtherExit>();
        Seat(c.own);
        const mjtest::TestPlugin plugin = mjtest::LoadTestPlugin();
        ASSERT_TRUE(plugin);
        // The quitters are announced once in system list 0, list 1 stays empty, and the topmost
        // dialog repeats the names.
        ASSERT_FALSE(endsProgram(Quit(c.staying)));
        EXPECT_EQ(w->Sysmsg(0).List(0), c.names + QStringLiteral("退出了游戏！ 21:3:9"));
        EXPECT_EQ(w->Sysmsg(1).ListCount(), 0);
        EXPECT_EQ(dialogText(), QStringLiteral("玩家") + c.names + QStringLiteral("退出了游戏！游戏结束！"));
        EXPECT_TRUE(dialogShown());
        EXPECT_TRUE(form<frmOtherExit>().TopMost());
        EXPECT_TRUE(form<Hero>().Visible());
        EXPECT_EQ(OthersSeated, c.seatedAfter);
        for (int side = 1; side <= 3; ++side) {
            EXPECT_TRUE(cleared(side)) << side;
            // The quit clears names, coins and captions on every other side, even those that
            // stayed, yet keeps the account and id. The plug-in gets one ClearUser call per side.
            EXPECT_EQ(Players[side].Account, QString::fromLatin1(Accounts[side])) << "kept";
            EXPECT_EQ(Players[side].UserId, 10 + side) << "kept";
            EXPECT_EQ(plugin.Log().count(QStringLiteral("ClearUser(%1)").arg(side)), 1);
        }
        EXPECT_FALSE(cleared(0));
        EXPECT_TRUE(OtherExitShown);
        EXPECT_FALSE(GameRunning || TableResetDone || NextRoundCountdownOn);
    }
}

TEST_F(BreakUp, AQuitThatLeavesEverySeatChangesNothing)
{
    // 15 keeps all four masks, so no side is named and the game goes on untouched.
    ASSERT_FALSE(endsProgram(Quit(15)));
    EXPECT_FALSE(dialogShown());
    EXPECT_TRUE(GameRunning);
    EXPECT_FALSE(cleared(1));
}

TEST_F(BreakUp, TheOwnQuitShutsThePlugInDownAndEndsThroughTheUnload)
{
    const mjtest::TestPlugin plugin = mjtest::LoadTestPlugin();
    ASSERT_TRUE(plugin);
    // With the own seat at mask 4, staying 11 removes only the own bit. The plug-in is told
    // InitExit(0) and the program ends with no box and no hall call.
    EXPECT_TRUE(endsProgram(Quit(15 - 4)));
    EXPECT_EQ(plugin.Log().count(QStringLiteral("InitExit(0)")), 1);
    EXPECT_TRUE(mjtest::MessageBoxes().isEmpty());
    EXPECT_TRUE(hallLog().isEmpty()) << "the hall is left alone";
}

// After a member left the seat masks are 0 until the next seat names: no
// quit frame then takes the own player's road.
TEST_F(BreakUp, WithTheSeatMasksForgottenAQuitIsAnotherPlayers)
{
    // All masks at 0 means no side matches the own bit. One missing bit still lowers the count of
    // others by one, from 3 to 2.
    for (int side = 0; side <= 3; ++side)
        custom[side].SeatMask = 0;
    ASSERT_FALSE(endsProgram(Quit(15 - 1)));
    EXPECT_TRUE(dialogShown());
    EXPECT_EQ(OthersSeated, 2);
}

TEST_F(BreakUp, AnOnlookerSeesTheBoxAndTheWatchEnds)
{
    WatchMode = true;
    EXPECT_TRUE(endsProgram(Quit(15 - 2)));
    EXPECT_EQ(mjtest::MessageBoxes(), QStringList{QStringLiteral("有用户退出，旁观结束！")});
    // WatchMode and the box list are set again so that the second expectation sees only the
    // out-of-coins frame's box; 15 - 2 drops side 1 in both frames.
    WatchMode = true;
    mjtest::MessageBoxes().clear();
    Seat(4);
    EXPECT_TRUE(endsProgram(OutOfCoins(15 - 2)));
    EXPECT_EQ(mjtest::MessageBoxes(), QStringList{QStringLiteral("有用户退出，旁观结束！")});
}

// The dialog's OK during the branch's own pause leaves for the hall; the
// rest of the branch does not undo it.
TEST_F(BreakUp, TheDialogsOkDuringThePauseReturnsToTheHall)
{
    bool clicked = false;
    // Clicks OK exactly once, the first time the dialog is visible during the branch's wait; the
    // flag stops a second click on later idle steps.
    Clock::SetIdleStep([&] {
        Clock::Advance(0.05);
        if (!clicked && isLoaded<frmOtherExit>() && form<frmOtherExit>().Visible()) {
            clicked = true;
            form<frmOtherExit>().imgOK_Click();
        }
    });
    ASSERT_FALSE(endsProgram(Quit(15 - 2)));
    EXPECT_TRUE(clicked);
    EXPECT_FALSE(isLoaded<frmOtherExit>());
    // Leaving for the hall resets the round to 0 and sets window state 1, the value the
    // out-of-coins cases use for minimised.
    EXPECT_EQ(RoundNo, 0);
    EXPECT_EQ(w->WindowState(), 1);
    EXPECT_TRUE(hallLog().contains(QStringLiteral("restore")));
}

// A count that is already 0 stays 0, whatever leaves: otherwise the next
// member's information would all land on side 1.
TEST_F(BreakUp, TheCountOfOtherMembersNeverDropsBelowZero)
{
    OthersSeated = 0;
    // 15 - 2 - 8 drops sides 1 and 3 while the count is already 0.
    ASSERT_FALSE(endsProgram(Quit(15 - 2 - 8)));
    EXPECT_EQ(OthersSeated, 0);
    Seat(4);
    OthersSeated = 0;
    ASSERT_FALSE(endsProgram(MemberLeft("east")));
    EXPECT_EQ(OthersSeated, 0);
    Seat(4);
    OthersSeated = 1;
    // The own seat running out sets the count to 0 outright, as the own-seat case below also
    // expects, so a count of 1 lands on 0 as well.
    ASSERT_FALSE(endsProgram(OutOfCoins(15 - 4)));
    EXPECT_EQ(OthersSeated, 0);
}

// A member leaving and players running out of coins end a running
// seat-change show: nothing of it, its timer included, goes on unseen.
TEST_F(BreakUp, AMemberLeavingOrOutOfCoinsEndsTheSeatChangeShow)
{
    const struct {
        const char* name;
        ServerFrame frame;
    } cases[] = {
        {"a member leaves", MemberLeft("east")},
        {"players out of coins", OutOfCoins(15 - 2)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Seat(4);
        w->ShowSeatShuffle();
        // The show must really be running, with its timer on, before the frame, or the checks
        // after it would prove nothing.
        ASSERT_TRUE(w->TimerShuffle.Enabled() && SeatShuffleRunning);
        ASSERT_FALSE(endsProgram(c.frame));
        EXPECT_FALSE(w->TimerShuffle.Enabled());
        EXPECT_FALSE(SeatShuffleRunning || SeatShuffleShown);
        EXPECT_FALSE(w->ImgShuffle.Visible() || w->LblShuffle.Visible());
    }
}

// ---- Out of coins ------------------------------------------------------------------

TEST_F(BreakUp, OthersOutOfCoinsAreNamedAndKeepTheirSeats)
{
    const struct {
        const char* name;
        uint8_t own, staying;
        QString line;
    } cases[] = {
        {"seats 2 and 4 out, own seat 1", 1, 15 - 6, "玩家西家，南家金币不够，退出游戏！"},
        {"nobody out", 4, 15, "金币不够，退出游戏！"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Seat(c.own);
        // Own 1 with staying 9 drops masks 2 and 4, which are sides 3 and 2, and the line names 西家
        // before 南家. With nobody out the line keeps its tail alone. In both cases the seats stay
        // filled and the score form shows.
        ASSERT_FALSE(endsProgram(OutOfCoins(c.staying)));
        EXPECT_EQ(w->Sysmsg(0).List(0), c.line);
        EXPECT_FALSE(dialogShown());
        EXPECT_TRUE(form<Score>().Visible());
        EXPECT_FALSE(cleared(1) || cleared(2) || cleared(3));
        EXPECT_FALSE(GameRunning || TableResetDone || NextRoundCountdownOn);
    }
}

TEST_F(BreakUp, TheOwnSeatOutOfCoinsLeavesWithoutReconnecting)
{
    const struct {
        const char* name;
        uint8_t roomChange;
        QString text;
        int16_t scoreShowState;
        bool minimised;
    } cases[] = {
        {"told to change rooms", 4, "您的金币不够，请更换房间或充值后继续游戏！", 0, false},
        {"told to claim the allowance", 2, "您的金币不够，请领取低保或充值后继续游戏！", 0, true},
        {"while a plug-in settlement is pending", 4, "您的金币不够，请更换房间或充值后继续游戏！", 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        unload<frmOtherExit>();
        // The score form is hidden first so its visibility afterwards comes from this frame alone.
        form<Score>().Hide();
        Seat(4);
        const mjtest::TestPlugin plugin = mjtest::LoadTestPlugin();
        ASSERT_TRUE(plugin);
        Mod_Prop::ScoreShowState = c.scoreShowState;
        Mod_Prop::PropExitAfterScore = false;
        ReconnectAllowed = ConnectionMonitorOn = ConnectWatchOn = true;
        w->TimerKeepAlive.SetEnabled(true);
        // When minimised (state 1), the score form is expected to stay hidden.
        w->SetWindowState(c.minimised ? 1 : 0);
        // A stale plate, hidden: the refresh shows the own seat's multiplier.
        w->lbwealth.SetCaption(QStringLiteral("101"));
        w->lbwealth.SetVisible(false);
        w->Imgwealth.SetVisible(false);
        // Mask 3 drops bits 4 and 8, the own seat and side 3. The own bit chooses this branch:
        // reconnecting and keep-alive stop, all other seats and their saved names are cleared, and
        // the count goes to 0.
        ASSERT_FALSE(endsProgram(OutOfCoins(15 - 4 - 8, c.roomChange)));
        EXPECT_EQ(dialogText(), c.text);
        EXPECT_TRUE(dialogShown());
        EXPECT_EQ(form<Score>().Visible(), !c.minimised);
        EXPECT_EQ(w->Sysmsg(0).ListCount(), 0);
        EXPECT_FALSE(ReconnectAllowed || ConnectionMonitorOn || ConnectWatchOn);
        EXPECT_FALSE(w->TimerKeepAlive.Enabled());
        EXPECT_EQ(OthersSeated, 0);
        for (int side = 1; side <= 3; ++side) {
            EXPECT_TRUE(cleared(side)) << side;
            EXPECT_TRUE(OtherPlayerNames[side].isEmpty()) << side;
        }
        EXPECT_TRUE(w->lbwealth.Visible());
        EXPECT_TRUE(w->Imgwealth.Visible());
        EXPECT_EQ(w->lbwealth.Caption(), QStringLiteral("100"));
        // Only a pending settlement (state 1) makes the prop module ask to exit after the score
        // and marks the game plug-in state 1.
        EXPECT_EQ(Mod_Prop::PropExitAfterScore, c.scoreShowState == 1);
        EXPECT_EQ(Mod_Prop::Prop_GameDllState, c.scoreShowState == 1 ? 1 : 0);
        w->SetWindowState(0);
    }
}

// ---- A member leaves ------------------------------------------------------------------

TEST_F(BreakUp, AMemberLeavingIsClearedAndTheCountdownStartsWhenArmed)
{
    // The case "fast" with shift 1 clears side 1, whose name is "east", so the shift lowers the
    // first byte by one. Shifting a 0 byte, or a 0 first byte, names no one.
    const struct {
        const char* name;
        QByteArray bytes;
        uint8_t shifted, tenSeconds;
        bool armed, boss;
        int clearedSide; // -1 none
        int16_t countdown; // 0 none
    } cases[] = {
        {"a plain name, 15 seconds", "south", 0, 0, true, false, 2, 15},
        {"the first character shifted, 10 seconds", "fast", 1, 1, true, false, 1, 10},
        {"the boss key: 1 second", "west", 0, 1, true, true, 3, 1},
        {"not armed: no countdown", "west", 0, 0, false, false, 3, 0},
        {"a name of no side", "nobody", 0, 0, true, false, -1, 15},
        {"byte 16 of 0", QByteArray("\0ast", 4), 0, 0, false, false, -1, 0},
        {"shifted below code 0 names no one", QByteArray("\0", 1), 1, 0, false, false, -1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Seat(4);
        // The countdown is 15 s, 10 s when the ten-seconds byte is set, and 1 s with the boss key.
        // It starts only when armed, and it stops the game.
        ContinuePromptArmed = c.armed;
        BossKey = c.boss;
        w->TimerKeepAlive.SetEnabled(false);
        w->Number.SetVisible(false);
        NextRoundCountdownOn = false;
        // Whatever the name, every seat mask is zeroed afterwards, keep-alive is back on, and the
        // prompt stays armed.
        ASSERT_FALSE(endsProgram(MemberLeft(c.bytes, c.shifted, c.tenSeconds)));
        for (int side = 1; side <= 3; ++side)
            EXPECT_EQ(cleared(side), side == c.clearedSide) << side;
        if (c.clearedSide > 0) {
            EXPECT_EQ(w->Sysmsg(0).List(0),
                      QString::fromUtf8(Names[c.clearedSide]) + QStringLiteral("退出了游戏 21:3:9"));
            EXPECT_EQ(OthersSeated, 2);
            EXPECT_EQ(w->lbwealth.Caption(), QStringLiteral("100"));
            EXPECT_EQ(SeatWealthRates[c.clearedSide], 0);
        } else {
            EXPECT_EQ(OthersSeated, 3);
        }
        for (int side = 0; side <= 3; ++side)
            EXPECT_EQ(custom[side].SeatMask, 0) << side;
        EXPECT_EQ(NextRoundCountdownOn, c.countdown > 0);
        if (c.countdown > 0) {
            EXPECT_EQ(TurnCountdown, c.countdown);
            EXPECT_EQ(w->Number.Caption(), QString::number(c.countdown));
            EXPECT_TRUE(w->Number.Visible());
            EXPECT_FALSE(GameRunning);
        } else {
            // With no countdown, an armed prompt still stops the game, while an unarmed one leaves
            // it running.
            EXPECT_EQ(GameRunning, !c.armed);
        }
        EXPECT_TRUE(ContinuePromptArmed);
        EXPECT_TRUE(w->TimerKeepAlive.Enabled());
        BossKey = false;
    }
}

TEST_F(BreakUp, TwoSidesOfOneNameAreBothCleared)
{
    // Both sides carry the account "east", so both are cleared and the count drops by two, from 3
    // to 1.
    custom[3].Name = custom[1].Name;
    ASSERT_FALSE(endsProgram(MemberLeft("east")));
    EXPECT_TRUE(cleared(1));
    EXPECT_TRUE(cleared(3));
    EXPECT_EQ(OthersSeated, 1);
}

TEST_F(BreakUp, TheOwnNameEndsTheProgramAtOnce)
{
    // The own name ends the program before anything is cleared, so side 1 stays filled and the own
    // mask is still 4.
    EXPECT_TRUE(endsProgram(MemberLeft("me")));
    EXPECT_FALSE(cleared(1));
    EXPECT_EQ(custom[0].SeatMask, 4);
    EXPECT_TRUE(hallLog().isEmpty());
    // Watch mode: the watched player leaving ends without the box.
    WatchMode = true;
    // When watching, the watched player's own name ends the program without a box, while another's
    // name clears that side and then ends with the box.
    EXPECT_TRUE(endsProgram(MemberLeft("me")));
    EXPECT_TRUE(mjtest::MessageBoxes().isEmpty());
    EXPECT_TRUE(endsProgram(MemberLeft("east")));
    EXPECT_TRUE(cleared(1));
    EXPECT_EQ(mjtest::MessageBoxes(), QStringList{QStringLiteral("有用户退出，旁观结束！")});
}

TEST_F(BreakUp, ThePlugInStartsAfreshOncePerRound)
{
    const mjtest::TestPlugin plugin = mjtest::LoadTestPlugin();
    ASSERT_TRUE(plugin);
    // These two settings together make the first member-left frame start the plug-in afresh and
    // clear the pending flag, so the second frame does not repeat Ainit or rec_state.
    LoginDone = 1;
    Total::PluginResetPending = true;
    ASSERT_FALSE(endsProgram(MemberLeft("east")));
    ASSERT_FALSE(endsProgram(MemberLeft("south")));
    EXPECT_EQ(plugin.Log().count(QStringLiteral("Ainit(\"qvtarn.xml\")")), 1);
    EXPECT_EQ(plugin.Log().count(QStringLiteral("rec_state(2, False, 3)")), 1);
    EXPECT_EQ(plugin.Log().count(QStringLiteral("ClearUser(1)")), 1);
    EXPECT_EQ(plugin.Log().count(QStringLiteral("ClearUser(2)")), 1);
    EXPECT_TRUE(w->Tou(2).Visible());
    EXPECT_FALSE(Total::PluginResetPending);
}

// ---- Coins and the notice ----------------------------------------------------------------

TEST_F(BreakUp, CoinsChangeBySideAndByAccount)
{
    // Adding 2^64 - 1 to 1000 would exactly give 18446744073709552615, but the caption shows 2^64,
    // so the sum is rounded and the 1000 no longer shows.
    const uint64_t huge = std::numeric_limits<uint64_t>::max();
    const struct {
        const char* name;
        int code;
        uint8_t sign;
        uint64_t amount;
        QByteArray account;
        int side; // -1 none
        QString cash;
    } cases[] = {
        {"own coins up", CodeOwnCoins, 0, 250, {}, 0, "1250金币"},
        {"own coins below 0", CodeOwnCoins, 1, 5000, {}, 0, "0金币"},
        {"own coins by 2^64 - 1", CodeOwnCoins, 0, huge, {}, 0, "18446744073709551616金币"},
        {"another's coins down", CodeOtherCoins, 7, 300, "south", 2, "700金币"},
        {"an account of no side", CodeOtherCoins, 0, 300, "nobody", -1, {}},
        {"the own account only", CodeOtherCoins, 0, 300, "me", -1, {}},
        {"a 17-character account", CodeOtherCoins, 0, 1, "abcdefghijklmnopq", 3, "1001金币"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Seat(4);
        // A 17-character account on side 3 still matches in full, so the account is not cut at 16
        // characters.
        custom[3].Name = Players[3].Account = QStringLiteral("abcdefghijklmnopq");
        ASSERT_FALSE(endsProgram(Coins(c.code, c.sign, c.amount, c.account)));
        for (int side = 0; side <= 3; ++side)
            EXPECT_EQ(w->Cash(side).Caption(), side == c.side ? c.cash : QStringLiteral("1000金币")) << side;
    }
    // An account two sides share: the lower side only.
    Seat(4);
    // Accounts are searched from side 1 upward and the first match wins, so side 3 keeps 1000.
    Players[3].Account = Players[1].Account;
    ASSERT_FALSE(endsProgram(Coins(CodeOtherCoins, 0, 5, "east")));
    EXPECT_EQ(Players[1].Coins, 1005);
    EXPECT_EQ(Players[3].Coins, 1000);
}

TEST_F(BreakUp, TheNoticeShowsItsTextAndLeavesTheSeat)
{
    // Text with the own account after its 16th character skips the dialog, while an empty notice
    // still shows one. Either way the seat is left and the connection monitor stops.
    const struct {
        const char* name;
        QString text;
        bool dialog;
    } cases[] = {
        {"a notice", "系统维护，请稍后再来。", true},
        {"the own name after the 16th character", "0123456789abcdefme", false},
        {"an empty notice", "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        unload<frmOtherExit>();
        Seat(4);
        // The notice branch waits at least 2 s; the idle step moves the clock so the wait ends.
        const double before = Clock::Timer();
        ASSERT_FALSE(endsProgram(ServerFrame(CodeNotice).Text(16, c.text)));
        EXPECT_GE(Clock::Timer() - before, 2.0);
        EXPECT_EQ(dialogShown(), c.dialog);
        if (c.dialog) {
            EXPECT_EQ(dialogText(), c.text);
        }
        EXPECT_TRUE(w->Tou(1).Picture().IsNull());
        EXPECT_TRUE(OtherExitShown);
        EXPECT_FALSE(GameRunning || TableResetDone || NextRoundCountdownOn || ConnectionMonitorOn);
    }
}

// The notice that ends the player's stay at the table shows its whole text,
// wrapped within the dialog above its buttons, at the dialog's font while it
// fits four lines there and in a smaller size of it beyond. Each text comes
// through the server's frame; what the dialog draws is read from its
// picture: the last character of the text is drawn (the picture differs from
// the one of the text without it), and no line is cut at the label's bottom.
TEST_F(BreakUp, TheNoticeShowsItsWholeTextAboveItsButtons)
{
    // 200 bytes of GBK, the most a server notice carries.
    const QString longest = QString(99, QChar(0x7EF4)) + QStringLiteral("。");
    const struct {
        const char* name;
        std::function<ServerFrame()> frame;
        QString text;
        bool atTheDialogsFont;
    } cases[] = {
        {"a player leaves", [] { return Quit(15 & ~custom[1].SeatMask); }, "玩家dave,退出了游戏！游戏结束！", true},
        {"two players leave together", [] { return Quit(15 & ~(custom[1].SeatMask | custom[3].SeatMask)); },
         "玩家dave,carol-the-second,退出了游戏！游戏结束！", true},
        {"the server's notice", [] { return ServerFrame(CodeNotice).Text(16, QStringLiteral("系统通知：服务器将在五分钟后维护，请尽快结束游戏。")); },
         "系统通知：服务器将在五分钟后维护，请尽快结束游戏。", true},
        {"the own seat out of coins", [] { return OutOfCoins(15 & ~custom[0].SeatMask, 4); }, "您的金币不够，请更换房间或充值后继续游戏！", true},
        {"a notice of 200 bytes", [&] { return ServerFrame(CodeNotice).Text(16, longest); }, longest, false},
    };
    // Each frame is built inside the loop, after Seat(4), so the lambdas read the masks the table
    // has just been given.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        unload<frmOtherExit>();
        Seat(4);
        // These names change the dialog texts expected for the two quit cases.
        Players[1].Name = QStringLiteral("dave");
        Players[3].Name = QStringLiteral("carol-the-second");
        ASSERT_FALSE(endsProgram(c.frame()));
        ASSERT_TRUE(dialogShown());
        frmOtherExit& dialog = form<frmOtherExit>();
        ASSERT_EQ(dialogText(), c.text);
        // The label's rectangle is taken in dialog coordinates, so it can be checked against the
        // dialog's area and cut out of its grab.
        const QRect label(dialog.Label1.Left(), dialog.Label1.Top(), dialog.Label1.Width(), dialog.Label1.Height());
        EXPECT_TRUE(QRect(0, 0, dialog.ScaleWidth(), dialog.ScaleHeight()).contains(label));
        EXPECT_LE(label.bottom(), std::min(dialog.imgOK.Top(), dialog.imgCancel.Top()));
        // The set font size never changes. Only the painted size drops, and only for text that
        // needs more than four lines at 14.25.
        EXPECT_EQ(dialog.Label1.FontSize(), 14.25);
        if (c.atTheDialogsFont)
            EXPECT_EQ(dialog.Label1.PaintedPoints(), 14.25);
        else
            EXPECT_LT(dialog.Label1.PaintedPoints(), 14.25);

        // Captures just the label's area after a caption change, so texts can be compared pixel by
        // pixel.
        const auto drawn = [&](const QString& text) {
            dialog.Label1.SetCaption(text);
            return dialog.Widget()->grab().toImage().copy(label);
        };
        const QImage whole = drawn(c.text);
        // Saves each case's drawing under its name, with spaces turned into dashes, for viewing
        // after the run.
        whole.save(QStringLiteral("%1/notice-%2.png").arg(mjtest::ArtifactDir(), QString::fromUtf8(c.name).replace(u' ', u'-')));
        EXPECT_NE(drawn(c.text.chopped(1)), whole) << "the last character is not drawn";
        // The label's bottom row is as the dialog's back shows it: no line
        // runs past the label.
        const QImage none = drawn(QString());
        // The full text is set back after the empty drawing, so the dialog is left as the frame
        // showed it.
        dialog.Label1.SetCaption(c.text);
        for (int x = 0; x < whole.width(); ++x)
            ASSERT_EQ(whole.pixel(x, whole.height() - 1), none.pixel(x, none.height() - 1)) << "a line is cut at x " << x;
    }
}

} // namespace
