/*
 * Keeps tables of the items, containers and mobiles shown to the client, and answers drag, wear
 * and double-click packets from them. The tables have to be filled by the Register functions
 * first. A pick-up then puts one serial in the hand, and a drop or wear is accepted for that
 * serial only and empties the hand. The functions that give and take goods and gold change the
 * same item table, so a container opened later shows their result. A changed amount is sent with a
 * raised revision.
 */
#include "peer/DragAnswers.h"

#include "peer/WorldScript.h"

#include "fixtures/WorldWriters.h"

#include <algorithm>
#include <cstdio>
#include <map>

namespace peer {

namespace {

// One table for the whole process, made on first use. It is ordered by serial, which sets the
// order in which piles are listed, filled and spent.
std::map<uint32_t, DemoItem>& Items()
{
    static std::map<uint32_t, DemoItem> items;
    return items;
}
std::map<uint32_t, uint16_t>& Containers()
{
    static std::map<uint32_t, uint16_t> containers;
    return containers;
}
std::map<uint32_t, std::string>& Mobiles()
{
    static std::map<uint32_t, std::string> mobiles;
    return mobiles;
}
// The serial of the item in hand, 0 for an empty hand. There is one hand for the whole shard.
uint32_t& Held()
{
    static uint32_t held = 0;
    return held;
}

// A read past the end gives 0, so a short packet can be decoded before its size is checked.
uint32_t U32(const std::vector<uint8_t>& b, size_t at)
{
    if (at + 4 > b.size())
        return 0;
    return static_cast<uint32_t>(b[at]) << 24 | static_cast<uint32_t>(b[at + 1]) << 16 |
           static_cast<uint32_t>(b[at + 2]) << 8 | b[at + 3];
}
uint16_t U16(const std::vector<uint8_t>& b, size_t at)
{
    if (at + 2 > b.size())
        return 0;
    return static_cast<uint16_t>(b[at] << 8 | b[at + 1]);
}
std::vector<uint8_t> Refusal() { return PickUpRejectedPacket(0); }

// The tile list is built once and stays, so the returned pointer remains valid. nullptr means that
// the data set has no such graphic.
const fixtures::ItemTileDef* DemoTile(uint16_t graphic)
{
    static const std::vector<fixtures::ItemTileDef> tiles = fixtures::DemoItemTiles();
    for (const fixtures::ItemTileDef& tile : tiles)
        if (tile.graphic == graphic)
            return &tile;
    return nullptr;
}

// The item's amount changed: its property list is a new one.
std::vector<uint8_t> Revised(DemoItem& item)
{
    // The count must go up in the table itself, so item has to be a reference to its entry;
    // raising a copy would send the same revision again next time.
    ++item.revision;
    return ItemRevisionPacket(item.serial, item.revision);
}

} // namespace

// A serial that is already known is replaced as a whole, its revision included.
void RegisterDemoItem(const DemoItem& item) { Items()[item.serial] = item; }

// The pointer sees later changes to the item. It stays valid while others are added, but not after
// this item is erased or the table cleared.
const DemoItem* FindDemoItem(uint32_t serial)
{
    auto found = Items().find(serial);
    return found != Items().end() ? &found->second : nullptr;
}

std::string DemoItemName(uint16_t graphic, uint16_t amount)
{
    const fixtures::ItemTileDef* tile = DemoTile(graphic);
    if (tile == nullptr)
        return amount == 1 ? "item" : "items";
    // "%s%" adds its text for more than one; "%ves/f%" has the plural's text before the slash
    // and the single's after it.
    std::string out;
    const std::string& name = tile->name;
    for (size_t at = 0; at < name.size();) {
        const size_t open = name.find('%', at);
        const size_t close = open == std::string::npos ? std::string::npos : name.find('%', open + 1);
        // A '%' without a partner marks nothing: it and the rest of the name are copied as they
        // are.
        if (close == std::string::npos) {
            out += name.substr(at);
            break;
        }
        out += name.substr(at, open - at);
        const std::string mark = name.substr(open + 1, close - open - 1);
        const size_t slash = mark.find('/');
        // "loa%ves/f%" gives "loaves" for 2 and "loaf" for 1. Without a slash the whole mark is
        // the plural's and the single gets nothing. An amount of 0 takes the plural.
        out += amount != 1 ? mark.substr(0, slash) : slash == std::string::npos ? "" : mark.substr(slash + 1);
        at = close + 1;
    }
    return out;
}

bool IsDemoWearable(uint16_t graphic)
{
    const fixtures::ItemTileDef* tile = DemoTile(graphic);
    return tile != nullptr && (tile->flags & 0x400000) != 0;
}

void RegisterDemoWorldItems(const DemoWorld& world)
{
    // The ground items go out as 0x1A packets: their serial, amount and graphic are read back.
    for (const Bytes& packet : world.items) {
        uint32_t serial = U32(packet, 3);
        uint16_t graphic = U16(packet, 7);
        // The serial's top bit says that an amount follows the graphic; without it the item counts
        // as one. The bit is no part of the serial and is masked off for the table: 0xC0000001 is
        // stored as 0x40000001.
        uint16_t amount = (serial & 0x80000000u) != 0 ? U16(packet, 9) : 1;
        RegisterDemoItem({serial & 0x7FFFFFFFu, graphic, amount, 0});
    }
    // The last value sets stackable: of these contents only the graphic 0x0EED, the same as
    // kGoldGraphic below, can take a merge.
    for (const std::vector<Contained>* contents : {&world.chestContents, &world.backpackContents})
        for (const Contained& c : *contents)
            RegisterDemoItem({c.serial, c.graphic, c.amount, c.hue, c.container, c.x, c.y, c.graphic == 0x0EED});
    RegisterDemoContainer(world.chest, 60);
    RegisterDemoContainer(world.backpack, 60);
    RegisterDemoContainer(0x40000110, 61); // the bag in the backpack
    for (const Equipment& e : world.playerEquipment)
        RegisterDemoItem({e.serial, e.graphic, 1, e.hue});
    for (const auto& [serial, name] : world.names)
        RegisterDemoMobile(serial, name);
}

void RegisterDemoContainer(uint32_t serial, uint16_t gumpId) { Containers()[serial] = gumpId; }
void RegisterDemoMobile(uint32_t serial, const std::string& title) { Mobiles()[serial] = title; }

// The counters for new serials and places run on, so a serial handed out before the clearing is
// not given again after it.
void ClearDemoItems()
{
    Items().clear();
    Containers().clear();
    Mobiles().clear();
    Held() = 0;
}

Answers AnswerPickUp(const ClientPacket& packet)
{
    uint32_t serial = U32(packet.bytes, 1);
    // Seven bytes reach to the end of the amount at 5 and 6. A refusal leaves the hand as it was.
    if (packet.bytes.size() < 7 || Items().count(serial) == 0)
        return {Refusal()};
    Held() = serial;
    // Part of a pile in a container: the hand takes the amount asked for and the rest stays
    // where the pile lay under a serial of its own (the client has let go of the whole pile).
    DemoItem& item = Items()[serial];
    const uint16_t asked = U16(packet.bytes, 5);
    // No split is needed when the amount is 0 or covers the whole pile. A pile outside a container
    // is taken whole, whatever was asked.
    if (asked == 0 || asked >= item.amount || item.container == 0)
        return {};
    static uint32_t nextRest = 0x40000C00;
    // Copied before the amounts change, so the rest keeps the pile's place, container and hue.
    // Taking 30 of 100 leaves 70 under the new serial and 30 under the old one, which is in hand.
    DemoItem rest = item;
    rest.serial = nextRest++;
    rest.amount = static_cast<uint16_t>(item.amount - asked);
    rest.revision = 1;
    item.amount = asked;
    // Adding to a std::map moves no entries, so item is still valid for Revised below.
    RegisterDemoItem(rest);
    return {ContainerItemPacket({rest.serial, rest.graphic, rest.amount, rest.x, rest.y, rest.container, rest.hue}),
            ItemRevisionPacket(rest.serial, rest.revision), Revised(item)};
}

Answers AnswerDrop(const ClientPacket& packet)
{
    const std::vector<uint8_t>& b = packet.bytes;
    uint32_t serial = U32(b, 1);
    // Fourteen bytes reach to the end of the container serial at 10 to 13. The item must be the
    // one in hand, so a drop without a pick-up before it is refused.
    if (b.size() < 14 || serial != Held() || Items().count(serial) == 0)
        return {Refusal()};
    Held() = 0;
    const DemoItem& item = Items()[serial];
    uint16_t x = U16(b, 5), y = U16(b, 7);
    uint8_t z = b[9];
    uint32_t container = U32(b, 10);
    // The placed item's property revision follows it: one that changed while the item was in
    // hand (a split pile's) reached a client that does not ask about what it holds.
    if (container == 0xFFFFFFFF) {
        Items()[serial].container = 0; // a reopened container no longer lists it
        // x keeps its low 15 bits and y its low 14. z is signed: the byte 0xFB means -5.
        return {WorldItemPacket(serial, item.graphic, item.amount, x & 0x7FFF, y & 0x3FFF, static_cast<int8_t>(z),
                                item.hue),
                ItemRevisionPacket(serial, item.revision)};
    }
    // Onto a pile of the same kind: the piles merge where the pile lies.
    if (auto pile = Items().find(container); pile != Items().end() && Containers().count(container) == 0 &&
                                             pile->second.stackable && pile->second.graphic == item.graphic &&
                                             pile->second.hue == item.hue && pile->second.container != 0) {
        // The drop's target serial may name an item instead of a container. The merge needs a
        // stackable pile of equal graphic and hue that itself lies in a container; otherwise the
        // target is treated as a container.
        DemoItem& target = pile->second;
        target.amount = static_cast<uint16_t>(target.amount + item.amount);
        // item refers to the entry erased here, so its amount has to be added to the target first.
        Items().erase(serial);
        return {DeleteObjectPacket(serial),
                ContainerItemPacket({target.serial, target.graphic, target.amount, target.x, target.y,
                                     target.container, target.hue}),
                Revised(target)};
    }
    Contained placed;
    placed.serial = serial;
    placed.graphic = item.graphic;
    placed.amount = item.amount;
    placed.x = x == 0xFFFF ? 0 : x;
    placed.y = y == 0xFFFF ? 0 : y;
    placed.container = container;
    placed.hue = item.hue;
    // The place is kept in the table because AnswerDoubleClick builds a reopened container's
    // contents from it.
    DemoItem& moved = Items()[serial];
    moved.container = container;
    moved.x = placed.x;
    moved.y = placed.y;
    return {ContainerItemPacket(placed), ItemRevisionPacket(serial, moved.revision)};
}

Answers AnswerWear(const ClientPacket& packet)
{
    const std::vector<uint8_t>& b = packet.bytes;
    uint32_t serial = U32(b, 1);
    // Ten bytes hold the layer at 5 and the mobile's serial at 6 to 9.
    if (b.size() < 10 || serial != Held() || Items().count(serial) == 0)
        return {Refusal()};
    Held() = 0;
    DemoItem& item = Items()[serial];
    // A worn item lies in no container, so neither DemoItemsIn nor a reopened container lists it.
    item.container = 0;
    return {EquipItemPacket(serial, item.graphic, b[5], U32(b, 6), item.hue)};
}

constexpr uint16_t kGoldGraphic = 0x0EED;

// Serials the shard gives the things it makes (bought goods, new piles of gold).
uint32_t NextShardSerial()
{
    static uint32_t next = 0x40000E00;
    return next++;
}

// The order of the values matters: here the hue follows the container, while in DemoItem it comes
// before it.
Contained AsContained(const DemoItem& item)
{
    return {item.serial, item.graphic, item.amount, item.x, item.y, item.container, item.hue};
}

// A place in the container for the next new thing: a few rows of columns, round and round.
void PlaceNew(DemoItem& item)
{
    static uint32_t placed = 0;
    // Five columns 24 apart and three rows 20 apart: the first thing lies at 40, 70, the sixth at
    // 40, 90, and the sixteenth is back at 40, 70. The count is shared by all containers.
    item.x = static_cast<uint16_t>(40 + 24 * (placed % 5));
    item.y = static_cast<uint16_t>(70 + 20 * (placed / 5 % 3));
    ++placed;
}

// Returns copies, so a caller can change or erase entries while it walks the list. The item in
// hand is left out, because its entry still names the old container until it is dropped or worn.
std::vector<DemoItem> DemoItemsIn(uint32_t container)
{
    std::vector<DemoItem> out;
    for (const auto& [serial, item] : Items())
        if (item.container == container && serial != Held())
            out.push_back(item);
    return out;
}

uint32_t DemoGoldIn(uint32_t container)
{
    uint32_t gold = 0;
    for (const DemoItem& item : DemoItemsIn(container))
        gold += item.graphic == kGoldGraphic ? item.amount : 0;
    return gold;
}

// Spends the piles in order of serial: taking 150 from piles of 100 and 80 removes the first and
// leaves 30 in the second. If there is less gold than asked, all of it goes and nothing reports
// the shortfall; DemoGoldIn tells the sum beforehand.
Answers TakeDemoGold(uint32_t container, uint32_t amount)
{
    Answers out;
    for (const DemoItem& pile : DemoItemsIn(container)) {
        if (amount == 0)
            break;
        if (pile.graphic != kGoldGraphic)
            continue;
        const uint16_t taken = static_cast<uint16_t>(std::min<uint32_t>(amount, pile.amount));
        amount -= taken;
        Answers changed = TakeDemoItem(pile.serial, taken);
        out.insert(out.end(), changed.begin(), changed.end());
    }
    return out;
}

// Fills the piles that have room, then lays new ones of at most 65535. Giving 70000 to a pile of
// 65000 adds 535 to it and makes new piles of 65535 and 3930. An amount of 0 sends nothing.
Answers GiveDemoGold(uint32_t container, uint32_t amount)
{
    Answers out;
    for (const DemoItem& pile : DemoItemsIn(container)) {
        if (amount == 0)
            break;
        if (pile.graphic != kGoldGraphic || pile.amount == 0xFFFF)
            continue;
        // pile is a copy, so the growth has to be written to the table's own entry.
        DemoItem& grown = Items()[pile.serial];
        const uint16_t added = static_cast<uint16_t>(std::min<uint32_t>(amount, 0xFFFFu - grown.amount));
        grown.amount = static_cast<uint16_t>(grown.amount + added);
        amount -= added;
        out.push_back(ContainerItemPacket(AsContained(grown)));
        out.push_back(Revised(grown));
    }
    while (amount > 0) {
        const uint16_t pile = static_cast<uint16_t>(std::min<uint32_t>(amount, 0xFFFF));
        amount -= pile;
        Answers made = GiveDemoItem(container, kGoldGraphic, 0, pile);
        out.insert(out.end(), made.begin(), made.end());
    }
    return out;
}

Answers GiveDemoItem(uint32_t container, uint16_t graphic, uint16_t hue, uint16_t amount)
{
    DemoItem item{NextShardSerial(), graphic, amount, hue, container};
    // Lets gold that the player drops on this pile later merge with it.
    item.stackable = graphic == kGoldGraphic;
    PlaceNew(item);
    RegisterDemoItem(item);
    return {ContainerItemPacket(AsContained(item)), ItemRevisionPacket(item.serial, item.revision)};
}

// Taking as much as there is, or more, removes the item. An amount of 0 or an unknown serial
// changes nothing and gives no packets.
Answers TakeDemoItem(uint32_t serial, uint16_t amount)
{
    auto found = Items().find(serial);
    if (found == Items().end() || amount == 0)
        return {};
    DemoItem& item = found->second;
    if (amount < item.amount) {
        item.amount = static_cast<uint16_t>(item.amount - amount);
        return {ContainerItemPacket(AsContained(item)), Revised(item)};
    }
    Items().erase(found);
    return {DeleteObjectPacket(serial)};
}

} // namespace peer

