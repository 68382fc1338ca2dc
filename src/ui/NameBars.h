// Two registries beside the gump tree: the name bars shown over every suitable object while Ctrl
// and Shift are held (at most 100, each registered under its object's serial), and the
// remembered positions of server-described gumps, shared by the ids mapped to one master id.
//
// The position registry holds at most kMaxSavedGumpPositions positions and as many master
// mappings; past that the entry of the smallest id makes room. Main thread only.
#pragma once

#include "ui/Gump.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

struct WorldRect;

inline constexpr int32_t kMaxNameBars = 100;
inline constexpr int32_t kNameBarWidth = 142;
inline constexpr int32_t kNameBarHeight = 20;
inline constexpr size_t kMaxSavedGumpPositions = 4096;

// A 142 x 20 bar with an object's name, framed by gump art 9400-9408 (hued by a mobile's
// notoriety), kept centred over its object with its bottom on the object's top. A mobile's name
// is asked of the server (0x98) and arrives through SetText; an item shows its tiledata name. It
// acts as its object: a double click uses it, a single click asks for its popup menu after the
// double-click time (or completes a pending target at once), a drag tears it off, a drop lands
// on it. A bar whose object went or left the view stops drawing and is deleted by the per-tick
// expiry, never inside the draw walk.
class NameBarGump : public Gump {
public:
    explicit NameBarGump(WorldObject* object);
    ~NameBarGump() override;

    void SaveBackground(const ScreenRect& clip) override;
    void Draw(const ScreenRect& clip) override;
    void Update() override;
    bool HitTest(int32_t x, int32_t y) override { return x >= 0 && y >= 0 && x < m_width && y < m_height; }
    void OnLeftButtonDown(int32_t x, int32_t y) override;
    void OnLeftButtonUp(int32_t x, int32_t y) override;
    void OnRightButtonUp(int32_t x, int32_t y) override;
    void OnMouseOver(int32_t x, int32_t y) override;
    void OnMouseDrag(int32_t x, int32_t y) override;
    void OnMouseTick() override;
    bool AcceptsDrop() override { return true; }
    bool DropsOnObject(uint32_t& object) const override
    {
        object = serial;
        return true;
    }
    bool HasExpired(uint32_t) override { return m_ending; }
    static constexpr GumpKind kKind = GumpKind::NameBar;
    GumpKind Kind() const override { return kKind; }

    // The name, cut with "..." until it fits, centred in white over the frame.
    void SetText(std::string_view name);
    // Follows the object; false (and the bar marked to go) when the object went or left the view.
    bool TrackObject();
    // The text SetText drew last (tests).
    const std::u16string& Text() const { return m_text; }
    // tests only: lets a test read what the program keeps.
    bool IsEnding() const { return m_ending; }

    uint32_t serial = 0;

private:
    void DrawFrame();
    // The object, or null (and the bar marked to go).
    WorldObject* Object();
    void ClickAction(int32_t x, int32_t y);

    uint16_t m_frameHue = 0;
    std::u16string m_text;
    bool m_ending = false;
    bool m_pressed = false;
    int32_t m_clickState = 0;
    uint32_t m_firstClick = 0;
    bool m_dragging = false;
};

// The name bars' placement over an object: the bar's screen position for the object's screen
// rectangle (world pixels), the view's scroll and the game view's screen corner.
void NameBarPlace(const WorldRect& object, int32_t scrollX, int32_t scrollY, int32_t viewX, int32_t viewY,
                  int32_t& x, int32_t& y);
// 0x98: u32 serial, a 30-byte name; the bar of the serial shows the name.
void HandleNameReply(std::span<const uint8_t> packet);
// Start-up: the handler of 0x98.
void RegisterNameBarPackets();
// Every bar follows its object again (after the player stepped).
void TrackAllNameBars();

void ShowAllNameBars(bool show);
bool AreNameBarsShown();
NameBarGump* FindNameBar(uint32_t serial);
// Erases the serial's entry only when it maps to that very bar.
void RemoveNameBar(uint32_t serial, NameBarGump* bar);
// tests only: lets a test read what the program keeps.
int32_t NameBarCount();

struct SavedGumpPosition {
    int16_t x = -1;
    int16_t y = -1;
    int16_t reserved = -1;
};
void SetMasterGumpId(int32_t id, int32_t master);
void SaveGumpPosition(int32_t id, int32_t x, int32_t y);
SavedGumpPosition GetSavedGumpPosition(int32_t id);
// Forgets the server gumps' positions and the windows' places below (log-out).
void ClearSavedGumpPositions();

// Where the player last left a window the client places itself for a world object (a paperdoll,
// a book), by the object's serial: it opens there again while the client runs, as a desktop
// record would bring it back at the next login.
void RememberWindowPlace(uint32_t serial, int32_t x, int32_t y);
// False when no place is remembered for the serial.
bool RecallWindowPlace(uint32_t serial, int32_t& x, int32_t& y);
