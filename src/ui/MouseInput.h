// The mouse dispatch: each button message makes the gump under the point the capture gump and
// hands it the operation in its own coordinates; once per game tick the mouse update delivers
// drag, hover, leave and tick notifications, and times the object-text request (0xB6) over a
// world object the cursor rests on.
//
// Double clicks and drag starts are decided by each gump from what it receives; this module keeps
// the press point and the server object pressed for them to compare against. Every stored gump
// reference is tested with IsValidObject before it is called; a stale one is dropped. Main thread.
#pragma once

#include <cstdint>

class Gump;

// Client coordinates (signed 16-bit values widened).
void HandleLeftButtonDown(int32_t x, int32_t y);
void HandleLeftButtonUp(int32_t x, int32_t y);
void HandleRightButtonDown(int32_t x, int32_t y);
void HandleRightButtonUp(int32_t x, int32_t y);
Gump* FindGumpAtForRightClick(int32_t x, int32_t y);

// A null or stale gump leaves no capture.
void SetCaptureGump(Gump* gump);
void ClearCaptureGumpIf(Gump* gump);
void GetMouseDownPoint(int32_t& x, int32_t& y);
uint32_t GetPressedObject();

extern bool LeftButtonHeld;
extern bool RightButtonHeld;
extern bool ShiftAtLeftRelease;
extern uint32_t PressedSerial;

// The object-text hover machine: 0 idle, 1 waiting for rest, 2 send, 3 waiting for the answer,
// 4 shown.
extern int32_t HoverRequestState;
void UpdateHoverRequest();
// tests only: a test sets up the state directly.
void ResetMouseState();
