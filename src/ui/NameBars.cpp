/*
 * Puts name bars over the world objects that pass a filter, and keeps remembered positions for
 * gumps and windows. ShowAllNameBars walks the world list, then builds, places and registers the
 * bars in g_bars, where a name reply finds its bar by serial. A bar looks its object up by serial
 * again when it needs it; once that fails or the object leaves the view, m_ending is set and
 * HasExpired reports it. The mouse handlers share m_clickState, which a press advances and a
 * release, a drag or the tick resolves. The position maps work apart from the bars and drop their
 * smallest key when full.
 */
#include "ui/NameBars.h"

#include "ui/GumpManager.h"
#include "ui/MapGump.h"

#include "core/Memory.h"
#include "graphics/GumpComposition.h"
#include "graphics/Spans.h"
#include "graphics/SurfacePrimitives.h"
#include "graphics/TextStyle.h"
#include "graphics/UnicodeFonts.h"
#include "net/Dispatcher.h"
#include "net/GameConnection.h"
#include "net/Packet.h"
#include "net/PacketBuilders.h"
#include "platform/Platform.h"
#include "ui/Cursor.h"
#include "ui/MouseInput.h"
#include "ui/WindowServices.h"
#include "world/Mobile.h"
#include "world/View.h"
#include "graphics/BackBuffer.h"
#include "world/Items.h"
#include "world/Picking.h"
#include "world/Tiledata.h"
#include "world/WorldLists.h"
#include "world/WorldObject.h"

#include <cstdlib>
#include <map>
#include <vector>

namespace {

constexpr int32_t kNameBarFrameArt = 9400;
constexpr int32_t kTargetCursorKind = 19;
constexpr int32_t kNormalCursorKind = 17;

bool g_shown = false;
std::map<uint32_t, NameBarGump*> g_bars;
// Gump id to master id; g_positions below is keyed by the master, so ids with the same master
// share one position.
std::map<int32_t, int32_t> g_masters;
std::map<int32_t, SavedGumpPosition> g_positions;

// An object qualifies if it is movable, a mobile or a container, has no parent, and its screen
// rectangle touches the game area. The graphic tests apply to non-mobiles alone.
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
    // The edges are inclusive and match those in TrackObject, so a bar made here is not ended at
    // once by the first tracking. With scrollX 1000 and an area 800 wide, a right edge of 1000 or
    // a left edge of 1800 still counts.
    const WorldRect& r = item->m_screenRect;
    return r.right >= scrollX && r.left <= scrollX + GetGameAreaWidth() && r.bottom >= scrollY &&
           r.top <= scrollY + GetGameAreaHeight();
}

// Must run before the insertion. An existing key is only overwritten, so nothing is evicted for
// it; for a new key in a full map the smallest key goes, whatever its age.
template <typename Map, typename Key>
void MakeRoom(Map& map, const Key& key)
{
    if (map.size() >= kMaxSavedGumpPositions && map.find(key) == map.end())
        map.erase(map.begin());
}

} // namespace

NameBarGump::NameBarGump(WorldObject* object)
{
    SetOwner(object);
    m_width = kNameBarWidth;
    m_height = kNameBarHeight;
    m_stride = kNameBarWidth;
    // Without a live object the bar still gets its frame, but keeps serial 0 and asks for no name.
    if (object == nullptr || !IsValidObject(object)) {
        DrawFrame();
        return;
    }
    object->m_nameBar = this;
    if (object->IsServerObject())
        serial = static_cast<Item*>(object)->Serial();
    if (object->IsMobile()) {
        m_frameHue = GetNotorietyHue(static_cast<const Mobile*>(object));
        DrawFrame();
        // The answer comes through HandleNameReply, which searches g_bars, so the creator has to
        // register the bar under its serial for the name to appear.
        SendPacket(BuildNameRequest(serial));
    } else {
        DrawFrame();
        if (object->IsServerObject())
            SetText(static_cast<Item*>(object)->GetTileName());
    }
}

NameBarGump::~NameBarGump()
{
    // The object may already point to a newer bar, so its link is cleared only if it still names
    // this one.
    if (Item* object = FindObjectBySerial(serial); object != nullptr && object->m_nameBar == this)
        object->m_nameBar = nullptr;
    RemoveNameBar(serial, this);
}

