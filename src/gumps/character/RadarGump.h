// The radar: a mini-map of the land, statics and multi pieces around the player, one grid cell per
// map tile, turned by 45 degrees into the frame of gump art 5010 or 5011 (the frame's pixels of
// colour RadarBlack are the map area). The grid is recomputed only when the player's tile, the
// light level or the facet changed, or when a caller forces it (a multi was built, the personal
// light changed), and the periodic check runs at most every 500 ms; the per-frame work is the
// blink of the marker pixel in the middle. The grid and the picture a check decides on are made
// when the radar is next drawn, hit-tested or read, from the view, light and season the check
// saw: checks between two frames cost one recompute. At most one radar exists. Main thread only.
#pragma once

#include "gumps/character/RadarLand.h"

#include "ui/Gump.h"
#include "ui/WindowPress.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

struct GumpOpenRequest;

// The darkest non-zero grey of the display's pixel format (5-5-5: 0x0421, 5-6-5: 0x0841), set by
// every radar's construction; the colour of the frame's map area and of tiles without land.
// tests only: tests reach this step alone; the program reaches it inside a larger one or through a sibling.
uint16_t RadarBlack();

class RadarGump : public Gump {
public:
    // kind: 5010 or 5011 (the frame art). Sets the factory's radar role and rebuilds.
    RadarGump(int32_t x, int32_t y, int32_t kind);
    ~RadarGump() override;

    static constexpr GumpKind kKind = GumpKind::Radar;
    GumpKind Kind() const override { return kKind; }
    bool StaysOpenOnDeath() const override { return true; }

    void Draw(const ScreenRect& clip) override;
    bool HitTest(int32_t x, int32_t y) override;
    void OnLeftButtonDown(int32_t x, int32_t y) override;
    void OnLeftButtonUp(int32_t x, int32_t y) override;
    void OnRightButtonUp(int32_t x, int32_t y) override;
    void OnMouseOver(int32_t x, int32_t y) override;
    void OnMouseDrag(int32_t x, int32_t y) override;
    void OnMouseTick() override;
    // Once per frame: the periodic rebuild check, then the marker's blink step.
    void Update() override;
    bool HasTransparency() override { return true; }
    bool IsClosable() override { return true; }

    // Marks the grid for a recompute (and the picture for a compose) when the compared values
    // changed or forceRebuild is set; both are made when the radar is next read (SettlePicture).
    void Rebuild();
    // Rebuilds when at least 500 ms passed since the last periodic rebuild.
    void PeriodicRebuild();
    // The world model's rebuild after a move or a position set: done when the radar is next
    // updated, drawn or hit-tested, so that a burst of position packets read in one go costs
    // one recompute, and every frame still shows the radar of the position it draws.
    void RequestRebuild(bool force);
    void SettleRebuild();
    // Draws the grid into the frame along the diagonals; shows the marker at once.
    void Compose() override;
    // Every fifth call the marker pixel toggles between white and the colour it covers.
    void BlinkMarker();
    // Makes the grid and the picture a rebuild asked for, if one waits (the marker then blinks as
    // often as it was told to since).
    void SettlePicture();

    int32_t Kind5010Flag() const { return m_artId == 5011 ? 0 : 1; }
    // tests only: tests reach this step alone; the program reaches it inside a larger one or through a sibling.
    uint16_t GridPixel(int32_t column, int32_t row)
    {
        SettlePicture();
        return m_grid[static_cast<size_t>(row) * m_gridWidth + column];
    }
    // tests only: tests reach this step alone; the program reaches it inside a larger one or through a sibling.
    uint8_t Depth(int32_t column, int32_t row)
    {
        SettlePicture();
        return m_depth[static_cast<size_t>(row) * m_gridWidth + column];
    }
    // tests only: tests reach this step alone; the program reaches it inside a larger one or through a sibling.
    uint16_t ComposedPixel(int32_t x, int32_t y)
    {
        SettlePicture();
        return m_composed[static_cast<size_t>(y) * m_width + x];
    }
    // Recomputes counted, a waiting one made first (tests see whether a call recomputed).
    // tests only: lets a test read what the program keeps.
    int32_t RecomputeCount()
    {
        SettlePicture();
        return m_recomputes;
    }

    // The radar colours of land graphics, then of item graphics from 0x4000 (shared by the radars
    // opened while the file stays the same). Looked up when the radar first needs them: a radar
    // swapped for the other size before it was drawn never does.
    std::span<const uint16_t> ColourTable();

    int16_t m_gridWidth = 0, m_gridHeight = 0;
    std::vector<uint16_t> m_grid;
    std::vector<uint16_t> m_composed;
    std::vector<uint8_t> m_depth;
    std::vector<uint16_t> m_minimisedImage;
    uint16_t m_markerSaved = 0;
    uint16_t m_markerCounter = 0;
    uint32_t m_lastRebuildTick = 0;
    int32_t m_lastX = -1, m_lastY = -1, m_lastLight = -1, m_lastFacet = -1;
    uint8_t m_forceRebuild = 1;
    bool m_rebuildDue = false;
    WindowPress m_press;

private:
    // What a recompute reads besides the map, the statics and the multis, as the deciding check saw it.
    struct View {
        int32_t x = 0, y = 0;
        RadarLight light;
        bool blobs = true; // foliage drawn as blobs
    };
    void Recompute(const View& view);
    int32_t m_recomputes = 0;
    View m_pendingView;
    bool m_recomputePending = false;
    // Blinks told while a picture waits, modulo their period of ten (two toggles).
    int32_t m_pendingBlinks = 0;
    std::shared_ptr<const std::vector<uint16_t>> m_colours;
};

// The one radar (the factory's radar role), or null.
// tests only: lets a test read what the program keeps.
RadarGump* GetRadarGump();

// --- The colour arithmetic of the radar, shared by its passes.
// Scales a 5-5-5 colour by f thousandths; f is lowered so that no channel passes 31.
uint16_t ScaleRadarColour(uint16_t colour, int32_t f);
// The light step: darkens by the global light less the personal light (0 for a dead player),
// and gives the display's pixel format.
// tests only: tests reach this step alone; the program reaches it inside a larger one or through a sibling.
uint16_t LightRadarColour(uint16_t colour);
// The hue rule: colour number (red channel) of hue number `hue`; unchanged for hue 0 and for a
// hue past the hue table.
uint16_t HueRadarColour(uint16_t colour, int32_t hue);
