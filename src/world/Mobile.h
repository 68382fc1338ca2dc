// Mobiles (characters and creatures) and the player's own mobile.
//
// A mobile is a container whose graphic is its body; it lives in the mobile list from
// construction to destruction and holds worn items in 30 layer slots. Mobiles are allocated
// one by one and deleted by Release; the destructor releases what they wear.
#pragma once

#include "world/Items.h"

struct ScreenRect;
#include <array>
#include <map>

struct TrackedEntry;

inline constexpr int32_t kMobileLayers = 30;
inline constexpr int32_t kDefaultUpdateRange = 18;

// What a worn layer shows: read from its item, or from the compact record a crowd mobile keeps
// in its place until something asks for the item itself.
struct WornLook {
    bool worn = false;
    uint16_t graphic = 0;
    uint16_t hue = 0;
    uint16_t drawnGraphic = 0;
};

// A worn item a mobile's record brought, kept as its fields until the item is needed: the
// serial index finds it, and the lookup makes it as the record would have.
// Only the first m_wornRecordCount of a mobile's records are set: the rest are left unwritten.
struct WornRecord {
    uint32_t serial;
    uint16_t graphic; // as the record gave it (15 bits)
    uint16_t hue;     // normalized
    uint16_t drawnGraphic;
    uint8_t layer;
    uint8_t kind; // the class the record's graphic asked for when it came (WornItemKind)
};
enum WornItemKind : uint8_t { kWornPlain = 0, kWornContainer = 1, kWornSpellbook = 2 };
inline constexpr int32_t kMaxWornRecords = 12;

// What a made item shows on its layer; nothing for null.
inline WornLook LookOfItem(const Item* item)
{
    if (item == nullptr)
        return {};
    return {true, item->m_graphic, item->m_hue, item->m_drawnGraphic};
}

struct MovementQueueEntry {
    int16_t x = 0;
    int16_t y = 0;
    int16_t z = 0;
    uint16_t body = 0;
    uint8_t direction = 0;
    uint8_t serverFlags = 0;
};

class Mobile : public ContainerItem {
public:
    // inWorldList is false only for the player, which lookup finds on its own.
    Mobile(uint32_t serial, int32_t body, int32_t graphicOffset, bool inWorldList = true);
    ~Mobile() override;
    // Mobiles come and go with the packets of a crowded place: the memory of released ones is
    // kept for the next ones (the player's, of another size, comes from the heap).
    static void* operator new(size_t size);
    static void operator delete(void* block, size_t size);

    bool IsMobile() const override { return true; }
    bool IsContainer() const override { return true; }
    bool IsMovable() const override { return false; }
    // Where range tests count the mobile: the last step it has queued, else where it stands.
    void GetRangePosition(int32_t& x, int32_t& y) const
    {
        x = m_x;
        y = m_y;
        if (m_moveQueueCount > 0 && m_moveQueueCount <= 4) {
            x = m_moveQueue[m_moveQueueCount - 1].x;
            y = m_moveQueue[m_moveQueueCount - 1].y;
        }
    }
    bool IsDeadBody() const override;
    uint32_t GetTileFlags() const override { return 0; }
    int32_t GetHeight() const override { return 15; }
    int32_t GetTileValue3() const override { return 1; }
    int32_t GetArtImageId() const override;
    void GetScreenPoint(int32_t& x, int32_t& y) const override;
    bool IsCulled() const override;
    // Drawn from animation frames (world/MobileDrawing.cpp); seated mobiles by the seated pose.
    void ComputeScreenRect() override;
    void Draw(const DrawContext& context) override;
    // The point overhead texts hang from: (X, G - step offset y).
    void GetAnchor(int32_t& x, int32_t& y) const override;