void NameBarGump::DrawFrame()
{
    PixelBlock frame(kNameBarWidth, kNameBarHeight);
    DrawGumpFrame(kNameBarFrameArt, frame, true);
    if (m_frameHue > 0) {
        // The hue pass reads from this copy and writes into the frame, keeping source and
        // destination apart.
        std::vector<uint16_t> plain = frame.pixels;
        int32_t saved = CurrentHue;
        // The frame hue counts from 1, with 0 meaning unhued, while CurrentHue counts from 0: hue
        // 5 is drawn as 4. CurrentHue is global, so the old value is put back afterwards.
        CurrentHue = m_frameHue - 1;
        SpanHueOpaque(frame.pixels.data(), plain.data(), static_cast<int32_t>(plain.size()));
        CurrentHue = saved;
    }
    uint16_t* pixels = GumpBlockPixels(EnsureImageBlock(0, kNameBarWidth, kNameBarHeight));
    if (pixels != nullptr)
        CopyPixelRows(kNameBarHeight, kNameBarWidth, pixels, frame.pixels.data(), m_stride, kNameBarWidth);
}

void NameBarGump::SetText(std::string_view name)
{
    std::u16string text(name.begin(), name.end());
    // Where char is signed, a byte such as 0xE9 widens to 0xFFE9; going through unsigned char
    // brings it back to 0x00E9.
    for (char16_t& c : text)
        c = static_cast<char16_t>(static_cast<unsigned char>(c));
    int32_t saved = SetUnicodeFont(1);
    int32_t w = 0, h = 0, baseline = 0;
    GetUnicodeTextExtent(text.c_str(), &w, &h, &baseline);
    // Four characters before the end give way to "...", one at a time, until the name fits.
    while (w > kNameBarWidth - 5 && text.size() >= 5) {
        // Each pass is one character shorter: "abcdefgh" becomes "abcd...", then "abc...", and so
        // on to "a...", whose length of 4 ends the loop even if it is still too wide.
        text = text.substr(0, text.size() - 4) + u"...";
        GetUnicodeTextExtent(text.c_str(), &w, &h, &baseline);
    }
    // Repainting the frame wipes the previous name before the new one is drawn over it.
    DrawFrame();
    uint16_t* pixels = GumpBlockPixels(ImageBlock(0));
    if (pixels != nullptr) {
        ScreenRect clip{0, 0, kNameBarWidth, kNameBarHeight};
        DrawUnicodeText(pixels, m_stride, text.c_str(), (kNameBarWidth - w) / 2, (kNameBarHeight - h) / 2 + baseline + 1,
                        0x7FFF, clip);
    }
    SetUnicodeFont(saved);
    m_text = std::move(text);
}

WorldObject* NameBarGump::Object()
{
    Item* object = FindObjectBySerial(serial);
    if (object == nullptr)
        m_ending = true;
    return object;
}

void NameBarPlace(const WorldRect& r, int32_t scrollX, int32_t scrollY, int32_t viewX, int32_t viewY, int32_t& x,
                  int32_t& y)
{
    // The middle of the object less half a bar, moved from world to screen pixels: left 100 and
    // right 144 give 122 - 71 = 51, before scroll and view corner are applied.
    x = (r.left + r.right) / 2 - kNameBarWidth / 2 - scrollX + viewX;
    y = r.top - kNameBarHeight - scrollY + viewY;
}

namespace {
// The game area's corner is the fallback; a live map gump's screen position replaces it.
void ViewCorner(int32_t& x, int32_t& y)
{
    x = GameAreaCorner.x;
    y = GameAreaCorner.y;
    if (Gump* view = GetMapGump(); view != nullptr && IsValidObject(view))
        GetGumpScreenPosition(view, x, y);
}
} // namespace

