// What the 8-bit text field (ui/TextEntry.h) and the UTF-16 one (ui/UnicodeInput.h) share: the
// fixed text buffer, the flags and arts a window sets, the three modes (0 text, 1 number, 2
// choice field), the key handling and the click timing. Each field supplies its font's
// measuring and its own drawing.
//
// The text always ends with 0 inside the buffer and never holds more than maxLength characters;
// maxLength of the text modes is clamped to the buffer at construction and SetText cuts what it
// copies. The caret stays within [0, shown length] and scrollOffset within [0, caret]. A field
// tells its parent of a change as its last act: the parent may delete the field in answer.
// Keys: characters as their code, navigation keys as 0xE000 plus the virtual-key code; 8, 9, 13
// and 27 are Backspace, Tab, Enter and Escape. Main thread only.
#pragma once

#include "ui/Gump.h"

#include <cstdint>

namespace textkey {
inline constexpr int32_t kBackspace = 8, kTab = 9, kEnter = 13, kEscape = 27;
inline constexpr int32_t kEnd = 0xE023, kHome = 0xE024, kLeft = 0xE025, kUp = 0xE026, kRight = 0xE027,
                         kDown = 0xE028, kDelete = 0xE02E;
} // namespace textkey

// The default hue of text fields and list rows, and of the caret.
inline constexpr int32_t kFieldTextHue = 902;

template <typename CharT, int32_t BufferSize>
class TextEntryBase : public Gump {
public:
    static constexpr int32_t kBufferSize = BufferSize;
    static constexpr int32_t kMaxText = BufferSize - 1;

    // The picture waits for its reading (Refresh): a paste of many keys composes it once.
    void Draw(const ScreenRect& clip) override
    {
        if (m_visible != 0)
            ComposeIfPending();
        DrawImageOnly(clip);
    }
    bool HitTest(int32_t x, int32_t y) override
    {
        ComposeIfPending();
        return HitTestBounds(x, y);
    }
    uint16_t* GetPixels() override
    {
        ComposeIfPending();
        return Gump::GetPixels();
    }
    void OnLeftButtonDown(int32_t x, int32_t y) override;
    void OnLeftButtonUp(int32_t x, int32_t y) override;
    void OnRightButtonUp(int32_t x, int32_t y) override;
    void OnMouseOver(int32_t x, int32_t y) override;
    void OnMouseLeave() override;
    void OnMouseTick() override;
    void OnKeyDown(int32_t key) override;

    // Marks the image out of date: it is composed from the state when next drawn, hit or read
    // (the 8-bit field's Redraw, the UTF-16 field's Layout, which compose at once).
    void Refresh() { ComposeLater(); }

    // Copies at most maxLength characters (and never more than the buffer holds); the caret and
    // scroll offset are kept inside the new text. Does not redraw.
    void SetText(const CharT* source);
    int32_t Length() const;
    bool HasFocus() const;
    // Moves scrollOffset so that the caret is shown.
    void ScrollToCaret();

    int32_t longPress = 0;
    int32_t pressed = 0;
    uint32_t firstClickTime = 0;
    int32_t clickState = 0;
    int32_t editable = 0;
    int32_t password = 0;
    int32_t disabled = 0;
    int32_t centred = 0;
    int32_t alphanumericOnly = 0;
    int32_t barBackground = 0;
    int32_t noBackground = 0;
    int32_t multiLine = 0;
    int32_t noScroll = 0;
    int32_t hovering = 0;
    int32_t highlighted = 0;
    uint16_t emptyArt = 0, overArt = 0, highlightArt = 0;
    uint8_t marginX = 3, marginY = 2;
    uint8_t mode = 0;
    int32_t value = 0;
    CharT text[BufferSize] = {};
    int32_t disabledArt = 0;
    int32_t maxLength = 0;
    int32_t caret = 0;
    int32_t scrollOffset = 0;
    uint16_t font = 0;
    uint16_t textColor = 0;
    void* userData = nullptr;

protected:
    // The common constructor tail: fields, buffer-bounded limit, caret, image block.
    void InitField(int32_t x, int32_t y, int32_t width, int32_t height, uint8_t fieldMode, int32_t limit);
    // A field on gump art: the art's size one row taller, or barWidth wide over the bar
    // background when barWidth is not 0; then InitField.
    void InitArtField(int32_t x, int32_t y, int32_t art, int32_t disabled, int32_t barWidth, uint8_t fieldMode,
                      int32_t limit, uint16_t fieldFont, uint16_t colour, int32_t isEditable, int32_t isCentred);
    // A field of the given size without art (bar: the bar background); then InitField.
    void InitPlainField(int32_t x, int32_t y, uint16_t width, uint16_t height, int32_t bar, uint8_t fieldMode,
                        int32_t limit, uint16_t fieldFont, uint16_t colour, int32_t isEditable, int32_t isCentred);
    // The text a field shows in the current mode: the decimal value in mode 1, one '*' per
    // character for a password, else the text. Always 0-terminated within the buffer.
    void ShownText(CharT (&out)[BufferSize]) const;
    // The art the background uses now.
    int32_t CurrentArt() const;

    // Font hooks.
    virtual bool HasGlyph(int32_t character) const = 0;
    virtual bool PassesFilter(int32_t character) const;
    virtual int32_t CountFitting(const CharT* s, int32_t width) const = 0;
    virtual int32_t WidthN(int32_t n, const CharT* s) const = 0;
    virtual int32_t CharWidth(CharT c) const = 0;
    virtual int32_t WrappedIndexAt(const CharT* s, int32_t width, int32_t x, int32_t y) const = 0;
    // After an insertion: false when the text plus "_" no longer fits (multi-line height, or
    // the no-scroll width).
    virtual bool FitsAfterInsert() const = 0;
    // The double click's extra action before the parent hears of it (the 8-bit field's target).
    virtual void OnDoubleClick() {}

private:
    // Each ends with the parent's notification, after which the field may be gone.
    void KeyBackspace(bool isDelete);
    void KeyCharacter(int32_t key);
    void NotifyChanged();
};

// The two instantiations are compiled once in ui/TextEntryBase.cpp.
extern template class TextEntryBase<char, 184>;
extern template class TextEntryBase<char16_t, 182>;
