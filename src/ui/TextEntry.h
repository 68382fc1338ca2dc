// The 8-bit text field of the program (account name and password, character names, amounts,
// query fields, choice fields that open a list) and its framed variant of the login screens.
//
// The field renders its own image: background art (or a bar, or nothing), the text in an ASCII
// font, and a "_" caret while it holds the keyboard focus. It reports to its parent through the
// parent's OnChildSelected (every press), OnChildClicked (a press on a non-editable choice
// field), OnChildActivated (double click), OnChildChanged (a key or a target changed it) and
// OnTabKey / OnEnterKey / OnEscapeKey. With targetOnDoubleClick a double click asks the player
// to target a mobile, whose serial becomes the value, "(mobile)" the text, and whose name is
// requested from the server (0x98). A field is always created with a parent.
#pragma once

#include "ui/TextEntryBase.h"

#include <cstdint>

struct PixelBlock;

class InputControlGump : public TextEntryBase<char, 184> {
public:
    // Art form: size of the background art (height + 1), or barWidth wide as a bar.
    InputControlGump(int32_t x, int32_t y, int32_t art, int32_t disabledArt, uint8_t mode, int32_t maxLength,
                     uint16_t font, uint16_t textColor, int32_t editable, int32_t centred, int32_t barWidth);
    // Size form: no background (or a bar of the art set later when bar is set). Plain int
    // literals pick the art form: pass the width and height as uint16_t.
    InputControlGump(int32_t x, int32_t y, uint16_t width, uint16_t height, uint8_t mode, int32_t maxLength,
                     uint16_t font, uint16_t textColor, int32_t editable, int32_t centred, int32_t bar);
    ~InputControlGump() override;

    static constexpr GumpKind kKind = GumpKind::InputControl;
    GumpKind Kind() const override { return kKind; }
    // Composes the image now; a field's own changes wait for the next reading (Refresh).
    virtual void Redraw();

    int32_t nameCharsOnly = 0;
    int32_t targetOnDoubleClick = 0;

protected:
    bool HasGlyph(int32_t character) const override;
    bool PassesFilter(int32_t character) const override;
    int32_t CountFitting(const char* s, int32_t width) const override;
    int32_t WidthN(int32_t n, const char* s) const override;
    int32_t CharWidth(char c) const override;
    int32_t WrappedIndexAt(const char* s, int32_t width, int32_t x, int32_t y) const override;
    bool FitsAfterInsert() const override;
    void OnDoubleClick() override;
    void Compose() override { Redraw(); }
    // Text, caret and arrow over a background already drawn, in the given colour; the text's top
    // margin is marginY unless a larger one is given.
    void DrawTextLayer(PixelBlock& block, int32_t colour, int32_t topMargin = -1);
};

class StyledInputControlGump : public InputControlGump {
public:
    StyledInputControlGump(int32_t x, int32_t y, uint16_t width, uint16_t height, uint8_t mode, int32_t maxLength,
                           uint16_t font, uint16_t textColor, int32_t editable, int32_t centred, int32_t bar);
    void Redraw() override;
    void OnMouseOver(int32_t x, int32_t y) override;
    void OnMouseLeave() override;

    int32_t iconArt = -1;
    uint16_t overTextColor = 0;
    uint16_t highlightTextColor = 0;
};

// The field waiting for a targeted mobile, or null.
extern InputControlGump* PendingTargetControl;
// The target callback of a field's mobile targeting (null target: nothing was chosen).
struct CommandTarget;
void OnInputControlTarget(const CommandTarget* target);
