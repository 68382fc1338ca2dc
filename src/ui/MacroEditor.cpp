/*
 * Builds the column in which a macro's actions are edited, one row per action, with a field for
 * the action type and, where the type needs one, a second field for its argument. Clicking a field
 * opens a list box whose choice comes back through OnChildChanged, first to the row, then to the
 * column, then to the column's parent. The column adds an empty row when its lowest row changes,
 * and scrolls by shifting the y of its rows. ReadMacroRows turns the rows back into actions and
 * leaves out the empty ones.
 */
#include "ui/MacroEditor.h"

#include "core/Memory.h"
#include "graphics/BackBuffer.h"
#include "platform/Platform.h"
#include "ui/ChoiceLists.h"
#include "ui/Cursor.h"
#include "ui/GumpManager.h"
#include "ui/MouseInput.h"
#include "ui/TextEntry.h"
#include "ui/UnicodeInput.h"
#include "ui/WindowServices.h"

#include <algorithm>
#include <cstdlib>
#include <string>

const char* const MacroDirectionDisplayNames[8] = {
    "NW (top)", "N (topright)", "NE (right)", "E (bottomright)",
    "SE (bottom)", "S (bottomleft)", "SW (left)", "W (topleft)",
};

namespace {

constexpr int32_t kTypeArt = 2445;
constexpr int32_t kArgumentArt = 2446;
constexpr int32_t kListArt = 2485;
constexpr uint16_t kFieldFont = 1;
constexpr uint16_t kFieldColour = 902;
constexpr int32_t kListRows = 10;
// AddCommandRow does not check this limit; it only decides when OnChildChanged and RemoveRow
// supply a new empty row.
constexpr int32_t kMaxRows = 10;
constexpr int32_t kDragSlop = 4;
// Spell tables are short; the walk never runs further than this.
constexpr int32_t kMaxSpellPositions = 1024;

// Text gets a text field, None gets no field, and every other kind gets a choice field with a
// list.
enum class Argument { None, Direction, GumpKind, Skill, Spell, Hand, Virtue, Text };

// ArgumentName, RebuildArgumentField and OnChildClicked each switch on this result, so a new kind
// of argument needs a case in all three.
Argument ArgumentOf(int32_t type)
{
    switch (type) {
    case 5: return Argument::Direction;
    case 8: case 9: case 10: case 11: return Argument::GumpKind;
    case 13: return Argument::Skill;
    case 15: return Argument::Spell;
    case 24: return Argument::Hand;
    case 49: return Argument::Virtue;
    case 1: case 2: case 3: case 4: case 28: case 30: case 38: case 39: return Argument::Text;
    default: return Argument::None;
    }
}

// The gump kinds "Minimize" and "Maximize" do not offer.
bool OfferedForMinimize(int32_t kind)
{
    return kind != 8 && kind != 9 && kind != 10 && kind != 11 && kind != 17;
}

// The range test comes first, so that the table is not read outside its entries; bit 0 of used
// marks a skill the player can use.
bool SkillUsable(int32_t entry)
{
    return entry >= 0 && entry < std::min(SkillNameTable.count, kMaxSkillNames) &&
           (SkillNameTable.entries[entry].used & 1) != 0;
}

// The first usable skill entry at or after start, or -1.
int32_t FirstUsableSkill(int32_t start)
{
    for (int32_t entry = std::max(start, 0); entry < std::min(SkillNameTable.count, kMaxSkillNames); ++entry)
        if (SkillUsable(entry))
            return entry;
    return -1;
}

// Turns null into an empty string, because callers build a std::string from the result and that
// must not be done from null.
const char* SpellNameOf(int32_t id)
{
    const char* name = GetCharacterActions().SpellName(id);
    return name != nullptr ? name : "";
}

// The name shown for an argument value ("" when the value lies outside its table).
std::string ArgumentName(int32_t type, int32_t value)
{
    switch (ArgumentOf(type)) {
    case Argument::Direction: return value >= 0 && value < 8 ? MacroDirectionDisplayNames[value] : "";
    case Argument::GumpKind: return value >= 0 && value < 18 ? MacroGumpNames[value] : "";
    case Argument::Skill: {
        // An unusable skill takes the name of the next usable one: if entries 4 and 5 are unusable
        // and 6 is usable, a value of 4 gives the name of 6.
        int32_t entry = FirstUsableSkill(value);
        return entry >= 0 ? SkillNameTable.entries[entry].name : "";
    }
    case Argument::Spell: return SpellNameOf(value);
    case Argument::Hand: return value == 1 ? "Left Hand" : value == 2 ? "Right Hand" : "";
    case Argument::Virtue: return value >= 1 && value <= 3 ? MacroVirtueNames[value] : "";
    default: return "";
    }
}

InputControlGump* MakeChoiceField(int32_t x, int32_t art)
{
    auto* field = new InputControlGump(x, 4, art, art, 2, 16, kFieldFont, kFieldColour, 0, 1, 0);
    field->marginY = 4;
    field->value = 0;
    return field;
}

void SetFieldText(InputControlGump* field, const std::string& text)
{
    field->SetText(text.c_str());
    field->Redraw();
}

// The column's children also include its two scroll buttons, so this test must come before a child
// is cast to MacroCmdGump.
bool IsRow(const Gump* gump) { return gump != nullptr && gump->IsKind(GumpKind::MacroCmd); }

} // namespace