bool NameBarGump::TrackObject()
{
    // Ending is final: a bar once marked is not revived when its object comes back into view.
    if (m_ending)
        return false;
    WorldObject* object = Object();
    if (object == nullptr)
        return false;
    const WorldRect& r = object->m_screenRect;
    int32_t scrollX = 0, scrollY = 0;
    GetViewScroll(scrollX, scrollY);
    if (r.right < scrollX || r.left > scrollX + GetGameAreaWidth() || r.bottom < scrollY ||
        r.top > scrollY + GetGameAreaHeight()) {
        m_ending = true;
        return false;
    }
    int32_t viewX = 0, viewY = 0, x = 0, y = 0;
    ViewCorner(viewX, viewY);
    NameBarPlace(r, scrollX, scrollY, viewX, viewY, x, y);
    if (x != m_x || y != m_y)
        MoveGumpTo(this, x, y, 1, nullptr, 0);
    return true;
}

void NameBarGump::Update()
{
    // The bar follows its object before the frame repaints, so the places it leaves and takes are
    // in that frame's repaint.
    TrackObject();
}

void NameBarGump::SaveBackground(const ScreenRect& clip)
{
    // The bar follows its object before what lies under it is saved, never while it draws: a bar
    // moved by its draw stood on pixels no save covered, and its picture stayed on the ground
    // after the frame (streaks behind every walker, scrolling with the ground).
    if (TrackObject())
        Gump::SaveBackground(clip);
}

void NameBarGump::Draw(const ScreenRect& clip)
{
    // Drawn where the save above left it, also when it moved just now: a bar over a walking
    // mobile moves in nearly every frame, and waiting for a frame in which it stood still left a
    // busy town with no name bars at all.
    if (m_ending || Object() == nullptr)
        return;
    Gump::Draw(clip);
}

// Click states: 0 none, 1 first press seen, 2 second press seen. The time is taken at the first
// press only, and the press point is kept for the drag test and the delayed click.
void NameBarGump::OnLeftButtonDown(int32_t x, int32_t y)
{
    m_pressed = true;
    if (m_clickState == 1) {
        m_clickState = 2;
    } else {
        m_clickState = 1;
        m_firstClick = platform::GetTickCount();
    }
    m_pressX = x;
    m_pressY = y;
}

void NameBarGump::ClickAction(int32_t, int32_t)
{
    WorldObject* object = Object();
    if (object == nullptr)
        return;
    if (GetCursorKind() == kTargetCursorKind)
        TargetObject(object);
    else
        GetContextMenus().Request(serial);
}

void NameBarGump::OnLeftButtonUp(int32_t x, int32_t y)
{
    BringToFront(0);
    // Clearing this before the tick runs lets OnMouseTick tell a finished click from a button
    // still held.
    m_pressed = false;
    SetCaptureGump(nullptr);
    if (m_dragging) {
        m_dragging = false;
    } else if (m_clickState == 2) {
        m_clickState = 0;
        if (WorldObject* object = Object())
            DoubleClickObject(object);
    } else if (m_clickState == 0 || GetCursorKind() == kTargetCursorKind) {
        m_clickState = 0;
        ClickAction(x, y);
    }
}

void NameBarGump::OnRightButtonUp(int32_t, int32_t)
{
    SetCaptureGump(nullptr);
    // The bar is only hidden and marked here; it stays allocated and in g_bars until it is
    // deleted.
    m_ending = true;
    m_visible = 0;
}

void NameBarGump::OnMouseOver(int32_t, int32_t)
{
    SetCursorKind(IsTargetCursorUp() ? kTargetCursorKind : kNormalCursorKind);
}

void NameBarGump::OnMouseDrag(int32_t x, int32_t y)
{
    if (!m_pressed || m_clickState != 1 || m_dragging)
        return;
    // Either axis is enough to start a drag, and it takes more than 4 pixels: pressed at x 50, 54
    // is still a click and 55 tears off.
    if (std::abs(x - m_pressX) <= 4 && std::abs(y - m_pressY) <= 4)
        return;
    m_dragging = true;
    // Leaving state 1 keeps the tick from treating the same press as a click or a second tear-off.
    m_clickState = 0;
    if (WorldObject* object = Object())
        TearOffStatusGump(object);
}

void NameBarGump::OnMouseTick()
{
    if (m_clickState != 1 || platform::GetTickCount() - m_firstClick < platform::GetDoubleClickTime())
        return;
    m_clickState = 0;
    // A button held for the whole double-click time counts as a drag even without movement; a
    // released one becomes the single click.
    if (m_pressed) {
        if (!m_dragging) {
            m_dragging = true;
            if (WorldObject* object = Object())
                TearOffStatusGump(object);
        }
        return;
    }
    ClickAction(m_pressX, m_pressY);
}

