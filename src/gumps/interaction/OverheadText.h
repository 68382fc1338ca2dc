// Overhead texts: short-lived text gumps over a world object (or over the gump that shows a held
// item) or, without an owner, system texts stacked at the bottom left of the game area.
// BarkGump draws 8-bit text in an ASCII font; UnicodeBarkGump draws UTF-16 text in the bark font
// with a one-pixel outline. Each object keeps a chain of its texts, newest lowest on screen;
// at most three unpinned texts per object, a chain never taller than the area it is shown in,
// and a text lives 4 s per line (scaled by "BarkTimeModifier"), at least one line's time.
//
// Texts are made only through the factories: a text for an item whose holder shows no gump is
// never made (null), so no caller holds a text that deleted itself. Every text writes its line
// to the journal when it is made, even when it is not shown. Main thread only.
#pragma once

#include "ui/Gump.h"

#include <cstdint>
#include <string>
#include <string_view>

// An 8-bit text's characters, NUL-terminated. A crowd says a line every few packets and each line
// is a text made and unmade: the lines people say fit in the text itself, so a text takes nothing
// from the heap; only a longer one keeps its characters there.
class BarkText {
public:
    BarkText() { m_inline[0] = '\0'; }
    BarkText(const BarkText&) = delete;
    BarkText& operator=(const BarkText&) = delete;
    ~BarkText()
    {
        if (m_data != m_inline)
            delete[] m_data;
    }

    void assign(std::string_view text);
    const char* c_str() const { return m_data; }
    size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    std::string_view view() const { return {m_data, m_size}; }
    operator std::string_view() const { return view(); }

private:
    static constexpr size_t kInline = 96;
    char* m_data = m_inline;
    size_t m_size = 0;
    // Characters the buffer holds before its NUL.
    size_t m_room = kInline - 1;
    char m_inline[kInline];
};

class BarkGump : public Gump {
public:
    ~BarkGump() override;

    void Draw(const ScreenRect& clip) override;
    void OnLeftButtonDown(int32_t x, int32_t y) override;
    void OnLeftButtonUp(int32_t x, int32_t y) override;
    void OnRightButtonUp(int32_t x, int32_t y) override;
    void OnMouseOver(int32_t x, int32_t y) override;
    void OnMouseLeave() override;
    void OnMouseTick() override;
    bool IsInGameArea() override;
    bool HasTransparency() override { return true; }
    static constexpr GumpKind kKind = GumpKind::Bark;
    GumpKind Kind() const override { return kKind; }
    bool IsOverheadText() const override { return true; }
    bool PassesRightClicks() const override { return true; }
    bool IsClosable() override { return false; }
    Gump* AnchorGump() override;
    void MoveWithAnchor(int32_t dx, int32_t dy) override;
    void Reposition();
    // The same for a text whose owner is known to live.
    void RepositionOverLiveOwner();
    virtual void RedrawText(int32_t hue);

    // Texts are drawn into their image when first shown, hit or asked for, not when made: most
    // of a busy area's texts are trimmed before they are ever seen.
    bool HitTest(int32_t x, int32_t y) override;
    // The text's image (m_stride pixels a row), drawn now when it was not yet.
    uint16_t* GetPixels() override;

    bool IsPinned() const { return m_pinned; }
    // UTF-16 text in the bark font (UnicodeBarkGump), asked without a dynamic cast: every text of
    // a mobile that leaves is read into the kept records.
    virtual bool IsUnicode() const { return false; }
    bool IsHighlightable() const override;
    // Expiry applies only while this holds.
    virtual bool IsTimed() const { return true; }
    bool IsExpired(uint32_t now) const { return now - m_startTime > m_lifetime; }
    bool HasExpired(uint32_t now) override { return IsTimed() && IsExpired(now); }
    bool HasItemHolder() const;

