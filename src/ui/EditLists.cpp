/*
 * Keeps a linked list of entries in step with child text fields, and scrolls by moving the fields,
 * not by touching the entries. AppendField and RemoveEntry change the links and entryCount;
 * LayoutFields then derives positions, visibility and arrows from firstRow, and ComposeLater asks
 * for a new background that Draw or HitTest builds when needed. Edits arrive in OnChildChanged,
 * which grows or shrinks the list, and presses in OnChildSelected, which marks the field and takes
 * the focus. m_wide selects the field kind and row measures throughout.
 */
#include "ui/EditLists.h"

#include "ui/Controls.h"
#include "ui/GumpManager.h"
#include "ui/MouseInput.h"
#include "ui/TextEntry.h"
#include "ui/TextEntryDraw.h"
#include "ui/UnicodeInput.h"

#include "core/Memory.h"
#include "graphics/GumpComposition.h"
#include "platform/Platform.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr int32_t kFieldWidth = 136;
constexpr int32_t kAsciiRowHeight = 17;
constexpr int32_t kWideRowHeight = 29;
constexpr int32_t kSelectedHue = 88;
constexpr int32_t kDragSlop = 4;

// The text fields of either kind, seen through what the list needs of them.
template <typename F>
auto WithField(Gump* field, F&& f)
{
    // The kind decides the cast, so f has to be a generic lambda that compiles for both field
    // classes and returns the same type for each.
    if (field->IsKind(GumpKind::UnicodeInputControl))
        return f(*static_cast<UnicodeInputControl*>(field));
    return f(*static_cast<InputControlGump*>(field));
}

bool FieldEmpty(Gump* field)
{
    return WithField(field, [](auto& f) { return f.Length() == 0; });
}

void RefreshField(Gump* field)
{
    WithField(field, [](auto& f) { f.Refresh(); });
}

} // namespace

EditListGump::EditListGump(int32_t x, int32_t y, int32_t art, int32_t limit)
    : EditListGump(x, y, art, limit, 29, false)
{
}

EditListGump::EditListGump(int32_t x, int32_t y, int32_t art, int32_t limit, int32_t fieldLimit, bool wide)
    : maxEntries(limit), fieldMaxLength(fieldLimit), m_wide(wide)
{
    m_debugName = wide ? "unicode edit list gump" : "edit list gump";
    m_x = m_restoredX = m_minimisedX = x;
    m_y = m_restoredY = m_minimisedY = y;
    m_artId = art;
    GetGumpSize(art, &m_width, &m_height);
    m_stride = m_width;
    targetMode = wide ? 0 : 1;
    upButton = new ButtonGump(m_width - 14, 8, ButtonGump::kRepeat, 0, ScrollUpOneRow, 2435, 2435, 0);
    upButton->overArt = 2436;
    downButton = new ButtonGump(m_width - 14, m_height - 20, ButtonGump::kRepeat, 0, ScrollDownOneRow, 2437, 2437, 0);
    downButton->overArt = 2438;
    // Both arrows start hidden, as an empty list has nowhere to scroll; LayoutFields shows them
    // once entries exist.
    upButton->m_visible = 0;
    downButton->m_visible = 0;
    AttachGump(upButton, this);
    AttachGump(downButton, this);
    ComposeLater();
}

EditListGump::~EditListGump()
{
    // Cleared before the base destructor runs, which would otherwise call ReleaseFocus for this
    // gump.
    if (FocusGump == this)
        FocusGump = nullptr;
    // The fields are children: the base destructor deletes them; only the entries are ours.
    for (EditListEntry* entry = firstEntry; entry != nullptr;) {
        EditListEntry* next = entry->next;
        delete entry;
        entry = next;
    }
    firstEntry = lastEntry = firstVisibleEntry = selectedEntry = nullptr;
}

// Negative rows are valid and give a y above the list: row -1 lies at -14 in the narrow list. Rows
// 2 to 4 there are set by hand, one or two pixels below the formula (row 4 at 73, not 71).
int32_t EditListGump::RowY(int32_t k) const
{
    if (m_wide)
        return kWideRowHeight * k + 7;
    switch (k) {
    case 2: return 38;
    case 3: return 55;
    case 4: return 73;
    default: return kAsciiRowHeight * k + 3;
    }
}

