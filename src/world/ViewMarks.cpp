// What the view marks on its objects: the highlighted mobile, the hovered item, the highlight of
// a call to the staff, the hue of marked mobiles, and whether the target cursor is up.
#include "world/View.h"

#include "net/GameConnection.h"
#include "world/Items.h"
#include "world/SceneGrid.h"
#include "world/WorldLists.h"

// Marks are held as serials, not object pointers: the predicates compare them on demand, and
// changing the staff call or clearing the highlight looks the object up to invalidate its
// rectangle. Zero means no highlight or hover; the staff call uses 0xFFFFFFFF for none.
uint32_t WorldViewHighlightedMobile = 0;
uint32_t WorldViewHoveredObject = 0;

namespace {
bool g_targetCursorUp = false;
} // namespace

bool IsTargetCursorUp() { return g_targetCursorUp; }
void SetTargetCursorUp(bool up) { g_targetCursorUp = up; }

bool IsWorldViewHighlightedMobile(const WorldObject* object)
{
    // The null and kind tests must precede the unchecked cast to Item, which serves mobiles too.
    return WorldViewHighlightedMobile != 0 && object != nullptr && object->IsMobile() &&
           static_cast<const Item*>(object)->Serial() == WorldViewHighlightedMobile;
}

bool IsWorldViewHovered(const WorldObject* object)
{
    return WorldViewHoveredObject != 0 && object != nullptr && object->IsItem() &&
           static_cast<const Item*>(object)->Serial() == WorldViewHoveredObject;
}

namespace {
uint32_t g_gmCallHighlight = 0xFFFFFFFF;
} // namespace

void SetGmCallHighlight(uint32_t serial)
{
    const uint32_t old = g_gmCallHighlight;
    g_gmCallHighlight = serial;
    // Going from A to B invalidates both; setting the same serial again invalidates neither.
    if (old != serial && old != 0xFFFFFFFF)
        InvalidateObjectRect(FindObjectBySerial(old));
    if (old != serial && serial != 0xFFFFFFFF)
        InvalidateObjectRect(FindObjectBySerial(serial));
}


uint16_t MobileMarkHue(uint32_t serial, bool* marked)
{
    *marked = false;
    uint16_t hue = 0;
    if (const ConnectionRecord* record = GetCurrentConnectionRecord();
        record != nullptr && record->markedMobiles.contains(serial)) {
        *marked = true;
        hue = 8;
    }
    // The call overrides the marked hue: 8 becomes 368, while a called mobile outside the set gets
    // 53 with *marked still false.
    if (g_gmCallHighlight != 0xFFFFFFFF && serial == g_gmCallHighlight)
        hue = *marked ? 368 : 53;
    return hue;
}

void ClearWorldViewHighlight()
{
    // Copied before the reset, which would otherwise lose the serial to look up.
    uint32_t serial = WorldViewHighlightedMobile;
    WorldViewHighlightedMobile = 0;
    if (serial != 0)
        InvalidateObjectRect(FindObjectBySerial(serial));
}