// Rows and the column both use this, so a right release on a row climbs to the column and on to
// the column's parent. The coordinates are not converted on the way; 0, 0 is passed instead.
void PassRightReleaseToParent(Gump* gump)
{
    if (gump != nullptr && gump->m_parent != nullptr && IsValidObject(gump->m_parent))
        gump->m_parent->OnRightButtonUp(0, 0);
}

// --- MacroCmdGump

MacroCmdGump::MacroCmdGump(int32_t x, int32_t y, int32_t width, int32_t height, int32_t type, int32_t value,
                           const char16_t* text)
{
    m_debugName = "macro cmd gump";
    m_x = x;
    m_y = y;
    m_width = m_stride = std::max(width, 1);
    m_height = std::max(height, 1);
    m_artId = 0;
    EnsureImageBlock(0, m_width, m_height);

    // The type field must exist and hold its type before RebuildArgumentField runs, which reads
    // the type and places the argument field to the right of this one.
    typeField = new InputControlGump(4, 4, kTypeArt, kTypeArt, 2, 16, kFieldFont, kFieldColour, 0, 1, 0);
    typeField->marginY = 4;
    typeField->value = type;
    // Type 0 is the empty row; it and types beyond the table leave the field without text.
    if (type > 0 && type <= kMacroActionTypes)
        typeField->SetText(MacroActionNames[type]);
    typeField->Redraw();
    AttachGump(typeField, this);

    RebuildArgumentField();
    // RebuildArgumentField has filled in a default, which the given value and its name now
    // replace.
    if (choiceField != nullptr) {
        choiceField->value = value;
        SetFieldText(choiceField, ArgumentName(type, value));
    }
    if (textField != nullptr && text != nullptr) {
        // A loaded text may be longer than typing allows; the field keeps what its buffer holds.
        int32_t limit = textField->maxLength;
        textField->maxLength = UnicodeInputControl::kMaxText;
        textField->SetText(text);
        textField->maxLength = limit;
        textField->Layout();
    }
}

int32_t MacroCmdGump::Type() const { return typeField != nullptr ? typeField->value : 0; }