EditListEntry* EditListGump::FindEntry(const Gump* field) const
{
    for (EditListEntry* entry = firstEntry; entry != nullptr; entry = entry->next) {
        if (entry->field == field)
            return entry;
    }
    return nullptr;
}

int32_t EditListGump::IndexOf(const EditListEntry* entry) const
{
    int32_t index = 0;
    for (EditListEntry* e = firstEntry; e != nullptr; e = e->next, ++index) {
        if (e == entry)
            return index;
    }
    return -1;
}

void EditListGump::LayoutFields()
{
    entryCount = std::max(entryCount, 0);
    // Removing entries can leave firstRow past the end: with firstRow 4 and 4 entries left it
    // becomes 3, so the last entry stays reachable.
    firstRow = std::clamp(firstRow, 0, std::max(0, entryCount - 1));
    int32_t rowHeight = m_wide ? kWideRowHeight : kAsciiRowHeight;
    int32_t top = m_wide ? 7 : 3;
    int32_t index = 0;
    firstVisibleEntry = nullptr;
    for (EditListEntry* entry = firstEntry; entry != nullptr; entry = entry->next, ++index) {
        if (index == firstRow)
            firstVisibleEntry = entry;
        int32_t y = RowY(index - firstRow);
        entry->field->m_y = y;
        entry->field->m_visible = y >= top && y + rowHeight <= m_height ? 1 : 0;
    }
    upButton->m_visible = firstRow > 0 ? 1 : 0;
    // The arrow stays for as long as another entry follows the top one, even when all of them fit,
    // so the list can scroll until its last entry stands alone at the top.
    downButton->m_visible = firstRow + 1 < entryCount ? 1 : 0;
}

void EditListGump::AppendField(Gump* field)
{
    // The entry is linked and counted before LayoutFields runs, which walks the links to place the
    // new field.
    auto* entry = new EditListEntry{field, nullptr, lastEntry};
    if (lastEntry != nullptr)
        lastEntry->next = entry;
    else
        firstEntry = entry;
    lastEntry = entry;
    ++entryCount;
    AttachGump(field, this);
    LayoutFields();
    RefreshField(field);
    ComposeLater();
}

void EditListGump::AddEntry(const char* text, int32_t value)
{
    if (entryCount >= maxEntries)
        return;
    if (m_wide) {
        // The cast holds because m_wide is set only through the protected constructor, which
        // UnicodeEditListGump calls. The value is not passed on for wide lists.
        static_cast<UnicodeEditListGump*>(this)->AddLineAscii(text, nullptr);
        return;
    }
    auto* field = new InputControlGump(fieldX, 0, uint16_t{kFieldWidth}, uint16_t{kAsciiRowHeight}, 0,
                                       fieldMaxLength, 1, kFieldTextHue, 1, 0, 0);
    if (targetMode != 0) {
        field->editable = 0;
        field->targetOnDoubleClick = 1;
    }
    field->SetText(text);
    field->value = value;
    AppendField(field);
    // AppendField has just made lastEntry the entry of this field, so the field can lead back to
    // it. Wide fields carry the caller's userValue here instead.
    field->userData = lastEntry;
}

void EditListGump::TellParent()
{
    if (m_parent != nullptr && IsValidObject(m_parent))
        m_parent->OnChildChanged(this);
}

void EditListGump::RemoveEntry(EditListEntry* entry)
{
    // IndexOf compares addresses without reading the entry, so a pointer that is no longer in the
    // list is turned away before it is dereferenced.
    if (entry == nullptr || IndexOf(entry) < 0)
        return;
    if (selectedEntry == entry)
        selectedEntry = nullptr;
    // Taken before unlinking, after which IndexOf would give -1.
    int32_t index = IndexOf(entry);
    if (entry->prev != nullptr)
        entry->prev->next = entry->next;
    else
        firstEntry = entry->next;
    if (entry->next != nullptr)
        entry->next->prev = entry->prev;
    else
        lastEntry = entry->prev;
    delete entry->field;
    delete entry;
    --entryCount;
    // Keeps the same entry at the top when one above it goes: with firstRow 3, removing index 1
    // makes firstRow 2, where the old index 3 now stands.
    if (index < firstRow)
        --firstRow;
    LayoutFields();
    ComposeLater();
    TellParent();
}

