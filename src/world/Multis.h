// Multis (houses and boats built from component records) and the cache of player house designs.
//
// A multi is one item whose graphic carries a multi id; its components are statics kept in a
// MultiComponentList on the item, each at an offset from it. They come from the multi data files
// ("multi.idx" / "multi.mul", 12-byte records) or, for houses the players design, from component
// lists the server sends, which MultiCache keeps across runs in "Multicache.dat" so that a known
// design need not be fetched again. Components are not placed when they are made: the multi is
// placed as a whole (PlaceMulti, MoveAll) and the range-checked list places and removes them by
// distance afterwards. Main thread only.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class Item;
class StaticObject;

inline constexpr int32_t kMultiRecordBytes = 12;

// One record of the multi data: graphic, offset from the multi item, flags (1 = a component).
struct MultiRecord {
    uint16_t graphic = 0;
    int16_t dx = 0;
    int16_t dy = 0;
    int16_t dz = 0;
    uint32_t flags = 0;
};

// One component of a player's house design.
struct MultiComponent {
    uint16_t graphic = 0;
    uint16_t hue = 0;
    int16_t dx = 0;
    int16_t dy = 0;
    int16_t dz = 0;
    bool operator==(const MultiComponent&) const = default;
};

struct MultiComponentNode {
    StaticObject* object = nullptr;
    int16_t dx = 0;
    int16_t dy = 0;
    int16_t dz = 0;
    MultiComponentNode* prev = nullptr;
    MultiComponentNode* next = nullptr;
};

// What the house designer's grid takes from a multi (it clears itself, then takes each piece).
class MultiDesignSink {
public:
    virtual ~MultiDesignSink() = default;
    virtual void Clear() = 0;
    virtual void AddComponent(int32_t dx, int32_t dy, int32_t dz, int32_t graphic) = 0;
};

class MultiComponentList {
public:
    explicit MultiComponentList(Item* owner) : owner(owner) {}
    // Clears the list (the components are released unless keepComponents).
    ~MultiComponentList();
    MultiComponentList(const MultiComponentList&) = delete;
    MultiComponentList& operator=(const MultiComponentList&) = delete;

    // Every component leaves the world and is placed again at (x + dx, y + dy, z + dz).
    void MoveAll(uint32_t xy, int32_t z);
    // MoveAll for a multi that stays at (xy, z) after a component came or went: a component out
    // of the world or away from its place is placed, one in place keeps its cell and is only
    // repainted. A list not yet moved into place is moved whole.
    void PlaceInPlace(uint32_t xy, int32_t z);
    // Releases the components (unless keepComponents) and frees the nodes; multi id -1, state 0.
    void Clear();
    // The node at offset (dx | dy << 16, dz) with the graphic, or null.
    MultiComponentNode* Find(uint32_t dxdy, int32_t dz, int32_t graphic) const;
    // Takes out the first node equal in graphic, hue and offsets; false when none is.
    bool Remove(const MultiComponent& component);
    // Takes out every node at the offset.
    void RemoveAt(uint32_t dxdy, int32_t dz);
    void SetKeepComponents(bool keep) { keepComponents = keep ? 1 : 0; }
    // Appends a node for an object at an offset.
    void Append(StaticObject* object, int32_t dx, int32_t dy, int32_t dz);
    int32_t Count() const;

    MultiComponentNode* first = nullptr;
    MultiComponentNode* last = nullptr;
    int32_t multiId = -1;
    int32_t keepComponents = 0;
    int32_t extent = 0; // the farthest component's tile distance from the item
    int32_t state = 0;  // 1 while being built or once moved into place
    Item* owner = nullptr;
    // Each change of the nodes (an append, a removal, a clear) gives the list a revision no list
    // had before (0: none yet); the revision before the last change and whether it was an
    // append let a reader that recorded the list tell that one node came at its end since.
    uint64_t revision = 0;
    uint64_t revisionBefore = 0;
    bool lastChangeAppended = false;

private:
    void Unlink(MultiComponentNode* node);
    void Changed(bool appended);
};

// Empties and deletes an item's multi component list; the components are released unless
// keepComponents (they are then released on their own as placed objects).
void ReleaseMultiComponents(MultiComponentList* list, bool keepComponents);
// How far a multi's components reach from its item, in tiles.
int32_t MultiExtent(const MultiComponentList* list);

// The whole records of a multi id's entry (bounded by the entry and the file); false when the
// entry is missing or empty.
bool GetMultiData(int32_t multiId, std::vector<MultiRecord>& records);
// Reads records from their bytes: little-endian from the data file, or in network order as
// the world-editing packet delivers them.
std::vector<MultiRecord> ParseMultiRecords(std::span<const uint8_t> bytes, bool networkOrder);
// The world-editing packet's records turned into host order, in a new buffer.
std::vector<uint8_t> ConvertMultiRecords(std::span<const uint8_t> bytes);

// Replaces the item's components by those of the multi data; false when the entry is missing.
bool BuildMultiFromData(int32_t multiId, Item* item);
// Replaces the item's components by a design's (keeping the multi id), then moves the item and
// the components into place.
void BuildMultiFromComponents(Item* item, std::span<const MultiComponent> components);
// One record into the item's list. The first record gives the item its own graphic; the others
// make a component only with flags 1. The component is not placed.
void AddMultiComponent(Item* item, int32_t dx, int32_t dy, int32_t dz, int32_t graphic, int32_t& extent,
                       bool isFirst, uint32_t flags, uint16_t hue);
// A multi item from the server: builds its components when it has none for this multi id and
// moves the whole into place (the item alone when there is no data).
void PlaceMulti(Item* item, uint32_t xy, int32_t z, int32_t multiId);

// The designs of player houses, most recently used first, at most "HouseCacheSize" of them.
struct MultiDesignEntry {
    int32_t useCount = 1; // +1 per lookup, up to kMaxDesignUses; -1 per save
    uint32_t serial = 0;
    int32_t revision = 0;
    int16_t x = 0;
    int16_t y = 0;
    int16_t z = 0;
    std::vector<MultiComponent> components;
};

namespace MultiCache {
inline constexpr int32_t kMaxDesignUses = 50;
// A design line count above this is damaged data.
inline constexpr int32_t kMaxDesignComponents = 16384;
inline constexpr uint32_t kLeastUsed = 0xFFFFFFFFu;

// The entry of the multi item with the serial, at the item's current position; a hit counts as
// a use and moves the entry to the front. Null when the item or the entry is missing.
MultiDesignEntry* Find(uint32_t serial);
// Adds an entry at the front or at the back, then evicts down to the limit.
void Insert(MultiDesignEntry entry, bool atFront);
// Removes the entry of the serial (at its item's position), or with kLeastUsed the least used
// one of the older entries.
void Evict(uint32_t serial);
void TrimToLimit();
// Rebuilds the multi item's components from its cached design.
void Restore(uint32_t serial);
// A local edit of a design: revision + 1, the component appended or the first equal one removed.
void AddComponent(uint32_t serial, const MultiComponent& component);
void RemoveComponent(uint32_t serial, const MultiComponent& component);
// "Multicache.dat" of the current character (or of the current folder): Save ages every entry by
// one use; Load replaces the cache by the file's entries.
void Save();
void Load();
// The file's text, and reading one (what Save and Load write and read).
std::string SaveToText();
void LoadFromText(std::string_view text);

void Clear();
int32_t Count();
int32_t Limit();
// The entries from the most recently used.
// tests only: tests reach this step alone; the program reaches it inside a larger one or through a sibling.
std::vector<const MultiDesignEntry*> Entries();
} // namespace MultiCache
