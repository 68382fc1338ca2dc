// The macro page's editor: a column (MacroListGump) of action rows (MacroCmdGump). Each row shows
// the action type in a choice field and, when the type takes an argument, a second choice field
// or a UTF-16 text field beside it. Choosing "(NONE)" as the type removes the row; setting the
// lowest row adds a new empty row below it, up to the 10 actions a macro holds. The column shows
// the rows that fit and scrolls by whole rows with its two arrows.
//
// The rows are the column's children of the MacroCmd kind, 270 x 26 at x 10, the first at y 14
// and every new one 26 below the lowest; since a new child comes first in the child list, the
// list runs from the newest (lowest) row to the oldest. The options window reads the rows back
// from the last child to the first (ReadMacroRows), skipping rows of type 0.
//
// Bounds kept whatever a macro file holds: direction and gump-kind values outside their tables
// show an empty name, the skill search stays within the skill table (an empty name when no entry
// is usable), and texts longer than a field holds (181 characters) are cut.
#pragma once

#include "ui/Controls.h"
#include "ui/Gump.h"
#include "ui/Macros.h"

#include <cstdint>
#include <vector>

class InputControlGump;
class UnicodeInputControl;

inline constexpr int32_t kMacroRowWidth = 270;
inline constexpr int32_t kMacroRowHeight = 26;
inline constexpr int32_t kMacroFirstRowY = 14;
// The type value that asks for the removal of a row (shown as "(NONE)").
inline constexpr int32_t kMacroRemoveRowType = 99;

extern const char* const MacroDirectionDisplayNames[8];

class MacroCmdGump : public Gump {
public:
    MacroCmdGump(int32_t x, int32_t y, int32_t width, int32_t height, int32_t type, int32_t value, const char16_t* text);

    static constexpr GumpKind kKind = GumpKind::MacroCmd;
    GumpKind Kind() const override { return kKind; }
    bool HitTest(int32_t x, int32_t y) override { return HitTestBounds(x, y); }
    void OnLeftButtonDown(int32_t x, int32_t y) override;
    void OnLeftButtonUp(int32_t, int32_t) override { EndDrag(dragging); }
    void OnRightButtonUp(int32_t x, int32_t y) override;
    void OnChildChanged(Gump* child) override;
    void OnChildClicked(Gump* child) override;
    void OnTabKey() override {}
    void OnEnterKey() override {}
    void OnEscapeKey() override {}

    // Replaces the argument widgets to suit the current type.
    void RebuildArgumentField();
    int32_t Type() const;

    int32_t dragging = 0;
    InputControlGump* typeField = nullptr;
    InputControlGump* choiceField = nullptr;
    UnicodeInputControl* textField = nullptr;
};

class MacroListGump : public Gump {
public:
    // The options window passes (130, 220, 314, 70, 0, 10); the rules use the fixed limit of 10.
    MacroListGump(int32_t x, int32_t y, int32_t width, int32_t height, int32_t backgroundArt, int32_t rowLimit);

    static constexpr GumpKind kKind = GumpKind::MacroList;
    GumpKind Kind() const override { return kKind; }

    bool HitTest(int32_t x, int32_t y) override { return HitTestBounds(x, y); }
    void OnLeftButtonDown(int32_t x, int32_t y) override;
    void OnLeftButtonUp(int32_t x, int32_t y) override;
    void OnRightButtonUp(int32_t x, int32_t y) override;
    void OnMouseDrag(int32_t x, int32_t y) override;
    void OnMouseTick() override;
    void OnChildChanged(Gump* child) override;
    void OnTabKey() override {}

    void AddCommandRow(int32_t type, int32_t value, const char16_t* text);
    void RemoveRow(MacroCmdGump* row);
    // The arrows' callbacks, called with the column.
    static void ScrollUpOneRow(Gump* column);
    static void ScrollDownOneRow(Gump* column);

    // The rows from the newest (lowest) to the oldest.
    std::vector<MacroCmdGump*> Rows() const;

    ButtonGump* upButton = nullptr;
    ButtonGump* downButton = nullptr;
    int32_t dragged = 0;
    int32_t pressed = 0;
    uint32_t firstClickTime = 0;
    int32_t clickState = 0;
};

// The parent's right release at (0, 0), when there is a parent.
void PassRightReleaseToParent(Gump* gump);

// The column's rows as actions, from the top row down, rows of type 0 left out.
std::vector<MacroAction> ReadMacroRows(const MacroListGump* column);
