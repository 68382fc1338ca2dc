// Video playback: the one video player (open, play frame by frame into a 16-bit image, close).
// The start-up sequence's steps are media/VideoSequence.h; its gumps, which the start-up and the
// main menu open, belong to the login (login/VideoGump.h).
//
// One video at a time. The player needs a sound system chosen first (`InitVideoSound`); the
// video's sound then goes to the sound module's device, or nowhere when there is none.
#pragma once

#include <cstdint>

namespace platform {
class AudioDevice;
}

// --- The player

// The device the video's sound goes to (the sound module's; null for none).
void SetVideoSoundDevice(platform::AudioDevice* device);
// Chooses the sound system for the videos that follow: the sound module's device as it is now
// (media/Sound.h), or none when it has none.
void InitVideoSound();
// Opens a video whose picture is shown at twice halfWidth x halfHeight. 0 on success; -1 when no
// sound system was chosen or a video is already open; -2 when the file does not open; -4 when
// the decoder failed by an exception (nothing stays open). `doubled` is recorded (the videos are
// always shown doubled); `raw` is unused.
int32_t OpenVideo(const char* path, int32_t halfWidth, int32_t halfHeight, uint8_t doubled, uint8_t raw);
// Shows the video at (x, y) of the destination (height rows of pitchBytes bytes): decodes the
// next frame when it is due (passing over frames whose time is already gone, so the picture
// keeps up with the sound) and copies the last decoded picture every call. 0 when no video is
// open, 3 when it has ended (the call that showed its last frame answers 3), else 1.
int32_t PlayVideoFrame(uint16_t* destination, int32_t pitchBytes, int32_t height, int32_t x, int32_t y);
// The number (from 1) of the frame on show; 0 before the first.
int32_t GetVideoFrameNumber();
// The open video's frame time and whole length in milliseconds; 0 when none is open.
double GetVideoFrameMs();
double GetVideoLengthMs();
bool IsVideoOpen();
// Closes the open video, if any.
void CloseVideo();

// True while a video is open (the game tick then presents the whole screen in its short ticks).
bool IsVideoPlaying();
