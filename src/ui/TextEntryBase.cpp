/*
 * Holds the editing state and input handling shared by the 8-bit and 16-bit text fields. OnKeyDown
 * routes keys to caret movement, KeyBackspace or KeyCharacter, which change the text or number,
 * keep the caret in view, request a new image and notify the parent. Widths, glyph tests and fit
 * checks come from virtual functions of the derived class. Caret and scroll are indexes into what
 * ShownText produces, with the scroll kept at or before the caret. Mouse presses, ticks and
 * releases together form a small click state machine that detects double clicks and long presses.
 */
#include "ui/TextEntryBase.h"
#include "ui/TextEntryDraw.h"

#include "ui/Cursor.h"
#include "ui/GumpManager.h"
#include "ui/MouseInput.h"

#include "core/Memory.h"
#include "graphics/GumpArt.h"
#include "platform/Platform.h"

#include <algorithm>
#include <cstdio>

// --- The shared field

template <typename CharT, int32_t N>
void TextEntryBase<CharT, N>::InitField(int32_t x, int32_t y, int32_t width, int32_t height, uint8_t fieldMode,
                                        int32_t limit)
{
    m_debugName = "InputControl gump";
    m_x = m_restoredX = m_minimisedX = x;
    m_y = m_restoredY = m_minimisedY = y;
    m_width = std::max(width, 0);
    m_height = std::max(height, 0);
    m_stride = m_width;
    mode = fieldMode;
    // The buffer bounds every text mode; a number field's limit is a value, not a length.
    maxLength = mode == 1 ? std::max(limit, 0) : std::clamp(limit, 0, kMaxText);
    text[0] = 0;
    // A number always shows at least one digit, so its caret starts behind that digit rather than
    // at 0.
    caret = mode == 1 ? 1 : 0;
    scrollOffset = 0;
    EnsureImageBlock(0, m_width, m_height);
}

template <typename CharT, int32_t N>
void TextEntryBase<CharT, N>::InitArtField(int32_t x, int32_t y, int32_t art, int32_t disabled, int32_t barWidth,
                                           uint8_t fieldMode, int32_t limit, uint16_t fieldFont, uint16_t colour,
                                           int32_t isEditable, int32_t isCentred)
{
    int32_t w = 0, h = 0;
    GetGumpSize(art, &w, &h);
    // The bar width replaces only the width; the height still comes from the art. Art of 120 by 20
    // with a bar width of 200 gives a field of 200 by 21.
    if (barWidth != 0) {
        w = barWidth;
        barBackground = 1;
    }
    m_artId = art;
    disabledArt = disabled;
    font = fieldFont;
    textColor = colour;
    editable = isEditable;
    centred = isCentred;
    InitField(x, y, w, h + 1, fieldMode, limit);
}

template <typename CharT, int32_t N>
void TextEntryBase<CharT, N>::InitPlainField(int32_t x, int32_t y, uint16_t width, uint16_t height, int32_t bar,
                                             uint8_t fieldMode, int32_t limit, uint16_t fieldFont, uint16_t colour,
                                             int32_t isEditable, int32_t isCentred)
{
    m_artId = 0;
    noBackground = 1;
    barBackground = bar != 0 ? 1 : 0;
    font = fieldFont;
    textColor = colour;
    editable = isEditable;
    centred = isCentred;
    InitField(x, y, width, height, fieldMode, limit);
}

// Counts the stored text, not the digits of a number field. Code that serves both kinds measures
// the result of ShownText instead.
template <typename CharT, int32_t N>
int32_t TextEntryBase<CharT, N>::Length() const
{
    return TextLength(text, N);
}

template <typename CharT, int32_t N>
bool TextEntryBase<CharT, N>::HasFocus() const
{
    return FocusGump == this;
}

// Replaces the text without refreshing the image or notifying the parent; both are left to the
// caller. A null source empties the field, and the caret stays where it was if the new text is
// long enough.
template <typename CharT, int32_t N>
void TextEntryBase<CharT, N>::SetText(const CharT* source)
{
    // The window's own text is held whole (up to the buffer): maxLength limits typing only, and a
    // caption such as "Choose a Trade for Your Character" is longer than its 16.
    int32_t n = source != nullptr ? TextLength(source, kMaxText) : 0;
    std::copy_n(source, n, text);
    text[n] = 0;
    CharT shown[N];
    ShownText(shown);
    int32_t length = TextLength(shown, N);
    caret = std::clamp(caret, 0, length);
    // Clamped after the caret, since the caret is its upper bound.
    scrollOffset = std::clamp(scrollOffset, 0, caret);
}

