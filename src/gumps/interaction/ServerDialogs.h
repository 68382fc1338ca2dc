// The server's questions: an item menu (0x7C) answered with 0x7D, either as a strip of item
// pictures (ObjectPickerGump) or as a modal list of texts with radio buttons (StringPickerGump),
// and a text or number query (0xAB, StringQueryGump) answered with 0xAC. Main thread only.
#pragma once

#include "ui/Gump.h"
#include "ui/WindowPress.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

class InputControlGump;
class ToggleControlGump;

struct MenuEntry {
    uint16_t graphic = 0;
    uint16_t hue = 0;
    std::string name; // empty: the entry came without a name
};

// What both pickers share: the click timing and the drag that moves the window by the pointer's
// offset from the press point while the button is down.
class PickerGump : public Gump {
public:
    bool HitTest(int32_t x, int32_t y) override;
    void OnLeftButtonDown(int32_t x, int32_t y) override;
    void OnMouseTick() override;
    // The drag (the dice window moves the same way).
    void OnDrag(int32_t x, int32_t y);

    // A second press within the double-click time is a double click.
    WindowPress press;
};

class ObjectPickerGump final : public PickerGump {
public:
    // The strip's inclusive bounds in the window.
    static constexpr int32_t kStripLeft = 40, kStripTop = 47, kStripRight = 257, kStripBottom = 91;

    ObjectPickerGump(int32_t x, int32_t y, const std::string& title, uint32_t serial, uint16_t menuId,
                     std::vector<MenuEntry> entries);
    // Answers once: the chosen entry (or 0) while connected.
    ~ObjectPickerGump() override;

    static constexpr GumpKind kKind = GumpKind::ObjectPicker;
    GumpKind Kind() const override { return kKind; }

    void Draw(const ScreenRect& clip) override;
    void OnLeftButtonUp(int32_t x, int32_t y) override;
    void OnRightButtonUp(int32_t x, int32_t y) override;
    void OnMouseOver(int32_t x, int32_t y) override;
    void OnMouseDrag(int32_t x, int32_t y) override { OnDrag(x, y); }
    void Update() override;

    // Repaints the strip.
    void Paint();
    // The entry whose picture lies under the window point (-1 none, or while gliding); choosing
    // skips entries without any picture.
    int32_t EntryAt(int32_t x, int32_t y, bool forChoice) const;
    // Starts a glide by one picture; false when at the end or already gliding.
    bool GlideLeft();
    bool GlideRight();

    struct Picture {
        int32_t art = -1; // art number, -1 none
        int32_t width = 0, height = 0;
        uint16_t hue = 0; // the drawing hue (the definition's when the entry has none)
    };

    int32_t scrolling = 0;
    int32_t scrollOffset = 0;
    int32_t scrollSpeed = 0;
    int32_t scrollDirection = 0; // -1 left, 1 right
    int32_t firstShown = 0;
    int32_t hovered = -1;
    int32_t chosen = 0;
    uint32_t serial = 0;
    uint16_t menuId = 0;
    std::string title;
    std::vector<MenuEntry> entries;
    std::vector<Picture> pictures;
    InputControlGump* nameField = nullptr;
};

class StringPickerGump final : public PickerGump {
public:
    StringPickerGump(const std::string& title, uint32_t serial, uint16_t menuId, std::vector<MenuEntry> entries);
    ~StringPickerGump() override;

    static constexpr GumpKind kKind = GumpKind::StringPicker;
    GumpKind Kind() const override { return kKind; }

    void Draw(const ScreenRect& clip) override { DrawWithinImage(clip); }
    void OnLeftButtonUp(int32_t x, int32_t y) override;
    void OnRightButtonUp(int32_t x, int32_t y) override;
    void OnChildChanged(Gump* child) override;

    // Cancel: 0x7D with zeros. Continue: the first option switched on, or the message.
    void Cancel();
    void Continue();

    std::vector<uint16_t> values;
    std::vector<ToggleControlGump*> options;
    uint32_t serial = 0;
    uint16_t menuId = 0;
};

class StringQueryGump final : public Gump {
public:
    StringQueryGump(uint32_t serial, uint16_t queryId, const std::string& title, uint8_t flags, uint8_t style,
                    uint32_t limit, const std::string& description);
    ~StringQueryGump() override;

    static constexpr GumpKind kKind = GumpKind::StringQuery;
    GumpKind Kind() const override { return kKind; }

    void Draw(const ScreenRect& clip) override { DrawWithinImage(clip); }
    bool HitTest(int32_t x, int32_t y) override { return HitTestBounds(x, y); }
    void OnLeftButtonDown(int32_t x, int32_t y) override;
    void OnLeftButtonUp(int32_t x, int32_t y) override;
    void OnRightButtonUp(int32_t x, int32_t y) override;
    void OnEnterKey() override;
    void OnEscapeKey() override;
    bool IsClosable() override { return false; }

    bool CancelAllowed() const { return (flags & 1) != 0; }
    // 0xAC with the button (1 OK, 0 cancel) and the field's text, then the gump is deleted.
    void Answer(uint8_t button);

    int32_t dragging = 0;
    uint32_t serial = 0;
    uint16_t queryId = 0;
    uint8_t style = 0;
    uint8_t flags = 0;
    InputControlGump* field = nullptr;
};

// The query gump the server's text query is answered through now, or null.
// tests only: lets a test read what the program keeps.
Gump* CurrentServerQueryGump();

// Button handlers (called with the window).
void ObjectPickerScrollLeft(Gump* picker);
void ObjectPickerScrollRight(Gump* picker);
void StringPickerCancel(Gump* picker);
void StringPickerContinue(Gump* picker);
void StringQueryOk(Gump* query);
void StringQueryCancel(Gump* query);

// 0x7C: the picture strip when the first entry has a graphic, else the modal text list (also for
// a menu without entries, so that cancel still answers). 0xAB: the query.
void HandleMenu(std::span<const uint8_t> packet);
void HandleTextQuery(std::span<const uint8_t> packet);