    uint32_t m_startTime = 0;
    uint32_t m_lifetime = 0;
    int32_t m_anchorX = 0, m_anchorY = 0;
    int32_t m_unclampedLeft = 0, m_unclampedTop = 0;
    bool m_pinned = false;
    BarkGump* m_older = nullptr;
    BarkGump* m_newer = nullptr;
    // Linked into the chain of the texts without an owner, whose extent is kept as it changes.
    bool m_inSystemChain = false;
    Gump* m_attached = nullptr;
    int32_t m_clickHold = 0, m_buttonDown = 0, m_clickState = 0;
    uint32_t m_firstPress = 0;
    BarkText m_text;
    std::u16string m_wide;
    uint16_t m_hue = 0, m_font = 0;
    std::string m_language;

    BarkGump() = default;

protected:
    friend BarkGump* MakeBark(BarkGump* text, WorldObject* owner, Gump* attached, bool unicode);
    // Draws the text into a cleared image of the gump's size.
    virtual void Render(int32_t hue);
    // The text in its own hue, as MakeBark asks for it (ComposeLater).
    void Compose() override { Render(m_hue); }
    // Width and height of the wrapped text at maxWidth.
    virtual void Measure(int32_t maxWidth, int32_t& width, int32_t& height);
};

class UnicodeBarkGump : public BarkGump {
public:
    bool IsUnicode() const override { return true; }
    void Render(int32_t hue) override;
    void Measure(int32_t maxWidth, int32_t& width, int32_t& height) override;
};

// The factories: null when no text is shown (an item whose holder shows no gump).
BarkGump* CreateBark(WorldObject* owner, std::string_view text, int32_t hue, int32_t font, Gump* attached,
                     bool pinned);
BarkGump* CreateUnicodeBark(WorldObject* owner, std::u16string_view text, int32_t hue, int32_t font,
                            const char* language, Gump* attached);

// The owner's chains.
BarkGump* NewestBark(const WorldObject* owner);
// Pushes the text at the newest end of its owner's chain (ownerless: the system chain).
void LinkNewestBark(BarkGump* text);
// Sets the position from the unclamped one, kept inside the text's area.
void KeepBarkInArea(BarkGump* text);
// Deletes the oldest unpinned texts while the object has three or more.
void TrimOverheadTexts(WorldObject* owner);
// Deletes every unpinned text of the object.
void ClearOverheadTexts(WorldObject* owner);
// Makes room for one more text the world puts over an object: while it has two or more, the
// oldest unpinned text goes.
void MakeRoomForOverheadText(WorldObject* owner);
// A text the world puts over an object, after making room for it among the object's texts.
BarkGump* AddBarkOver(WorldObject* owner, std::string_view text, int32_t hue, int32_t font, Gump* attached,
                      bool pinned);
// Keeps the texts of an object the server deletes (0x1D) in the world's pending records, and
// shows them again over the object of that serial when it comes back.
void KeepOverheadTexts(WorldObject* object);
void RestoreOverheadTexts(WorldObject* object);
// Deletes the texts that belong to no object (a death clears the game area).
void DeleteOwnerlessBarks();
// Keeps the chain whose newest text is given inside its area (deleting its oldest texts).
void TrimBarkStack(BarkGump* newest);
// True when a text in front of it overlaps it.
bool IsBarkOverlapped(const Gump* text);
// Every non-zero, non-key pixel off the border turns its zero neighbours into key.
void OutlinePixels(uint16_t* pixels, int32_t width, int32_t height, uint16_t key);
// Deletes the texts whose lifetime has run out (once per frame).
// tests only: tests reach this step alone; the program reaches it inside a larger one or through a sibling.
void ExpireOverheadTexts();
// Moves every text of the object's chain after the object moved.
// tests only: tests reach this step alone; the program reaches it inside a larger one or through a sibling.
void RepositionOverheadTexts(WorldObject* owner);
// Moves every text over a world object after the view scrolled (the player's step).
void RepositionAllOverheadTexts();
