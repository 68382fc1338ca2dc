// The course map: a chart of the world (a map item) with a numbered chain of pins that the server
// keeps; once the server grants editing, the player adds, inserts, moves and removes pins with the
// mouse, each change a 0x56 both ways. The whole-world chart (art 5021) draws the land from
// "mzevozup.rle", a run-length image of the world, decoded once per chart. Main thread only.
#pragma once

#include "graphics/SurfacePrimitives.h"
#include "ui/Gump.h"
#include "ui/WindowPress.h"

#include <cstdint>
#include <span>
#include <vector>

class ButtonGump;
class MapItem;

inline constexpr int32_t kCourseMaxPins = 50;
inline constexpr int32_t kCourseOverviewArt = 5021;

class CourseGump final : public Gump {
public:
    // values: x1, y1, x2, y2 (world), width, height (the map's pixels).
    CourseGump(int32_t x, int32_t y, int32_t art, MapItem* map, const int32_t values[6]);
    ~CourseGump() override;

    static constexpr GumpKind kKind = GumpKind::Course;
    GumpKind Kind() const override { return kKind; }
    OwnerView ShowsOwnerAs() const override { return OwnerView::Only; }

    void Draw(const ScreenRect& clip) override;
    bool HitTest(int32_t x, int32_t y) override;
    void OnLeftButtonDown(int32_t x, int32_t y) override;
    void OnLeftButtonUp(int32_t x, int32_t y) override;
    // Closes the chart (an edit in progress is given back), unless a pin is held.
    void OnRightButtonUp(int32_t x, int32_t y) override;
    void OnMouseOver(int32_t x, int32_t y) override;
    void OnMouseDrag(int32_t x, int32_t y) override;
    void OnMouseTick() override;

    // Redraws the chart: background, lines, numbered pins, the insertion preview.
    void DrawCourseMap();
    // The server's command 7.
    void SetEditable(bool on);
    bool InMapArea(int32_t x, int32_t y) const;
    // Adds a pin at the point (inserting it into a segment the point lies on): 1 or 2 sent.
    void AddPin(int32_t x, int32_t y);
    // Sends 0x56 with gump coordinates (made map pixels).
    void Send(uint8_t command, uint8_t index, int32_t x, int32_t y) const;

    MapItem* map = nullptr;
    uint32_t serial = 0;
    int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0, mapWidth = 0, mapHeight = 0;
    ButtonGump* clearButton = nullptr;
    ButtonGump* editToggle = nullptr;
    bool editable = false;
    bool preview = false;
    int32_t previewX = 0, previewY = 0;
    WindowPress press;
    // The pin being dragged (out of the list while dragged), its former index and neighbours.
    bool pinGrabbed = false;
    int32_t grabbedIndex = -1;
    // The pin under the press while editing (-1: none): the press belongs to it, not the chart.
    int32_t pressedPin = -1;
    int32_t dragX = 0, dragY = 0;
    std::vector<uint16_t> overview; // the map area's land colours (0: none), or empty
    PixelBlock background;          // the chart without its course
    PixelBlock scratch;             // the chart being drawn

private:
    int32_t PinAtPoint(int32_t x, int32_t y) const;
    // The segment whose middle a click at the point would take: its second pin's index, or -1.
    int32_t SegmentAt(int32_t x, int32_t y, int32_t& midX, int32_t& midY) const;
    void BeginPinDrag();
};

// The land of the world in "mzevozup.rle" bytes, counted into a width x height grid for the
// world area [x1, x2) x [y1, y2) (world tiles), as the colours of hue 348 (0 where no land lies).
// Empty when the file is damaged: a size of 0 or less, or larger than 8192 x 8192.
std::vector<uint16_t> DecodeCourseOverview(std::span<const uint8_t> file, int32_t x1, int32_t y1, int32_t x2,
                                           int32_t y2, int32_t width, int32_t height);

// The course map's buttons: the edit toggle asks the server (command 6) and keeps its state until
// the server answers; clear sends command 5 and empties the pins.
void CoursePlotToggleButton(Gump* chart);
void CourseClearButton(Gump* chart);
// 0x56 from the server.
void HandleCourseMap(std::span<const uint8_t> packet);
