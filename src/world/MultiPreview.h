// The multi placement preview (the ghost of a house being placed).
#pragma once

#include <cstdint>

class MultiPreview {
public:
    // Creates the one preview object.
    static void Init();
    // Clears and deletes it.
    static void Release();
    // True while a placement waits for its target.
    static bool IsPending();
    // Ends a pending placement; false when none was taken.
    static bool Cancel();
    // Takes the preview's pieces out of the scene.
    static void RemovePieces();
    // The altitude of the placement in progress; false when none is active.
    static bool GetPlacementAltitude(int32_t* z);
    // Shows a multi (0x99) or a list of count objects of five values each (0xB4) at the offsets,
    // when the preview exists.
    static void LoadMulti(int32_t multiId, int32_t xOffset, int32_t yOffset, int32_t zOffset);
    static void LoadObjectList(int32_t count, const int32_t* values, int32_t xOffset, int32_t yOffset,
                               int32_t zOffset);
};