// The old argument is dropped, not carried over: a change of type starts again from the new type's
// default.
void MacroCmdGump::RebuildArgumentField()
{
    delete choiceField;
    delete textField;
    // Cleared before the early return for None, because OnChildClicked and ReadMacroRows test
    // these pointers and would otherwise follow deleted fields.
    choiceField = nullptr;
    textField = nullptr;
    // A type field at x 4 that is 100 wide puts the argument field at 4 + 100 + 4 = 108.
    const int32_t a = typeField->m_x + typeField->m_width + 4;
    const int32_t type = Type();
    switch (ArgumentOf(type)) {
    case Argument::None:
        return;
    case Argument::Text:
        textField = new UnicodeInputControl(a, 4, kArgumentArt, kArgumentArt, 0, 80, kFieldFont, kFieldColour, 1, 0, 0);
        textField->marginX = 10;
        textField->marginY = 4;
        AttachGump(textField, this);
        return;
    default:
        break;
    }
    choiceField = MakeChoiceField(a, kArgumentArt);
    std::string name;
    switch (ArgumentOf(type)) {
    case Argument::Direction: name = MacroDirectionDisplayNames[0]; break;
    case Argument::GumpKind: name = MacroGumpNames[0]; break;
    case Argument::Skill: {
        int32_t entry = FirstUsableSkill(0);
        choiceField->value = std::max(entry, 0);
        name = entry >= 0 ? SkillNameTable.entries[entry].name : "";
        break;
    }
    case Argument::Spell:
        choiceField->value = 1;
        name = SpellNameOf(1);
        break;
    // Hand and Virtue keep value 0, which has no name, so their field stays blank until something
    // is chosen.
    default: break;
    }
    SetFieldText(choiceField, name);
    AttachGump(choiceField, this);
}

void MacroCmdGump::OnLeftButtonDown(int32_t, int32_t)
{
    dragging = 1;
    if (m_parent != nullptr && IsValidObject(m_parent))
        m_parent->BringToFront(0);
}

void MacroCmdGump::OnRightButtonUp(int32_t, int32_t) { PassRightReleaseToParent(this); }

// Runs when a list has written a choice into one of the fields. A new type rebuilds the argument
// field, while a new argument is only passed on. The removal choice deletes this row, so nothing
// in the object may be touched after that.
void MacroCmdGump::OnChildChanged(Gump* child)
{
    Gump* parent = m_parent != nullptr && IsValidObject(m_parent) ? m_parent : nullptr;
    if (child == typeField && Type() == kMacroRemoveRowType) {
        auto* column = GumpCast<MacroListGump>(parent);
        if (column == nullptr) {
            delete this;
            return;
        }
        // Only the local column pointer is usable after this call. The column is then told with
        // null, which adds no row but still passes the change to its parent.
        column->RemoveRow(this);
        // The row no longer exists.
        if (IsValidObject(column))
            column->OnChildChanged(nullptr);
        return;
    }
    if (child == typeField)
        RebuildArgumentField();
    if (parent != nullptr)
        parent->OnChildChanged(this);
}