    // The rectangle ComputeScreenRect would store (the overhang and effect margins are stored).
    virtual void GetFramePosition(WorldRect& out);
    // The seated pose's colour under world point (x, y), 0 when none (the mobile must be seated).
    virtual int32_t HitTestSeated(int32_t x, int32_t y);
    virtual int32_t GetServerActionFrame() const { return m_actionPlaying ? m_actionFrame : -1; }
    // The altitude the mobile is drawn at along its step.
    virtual int32_t StepDrawZ();
    // The footstep sounds of the frame the mobile shows.
    void UpdateIdleAction();
    virtual bool IsNotInnocent() const;
    virtual bool IsNotCriminalRange() const;
    // Stores the value as received and repaints the mobile.
    virtual void SetNotoriety(int32_t notoriety);
    // The value modulo 100 (a value of 100 or more also switches the criminal warning's text).
    int32_t GetNotoriety() const;
    // The walking or running frames of one step of the body (at least 1), more when falling.
    int32_t FramesPerStep() const;
    // Whether the mobile's frames (body and worn layers) cover world point (x, y).
    bool HitTestFrames(int32_t x, int32_t y);

    // Starts a server-requested action (the animation ticker steps it).
    void PlayServerAction(int32_t action, int32_t frameCount, int32_t delay, int32_t repeatCount, bool backward,
                          bool bounce);
    void StopServerAnimation();
    // The death packet: marks the serial, records the corpse and plays the death action.
    void StartDeath(uint32_t corpseSerial, bool pose);
    void SetDeadFlag(int32_t dead);
    // The screen point (X, Y) frames are drawn at: the map position with the step offsets.
    virtual void GetDrawAnchor(int32_t& x, int32_t& y) const;
    // The seated variants (world/MobileSeated.cpp).
    virtual void ComputeSeatedRect();
    virtual void DrawSeated(const DrawContext& context);

    // Puts an item on a layer slot (0..29) and makes the mobile its holder; null clears the
    // slot. False for a bad layer.
    bool SetLayerItem(int32_t layer, Item* item);
    // Makes the layer's item first when it is still a compact record.
    Item* GetLayerItem(int32_t layer) const;
    // What the layer shows, without making its item: drawing, rectangles, frame choice and hit
    // tests read this, so a crowd is drawn without its worn items made.
    WornLook LookAt(int32_t layer) const
    {
        if (layer < 0 || layer >= kMobileLayers)
            return {};
        if (const Item* item = m_layers[layer])
            return LookOfItem(item);
        if ((m_wornRecordLayers >> layer & 1u) == 0)
            return {};
        const WornRecord& record = m_wornRecords[m_wornRecordOf[layer]];
        return {true, static_cast<uint16_t>(record.graphic & 0x3FFF), record.hue, record.drawnGraphic};
    }
    // Keeps a worn item of the record as its fields (see WornRecord); false when there is no
    // room, and the caller makes the item. The caller has checked that it qualifies.
    bool KeepWornRecord(uint32_t serial, uint16_t graphic, uint16_t hue, uint8_t layer, WornItemKind kind = kWornPlain);
    // Makes every compact worn item, in record order, each as the record would have made it;
    // afterwards the mobile holds only items.
    void MakeWornItems();
    bool HasWornRecords() const { return m_wornRecordCount != 0; }

