// The credits screen: the lines of "credits.dat" scroll up over a 640 x 480 picture one pixel per
// 33 ms frame while the songs the file lists play in turn. It runs its own loop on the main
// thread, outside the gump tree, drawing into the back buffer; any key or mouse button ends it,
// and a close or quit ends it and posts a quit so that the main loop shuts down in order.
#pragma once

#include "graphics/IntRing.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// A 33 ms frame clock with a balance: frames that overrun it are made up by scrolling further.
struct FrameTimer {
    int32_t interval = 33;
    uint32_t start = 0, end = 0;
    int32_t balance = 0;
    void Begin();
    void End();
    void Account() { balance += interval - static_cast<int32_t>(end - start); }
    bool IsBehind() const { return balance < 0; }
    // The whole intervals a negative balance holds; the remainder stays.
    int32_t TakeMissed();
    int32_t TakeWait();
};

struct CreditsLine {
    std::u16string text;
    uint16_t colour = 0;
    int32_t font = 0;
    int32_t width = 0, height = 0, baseline = 0;
};

class CreditsScreen {
public:
    // Reads "credits.dat" through the data folders; false without it or without a text line.
    bool Load();
    // The same from the file's text.
    bool LoadText(std::string_view text);
    // Plays the credits to their end (or a key); false when loading fails.
    bool Run();
    // One frame: waits out the balance, takes the messages, scrolls, draws and presents.
    void Step();
    // Moves the credits up by the pixels; the lines that left the top make way.
    void Scroll(int32_t pixels);
    void Draw() const;
    // A message while the credits run (nothing is dispatched to the window procedure).
    void TakeMessage();

    int32_t firstLine = 0;
    int32_t offset = -30;
    bool done = false;
    std::vector<CreditsLine> lines;
    IntRing songs;
    FrameTimer timer;
};

// Back to 0x7777 and font 0 (a new run of the program; tests).
// tests only: a test sets up the state directly.
void ResetCreditsDefaults();