void MacroCmdGump::OnChildClicked(Gump* child)
{
    auto* field = GumpCast<InputControlGump>(child);
    if (field == nullptr || (field != typeField && field != choiceField))
        return;
    int32_t sx = 0, sy = 0;
    GumpToScreen(this, sx, sy);
    // The list opens just under the field: with the row at screen y 100 and a field at y 4 that is
    // 20 high, it starts at 4 + 20 + 100 + 1 = 125.
    const int32_t x = field->m_x + sx - 2, y = field->m_y + field->m_height + sy + 1;
    ListBoxControlGump* list = nullptr;
    if (field == typeField) {
        list = new ListBoxControlGump(x, y, kListArt, kFieldFont, kFieldColour, kListRows);
        for (int32_t n = 1; n <= kMacroActionTypes; ++n) {
            if (n == 30)
                continue; // "Command" is never offered
            const char* name = MacroActionNames[n];
            // A type without a name is still listed under its number, for example "12 missing
            // name", so it can be chosen.
            std::string shown = name != nullptr && name[0] != '\0' ? name : std::to_string(n) + " missing name";
            AddListBoxItem(list, n, shown.c_str());
        }
        AddListBoxItem(list, kMacroRemoveRowType, "(NONE)");
    } else {
        const int32_t type = Type();
        switch (ArgumentOf(type)) {
        case Argument::Direction:
            list = new ListBoxControlGump(x, y, kListArt, kFieldFont, kFieldColour, 0);
            for (int32_t d = 0; d < 8; ++d)
                AddListBoxItem(list, d, MacroDirectionDisplayNames[d]);
            break;
        case Argument::GumpKind:
            list = new ListBoxControlGump(x, y, kListArt, kFieldFont, kFieldColour, 0);
            for (int32_t k = 0; k < 18; ++k)
                if ((type != 10 && type != 11) || OfferedForMinimize(k))
                    AddListBoxItem(list, k, MacroGumpNames[k]);
            break;
        case Argument::Skill: {
            list = new ListBoxControlGump(x, y, kListArt, kFieldFont, kFieldColour, kListRows);
            const int32_t count = std::min(SkillNameTable.count, kMaxSkillNames);
            for (int32_t i = 0; i < count; ++i) {
                // Rows follow the sort order, but the value stored is the index into the entries,
                // which is what ArgumentName looks up.
                int32_t entry = SkillNameTable.sortIndex[i];
                if (SkillUsable(entry))
                    AddListBoxItem(list, entry, SkillNameTable.entries[entry].name);
            }
            break;
        }
        case Argument::Spell:
            list = new ListBoxControlGump(x, y, kListArt, kFieldFont, kFieldColour, kListRows);
            for (int32_t n = 0; n < kMaxSpellPositions; ++n) {
                int32_t id = GetCharacterActions().SpellIdAt(n);
                if (id < 0)
                    break;
                AddListBoxItem(list, id, SpellNameOf(id));
            }
            break;
        case Argument::Hand:
            list = new ListBoxControlGump(x, y, kListArt, kFieldFont, kFieldColour, kListRows);
            AddListBoxItem(list, 1, "Left Hand");
            AddListBoxItem(list, 2, "Right Hand");
            break;
        case Argument::Virtue:
            list = new ListBoxControlGump(x, y, kListArt, kFieldFont, kFieldColour, kListRows);
            for (int32_t v = 1; v <= 3; ++v)
                AddListBoxItem(list, v, MacroVirtueNames[v]);
            break;
        default:
            return;
        }
    }
    // Fitting comes after the last row is added and before the first paint, since it changes the
    // height that Redraw uses.
    FitListBoxAbove(list, BackBuffer.height);
    list->Redraw(-1);
    list->m_visible = 1;
    // The list has no parent, so target is its only way back to this row. The capture then sends
    // it the mouse.
    AttachGump(list, nullptr);
    list->target = field;
    SetCaptureGump(list);
    int32_t px = 0, py = 0;
    GetCursorPoint(px, py);
    ScreenToGump(list, px, py);
    // Marks the row under the pointer at once instead of waiting for the first mouse move.
    list->OnMouseDrag(px, py);
}

// --- MacroListGump

MacroListGump::MacroListGump(int32_t x, int32_t y, int32_t width, int32_t height, int32_t backgroundArt, int32_t)
{
    m_debugName = "macro list gump";
    m_x = x;
    m_y = y;
    m_width = m_stride = std::max(width, 1);
    m_height = std::max(height, 1);
    m_artId = backgroundArt;
    EnsureImageBlock(0, m_width, m_height);
    upButton = new ButtonGump(m_width - 8, 4, ButtonGump::kRepeat, 0, ScrollUpOneRow, 2435, 2435, 0);
    upButton->overArt = 2436;
    // Both buttons start hidden. AddCommandRow shows the down button once there is a second row,
    // and the scroll functions switch them at either end.
    upButton->m_visible = 0;
    AttachGump(upButton, this);
    downButton = new ButtonGump(m_width - 8, m_height - 14, ButtonGump::kRepeat, 0, ScrollDownOneRow, 2437, 2437, 0);
    downButton->overArt = 2438;
    downButton->m_visible = 0;
    AttachGump(downButton, this);
}

// The rows come in child order, not sorted by y, so position has to be read from m_y.
std::vector<MacroCmdGump*> MacroListGump::Rows() const
{
    std::vector<MacroCmdGump*> rows;
    for (Gump* child = m_firstChild; child != nullptr && IsValidObject(child); child = child->m_next)
        if (IsRow(child))
            rows.push_back(static_cast<MacroCmdGump*>(child));
    return rows;
}