    Mobile* m_mobileNext = nullptr;
    Mobile* m_mobilePrev = nullptr;
    Item* m_layers[kMobileLayers] = {};
    // The worn items kept as records (their layers hold no item), in record order, a bit per
    // layer they take and, for each such layer, its record's index.
    uint32_t m_wornRecordLayers = 0;
    uint8_t m_wornRecordCount = 0;
    uint8_t m_wornRecordOf[kMobileLayers];
    WornRecord m_wornRecords[kMaxWornRecords];
    // Set as the mobile goes: every slot is empty and stays so, and its worn items leave without
    // looking through the slots for themselves.
    bool m_undressed = false;
    int32_t m_stepFramesLeft = 0;
    int32_t m_walkFrame = 0;
    int32_t m_running = 0;
    int32_t m_standing = 0;
    int32_t m_lastActivity = 0;
    int32_t m_war = 0;
    MovementQueueEntry m_moveQueue[4];
    int16_t m_stepFromX = 0;
    int16_t m_stepFromY = 0;
    int16_t m_stepFromZ = 0;
    int32_t m_moveQueueCount = 0;
    int32_t m_stepOffsetX = 0;
    int32_t m_stepOffsetY = 0;
    int32_t m_drawZ = 0;
    int32_t m_mounted = 0;
    int32_t m_falling = 0;
    int32_t m_fallHeight = 0;
    int32_t m_handsFull = 0;
    // Server-requested action (animation ticker).
    int32_t m_actionPlaying = 0;
    int32_t m_actionFrame = 0;
    int32_t m_actionFrameCount = 0;
    int32_t m_action = 0;
    int32_t m_actionTicks = 0;
    int32_t m_actionDelay = 0;
    int32_t m_actionBackward = 0;
    int32_t m_actionBounce = 0;
    int32_t m_actionRepeatCount = 0;
    int32_t m_actionRepeatIndex = 0;
    TrackedEntry* m_trackedEntry = nullptr;
    WorldObject* m_attachedEffects = nullptr;
    WorldObject* m_effectChain = nullptr;
    int32_t m_effectMarginX = 0;
    int32_t m_effectMarginY = 0;
    int32_t m_actionListIndex = -1;
    Gump* m_tradeGump = nullptr;
    int32_t m_notoriety = 0;
    int32_t m_deathPending = 0;
    // Vital statistics as the server last sent them (16-bit values). Walking reads the stamina
    // pair: at 1 or less the player walks, and below its maximum it cannot push through mobiles;
    // before any report the player may run and is not pushed.
    int32_t m_hits = 0;
    int32_t m_maxHits = 0;
    int32_t m_mana = 0;
    int32_t m_maxMana = 0;
    int32_t m_stamina = 10;
    int32_t m_maxStamina = 0;
    int32_t m_dead = 0;
    // Read by the inventory gumps.
    uint8_t m_healthBarStates = 0; // bit 0 poison, bit 1 yellow
    Gump* m_statusGump = nullptr;
    // The second status gump of the mobile (the first slot taken).
    Gump* m_secondStatusGump = nullptr;
    // The server's status flags (0x16, 0x17): type -> value; types 1 and 2 colour the bars.
    std::map<uint16_t, uint8_t> m_statusFlags;
    Gump* m_paperdoll = nullptr;
    int32_t m_frameOffset = 0;
    // The ground line G: the screen row of the mobile's foot point (set by the rectangle).
    int32_t m_groundLine = 0;

    // The forced hue of the mobile's draw (0 none) and whether it was marked.
    virtual uint16_t ForcedHue(bool* marked) const;

protected:
    // Takes the compact records out of the serial index, with no other work: no item was made.
    void DropWornRecords();

    // The rectangle of the frames at the draw anchor; false when the body frame is missing.
    bool ComputeFrameRect(WorldRect& out);
    void DrawFrames(const DrawContext& context, int32_t x, int32_t y);
    // The effects fixed on the mobile: their art widens the rectangle where it is wider or taller
    // (half the excess on each side, kept in the effect margins, which start again from 0), and
    // is drawn centred on the mobile's screen rectangle.
    void WidenForAttachedEffects(WorldRect& rect);
    void DrawAttachedEffects(const ScreenRect& clip) const;
};

class PlayerMobile : public Mobile {
public:
    PlayerMobile(uint32_t serial, int32_t body, int32_t graphicOffset);
    ~PlayerMobile() override;