// Produces what the user sees: the decimal value, one "*" per password character, or the text
// itself. Masking keeps the character count, so caret and scroll indexes fit both the stored and
// the shown text.
template <typename CharT, int32_t N>
void TextEntryBase<CharT, N>::ShownText(CharT (&out)[N]) const
{
    if (mode == 1) {
        char digits[16];
        int32_t n = std::snprintf(digits, sizeof digits, "%d", value);
        // Running up to and including n copies the terminator as well.
        for (int32_t i = 0; i <= n; ++i)
            out[i] = static_cast<CharT>(digits[i]);
        return;
    }
    int32_t length = Length();
    for (int32_t i = 0; i < length; ++i)
        out[i] = password != 0 ? CharT('*') : text[i];
    out[length] = 0;
}

// The first matching state with art of its own wins: highlight, hover, empty, then disabled or
// normal. An art number of 0 means that the state has no picture and the next one is tried.
template <typename CharT, int32_t N>
int32_t TextEntryBase<CharT, N>::CurrentArt() const
{
    if (highlighted != 0 && highlightArt != 0)
        return highlightArt;
    if (hovering != 0 && overArt != 0)
        return overArt;
    if (text[0] == 0 && emptyArt != 0)
        return emptyArt;
    return disabled != 0 ? disabledArt : m_artId;
}

template <typename CharT, int32_t N>
bool TextEntryBase<CharT, N>::PassesFilter(int32_t character) const
{
    return alphanumericOnly == 0 || IsAlphanumeric(character);
}

// Moves the scroll forward just far enough to show the caret. If ten glyphs of 10 pixels fit, the
// scroll is 0 and the caret is at 13, three glyphs (30 pixels) overflow, so three are dropped from
// the left and the scroll becomes 3. A caret left of the scroll is handled by the clamp, which
// pulls the scroll back to it.
template <typename CharT, int32_t N>
void TextEntryBase<CharT, N>::ScrollToCaret()
{
    if (noScroll != 0)
        return;
    CharT shown[N];
    ShownText(shown);
    int32_t length = TextLength(shown, N);
    caret = std::clamp(caret, 0, length);
    scrollOffset = std::clamp(scrollOffset, 0, caret);
    int32_t fit = CountFitting(shown + scrollOffset, m_width - 12);
    if (scrollOffset + fit > caret)
        return;
    int32_t overflow = WidthN(caret - (scrollOffset + fit), shown + scrollOffset + fit);
    while (overflow > 0 && scrollOffset < length - 1) {
        overflow -= CharWidth(shown[scrollOffset]);
        ++scrollOffset;
    }
    // Glyphs without width never use up the overflow: the caret still bounds the scroll.
    scrollOffset = std::min(scrollOffset, caret);
}

// KeyBackspace and KeyCharacter call this as their last step, so nothing in them touches the field
// after the parent's handler has run.
template <typename CharT, int32_t N>
void TextEntryBase<CharT, N>::NotifyChanged()
{
    if (m_parent != nullptr && IsValidObject(m_parent))
        m_parent->OnChildChanged(this);
}

