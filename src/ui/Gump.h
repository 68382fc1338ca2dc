// The gump base class as far as the application core needs it: the keyboard-focus gump and the
// operations the window procedure sends to it. The gump framework fills the class out; until
// then no gump ever holds the focus.
#pragma once

#include <cstdint>

class Gump {
public:
    Gump();
    virtual ~Gump();
    Gump(const Gump&) = delete;
    Gump& operator=(const Gump&) = delete;

    // A character code, or 0xE000 plus a virtual-key code for navigation keys.
    virtual void OnKeyDown(int32_t key) {}
    virtual void OnChildChanged(Gump* child) {}
    virtual void BringToFront(int32_t keepFocus) {}

    uint32_t m_validity;
};

// The 8-bit and UTF-16 text-entry controls (the paste limits depend on them).
class InputControlGump : public Gump {};
class UnicodeInputControl : public Gump {};

// The gump with the keyboard focus, or null.
Gump* GetKeyboardFocusGump();
void SetKeyboardFocusGump(Gump* gump);
void ReleaseFocus();

// Moves the gump so that its box lies inside the screen.
void ClampGumpToScreen(Gump* gump);
