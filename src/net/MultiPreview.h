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
};