    bool IsPlayer() const override { return true; }
    bool IsNotInnocent() const override { return true; }
    bool IsNotCriminalRange() const override { return true; }
    bool IsInRange(int32_t, int32_t, int32_t) const override { return true; }
    void SetNotoriety(int32_t notoriety) override;
    void GetDrawAnchor(int32_t& x, int32_t& y) const override;
    void GetAnchor(int32_t& x, int32_t& y) const override;
    int32_t StepDrawZ() override;
    // The first non-zero walk key, its slot emptied; 0 when none is left.
    uint32_t TakeWalkKey();
    // The walk keys under the general-information packet's names: the first empty slot (nothing
    // when all five are used), slot index 0..4 (others ignored), and TakeWalkKey.
    void AddTrackedSerial(uint32_t key);
    void SetTrackedSerial(uint32_t key, int32_t index);
    // tests only: tests reach this step alone; the program reaches it inside a larger one or through a sibling.
    uint32_t TakeTrackedSerial() { return TakeWalkKey(); }
    // The player is culled only when not placed: the roof cut is there to show it.
    bool IsCulled() const override { return m_placed == 0; }

    int32_t GetUpdateRange() const { return m_updateRange; }
    void SetUpdateRange(int32_t range) { m_updateRange = static_cast<uint8_t>(range); }
    void ResetUpdateRange() { m_updateRange = kDefaultUpdateRange; }

    int32_t m_unknown[4] = {-1, -1, -1, -1};
    uint8_t m_state[32] = {};
    int32_t m_following = 0;
    uint32_t m_followSerial = 0;
    // The walk keys the server hands out (0 = empty slot); each walk request spends one.
    uint32_t m_walkKeys[5] = {};
    uint8_t m_updateRange = kDefaultUpdateRange;
    uint8_t m_riding = 0;
    int32_t m_tithingPoints = 0;
    int32_t m_strength = 0;
    uint32_t m_highlightSerial = 0;
    Gump* m_highlightGump = nullptr;
    // The strength, dexterity and intelligence last reported (-1 before the first status).
    int32_t m_rememberedStats[3] = {-1, -1, -1};
    int32_t m_seasonResetValue = 0;

    uint16_t ForcedHue(bool* marked) const override;
};

// The hue of a notoriety value (1..7), 0 for anything else.
uint16_t GetNotorietyHue(int32_t notoriety);
uint16_t GetNotorietyHue(const Mobile* mobile);
// The equipment animation id of the object's graphic, or -1 for null.
int32_t GetItemAnimId(const StaticObject* object);
// The equipment layer order: 25 layer numbers in drawing order (first at the back); 25 stands
// for nothing and is skipped wherever it stands. The paperdoll builds it from the worn items;
// the mobile drawing keeps its own per-direction orders and asks only IsLayerHidden.
inline constexpr int32_t kLayerOrderLength = 25;
using LayerDrawOrder = std::array<uint8_t, kLayerOrderLength>;
// tests only: tests reach this step alone; the program reaches it inside a larger one or through a sibling.
const LayerDrawOrder& DefaultLayerOrder();
// The order for the worn items of a mobile's 30 layer slots (null slots are empty).
void BuildLayerOrder(LayerDrawOrder& order, Item* const* items);
void BuildLayerOrder(LayerDrawOrder& order, const Mobile& mobile);
// Moves layer a to directly after layer b, the others keeping their relative order; nothing
// when either is missing.
void MoveLayerAfter(LayerDrawOrder& order, int32_t a, int32_t b);
// True when another worn item covers the layer (a robe on 22 covers 13 and 19, some hoods the
// hair, leg armour the shoes, and so on): the mobile drawing and the paperdoll skip such layers.
bool IsLayerHidden(int32_t layer, Item* const* items);
bool IsLayerHidden(int32_t layer, const Mobile& mobile);

// The player's war flag and death, for war mode (a remembered flag while there is no player).
bool IsPlayerDeadBody();
bool GetPlayerWarFlag();
// Sets the flag and re-places the player in the cell grid so that it sorts and redraws.
void ApplyPlayerWarFlag(bool war);
