/*
 * Drives the single video player: opening picks the sound device and pixel format, each frame call
 * decodes when due and copies the picture out, and closing frees the decoder. All functions share
 * one static state, and a sound system must be chosen before the first open. Reaching the last
 * frame only marks the video finished; it stays open, and blocks another open, until it is closed.
 */
#include "media/Video.h"

#include "graphics/ColorTables.h"
#include "media/Sound.h"
#include "platform/Video.h"

#include <algorithm>
#include <exception>
#include <memory>

namespace {

// The one video player.
struct PlayerState {
    bool soundChosen = false;
    bool open = false;
    bool framePending = false;
    bool finished = false;
    bool doubled = false;
    int32_t shownFrame = 0;
    platform::PixelFormat format = platform::PixelFormat::Rgb555;
    platform::AudioDevice* soundDevice = nullptr;
    std::unique_ptr<platform::VideoPlayer> video;
};

PlayerState& Player()
{
    static PlayerState state;
    return state;
}

} // namespace

void SetVideoSoundDevice(platform::AudioDevice* device)
{
    // Takes effect at the next OpenVideo, which passes the pointer on; a video already open is not
    // switched.
    Player().soundDevice = device;
}

void InitVideoSound()
{
    // Asked at every open: the device may have come or gone since the last video.
    SetVideoSoundDevice(GetSoundDevice());
    Player().soundChosen = true;
}

double GetVideoFrameMs()
{
    const PlayerState& p = Player();
    return p.open && p.video ? p.video->FrameMs() : 0.0;
}

double GetVideoLengthMs()
{
    const PlayerState& p = Player();
    return p.open && p.video ? p.video->FrameMs() * p.video->FrameCount() : 0.0;
}

int32_t OpenVideo(const char* path, int32_t halfWidth, int32_t halfHeight, uint8_t doubled, uint8_t)
{
    PlayerState& p = Player();
    if (!p.soundChosen || p.open)
        return -1;
    try {
        p.video = platform::OpenVideoFile(path ? path : "", halfWidth, halfHeight, p.soundDevice);
    } catch (const std::exception&) {
        p.video.reset();
        p.open = false;
        p.finished = true;
        return -4;
    }
    if (!p.video)
        return -2;
    p.open = true;
    // The first frame is pending from the start, so the first PlayVideoFrame call decodes it
    // without asking FrameDue.
    p.framePending = true;
    p.finished = false;
    p.doubled = doubled != 0;
    p.shownFrame = 0;
    // The screen's mode when the video starts.
    p.format = IsUse565() ? platform::PixelFormat::Rgb565 : platform::PixelFormat::Rgb555;
    return 0;
}

int32_t PlayVideoFrame(uint16_t* destination, int32_t pitchBytes, int32_t height, int32_t x, int32_t y)
{
    PlayerState& p = Player();
    if (!p.open)
        return 0;
    // After the last frame, further calls draw nothing and keep answering 3.
    if (p.finished)
        return 3;
    platform::VideoPlayer& video = *p.video;
    if (!p.framePending && video.FrameDue())
        p.framePending = true;
    const bool pending = p.framePending;
    if (pending) {
        // Frames whose time has gone are passed over, so the picture keeps up with the sound
        // even though the screen is drawn less often than the video's rate.
        for (uint32_t late = video.FramesLate(); late > 0; --late)
            video.SkipFrame();
        video.DecodeFrame();
    }
    // Runs even when no new frame was decoded, because a caller such as VideoScreen::Draw clears
    // its buffer before each call.
    video.CopyToBuffer(destination, pitchBytes, height, x, y, p.format);
    bool shownLast = false;
    if (pending) {
        // CurrentFrame counts from 0 and is read before NextFrame: of 100 frames, the last has
        // index 99, is shown as number 100, and 99 + 1 >= 100 ends the video.
        p.shownFrame = static_cast<int32_t>(video.CurrentFrame()) + 1;
        shownLast = video.CurrentFrame() + 1 >= video.FrameCount();
        video.NextFrame();
        p.framePending = false;
    }
    if (shownLast) {
        p.finished = true;
        return 3;
    }
    return 1;
}

int32_t GetVideoFrameNumber()
{
    return Player().open ? Player().shownFrame : 0;
}

bool IsVideoOpen()
{
    return Player().open;
}

void CloseVideo()
{
    PlayerState& p = Player();
    if (!p.open)
        return;
    // The sound choice survives closing, so another video can be opened without a new
    // InitVideoSound call.
    p.video.reset();
    p.open = false;
}

bool IsVideoPlaying()
{
    return IsVideoOpen();
}
