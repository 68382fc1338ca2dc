// The update range: the square around the view centre, in tiles, inside which the server keeps
// the client told about objects.
//
// The range in force is the player's (18 by default). The client may ask the server for another
// (packet 0xC8) when the user changes it by macro or, until the user first does, to fit the
// game-area width; the desired range always stays within 5..18 and requests go out at most once
// per 750 ms, a pending one being retried every tick. Objects outside the range are released
// when the server shrinks it; with the option "ColorOutOfRange" on they are drawn grey instead,
// and their rectangles are repainted as the range or the view centre changes. Main thread only.
#pragma once

#include <cstdint>

inline constexpr int32_t kMinUpdateRange = 5;
inline constexpr int32_t kMaxUpdateRange = 18;
// Requests closer together than this are held back.
inline constexpr uint32_t kUpdateRangeRequestGapMs = 750;

// Logout and server switch: range 18, nothing pending, automatic sizing back on.
void ResetUpdateRangeState();
// The server's range (packet 0xC8). A shrink releases what lies outside; unless keepDesired the
// desired range follows.
void SetUpdateRangeFromServer(int32_t range, bool keepDesired);

// The macro actions. Each clamps to 5..18, asks the server when the value differs from the
// range in force or pending, and ends the automatic sizing.
void SetDesiredUpdateRange(int32_t range);
void ModifyUpdateRange(int32_t delta);
void IncreaseUpdateRange();
void DecreaseUpdateRange();
void MaxUpdateRange();
void DefaultUpdateRange();
void MinUpdateRange();
// A system message with the range in force (and the desired one when they differ).
void ShowUpdateRangeInfo();
void EnableRangeColor();
void DisableRangeColor();
void ToggleRangeColor();

// tests only: lets a test read what the program keeps.
int32_t GetDesiredUpdateRange();
// The pending range when a request is pending, else the player's, else the desired range.
int32_t GetCurrentUpdateRange();

// Whether objects outside the update range stay shown, grey (option "ColorOutOfRange"); a
// change repaints the objects outside the range.
void SetColorOutOfRange(int32_t value);
bool IsColorOutOfRange();

// Once per game tick of 76 ms or more: automatic sizing and the pending request.
void UpdateRangeTick();
// Called by the terrain after the view centre changed.
void UpdateRangeEdgeOnMove();
// Repaints every object of the draw order in view whose in-range state differs between (range a
// around centre a) and (range b around centre b), and with force every object outside b.
void InvalidateRangeChanges(int32_t centerAX, int32_t centerAY, int32_t rangeA, int32_t centerBX,
                            int32_t centerBY, int32_t rangeB, bool force);