namespace peer {

Answers AnswerDoubleClick(const ClientPacket& packet)
{
    const std::vector<uint8_t>& b = packet.bytes;
    if (b.size() < 5)
        return {};
    const uint32_t asked = U32(b, 1);
    // Bit 31 only marks the request and is no part of a mobile's serial. Mobiles are looked up
    // first and without it; containers are looked up by the serial as sent.
    const uint32_t serial = asked & 0x7FFFFFFFu;
    if (auto mobile = Mobiles().find(serial); mobile != Mobiles().end()) {
        // The player's own paperdoll lets items be lifted off it.
        const bool own = (asked & 0x80000000u) != 0;
        return {OpenPaperdollPacket(serial, mobile->second, own ? 2 : 0)};
    }
    auto container = Containers().find(asked);
    if (container == Containers().end())
        return {};
    std::vector<Contained> contents;
    for (const auto& [itemSerial, item] : Items())
        if (item.container == asked)
            contents.push_back({itemSerial, item.graphic, item.amount, item.x, item.y, asked, item.hue});
    Answers answers = {OpenContainerPacket(asked, container->second)};
    // An empty container gets the opening packet alone.
    if (!contents.empty())
        answers.push_back(ContainerContentsPacket(contents));
    // The contents' property revisions follow them: only now does the client know the items, so
    // only now does it ask for their names and properties.
    for (const Contained& c : contents)
        answers.push_back(ItemRevisionPacket(c.serial, Items()[c.serial].revision));
    return answers;
}

Answers AnswerEncodedCommand(const ClientPacket& packet)
{
    const std::vector<uint8_t>& b = packet.bytes;
    // Nine bytes hold the header, serial and command, and one more byte is not counted as an
    // argument. The test also keeps the unsigned size minus 10 below from wrapping.
    if (b.size() < 10)
        return {};
    std::fprintf(stderr, "demo shard: 0xD7 serial 0x%08X command 0x%04X, %zu argument bytes\n",
                 static_cast<unsigned>(U32(b, 3)), static_cast<unsigned>(U16(b, 7)), b.size() - 10);
    return {};
}

} // namespace peer
