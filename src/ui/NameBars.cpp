#include "ui/NameBars.h"

#include "ui/GumpManager.h"
#include "ui/MapGump.h"

#include "core/Memory.h"
#include "graphics/BackBuffer.h"
#include "world/Items.h"
#include "world/Picking.h"
#include "world/Tiledata.h"
#include "world/WorldLists.h"
#include "world/WorldObject.h"

#include <map>

namespace {

bool g_shown = false;
std::map<uint32_t, NameBarGump*> g_bars;
std::map<int32_t, int32_t> g_masters;
std::map<int32_t, SavedGumpPosition> g_positions;

bool WantsNameBar(const Item* item, int32_t scrollX, int32_t scrollY)
{
    bool mobile = item->IsMobile();
    if (!item->IsMovable() && !mobile && !item->IsContainer())
        return false;
    if ((item->m_serverFlags & 0x80) != 0)
        return false;
    if (!mobile && (item->m_graphic == 0 || IsInvisibleGraphic(item->m_graphic)))
        return false;
    if (item->m_parent != nullptr)
        return false;
    const WorldRect& r = item->m_screenRect;
    return r.right >= scrollX && r.left <= scrollX + GetGameAreaWidth() && r.bottom >= scrollY &&
           r.top <= scrollY + GetGameAreaHeight();
}

template <typename Map, typename Key>
void MakeRoom(Map& map, const Key& key)
{
    if (map.size() >= kMaxSavedGumpPositions && map.find(key) == map.end())
        map.erase(map.begin());
}

} // namespace

NameBarGump::NameBarGump(WorldObject* object)
{
    m_debugName = "name bar gump";
    m_owner = object;
    m_width = kNameBarWidth;
    m_height = kNameBarHeight;
    m_stride = kNameBarWidth;
    uint16_t* block = EnsureImageBlock(0, kNameBarWidth, kNameBarHeight);
    if (uint16_t* pixels = GumpBlockPixels(block)) {
        // A dark bar with a light edge; the name is drawn into it when it arrives.
        for (int32_t y = 0; y < kNameBarHeight; ++y)
            for (int32_t x = 0; x < kNameBarWidth; ++x) {
                bool edge = x == 0 || y == 0 || x == kNameBarWidth - 1 || y == kNameBarHeight - 1;
                pixels[y * kNameBarWidth + x] = edge ? 0x6318 : 0x0842;
            }
    }
    if (object != nullptr && IsValidObject(object)) {
        object->m_nameBar = this;
        if (object->IsServerObject())
            serial = static_cast<Item*>(object)->Serial();
    }
}

NameBarGump::~NameBarGump() { RemoveNameBar(serial, this); }

bool AreNameBarsShown() { return g_shown; }
int32_t NameBarCount() { return static_cast<int32_t>(g_bars.size()); }

void ShowAllNameBars(bool show)
{
    if (show == g_shown)
        return;
    g_shown = show;
    if (!show) {
        std::map<uint32_t, NameBarGump*> bars;
        bars.swap(g_bars);
        for (auto& [serial, bar] : bars)
            if (IsValidObject(bar))
                delete bar;
        return;
    }
    int32_t scrollX = 0, scrollY = 0;
    GetViewScroll(scrollX, scrollY);
    int32_t viewX = GameAreaCorner.x, viewY = GameAreaCorner.y;
    if (Gump* view = GetMapGump(); view != nullptr && IsValidObject(view))
        GetGumpScreenPosition(view, viewX, viewY);
    int32_t made = 0;
    for (Item* item = WorldObjectList.head; item != nullptr && made < kMaxNameBars; item = item->m_worldNext) {
        if (!IsValidObject(item) || !WantsNameBar(item, scrollX, scrollY))
            continue;
        auto* bar = new NameBarGump(item);
        const WorldRect& r = item->m_screenRect;
        bar->m_x = (r.left + r.right) / 2 - kNameBarWidth / 2 - scrollX + viewX;
        bar->m_y = r.top - kNameBarHeight - scrollY + viewY;
        AttachGump(bar, nullptr, 1);
        if (NameBarGump*& slot = g_bars[bar->serial]; slot != nullptr && slot != bar && IsValidObject(slot)) {
            NameBarGump* older = slot;
            slot = bar;
            delete older;
        } else {
            slot = bar;
        }
        ++made;
    }
}

NameBarGump* FindNameBar(uint32_t serial)
{
    auto found = g_bars.find(serial);
    return found != g_bars.end() && IsValidObject(found->second) ? found->second : nullptr;
}

void RemoveNameBar(uint32_t serial, NameBarGump* bar)
{
    auto found = g_bars.find(serial);
    if (found != g_bars.end() && found->second == bar)
        g_bars.erase(found);
}

void SetMasterGumpId(int32_t id, int32_t master)
{
    MakeRoom(g_masters, id);
    g_masters[id] = master;
}

namespace {
int32_t MasterOf(int32_t id)
{
    auto found = g_masters.find(id);
    return found != g_masters.end() ? found->second : id;
}
} // namespace

void SaveGumpPosition(int32_t id, int32_t x, int32_t y)
{
    int32_t key = MasterOf(id);
    MakeRoom(g_positions, key);
    g_positions[key] = {static_cast<int16_t>(x), static_cast<int16_t>(y), -1};
}

SavedGumpPosition GetSavedGumpPosition(int32_t id)
{
    auto found = g_positions.find(MasterOf(id));
    return found != g_positions.end() ? found->second : SavedGumpPosition{};
}

void ClearSavedGumpPositions()
{
    g_masters.clear();
    g_positions.clear();
}
