// The two spell books: the spellbook of a spellbook item (its index spreads list the spells it
// holds, one page per spell follows) and the combat ability book (an index of the 23 weapon
// abilities, one spread per ability, and the icons of the weapon in hand).
//
// Both are BookGumps: image 0 is the open book, image 1 the minimised picture; a right-button
// release closes them. Each tells a click from a double click itself: a single click takes
// effect after the double-click time (at the press point), a double click at its release, and a
// press held past the double-click time does nothing. Dragging from a spell's (or an ability's)
// icon 5 pixels or more pulls out an icon gump that follows the cursor (an existing icon of the
// same spell or kind is reused); dragging elsewhere moves the book. A change of the spread (a turn,
// the contents, a toggle, the abilities) only marks it: the spread is drawn once when the book is
// next drawn open, hit-tested or its picture read, however many changes came before. Main thread
// only.
#pragma once

#include "gumps/interaction/BookGump.h"
#include "ui/WindowPress.h"

#include <cstdint>

class SpellbookItem;

class SpellbookGump : public BookGump {
public:
    // x == -1 centres the book in the game area. The caller attaches it.
    SpellbookGump(int32_t x, int32_t y, SpellbookItem* item);
    ~SpellbookGump() override;

    static constexpr GumpKind kKind = GumpKind::Spellbook;
    GumpKind Kind() const override { return kKind; }
    DropTarget DropTargetKind() const override { return DropTarget::Spellbook; }

    bool HitTest(int32_t x, int32_t y) override;
    void OnLeftButtonDown(int32_t x, int32_t y) override;
    void OnLeftButtonUp(int32_t x, int32_t y) override;
    void OnMouseDrag(int32_t x, int32_t y) override;
    void OnMouseTick() override;
    WString* GetTooltipText(WString& out, int32_t x, int32_t y) override;
    // A spell scroll dropped on the book goes into the book item (the drop code decides).
    bool AcceptsDrop() override { return true; }

    // Counts the pages at once; the spread is composed when next shown or read.
    void RedrawPages() override;
    void OnClick(int32_t x, int32_t y) override;
    void OnDoubleClick(int32_t x, int32_t y) override;

    // The book type of the item graphic (1, 2, 3, 5, 6; 0 for a graphic that is no spellbook).
    int32_t BookType() const;
    // Opens the index page of the last spell cast when the book holds it; does not redraw.
    void TurnToSpellPage();
    // The spell whose icon (on a spell spread) or index row (unless spellPagesOnly) is at the
    // point, or -1.
    int32_t SpellAt(int32_t x, int32_t y, bool spellPagesOnly) const;
    // The position in the item's spell list of the index row at the point, or -1.
    int32_t IndexEntryAt(int32_t x, int32_t y) const;

    SpellbookItem* Item() const;

    int32_t m_bookType = 0;
    uint16_t m_indexPages = 2;
    uint16_t m_spellCount = 0;
    int32_t m_backgroundArt = 0;
    int32_t m_minimisedArt = 0;
    int32_t m_iconBoxArt = 0;
    int32_t m_pressedSpell = -1;
    WindowPress m_click;

protected:
    void Compose() override;

private:
    void DrawIndexSpread(uint16_t* pixels);
    void DrawSpellPage(uint16_t* pixels, int32_t position, bool left);
    bool OnPreviousCorner(int32_t x, int32_t y) const;
    bool OnNextCorner(int32_t x, int32_t y) const;
};

class CombatAbilityBookGump : public BookGump {
public:
    // x == -1 centres the book in the game area. The book attaches itself at the top level.
    CombatAbilityBookGump(int32_t x, int32_t y);

    static constexpr GumpKind kKind = GumpKind::CombatAbilityBook;
    GumpKind Kind() const override { return kKind; }

    bool HitTest(int32_t x, int32_t y) override;
    void OnLeftButtonDown(int32_t x, int32_t y) override;
    void OnLeftButtonUp(int32_t x, int32_t y) override;
    void OnMouseDrag(int32_t x, int32_t y) override;
    void OnMouseTick() override;

    // The spread is composed when next shown or read.
    void RedrawPages() override;
    void OnClick(int32_t x, int32_t y) override;
    void OnDoubleClick(int32_t x, int32_t y) override;

    // The ability whose index row is at the point, or -1.
    int32_t IndexEntryAt(int32_t x, int32_t y) const;

    static constexpr int32_t kPages = 50;
    static constexpr int32_t kIndexPages = 4;

    int32_t m_pressedIcon = 0; // 1 primary, 2 secondary
    WindowPress m_click;

protected:
    void Compose() override;

private:
    // 1 or 2 when the point is on the primary or secondary icon of an index spread, else 0.
    int32_t IconAt(int32_t x, int32_t y) const;
    bool OnPreviousCorner(int32_t x, int32_t y) const;
    bool OnNextCorner(int32_t x, int32_t y) const;
};

// Start-up: the open spellbooks and combat books redraw on a change of the spell state.
void ObserveSpellStateInBooks();
