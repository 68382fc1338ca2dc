// The seated pose: a human on a seat is drawn from one standing frame of its body and of each worn
// layer, composed into a 64 x 128 buffer (the frame anchor at column 32, row 80) and bent through
// a warp table chosen by the seat direction (upper body lowered, legs pushed forward).
//
// This is the pixel half: the seat table, the warp tables (built once by a static initializer),
// composing frames, drawing the warped buffer and hit-testing it. Which mobile sits, and on what,
// is the mobile's half (world/Mobile.h). The composite holds nothing from one draw to the next.
// Main thread only.
#pragma once

#include "graphics/ScreenRect.h"

#include <cstdint>

struct AnimEntry;
struct AnimFrame;

struct SeatRow {
    int32_t graphic;
    // Bit 1 = direction 0, 2 = direction 2, 4 = direction 4, 8 = direction 6; 0x10: the seat only
    // seats a mobile that has stood still for a while.
    int32_t mask;
    int32_t sideOffset; // added to the image's top for seat directions 2 and 4
    int32_t backOffset; // for seat directions 0 and 6
    int32_t backRedrawWidth; // 0: the seat is not drawn again over the sitter
};
inline constexpr int32_t kSeatRowCount = 79;
// In stored order, ended by a row whose graphic is 0.
extern const SeatRow SeatTable[kSeatRowCount + 1];
// The first row of a graphic with a non-zero mask, or -1.
int32_t FindSeatRow(int32_t graphic);

inline constexpr int32_t kSeatedColumns = 64;
inline constexpr int32_t kSeatedRows = 128;
inline constexpr int32_t kSeatedAnchorColumn = 32;
inline constexpr int32_t kSeatedAnchorRow = 80;

struct SeatedPoseState {
    int32_t seatIndex = -1;
    const ScreenRect* clip = nullptr; // game-area coordinates, set before each draw
    uint16_t composite[kSeatedRows * kSeatedColumns] = {};
    int32_t bufferLeft = 0; // game-area position of the composite's column 0 and row 0
    int32_t bufferTop = 0;
    int32_t mirrored = 0;
    int32_t seatDirection = 0;
};
extern SeatedPoseState SeatedPose;

// The first of d, d+1, d-1, d+2, d-2, d+3, d-3 (mod 8) that the recorded seat allows, else d+4.
int32_t ChooseSeatDirection(int32_t direction);
// The composite index the warp table of a seat direction reads for destination (row, column).
// tests only: tests reach this step alone; the program reaches it inside a larger one or through a sibling.
int32_t SeatWarpIndex(int32_t seatDirection, int32_t row, int32_t column);
// Clears the composite.
void ClearSeatedComposite();
// Composes one frame at the anchor in the hue word (partial with bit 0x8000; a hue number past the
// table uses the first row), mirrored by SeatedPose.mirrored.
void ComposeSeatedFrame(uint16_t hue, const AnimEntry& entry, const AnimFrame& frame);
// Adds the seat's offset to the buffer top and draws the warped composite into the blit target,
// clipped to SeatedPose.clip.
void DrawSeatedPose();
// The composed colour under view point (x, y) (world pixels minus the view position), 0 when
// transparent or outside; the seat's offset is applied as in the draw.
uint16_t HitTestSeatedPose(int32_t x, int32_t y);
// The top offset the recorded seat adds for the current seat direction.
int32_t SeatTopOffset();
