/*
 * Carries out the hand's video steps on the table window's components: start the camera, log in to
 * the relay, join the other players into transport slots, and close everything. VideoSteps flags
 * 1–3 guard the start steps and flag 4 guards the close. The login and join steps clear flag 4,
 * and the close clears flags 1–3, so each step runs once between closes. The seat helpers hide a
 * side's surfaces and drop its frames through the shared state in VideoState.
 */
#include "video/Operate.h"

#include "client/Data.h"
#include "client/MainForm.h"
#include "client/Mod_Proxy.h"
#include "platform/Video.h"
#include "social/Mod_Prop.h"
#include "video/VideoState.h"
#include "video/frm_Remote1.h"
#include "video/frm_Remote2.h"
#include "video/frm_Remote3.h"

#include <utility>

namespace mj::Operate {

namespace {

// Tells the props plug-in that a side's video is hidden (true) or shown; side 0 is the own seat.
void tellPlugin(bool hidden, int16_t side)
{
    Mod_Prop::CallPlugin([=](Tesmora& p) { p.rec_state(2, hidden, side); });
}

// The video procedures go on past a component call that fails.
template <typename Statement>
void step(Statement statement)
{
    // Only RuntimeError is swallowed; any other exception still leaves the caller.
    try {
        statement();
    } catch (const RuntimeError&) {
    }
}

template <class RemoteWindow>
void hideRemoteWindow()
{
    if (isLoaded<RemoteWindow>())
        form<RemoteWindow>().Hide();
}

// Any side outside 1..3, the own side 0 included, has no remote window and is ignored.
void hideRemoteWindow(int side)
{
    switch (side) {
    case 1: hideRemoteWindow<frm_Remote1>(); break;
    case 2: hideRemoteWindow<frm_Remote2>(); break;
    case 3: hideRemoteWindow<frm_Remote3>(); break;
    default: break;
    }
}

// The side's seat no longer shows video: reopen icon and pop-out window
// hidden, PeerClosed cleared, the seat marked unopened and its waiting frame
// dropped.
void forgetSeat(int16_t i)
{
    form<MainForm>().ImgShow(i).SetVisible(false);
    PeerClosed[i] = false;
    // Clears PeerShown and the due frame, so the next poll tick cannot reopen the seat with a
    // frame that came before it closed.
    EndSeatVideo(i);
    hideRemoteWindow(i);
}

} // namespace

int32_t VideoRelayPort()
{
    bool ok = false;
    const int port = qEnvironmentVariable("MJ_VIDEO_RELAY_PORT").toInt(&ok);
    // Example: 9000 gives 9000. An unset variable, "abc", 0 or 70000 all give 8888, because toInt
    // fails or the value is outside 1..65535.
    return ok && port > 0 && port <= 65535 ? port : 8888;
}

void StartLocalCamera()
{
    if (WatchMode || !VideoEnabled || VideoSteps[1])
        return;
    // The flag is set before any component call, so a call that throws later does not make the
    // step run again this hand.
    VideoSteps[1] = true;
    MainForm& f = form<MainForm>();
    f.PicLocal(0).SetVisible(false);
    f.vcap1.SetVisible(false);
    // With CameraOn already true, no device is reopened; ShowLocalVideo only brings the preview
    // back.
    if (!CameraOn) {
        f.vcap1.OpenDevice();
        f.vcap1.Move(f.Tou(0).Left(), f.Tou(0).Top(), f.Tou(0).Width(), f.Tou(0).Height() - 7 * ScaleX);
        // Frames the preview with a margin of 10 on the left and top, 5 on the right and 25 below.
        // For example, a 300x240 preview at (100,200) gives a 315x275 frame at (90,190).
        f.Proponeself.Move(f.vcap1.Left() - 10, f.vcap1.Top() - 10, f.vcap1.Width() + 15, f.vcap1.Height() + 35);
        f.Proponeself.SetEnabled(true);
        f.Proponeself.ZOrder(0);
        f.vcap1.SetSetting4(true);
        f.vcap1.SetSetting2(true);
        f.vcap1.SetSetting5(2);
        f.vcap1.SetSetting1(false);
        // A result of 0 means started; any other value takes the failed path, which stops capture
        // and puts the avatar back.
        if (f.vcap1.StartCapture() == 0) {
            CameraOn = true;
            f.PicLocal(0).SetTop(f.vcap1.Top() + f.vcap1.Height());
            VideoPoll = true;
            VideoTicks = 0;
        } else {
            CameraFailed();
        }
    }
    // Also runs after a failed start, where CameraOn is false and it does nothing.
    ShowLocalVideo(CameraOn);
}

void CameraFailed()
{
    MainForm& f = form<MainForm>();
    f.vcap1.StopCapture();
    CameraOn = false;
    VideoPoll = false;
    f.vcap1.SetVisible(false);
    f.PicLocal(0).SetVisible(false);
    f.Tiplbl.SetVisible(false);
    f.Tou(0).SetVisible(true);
    f.Tou(0).SetEnabled(true);
    f.Tou(0).ZOrder(0);
    // Guarded, so a failing plug-in still lets the message show.
    step([] { tellPlugin(true, 0); });
    f.ShowSystemLine(QStringLiteral("您没有视频设备或您的视频源正在使用。"));
}

void ShowLocalVideo(bool cameraOn)
{
    // While video is off the own seat shows its avatar, whatever the flag.
    if (!cameraOn || !VideoEnabled)
        return;
    MainForm& f = form<MainForm>();
    f.Tou(0).SetVisible(true);
    step([] { tellPlugin(false, 0); });
    f.vcap1.SetVisible(true);
    f.vcap1.ZOrder(0);
    f.PicLocal(0).SetVisible(true);
    // The strip is raised last, so it sits above the preview.
    f.PicLocal(0).ZOrder(0);
}

void LoginVideoServer()
{
    if (WatchMode || VideoSteps[2])
        return;
    VideoSteps[2] = true;
    VideoSteps[4] = false;
    // With video off the login is skipped, but flag 2 still marks the step as done.
    if (VideoEnabled) {
        P2PSocket& link = form<MainForm>().P2PSocket1;
        link.SetServerHost(GameServer.Host);
        link.SetServerPort(VideoRelayPort());
        link.SetUserCount(3);
        // Only the login is guarded: a failed one leaves flag 2 set, so it is not retried this
        // hand.
        step([&] { link.Login(custom[0].Name); });
    }
    ShowLocalVideo(CameraOn);
}

void RequestTableVideo()
{
    if (WatchMode || VideoSteps[3])
        return;
    VideoSteps[3] = true;
    VideoSteps[4] = false;
    if (!VideoEnabled)
        return;
    P2PSocket& link = form<MainForm>().P2PSocket1;
    for (int16_t i = 1; i <= 3; ++i) {
        const QString n = custom[i].Name;
        if (n.isEmpty())
            continue; // an empty seat has nobody to join
        // Each side is guarded on its own, so a failure for one player does not stop the next from
        // being joined.
        step([&] {
            // The first slot holding the player or, while slot i does not
            // hold it, the first free slot; with neither, slot i.
            int16_t slot = i;
            // Example: side 3's player is in no slot, slot 1 is busy and slot 2 has state 0. At
            // j=2, slot 3 does not hold the player and slot 2 is free, so slot 2 is chosen.
            for (int16_t j = 1; j <= 3; ++j) {
                if (link.UserID(j) == n || (link.UserID(i) != n && link.UserState(j) < 1)) {
                    slot = j;
                    break;
                }
            }
            // Only a slot within UserCount that is not yet carrying video (state below 10) is
            // connected.
            if (link.UserState(slot) < 10 && slot <= link.UserCount()) {
                if (link.UserID(slot) != n)
                    PeerThrottle[slot] = 0; // a new player starts with the first frames
                link.ConnectUser(slot, n);
            }
        });
    }
}

void ClearSideVideo(int16_t i, bool dropSlots)
{
    MainForm& f = form<MainForm>();
    P2PSocket& link = f.P2PSocket1;
    CloseSeatVideo(i, true);
    f.Tou(i).SetVisible(true);
    f.Tou(i).ZOrder(0);
    const QString name = custom[i].Name;
    if (!name.isEmpty()) {
        step([&] { tellPlugin(true, i); });
        // With dropSlots false, as the state-change handler passes it, the slot stays joined, so a
        // new login can bring the video back.
        for (int16_t j = 1; j <= 3 && dropSlots; ++j) {
            step([&] {
                if (link.UserID(j) == name) {
                    PeerThrottle[j] = 0; // the slot that held the side's player
                    link.DisconnectUser(j);
                }
            });
        }
    }
}

void CloseSeatVideo(int16_t i, bool dropKept)
{
    MainForm& f = form<MainForm>();
    f.vshow1(i).SetVisible(false);
    f.PicLocal(i).SetVisible(false);
    f.ImgKuang(i).SetVisible(false);
    // With dropKept false, PeerFrame and the unshown frame survive for photos and redraws;
    // forgetSeat drops the due frame either way.
    forgetSeat(i);
    if (dropKept)
        DropSideFrames(i);
}

// Unlike CloseSeatVideo, this leaves vshow1, PicLocal and ImgKuang as they are.
void ForgetSideVideo(int16_t i)
{
    forgetSeat(i);
    DropSideFrames(i);
}

const QByteArray& KeptFrame(int16_t side)
{
    QByteArray& unshown = PeerFrameUnshown[side];
    // The unshown frame is taken out whether or not it decodes. One that fails to decode is
    // dropped, and the old kept frame stays.
    if (!unshown.isEmpty()) {
        const QByteArray frame = std::exchange(unshown, QByteArray());
        if (!DecodeFrame(frame).isNull())
            PeerFrame(side) = frame;
    }
    return PeerFrame(side);
}

void CloseAllVideo()
{
    if (VideoSteps[4])
        return;
    VideoSteps[4] = true;
    // Clearing flags 1–3 lets the next hand's start steps run again.
    VideoSteps[1] = VideoSteps[2] = VideoSteps[3] = false;
    MainForm& f = form<MainForm>();
    if (!VideoEnabled) {
        // The off switch stopped the camera and took its picture down; the
        // flag goes with the hand's camera, so no later step takes the own
        // seat's picture for a running camera.
        if (CameraOn)
            step([&] { f.vcap1.StopCapture(); });
        CameraOn = false;
        VideoPoll = false;
        return;
    }
    P2PSocket& link = f.P2PSocket1;
    // Every slot holding a side's player is let go before the logout.
    for (int16_t i = 1; i <= 3; ++i)
        ClearSideVideo(i, true);
    if (CameraOn) {
        f.vcap1.StopCapture();
        f.vcap1.SetVisible(false);
        f.PicLocal(0).SetVisible(false);
        f.Tiplbl.SetVisible(false);
        f.ImgShow(0).SetVisible(false);
        f.Tou(0).SetVisible(true);
        f.Tou(0).ZOrder(0);
        step([] { tellPlugin(true, 0); });
    }
    // Guarded, so P2PStarted and CameraOn are cleared even when the logout fails.
    step([&] { link.Logout(); });
    P2PStarted = false;
    CameraOn = false;
}

} // namespace mj::Operate
