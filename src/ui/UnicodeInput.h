// The UTF-16 text field: the macro editor's arguments, the Unicode edit list's lines, chat and
// messenger fields. It shares the 8-bit field's flags, modes, keys and click timing
// (ui/TextEntryBase.h) but has no name filter and no mobile targeting; it accepts any character
// Unicode font 1 has a glyph for and always draws in that font. Unfocused, a centred text too
// wide for the field is drawn in the ASCII font `font`, cut with "..." at the right edge.
#pragma once

#include "ui/TextEntryBase.h"

#include <cstdint>

class UnicodeInputControl : public TextEntryBase<char16_t, 182> {
public:
    // Art form: size of the background art (height + 1), or barWidth wide as a bar. hue names
    // the hue record whose colour 1 the text is drawn in.
    UnicodeInputControl(int32_t x, int32_t y, int32_t art, int32_t disabledArt, uint8_t mode, int32_t maxLength,
                        uint16_t font, int32_t hue, int32_t editable, int32_t centred, int32_t barWidth);
    // Size form: no background art.
    UnicodeInputControl(int32_t x, int32_t y, uint16_t width, uint16_t height, uint8_t mode, int32_t maxLength,
                        uint16_t font, int32_t hue, int32_t editable, int32_t centred, int32_t bar);
    ~UnicodeInputControl() override;

    static constexpr GumpKind kKind = GumpKind::UnicodeInputControl;
    GumpKind Kind() const override { return kKind; }
    // Composes the image now; a field's own changes wait for the next reading (Refresh).
    void Layout();

protected:
    bool HasGlyph(int32_t character) const override;
    int32_t CountFitting(const char16_t* s, int32_t width) const override;
    int32_t WidthN(int32_t n, const char16_t* s) const override;
    int32_t CharWidth(char16_t c) const override;
    int32_t WrappedIndexAt(const char16_t* s, int32_t width, int32_t x, int32_t y) const override;
    bool FitsAfterInsert() const override;
    void Compose() override { Layout(); }
};