template <typename CharT, int32_t N>
void TextEntryBase<CharT, N>::OnKeyDown(int32_t key)
{
    using namespace textkey;
    // A disabled field swallows Tab, Enter and Escape too; the parent does not hear of them.
    if (disabled != 0)
        return;
    Gump* parent = m_parent != nullptr && IsValidObject(m_parent) ? m_parent : nullptr;
    switch (key) {
    case kTab:
        if (parent != nullptr)
            parent->OnTabKey();
        return;
    case kEnter:
        if (parent != nullptr)
            parent->OnEnterKey();
        return;
    case kEscape:
        if (parent != nullptr)
            parent->OnEscapeKey();
        return;
    case kHome:
        // Home, Left and Right work only in mode 0. A number field is edited at its end, so its
        // caret is not moved into the digits.
        if (mode == 0 && caret > 0) {
            caret = 0;
            scrollOffset = 0;
            Refresh();
        }
        return;
    case kEnd: {
        CharT shown[N];
        ShownText(shown);
        int32_t length = TextLength(shown, N);
        if (caret < length) {
            caret = length;
            ScrollToCaret();
            Refresh();
        }
        return;
    }
    case kUp:
    case kDown:
        return;
    case kLeft:
        if (mode == 0 && caret > 0) {
            --caret;
            // Scrolling back in steps of 8 reveals some text before the caret: scroll 20 and caret
            // 19 give scroll 12.
            if (caret < scrollOffset)
                scrollOffset = std::max(0, scrollOffset - 8);
            Refresh();
        }
        return;
    case kRight:
        if (mode == 0 && caret < Length()) {
            ++caret;
            ScrollToCaret();
            Refresh();
        }
        return;
    case kBackspace:
    case kDelete:
        KeyBackspace(key == kDelete);
        return;
    default:
        break;
    }
    // The remaining navigation keys (Page Up, Page Down, Insert) type nothing.
    if (key >= 0xE000 && key <= 0xE0FF)
        return;
    KeyCharacter(key);
}

template <typename CharT, int32_t N>
void TextEntryBase<CharT, N>::KeyBackspace(bool isDelete)
{
    if (mode == 1) {
        if (value == 0)
            return;
        // Drops the last digit: 507 becomes 50. A single digit becomes 0, which still shows one
        // character, so the caret does not go below 1.
        value = static_cast<int32_t>(static_cast<uint32_t>(value) / 10u);
        if (caret > 1)
            --caret;
    } else {
        int32_t length = Length();
        if (length == 0)
            return;
        if (isDelete) {
            if (caret >= length)
                return;
            // Delete is treated as a step right followed by Backspace. In "abc" with the caret at
            // 1, it moves to 2, "b" is removed and the caret returns to 1.
            ++caret;
        }
        if (caret >= length) {
            text[length - 1] = 0;
            caret = length - 1;
        } else if (caret > 0) {
            // The range includes the terminator. It moves to a lower address, so a forward copy is
            // correct despite the overlap.
            std::copy(text + caret, text + length + 1, text + caret - 1);
            --caret;
        }
    }
    if (caret < scrollOffset)
        scrollOffset = std::max(0, scrollOffset - 8);
    scrollOffset = std::min(scrollOffset, caret);
    Refresh();
    NotifyChanged();
}

template <typename CharT, int32_t N>
void TextEntryBase<CharT, N>::KeyCharacter(int32_t key)
{
    if (mode == 1) {
        if (key < '0' || key > '9')
            return;
        // Computed in 64 bits, because ten times a large value would overflow 32. The limit
        // applies to the value: with a limit of 500 and a value of 50, typing 0 is accepted and
        // typing 1 is refused.
        int64_t next = int64_t{value} * 10 + (key - '0');
        if (next > maxLength)
            return;
        value = static_cast<int32_t>(next);
        CharT shown[N];
        ShownText(shown);
        // A 0 typed into the value 0 adds no digit to show, so the caret stays behind it.
        caret = std::min(caret + 1, TextLength(shown, N));
        Refresh();
        NotifyChanged();
        return;
    }
    if (key < 0 || key > 0xFFFF || !HasGlyph(key) || !PassesFilter(key))
        return;
    int32_t length = Length();
    // SetText may have stored more than maxLength. Typing then adds nothing until enough has been
    // deleted.
    if (length >= maxLength || length >= kMaxText)
        return;
    caret = std::clamp(caret, 0, length);
    // Tail and terminator move up by one, copied from the back because the ranges overlap towards
    // higher addresses.
    std::copy_backward(text + caret, text + length + 1, text + length + 2);
    text[caret] = static_cast<CharT>(key);
    ++caret;
    ScrollToCaret();
    // The fit can only be judged with the character in place. The caret is already behind it, so a
    // Backspace removes exactly that character, and it does its own refresh and notification.
    if (!FitsAfterInsert()) {
        KeyBackspace(false);
        return;
    }
    Refresh();
    NotifyChanged();
}

