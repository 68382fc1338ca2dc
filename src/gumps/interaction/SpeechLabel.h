// The speech line's label: one line at the bottom left of the game area showing what is typed,
// with its mode's prefix and caret, optionally after the frame rate ("FrameCounter"). It ignores
// the mouse. One label exists, made on first use; it is not closable, and a label that is deleted
// all the same is made anew on next use.
#pragma once

#include "ui/Gump.h"

#include <cstdint>
#include <string_view>

class DebugTextGump : public Gump {
public:
    DebugTextGump();
    ~DebugTextGump() override;
    void OnLeftButtonDown(int32_t x, int32_t y) override { ReleaseCaptureOnUp(x, y); }
    void OnLeftButtonUp(int32_t x, int32_t y) override { ReleaseCaptureOnUp(x, y); }
    void OnRightButtonDown(int32_t x, int32_t y) override { ReleaseCaptureOnUp(x, y); }
    void OnRightButtonUp(int32_t x, int32_t y) override { ReleaseCaptureOnUp(x, y); }
    bool IsInGameArea() override { return true; }
    bool IsClosable() override { return false; }
    static constexpr GumpKind kKind = GumpKind::DebugText;
    GumpKind Kind() const override { return kKind; }
    bool IsPersistent() const override { return true; }
    void Draw(const ScreenRect& clip) override { DrawImageOnly(clip); }

    void SetText(std::string_view text, int32_t hue, int32_t font);
    void SetUnicodeText(std::u16string_view text, int32_t hue);
    // At the game area's bottom left, also after the game area changed size; lifted off the
    // desktop's bottom edge when the game area reaches it (the UTF-16 form by 25 pixels).
    void Place();

private:
    bool m_unicode = false;
};

// Sets the label's text (made when missing): UTF-16 in the bark font with an outline, or 8-bit
// in the ASCII font.
void ShowSpeechLabel(std::u16string_view text, bool unicode, uint16_t hue, uint16_t font);
DebugTextGump* GetSpeechLabel();