void EditListGump::ClearSelection()
{
    if (selectedEntry != nullptr && !m_wide && IsValidObject(selectedEntry->field)) {
        auto* field = static_cast<InputControlGump*>(selectedEntry->field);
        field->textColor = savedColor;
        field->Redraw();
    }
    selectedEntry = nullptr;
}

void EditListGump::Draw(const ScreenRect& clip)
{
    if (m_visible != 0)
        ComposeIfPending();
    DrawWithinImage(clip);
}

bool EditListGump::HitTest(int32_t x, int32_t y)
{
    // Hits are found inside the picture: it is composed first, as it stands.
    ComposeIfPending();
    return HitTestBounds(x, y);
}

void EditListGump::Compose()
{
    // One picture for every redraw (main thread): a new one per key was allocated and cleared a
    // pixel at a time.
    static PixelBlock block;
    ResetPixelBlock(block, static_cast<uint16_t>(m_width), static_cast<uint16_t>(m_height));
    if (block.pixels.empty())
        return;
    DrawArtInto(block, m_artId, 0, 0);
    // The second picture is drawn only as far down as there are entries from the top row on: three
    // narrow rows give 17 * 3 + 9 = 60 pixels, cut to the list's height.
    int32_t shown = entryCount - firstRow;
    if (entryCount > 0 && shown > 0) {
        int32_t bandHeight = m_wide ? kWideRowHeight * shown + 13 : kAsciiRowHeight * shown + 9;
        DrawGumpClipped(SpanCopyOpaque, m_wide ? m_artId - 1 : m_artId + 1,
                        ScreenRect{0, 0, m_width, std::min<int32_t>(bandHeight, m_height)}, 0, 0,
                        block.pixels.data(), m_width, m_height);
    }
    StoreFieldImage(*this, block);
}

// Text in the last field adds a new one, unless maxEntries is reached; an emptied last field
// stays. Any other emptied field loses its entry, and child is deleted with it, so nothing below
// may touch child then.
void EditListGump::OnChildChanged(Gump* child)
{
    EditListEntry* entry = FindEntry(child);
    if (entry == nullptr)
        return;
    bool resetColour = true;
    if (entry == lastEntry) {
        if (!FieldEmpty(child))
            AddEntry(targetMode != 0 ? "(new)" : "", 0);
    } else if (FieldEmpty(child)) {
        EditListEntry* neighbour = entry->prev != nullptr ? entry->prev : entry->next;
        if (neighbour != nullptr) {
            // The focus moves before the removal, since a field deleted while holding it would
            // release it altogether.
            SetFocusGump(neighbour->field);
            neighbour->field->OnKeyDown(0xE023);
            // Below 8 means the top row (3 or 7) or a row above the view. With firstRow 2 and
            // entry 2 emptied, neighbour 1 lies at -14 in the narrow list; one step up brings it
            // into the top row.
            if (neighbour->field->m_y < 8)
                ScrollUpOneRow(this);
        }
        RemoveEntry(entry);
        resetColour = false;
    }
    if (resetColour && !m_wide) {
        auto* field = static_cast<InputControlGump*>(child);
        if (field->textColor != kFieldTextHue) {
            field->textColor = kFieldTextHue;
            field->Redraw();
        }
    }
    TellParent();
}

void EditListGump::OnChildSelected(Gump* child)
{
    // The old colour is restored before savedColor is read; otherwise pressing the selected field
    // again would save the selection hue as its normal colour.
    ClearSelection();
    EditListEntry* entry = FindEntry(child);
    if (entry == nullptr)
        return;
    selectedEntry = entry;
    if (!m_wide) {
        auto* field = static_cast<InputControlGump*>(child);
        savedColor = field->textColor;
        field->textColor = kSelectedHue;
        field->Redraw();
    }
    // An editable field takes the focus back in its own press handling.
    SetFocusGump(this);
}

void EditListGump::OnKeyDown(int32_t key)
{
    // The last entry is exempt, so the closing field that OnChildChanged grows the list from
    // remains.
    if (targetMode != 0 && key == 0xE02E && selectedEntry != nullptr && selectedEntry != lastEntry)
        RemoveEntry(selectedEntry);
}