namespace {

// The row with the largest y among rows whose y is above 0, or null.
MacroCmdGump* LowestRow(const std::vector<MacroCmdGump*>& rows)
{
    MacroCmdGump* lowest = nullptr;
    for (MacroCmdGump* row : rows)
        if (row->m_y > 0 && (lowest == nullptr || row->m_y > lowest->m_y))
            lowest = row;
    return lowest;
}

// A row must fit wholly to be shown. Scrolling sorts rows by y below or above 0, so
// kMacroFirstRowY must not be a multiple of kMacroRowHeight, or a row could land on 0 and count as
// neither.
void ShowWhenInside(MacroCmdGump* row, int32_t columnHeight)
{
    row->m_visible = row->m_y > 0 && row->m_y + kMacroRowHeight < columnHeight ? 1 : 0;
}

} // namespace

// The new row goes one row height under the lowest one, or at kMacroFirstRowY in an empty column.
// One that falls outside the column is still added, hidden until scrolling brings it in.
void MacroListGump::AddCommandRow(int32_t type, int32_t value, const char16_t* text)
{
    MacroCmdGump* lowest = LowestRow(Rows());
    const int32_t y = lowest != nullptr ? lowest->m_y + kMacroRowHeight : kMacroFirstRowY;
    auto* row = new MacroCmdGump(10, y, kMacroRowWidth, kMacroRowHeight, type, value, text);
    if (y < 8 || y + kMacroRowHeight > m_height)
        row->m_visible = 0;
    AttachGump(row, this);
    if (lowest != nullptr)
        downButton->m_visible = 1;
}

void MacroListGump::RemoveRow(MacroCmdGump* row)
{
    std::vector<MacroCmdGump*> rows = Rows();
    if (row == nullptr || std::find(rows.begin(), rows.end(), row) == rows.end())
        return;
    MacroCmdGump* lowest = LowestRow(rows);
    MacroCmdGump* topmost = rows.back();
    // Decided before the delete, because row may be the same object as lowest or topmost. Removing
    // the lowest row always brings in an empty one, so removing the only row does not leave the
    // column empty.
    const bool addEmpty = row == lowest || (rows.size() >= static_cast<size_t>(kMaxRows) && topmost->Type() != 0);
    for (MacroCmdGump* other : rows) {
        // Rows under the removed one close the gap: with rows 30 high at 10, 40 and 70, removing
        // the one at 40 moves the last from 70 to 40.
        if (other->m_y <= row->m_y)
            continue;
        other->m_y -= kMacroRowHeight;
        if (other->m_y + kMacroRowHeight < m_height)
            other->m_visible = 1;
    }
    delete row;
    if (addEmpty)
        AddCommandRow(0, 0, nullptr);
}

void MacroListGump::ScrollUpOneRow(Gump* gump)
{
    auto* column = gump != nullptr && IsValidObject(gump) ? GumpCast<MacroListGump>(gump) : nullptr;
    if (column == nullptr)
        return;
    std::vector<MacroCmdGump*> rows = column->Rows();
    const auto above = std::count_if(rows.begin(), rows.end(), [](MacroCmdGump* r) { return r->m_y < 0; });
    if (above == 0)
        return;
    for (MacroCmdGump* row : rows) {
        row->m_y += kMacroRowHeight;
        ShowWhenInside(row, column->m_height);
    }
    // The count was taken before the shift, so 1 means that the last row above the column has just
    // come down and nothing is left to scroll up to.
    if (above == 1)
        column->upButton->m_visible = 0;
    column->downButton->m_visible = 1;
}

void MacroListGump::ScrollDownOneRow(Gump* gump)
{
    auto* column = gump != nullptr && IsValidObject(gump) ? GumpCast<MacroListGump>(gump) : nullptr;
    if (column == nullptr)
        return;
    std::vector<MacroCmdGump*> rows = column->Rows();
    const auto below = std::count_if(rows.begin(), rows.end(), [](MacroCmdGump* r) { return r->m_y > 0; });
    // One row must stay below 0, both to keep something in view and because LowestRow, which
    // places new rows, ignores the rest.
    if (below < 2)
        return;
    for (MacroCmdGump* row : rows) {
        row->m_y -= kMacroRowHeight;
        ShowWhenInside(row, column->m_height);
    }
    // Two before the shift means one now, so a further step would be refused. With 3 rows
    // unscrolled, the first step leaves 2 and the second hides the button.
    if (below == 2)
        column->downButton->m_visible = 0;
    column->upButton->m_visible = 1;
}

