// The video decoder: one file opened for frame-by-frame play into the 16-bit back buffer, with
// its sound played through the audio device.
//
// Model. A video has a fixed number of frames and a current frame (0 first). The caller asks
// whether the current frame is due, decodes it, copies the picture into its buffer as often as
// it likes (the last decoded picture stays), and advances to the next frame. Frames fall due at
// the file's own rate, counted from the first due question, on the platform tick clock
// (platform::GetTickCount), so a test that drives that clock drives the video. When the caller
// falls behind, `FramesLate` says how many frames after the current one are already due, and
// `SkipFrame` passes over the current frame without producing a picture, so that the picture
// can catch up with the sound.
//
// The picture is scaled to the size given at open; the copy writes it doubled in both
// directions at a position of the destination, clipped to the destination, in 5-6-5 or 5-5-5.
//
// Sound. When an audio device is given, the video's sound is resampled to the device's rate and
// pulled by its mixer as a stream, in step with the decoded frames; without one the video is
// silent. The player detaches its stream when it is destroyed; the device must outlive it.
//
// Backends. FFmpeg (libavformat, libavcodec, libswscale, libswresample; any format they
// decode), or none when the build leaves video out (VELMORA_VIDEO off): then every open fails.
// Tests install an opener of their own.
//
// Threads: main thread only (the sound stream is pulled on the mixer's thread, inside the
// backend).
#pragma once

#include "platform/Platform.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace platform {

class AudioDevice;

class VideoPlayer {
public:
    virtual ~VideoPlayer() = default;

    virtual uint32_t FrameCount() const = 0;
    virtual uint32_t CurrentFrame() const = 0;
    // Milliseconds from one frame to the next, at the file's own rate.
    virtual double FrameMs() const = 0;

    // True when the current frame's time has come.
    virtual bool FrameDue() = 0;
    // The number of frames after the current one whose time has come as well.
    virtual uint32_t FramesLate() = 0;
    // Decodes the current frame's picture. False when the file gives no picture for it (the
    // previous picture stays).
    virtual bool DecodeFrame() = 0;
    // Passes over the current frame without a picture and advances; nothing past the last
    // frame.
    virtual void SkipFrame() = 0;
    // Advances to the next frame; nothing past the last frame.
    virtual void NextFrame() = 0;

    // Writes the last decoded picture, each pixel as 2 x 2, with its top left at (x, y) of a
    // destination of `height` rows of `pitchBytes` bytes (width pitchBytes / 2); what falls
    // outside the destination is not written. Nothing is written before the first decode.
    virtual void CopyToBuffer(uint16_t* destination, int32_t pitchBytes, int32_t height, int32_t x, int32_t y,
                              PixelFormat format) const = 0;
};

// Opens a video whose picture is scaled to width x height before doubling; `sound` may be null.
// Null when the file is missing, holds no decodable picture, or the build has no video.
using VideoOpener = std::function<std::unique_ptr<VideoPlayer>(const std::string& path, int32_t width,
                                                              int32_t height, AudioDevice* sound)>;
std::unique_ptr<VideoPlayer> OpenVideoFile(const std::string& path, int32_t width, int32_t height,
                                           AudioDevice* sound);
// Replaces the backend's opener (tests); nullptr restores it.
// tests only: a test sets up the state directly.
void SetVideoOpener(VideoOpener opener);
// True when the build has a video backend.
// tests only: lets a test read what the program keeps.
bool HasVideoBackend();

// The backend's own opener (one file per backend).
std::unique_ptr<VideoPlayer> OpenVideoWithBackend(const std::string& path, int32_t width, int32_t height,
                                                  AudioDevice* sound);

} // namespace platform