template <typename CharT, int32_t N>
void TextEntryBase<CharT, N>::OnLeftButtonDown(int32_t x, int32_t y)
{
    Gump* parent = m_parent;
    if (parent != nullptr && IsValidObject(parent)) {
        parent->BringToFront(0);
        // Raising the parent and its selection handler run outside code that may destroy this
        // field, so its validity is checked again after each call before any member is used.
        if (!IsValidObject(this))
            return;
        parent->OnChildSelected(this);
        if (!IsValidObject(this))
            return;
    }
    if (editable != 0 && disabled == 0) {
        SetFocusGump(this);
        CharT shown[N];
        ShownText(shown);
        int32_t length = TextLength(shown, N);
        scrollOffset = std::clamp(scrollOffset, 0, length);
        // A click in a number field puts the caret at the end wherever it lands; in text it goes
        // to the character under the pointer, counted from the scroll offset.
        if (mode == 1)
            caret = length;
        else if (multiLine != 0)
            caret = scrollOffset + WrappedIndexAt(shown + scrollOffset, m_width - 6, x - 1, y);
        else
            caret = scrollOffset + CountFitting(shown + scrollOffset, x - 1);
        caret = std::clamp(caret, 0, length);
        Refresh();
    } else if (mode == 2 && disabled == 0 && parent != nullptr && IsValidObject(parent)) {
        parent->OnChildClicked(this);
        if (!IsValidObject(this))
            return;
    }
    pressed = 1;
    // State 1 means a first press is waiting for a second, state 2 that the second has come. The
    // double click itself fires on the release.
    if (clickState == 1) {
        clickState = 2;
    } else {
        clickState = 1;
        firstClickTime = platform::GetTickCount();
    }
    m_pressX = x;
    m_pressY = y;
}

// Ends the wait for a second press once the double-click time has passed. If the button is still
// down by then, the press counts as long and its release does nothing more.
template <typename CharT, int32_t N>
void TextEntryBase<CharT, N>::OnMouseTick()
{
    if (clickState == 1 && platform::GetTickCount() - firstClickTime > platform::GetDoubleClickTime()) {
        clickState = 0;
        if (pressed != 0)
            longPress = 1;
    }
}

template <typename CharT, int32_t N>
void TextEntryBase<CharT, N>::OnLeftButtonUp(int32_t, int32_t)
{
    pressed = 0;
    SetCaptureGump(nullptr);
    if (longPress != 0) {
        longPress = 0;
        clickState = 0;
        return;
    }
    // After a single click the state stays 1, so that the next press can complete the double
    // click.
    if (clickState != 2)
        return;
    clickState = 0;
    OnDoubleClick();
    // OnDoubleClick is virtual and may end the field's life, so m_parent is read only after this
    // check.
    if (!IsValidObject(this))
        return;
    if (m_parent != nullptr && IsValidObject(m_parent))
        m_parent->OnChildActivated(this);
}

template <typename CharT, int32_t N>
void TextEntryBase<CharT, N>::OnRightButtonUp(int32_t x, int32_t y)
{
    SetCaptureGump(nullptr);
    // The position is relative to the field; adding the field's own offset turns it into the
    // parent's coordinates.
    if (m_parent != nullptr && IsValidObject(m_parent))
        m_parent->OnRightButtonUp(x + m_x, y + m_y);
}

template <typename CharT, int32_t N>
void TextEntryBase<CharT, N>::OnMouseOver(int32_t, int32_t)
{
    SetStandardCursor(0);
    if (hovering == 0) {
        hovering = 1;
        if (overArt != 0)
            Refresh();
    }
}

template <typename CharT, int32_t N>
void TextEntryBase<CharT, N>::OnMouseLeave()
{
    if (hovering != 0) {
        hovering = 0;
        if (overArt != 0)
            Refresh();
    }
    // Leaving the field breaks a click sequence: both presses of a double click must come without
    // the pointer going out in between.
    clickState = 0;
}

// The member definitions live in this source file, so each character type and buffer size in use
// has to be instantiated here; a new combination without its own line would fail to link.
template class TextEntryBase<char, 184>;
template class TextEntryBase<char16_t, 182>;
