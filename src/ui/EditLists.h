// A scrolling column of one-line text fields, one per entry, that always ends in an empty (or
// "(new)") field: typing into the last field adds the next one, emptying another field removes
// its entry and moves the focus up. In target mode the fields are not typed into: a double click
// on a field picks a mobile (ui/TextEntry.h) and Delete removes the selected entry. The options
// window embeds it. UnicodeEditListGump is the same with UTF-16 fields.
//
// Fields are laid out from their entry's place below the first visible entry; a field that
// would not lie wholly inside the list is hidden. Entries beyond maxEntries are refused. The
// list tells its window of every change as its last act. Main thread only.
#pragma once

#include "ui/Gump.h"

#include <cstdint>

class ButtonGump;

struct EditListEntry {
    Gump* field = nullptr; // an InputControlGump, or a UnicodeInputControl in the twin
    EditListEntry* next = nullptr;
    EditListEntry* prev = nullptr;
};

class EditListGump : public Gump {
public:
    EditListGump(int32_t x, int32_t y, int32_t backgroundArt, int32_t maxEntries);
    ~EditListGump() override;

    void Draw(const ScreenRect& clip) override;
    bool HitTest(int32_t x, int32_t y) override;
    void OnLeftButtonDown(int32_t x, int32_t y) override;
    void OnLeftButtonUp(int32_t x, int32_t y) override;
    void OnRightButtonUp(int32_t x, int32_t y) override;
    void OnMouseDrag(int32_t x, int32_t y) override;
    void OnMouseTick() override;
    void OnKeyDown(int32_t key) override;
    void OnChildChanged(Gump* child) override;
    void OnTabKey() override;
    void OnChildSelected(Gump* child) override;
    static constexpr GumpKind kKind = GumpKind::EditList;
    GumpKind Kind() const override { return kKind; }

    void AddEntry(const char* text, int32_t value);
    void RemoveEntry(EditListEntry* entry);
    void ClearSelection();
    // The list's picture is composed (ComposeLater) when the list is next drawn while shown or
    // hit, once however many entries came and went before (a window opening adds them one by one).
    static void ScrollUpOneRow(Gump* list);
    static void ScrollDownOneRow(Gump* list);

    EditListEntry* FindEntry(const Gump* field) const;
    int32_t IndexOf(const EditListEntry* entry) const;
    // The field's y for an entry k rows below the first visible one.
    int32_t RowY(int32_t k) const;

    ButtonGump* upButton = nullptr;
    ButtonGump* downButton = nullptr;
    int32_t dragged = 0;
    int32_t pressed = 0;
    uint32_t firstClickTime = 0;
    int32_t clickState = 0;
    int32_t targetMode = 1;
    EditListEntry* firstEntry = nullptr;
    EditListEntry* lastEntry = nullptr;
    EditListEntry* firstVisibleEntry = nullptr;
    EditListEntry* selectedEntry = nullptr;
    uint16_t savedColor = 0;
    int16_t fieldX = 10;
    int32_t entryCount = 0;
    int32_t maxEntries = 0;
    int32_t firstRow = 0;
    int32_t fieldMaxLength = 29;

protected:
    // The twin's constructor: the same buttons, its own field size and band.
    EditListGump(int32_t x, int32_t y, int32_t backgroundArt, int32_t maxEntries, int32_t fieldMaxLength, bool wide);
    // Appends an entry for a new field (already given its text) and lays it out.
    void AppendField(Gump* field);
    // Places every field from its entry's row and shows the arrows that can move.
    void LayoutFields();
    void TellParent();

    bool m_wide = false;

private:
    void Compose() override;
};

class UnicodeEditListGump : public EditListGump {
public:
    UnicodeEditListGump(int32_t x, int32_t y, int32_t backgroundArt, int32_t maxEntries, int32_t fieldMaxLength);

    static constexpr GumpKind kKind = GumpKind::UnicodeEditList;
    GumpKind Kind() const override { return kKind; }

    void AddLine(const char16_t* text, void* userValue);
    // Widens each byte (at most 1023 are read).
    void AddLineAscii(const char* text, void* userValue);
    void RemoveLine(EditListEntry* entry) { RemoveEntry(entry); }
};