void MacroListGump::OnChildChanged(Gump* child)
{
    if (IsRow(child)) {
        std::vector<MacroCmdGump*> rows = Rows();
        // Only a change in the lowest row makes a new empty one. The ninth row can still bring in
        // a tenth; with ten rows nothing is added.
        if (rows.size() <= static_cast<size_t>(kMaxRows - 1) && child == LowestRow(rows))
            AddCommandRow(0, 0, nullptr);
    }
    if (m_parent != nullptr && IsValidObject(m_parent))
        m_parent->OnChildChanged(this);
}

void MacroListGump::OnLeftButtonDown(int32_t x, int32_t y)
{
    m_pressX = x;
    m_pressY = y;
    pressed = 1;
    if (m_parent != nullptr && IsValidObject(m_parent)) {
        m_parent->BringToFront(0);
        // Bringing the parent to the front may end with this column gone, so it is tested before
        // its fields are used again.
        if (!IsValidObject(this))
            return;
    }
    // State 1 is a first press waiting for a second, and state 2 is that second press. OnMouseTick
    // ends the wait when the double-click time has passed.
    if (clickState == 1) {
        clickState = 2;
    } else {
        clickState = 1;
        firstClickTime = platform::GetTickCount();
    }
}

void MacroListGump::OnMouseDrag(int32_t x, int32_t y)
{
    if (pressed == 0)
        return;
    // A move of 4 pixels still leaves the press a click and 5 makes it a drag, but the parent
    // window follows the pointer in both cases.
    if (std::abs(x - m_pressX) > kDragSlop || std::abs(y - m_pressY) > kDragSlop) {
        dragged = 1;
        clickState = 0;
    }
    // The press point stays unchanged during a drag: the coordinates are relative to the column,
    // which moves along with its parent.
    if (m_parent != nullptr && IsValidObject(m_parent))
        MoveGumpBy(m_parent, x - m_pressX, y - m_pressY, 1, nullptr, 1);
}

void MacroListGump::OnMouseTick()
{
    if (clickState == 1 && platform::GetTickCount() - firstClickTime > platform::GetDoubleClickTime()) {
        clickState = 0;
        // A button held longer than the double-click time counts as a drag, so its release cannot
        // start a double click.
        if (pressed != 0)
            dragged = 1;
    }
}

void MacroListGump::OnLeftButtonUp(int32_t, int32_t)
{
    pressed = 0;
    // After a short first click clickState stays 1, which lets the next press become the second
    // one.
    if (dragged != 0) {
        dragged = 0;
        clickState = 0;
    } else if (clickState == 2) {
        clickState = 0;
    }
    SetCaptureGump(nullptr);
}

void MacroListGump::OnRightButtonUp(int32_t, int32_t) { PassRightReleaseToParent(this); }

std::vector<MacroAction> ReadMacroRows(const MacroListGump* column)
{
    std::vector<MacroAction> actions;
    if (column == nullptr)
        return actions;
    // Walks from the last child back to the first, the reverse of Rows, and this order becomes the
    // order of the actions.
    for (Gump* child = column->m_lastChild; child != nullptr && IsValidObject(child); child = child->m_prev) {
        if (!IsRow(child))
            continue;
        auto* row = static_cast<MacroCmdGump*>(child);
        if (row->Type() == 0)
            continue;
        MacroAction action;
        action.type = row->Type();
        action.value = row->choiceField != nullptr ? row->choiceField->value : 0;
        if (row->textField != nullptr) {
            // The length is passed explicitly, and hasText is set even for an empty text, which
            // tells it apart from an action that takes none.
            action.text.assign(row->textField->text, static_cast<size_t>(row->textField->Length()));
            action.hasText = true;
        }
        actions.push_back(std::move(action));
    }
    return actions;
}
