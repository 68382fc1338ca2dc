// The town choice of character creation: a map of nine towns with their names as labels and the
// described town's text beside it. A press on a label selects the town (held, it is chosen again every
// other tick), and a double click anywhere on the map (or Next) sends the new
// character with the selected town; Back returns to the appearance screen. After a preset
// profession the map is made but never shown: the town is drawn at random and the character is
// sent at once. One map at most. Main thread only.
#pragma once

#include "ui/Gump.h"
#include "ui/WindowPress.h"

#include <cstdint>

class ButtonGump;
class HtmlGump;

inline constexpr int32_t kTownCount = 9;
struct TownLabel {
    const char* name;
    int32_t labelX, labelY, markerX, markerY;
};
// The towns in their numbers; town n stands for entry n of the server's starting locations.
inline constexpr TownLabel kTowns[kTownCount] = {
    {"Saltreach", 101, 143, 101, 143},   {"Sallowmere", 247, 96, 247, 96}, {"Brightwater", 173, 203, 173, 203},
    {"Harrowgate", 335, 160, 395, 160},  {"Thornwick", 200, 307, 200, 307}, {"Marrowdeep", 335, 252, 335, 252},
    {"Oakhollow", 161, 396, 161, 396},   {"Brindle", 99, 247, 99, 247},    {"Emberlyn", 277, 133, 277, 133}};

class TownMapGump : public Gump {
public:
    TownMapGump(Gump* owner, int32_t mapArt);
    ~TownMapGump() override;

    static constexpr GumpKind kKind = GumpKind::TownMap;
    GumpKind Kind() const override { return kKind; }
    void Draw(const ScreenRect& clip) override;
    bool HitTest(int32_t x, int32_t y) override;
    void OnLeftButtonDown(int32_t x, int32_t y) override;
    void OnLeftButtonUp(int32_t x, int32_t y) override;
    void OnMouseOver(int32_t x, int32_t y) override;
    void OnMouseLeave() override {}
    void OnMouseTick() override;
    bool IsClosable() override { return false; }

    void Redraw();
    void ShowCityText();
    // The lowest-numbered offered town whose label box holds the point, or -1.
    int32_t TownAt(int32_t x, int32_t y) const;
    // Every town after the advanced panel, towns 1 to 4 after a preset.
    static bool IsOffered(int32_t town);

    // A press held past the double-click time is a long press: its release does nothing.
    WindowPress press;
    int32_t tickCounter = 0;
    int32_t selectedTown = 2;
    int32_t describedTown = 2;
    HtmlGump* description = nullptr;
    int32_t clipLeft = 0, clipTop = 0, clipRight = 640, clipBottom = 480;
    int32_t hoveredTown = 2;
    ButtonGump* backButton = nullptr;
    ButtonGump* nextButton = nullptr;

private:
    void SelectTownAt(int32_t x, int32_t y);
    int32_t m_mapArt = 0;
};

// The one town map, or null.
TownMapGump* GetTownMapGump();
// Deletes the town map when there is one (entering the world, a refused creation).
void DeleteTownMap();
// Back on the map: the appearance screen shows again with its choices and the map goes.
void LeaveTownMap(Gump* map);