void HandleNameReply(std::span<const uint8_t> packet)
{
    PacketReader r(packet);
    uint32_t serial = r.U32();
    std::string_view name = r.FixedText(30);
    // A packet too short for both fields is dropped before its serial or name is used.
    if (!r.ok())
        return;
    if (NameBarGump* bar = FindNameBar(serial))
        bar->SetText(name);
}

void RegisterNameBarPackets() { SetPacketHandler(PacketId::Name, HandleNameReply); }

void TrackAllNameBars()
{
    for (auto& [serial, bar] : g_bars)
        if (IsValidObject(bar))
            bar->TrackObject();
}

bool AreNameBarsShown() { return g_shown; }
int32_t NameBarCount() { return static_cast<int32_t>(g_bars.size()); }

namespace {
class AllNameBars final : public NameBarsDisplay {
public:
    bool Shown() const override { return AreNameBarsShown(); }
    void Hide() override { ShowAllNameBars(false); }
    void Follow() override { TrackAllNameBars(); }
};
} // namespace

void ShowAllNameBars(bool show)
{
    static AllNameBars display;
    // Done before the early return, so a call that changes nothing registers the display too. The
    // object is static, so the pointer stays good.
    SetNameBarsDisplay(&display);
    if (show == g_shown)
        return;
    g_shown = show;
    if (!show) {
        // Each destructor calls RemoveNameBar, which would erase from the map being walked; after
        // the swap it searches the emptied g_bars instead.
        std::map<uint32_t, NameBarGump*> bars;
        bars.swap(g_bars);
        for (auto& [serial, bar] : bars)
            if (IsValidObject(bar))
                delete bar;
        return;
    }
    int32_t scrollX = 0, scrollY = 0;
    GetViewScroll(scrollX, scrollY);
    int32_t viewX = 0, viewY = 0;
    ViewCorner(viewX, viewY);
    int32_t made = 0;
    for (Item* item = WorldObjectList.head; item != nullptr && made < kMaxNameBars; item = item->m_worldNext) {
        if (!IsValidObject(item) || !WantsNameBar(item, scrollX, scrollY))
            continue;
        auto* bar = new NameBarGump(item);
        // Placed directly before attaching, so the bar enters the gump tree already over its
        // object.
        NameBarPlace(item->m_screenRect, scrollX, scrollY, viewX, viewY, bar->m_x, bar->m_y);
        AttachGump(bar, nullptr);
        // The slot takes the new bar before the older one is deleted; the older destructor then
        // finds a different pointer under the serial and leaves the entry alone.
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
// Looks up one step only: a master that is itself mapped is not followed further. An unmapped id
// is its own master.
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
    // Coordinates are narrowed to 16 bits. An id never saved reads back as -1, -1 from
    // GetSavedGumpPosition.
    g_positions[key] = {static_cast<int16_t>(x), static_cast<int16_t>(y), -1};
}

SavedGumpPosition GetSavedGumpPosition(int32_t id)
{
    auto found = g_positions.find(MasterOf(id));
    return found != g_positions.end() ? found->second : SavedGumpPosition{};
}

namespace {
std::map<uint32_t, std::pair<int32_t, int32_t>> g_windowPlaces;
} // namespace

void ClearSavedGumpPositions()
{
    g_masters.clear();
    g_positions.clear();
    g_windowPlaces.clear();
}

void RememberWindowPlace(uint32_t serial, int32_t x, int32_t y)
{
    if (serial == 0)
        return;
    // A long session meets many objects: past a few hundred places one makes room.
    if (g_windowPlaces.size() >= 256 && g_windowPlaces.find(serial) == g_windowPlaces.end())
        g_windowPlaces.erase(g_windowPlaces.begin());
    g_windowPlaces[serial] = {x, y};
}

bool RecallWindowPlace(uint32_t serial, int32_t& x, int32_t& y)
{
    auto found = g_windowPlaces.find(serial);
    // On failure x and y are left as the caller set them.
    if (serial == 0 || found == g_windowPlaces.end())
        return false;
    x = found->second.first;
    y = found->second.second;
    return true;
}
