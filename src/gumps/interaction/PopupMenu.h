// The popup (context) menu of a world object: the server's entries for one object (0xBF 0x14),
// shown as a small stippled window at the point of the last left-button press; a click on a row
// sends the row's tag back (0xBF 0x15). At most one menu exists; the record below is shared by
// the free functions (InteractionGumps.h) and the window. Main thread only.
#pragma once

#include "ui/Gump.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

struct PopupMenuEntry {
    int32_t message = 0; // 3000000 + the packet's text number
    uint16_t tag = 0;
    uint16_t colour = 0;
    uint16_t flags = 0;
    uint16_t extra[2] = {0, 0};
};

inline constexpr uint16_t kPopupDisabled = 0x01;
inline constexpr uint16_t kPopupSecondary = 0x02;
inline constexpr uint16_t kPopupColoured = 0x20;
inline constexpr int32_t kPopupMargin = 12;
inline constexpr uint16_t kPopupDisabledColour = 0xCA52;
inline constexpr uint16_t kPopupHighlightColour = 0xB18C;

class PopupMenuGump;

struct PopupMenuState {
    std::vector<PopupMenuEntry> entries;
    int32_t x = 0, y = 0;
    uint32_t serial = 0;
    PopupMenuGump* menu = nullptr;
    bool open = false;
};
// tests only: lets a test read what the program keeps.
PopupMenuState& GetPopupMenuState();

class PopupMenuGump : public Gump {
public:
    // mode 1 compact (secondary entries left out behind a "more" button), 2 full.
    explicit PopupMenuGump(int32_t mode);
    ~PopupMenuGump() override;

    // The menu is sized and placed when made, and composed when its picture is next read (drawn
    // on the screen, GetPixels, a row lit): a server that sends its entries again and again
    // replaced menus that were composed and never shown.
    void Draw(const ScreenRect& clip) override;
    uint16_t* GetPixels() override;
    bool HitTest(int32_t x, int32_t y) override;
    void OnLeftButtonUp(int32_t x, int32_t y) override;
    void OnRightButtonUp(int32_t x, int32_t y) override;
    void OnMouseOver(int32_t x, int32_t y) override;
    void OnMouseLeave() override;

    // The shown row under a point of the menu, or -1.
    int32_t RowAt(int32_t x, int32_t y) const;

    int32_t mode = 1;
    std::vector<uint16_t> tags;
    uint32_t serial = 0;
    int32_t textWidth = 0, textHeight = 0;
    int32_t rowHeight = 0;
    int32_t highlighted = -1;
    // The text area (textWidth x textHeight at the margins, cut to the image), plain and lit.
    int32_t areaWidth = 0, areaHeight = 0;
    std::vector<uint16_t> normal, highlight;
    bool hasMore = false;

private:
    struct Row {
        std::u16string text;
        uint16_t colour;
        bool disabled;
    };
    void ShowRow(int32_t row);
    // Composed when the menu is first drawn or lit, so one sent again before a frame replaces it
    // unseen.
    void Compose() override;

    // The rows' texts and colours, until the menu is composed.
    std::vector<Row> m_rows;
};

// Close an open menu, open a new one over the shared record (compact or full).
PopupMenuGump* ShowPopupMenu();
PopupMenuGump* ShowPopupMenuFull();
// The "more" button's callback: the full menu for the same entries and point.
void OnPopupMoreButton(Gump* parent);
// The body of 0xBF 0x14 (the bytes after the sub-command).
void HandlePopupMenuEntries(std::span<const uint8_t> body);
// Forgets the record (tests, logout).
// tests only: a test sets up the state directly.
void ResetPopupMenuState();
