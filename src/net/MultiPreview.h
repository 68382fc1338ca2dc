// The multi placement preview (the ghost of a house being placed).
#pragma once

class MultiPreview {
public:
    // Creates the one preview object.
    static void Init();
    // Clears and deletes it.
    static void Release();
};
