// Item animation data ("animdata.mul"): per item graphic, up to 64 frame offsets that animated
// statics step through, advanced once per game tick.
//
// The frame count is kept within the 64 offsets and the current frame below the count, so a
// damaged file can never make an animation read past its entry. Without the file every entry
// is empty with interval 8.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

inline constexpr size_t kAnimDataEntrySize = 68;
inline constexpr size_t kAnimDataGroupSize = 4 + 8 * kAnimDataEntrySize; // 548
inline constexpr int32_t kAnimDataEntries = 16384;

struct ItemAnimEntry {
    int8_t frames[64] = {};
    uint8_t currentFrame = 0;
    uint8_t frameCount = 0;
    uint8_t interval = 8; // game ticks per frame; 0 = not animated
    uint8_t startDelay = 0;
    int32_t lastAdvancedTick = -1;
};

// Reads "animdata.mul" as a data file (core/DataFiles.h) (defaults when missing).
void LoadAnimData();
[[nodiscard]] bool LoadAnimDataFromFile(const std::string& path);
// Fills the table from a file image; false when the bytes end before the last entry (the
// entries that were complete are kept, the rest keep the defaults).
[[nodiscard]] bool LoadAnimDataFromBytes(const uint8_t* data, size_t size);
void FreeAnimData();

// The entry of an item graphic, or null outside the table or before loading.
ItemAnimEntry* GetItemAnimEntry(int32_t graphic);

// One step of the animated statics (once per game tick).
void AdvanceItemAnimations();
// tests only: a test sets up the state directly.
void ResetAnimationTickCounter();
