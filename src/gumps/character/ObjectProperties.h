// Object property lists: the bounded cache of each serial's name and properties (localized
// message numbers with their arguments), the batched requests sent from the game tick, the
// revision notices (0xDC, 0xBF 0x10) and replies (0xD6), the title and tooltip texts built from
// a list, and the item-properties window that shows them for the hovered or clicked object.
// Main thread only.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

class WorldObject;

inline constexpr size_t kPropertyCacheBound = 20000;
inline constexpr size_t kPropertyEvictionBlock = 2000;
inline constexpr int32_t kPropertyRequestsInFlight = 15;
inline constexpr uint32_t kPropertyRequestTimeout = 1500;

struct PropertyEntry {
    uint32_t number = 0;
    std::u16string text; // TAB-separated arguments
};
struct PropertyList {
    std::vector<PropertyEntry> entries;
    int32_t revision = 0;
    uint8_t state = 0; // 0 filled by a reply, 4 a placeholder to ask for again
};

// --- The cache and the requests.
bool IsPropertyListStale(uint32_t serial, int32_t revision);
void AddProperty(uint32_t serial, int32_t revision, uint32_t number, std::u16string_view text);
bool IsPropertyPlaceholder(uint32_t serial);
void ForgetPropertyList(uint32_t serial);
void FlushPendingPropertyRequests();
void QueuePropertyPlaceholders();
void QueuePropertyRequest(uint32_t serial);
void DropPropertyList(uint32_t serial);
void PropertyListComplete(uint32_t serial);
void TrimPropertyCache(size_t count);
int32_t PropertyCount(uint32_t serial);
const PropertyList* FindPropertyList(uint32_t serial);
// tests only: lets a test read what the program keeps.
size_t PropertyCacheSize();
// tests only: lets a test read what the program keeps.
size_t PendingPropertyRequestCount();
// tests only: lets a test read what the program keeps.
bool IsBatchedPropertyRequests();
// Empties the requests and the cache (the held item's list stays): login confirmation.
void ResetPropertyCaches();

// --- Texts.
void FormatPropertyTitle(uint32_t serial, std::u16string& out, bool centre, bool keepAmount);
void BuildPropertyTooltip(uint32_t serial, std::u16string& out, bool centre, bool quiet);

// --- Packets.
void HandlePropertyRevision(uint32_t serial, int32_t revision, bool batched);
// 0xDC: u32 serial, u32 revision.
void HandleItemRevision(std::span<const uint8_t> packet);
// 0xD6 reply: u16 (above 1 ignored), u32 serial, u8, u8, u32 revision, records to a number 0.
void HandleObjectProperties(std::span<const uint8_t> packet);
// 0xBF 0x10: the revision form with the properties feature (bit 5 or an EditServer), else the
// localized item description.
void HandlePropertyOrItemText(std::span<const uint8_t> body);
void RegisterObjectPropertyHandlers();

// 0xDB: the record appended to "translog.txt" (valid false, and nothing, unless the marker is
// 187); the handler appends it with one write.
std::string FormatTransferLog(std::span<const uint8_t> packet, bool* valid);
void HandleTransferLog(std::span<const uint8_t> packet);

// The item-properties window as the property lists see it: told of each list that arrives
// whole, and asked whether a stale list of an object on the ground is forgotten rather than
// asked for again (its Single Click mode). The window sets it when it first keeps its state;
// until then it shows nothing and is not in that mode.
class ItemPropsListener {
public:
    virtual void OnPropertyListComplete(uint32_t serial) = 0;
    virtual bool ForgetsStaleListsOnTheGround() const = 0;

protected:
    ~ItemPropsListener() = default;
};
void SetItemPropsListener(ItemPropsListener* listener);

// --- The item-properties window.
// The window's current mode (0 At Icon, 1 Always Up, 2 Follow Mouse, 3 Single Click).
int32_t GetItemPropsMode();
// The serial the window shows (0 none); whether it is open (not collapsed).
uint32_t GetShownPropsSerial();
// tests only: lets a test read what the program keeps.
bool IsItemPropsOpen();
// The window's body as last shown.
// tests only: tests reach this step alone; the program reaches it inside a larger one or through a sibling.
const std::u16string& ItemPropsBody();
// Per frame: the pending hover opens the window after 400 ms; mode 3 closes it at its time.
void ItemPropsTick();
void UpdateItemPropsGump(bool keepPlacement);
// Entering the world: the window exists from then on.
void CreateItemPropsGump();