void EditListGump::OnTabKey()
{
    EditListEntry* entry = FindEntry(FocusGump);
    if (entry == nullptr || entry->next == nullptr)
        return;
    Gump* next = entry->next->field;
    SetFocusGump(next);
    RefreshField(next);
    int32_t step = m_wide ? kWideRowHeight : kAsciiRowHeight;
    // Hidden fields still have their laid-out y, so this works for a row below the view. In a
    // narrow list 60 high, row 3 ends at 55 + 17 = 72; after one step it is row 2 and ends at 55.
    if (next->m_y + step > m_height)
        ScrollDownOneRow(this);
}

void EditListGump::ScrollUpOneRow(Gump* gump)
{
    auto* list = static_cast<EditListGump*>(gump);
    if (list == nullptr || list->firstRow <= 0)
        return;
    --list->firstRow;
    list->LayoutFields();
    list->ComposeLater();
}

void EditListGump::ScrollDownOneRow(Gump* gump)
{
    auto* list = static_cast<EditListGump*>(gump);
    // Stops when the last entry is in the top row.
    if (list == nullptr || list->firstRow + 1 >= list->entryCount)
        return;
    ++list->firstRow;
    list->LayoutFields();
    list->ComposeLater();
}

void EditListGump::OnLeftButtonDown(int32_t x, int32_t y)
{
    m_pressX = x;
    m_pressY = y;
    pressed = 1;
    BringToFront(0);
    if (!IsValidObject(this))
        return;
    if (clickState == 1) {
        clickState = 2;
    } else {
        clickState = 1;
        firstClickTime = platform::GetTickCount();
    }
}

void EditListGump::OnMouseDrag(int32_t x, int32_t y)
{
    if (pressed == 0)
        return;
    // A move of 4 pixels still counts as a click, 5 as a drag. Once set, dragged holds until the
    // button is released, and it is the parent window that moves, not the list inside it.
    if (std::abs(x - m_pressX) > kDragSlop || std::abs(y - m_pressY) > kDragSlop) {
        dragged = 1;
        clickState = 0;
    }
    if (dragged != 0 && m_parent != nullptr && IsValidObject(m_parent))
        MoveGumpBy(m_parent, x - m_pressX, y - m_pressY, 1, nullptr, 1);
}

void EditListGump::OnMouseTick()
{
    // A button held longer than the double-click time turns into a drag even without movement.
    if (clickState == 1 && platform::GetTickCount() - firstClickTime > platform::GetDoubleClickTime()) {
        clickState = 0;
        if (pressed != 0)
            dragged = 1;
    }
}

void EditListGump::OnLeftButtonUp(int32_t, int32_t)
{
    pressed = 0;
    dragged = 0;
    clickState = 0;
    SetCaptureGump(nullptr);
}

void EditListGump::OnRightButtonUp(int32_t, int32_t)
{
    SetCaptureGump(nullptr);
    // The parent gets the release as if it were its own, at (0, 0) and not at the pointer's
    // position.
    if (m_parent != nullptr && IsValidObject(m_parent))
        m_parent->OnRightButtonUp(0, 0);
}

// --- UnicodeEditListGump

UnicodeEditListGump::UnicodeEditListGump(int32_t x, int32_t y, int32_t art, int32_t limit, int32_t fieldLimit)
    : EditListGump(x, y, art, limit, fieldLimit, true)
{
}

void UnicodeEditListGump::AddLine(const char16_t* text, void* userValue)
{
    if (entryCount >= maxEntries)
        return;
    auto* field = new UnicodeInputControl(fieldX, 0, uint16_t{kFieldWidth}, uint16_t{kWideRowHeight}, 0,
                                          fieldMaxLength, 1, kFieldTextHue, 1, 0, 0);
    if (targetMode != 0)
        field->editable = 0;
    field->SetText(text);
    field->userData = userValue;
    AppendField(field);
}

void UnicodeEditListGump::AddLineAscii(const char* text, void* userValue)
{
    char16_t wide[1024];
    int32_t n = 0;
    while (text != nullptr && n < 1023 && text[n] != 0) {
        // Going through unsigned char keeps bytes above 127 positive: 0xE9 becomes 0x00E9, not
        // 0xFFE9. A null text skips the loop and adds an empty line.
        wide[n] = static_cast<unsigned char>(text[n]);
        ++n;
    }
    wide[n] = 0;
    AddLine(wide, userValue);
}
