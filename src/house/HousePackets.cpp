/*
 * Turns house design packets into cached designs and into calls on the house designer. A full
 * design is unpacked into a component list, stored in the cache under the house's serial and
 * restored from there; a revision notice either restores the cached design or asks the server for
 * a new one. Customization notices go straight to the designer or to the house's own components.
 * The parsing rests on a bounded reader that keeps its failure state. RegisterHousePacketHandlers
 * connects the handlers to the dispatcher.
 */
#include "house/HousePackets.h"

#include "house/HouseCustomization.h"
#include "net/Dispatcher.h"
#include "net/GameConnection.h"
#include "net/Packet.h"
#include "net/PacketBuilders.h"
#include "world/Items.h"
#include "world/WorldLists.h"

#include <zlib.h>

#include <algorithm>

namespace {

// Big-endian fields of a bounded span; a read past the end fails and gives 0.
class BodyReader {
public:
    explicit BodyReader(std::span<const uint8_t> bytes) : m_bytes(bytes) {}
    uint8_t U8() { return Has(1) ? m_bytes[m_at++] : Fail(); }
    uint16_t U16()
    {
        if (!Has(2))
            return Fail();
        uint16_t v = static_cast<uint16_t>(m_bytes[m_at] << 8 | m_bytes[m_at + 1]);
        m_at += 2;
        return v;
    }
    // The high half is read in its own statement because the operands of | have no fixed
    // evaluation order; two U16 calls in one expression could swap the halves.
    uint32_t U32()
    {
        uint32_t high = U16();
        return high << 16 | U16();
    }
    // Gives a view into the source bytes, not a copy. A count past the end yields an empty span,
    // never a shorter one.
    std::span<const uint8_t> Bytes(size_t count)
    {
        if (!Has(count)) {
            Fail();
            return {};
        }
        auto span = m_bytes.subspan(m_at, count);
        m_at += count;
        return span;
    }
    size_t Remaining() const { return m_bytes.size() - m_at; }
    bool ok() const { return m_ok; }

private:
    // m_at never passes the size, so the subtraction cannot wrap. Once m_ok is false every later
    // read fails too, which lets callers read several fields and test ok() once.
    bool Has(size_t count) const { return m_ok && m_bytes.size() - m_at >= count; }
    uint8_t Fail()
    {
        m_ok = false;
        return 0;
    }
    std::span<const uint8_t> m_bytes;
    size_t m_at = 0;
    bool m_ok = true;
};

// Inflates into exactly size bytes (zeros past what zlib gave); false when zlib fails.
bool Inflate(std::span<const uint8_t> compressed, size_t size, std::vector<uint8_t>& out)
{
    out.assign(size, 0);
    if (size == 0)
        return true;
    // zlib takes the available room in length and writes back what it produced. Shorter output is
    // accepted, while output larger than size is an error.
    uLongf length = static_cast<uLongf>(size);
    int result = uncompress(out.data(), &length, compressed.data(), static_cast<uLong>(compressed.size()));
    return result == Z_OK;
}

// A trailing partial record is ignored, and limit counts the components already in the list. With
// recordSize 5 the z is the signed fifth byte. The bytes 00 64 FF 02 07 give graphic 100 at dx -1,
// dy 2, dz 7.
void AddRecords(std::span<const uint8_t> bytes, size_t recordSize, int32_t fixedZ, size_t limit,
                std::vector<MultiComponent>& components)
{
    for (size_t at = 0; at + recordSize <= bytes.size() && components.size() < limit; at += recordSize) {
        const uint8_t* r = bytes.data() + at;
        MultiComponent c;
        c.graphic = static_cast<uint16_t>(r[0] << 8 | r[1]);
        c.dx = static_cast<int8_t>(r[2]);
        c.dy = static_cast<int8_t>(r[3]);
        c.dz = static_cast<int16_t>(recordSize == 5 ? static_cast<int8_t>(r[4]) : fixedZ);
        components.push_back(c);
    }
}

} // namespace

int32_t DesignLevelZ(int32_t level)
{
    switch (level) {
    case 1: case 5: return 7;
    case 2: case 6: return 27;
    case 3: case 7: return 47;
    case 4: case 8: return 67;
    default: return 0;
    }
}

bool DecodeHouseDesign(std::span<const uint8_t> packet, const HouseBounds& bounds, DecodedHouseDesign& out)
{
    // id and the u16 length lead the packet.
    if (packet.size() < 3)
        return false;
    BodyReader r(packet.subspan(3));
    // Cleared before parsing, then filled field by field, so after a false result out may hold
    // part of a header and is not to be used.
    out = {};
    out.format = r.U8();
    out.acknowledge = r.U8() != 0;
    out.serial = r.U32();
    out.revision = static_cast<int32_t>(r.U32());
    const uint16_t count = r.U16();
    const uint16_t dataLength = r.U16();
    if (!r.ok() || out.format > 3)
        return false;
    // A length past the packet's end reads only what the packet holds.
    std::span<const uint8_t> data = r.Bytes(std::min<size_t>(dataLength, r.Remaining()));
    // One more than the packet's count, for the fixed first component: a count of 10 allows 11
    // entries.
    const size_t limit = static_cast<size_t>(count) + 1;
    out.components.reserve(std::min<size_t>(limit, 4096));
    out.components.push_back({1, 0, 0, 0, 0});

    switch (out.format) {
    case 0:
        // Only the records the data holds: a count past them would pile up to 65535 empty
        // pieces on the house's own tile, each one sorted into the same scene cell.
        AddRecords(data, 5, 0, limit, out.components);
        break;
    case 1: {
        BodyReader d(data);
        const uint16_t size = d.U16();
        const uint16_t compressedSize = d.U16();
        std::span<const uint8_t> compressed = d.Bytes(std::min<size_t>(compressedSize, d.Remaining()));
        std::vector<uint8_t> inflated;
        // Here the single block is the whole design, so a failed inflate rejects the packet;
        // format 3 drops just the plane concerned.
        if (!d.ok() || !Inflate(compressed, size, inflated))
            return false;
        AddRecords(inflated, 5, 0, limit, out.components);
        break;
    }
    case 2:
        break;
    case 3: {
        BodyReader d(data);
        const uint8_t planes = d.U8();
        for (int32_t plane = 0; plane < planes && d.ok(); ++plane) {
            const uint8_t h0 = d.U8(), h1 = d.U8(), h2 = d.U8(), h3 = d.U8();
            if (!d.ok())
                break;
            const int32_t mode = h0 >> 4, level = h0 & 0x0F;
            // Both sizes are 12 bits, with their high nibbles packed in h3. For h1 0x2C, h2 0x90,
            // h3 0x10 the size is 0x12C = 300 and the compressed size 0x090 = 144.
            const size_t size = static_cast<size_t>((h3 & 0xF0) << 4 | h1);
            const size_t compressedSize = static_cast<size_t>((h3 & 0x0F) << 8 | h2);
            std::span<const uint8_t> compressed = d.Bytes(compressedSize);
            if (!d.ok())
                break; // a plane cut short ends the planes
            std::vector<uint8_t> inflated;
            if (!Inflate(compressed, size, inflated))
                continue; // a plane that does not inflate is dropped
            if (mode == 0) {
                AddRecords(inflated, 5, 0, limit, out.components);
            } else if (mode == 1) {
                AddRecords(inflated, 4, DesignLevelZ(level), limit, out.components);
            } else if (mode == 2) {
                // Mode 2 sends graphics alone; a cell's place follows from its index, running
                // along y first, then to the next x. With minX and minY -3, maxY 3 and level 1, x0
                // and y0 are -2 and a column holds 6 cells, so cell 7 lies at x -1, y -1.
                const int32_t shift = level >= 1 && level <= 4 ? 1 : 0;
                const int32_t x0 = bounds.minX + shift, y0 = bounds.minY + shift;
                const int32_t yEnd = bounds.maxY + (level == 0 ? 1 : 0);
                const int32_t column = yEnd - y0 + 1;
                if (column <= 0)
                    continue;
                const int32_t z = DesignLevelZ(level);
                for (size_t i = 0; i + 1 < inflated.size() && out.components.size() < limit; i += 2) {
                    const uint16_t graphic = static_cast<uint16_t>(inflated[i] << 8 | inflated[i + 1]);
                    if (graphic == 0)
                        continue;
                    const int32_t cell = static_cast<int32_t>(i / 2);
                    out.components.push_back({graphic, 0, static_cast<int16_t>(x0 + cell / column),
                                              static_cast<int16_t>(y0 + cell % column), static_cast<int16_t>(z)});
                }
            }
        }
        break;
    }
    default:
        return false;
    }
    if (out.components.size() > limit)
        out.components.resize(limit);
    return true;
}

void HandleHouseDesign(std::span<const uint8_t> packet)
{
    if (packet.size() < 9)
        return;
    // The serial is needed before the decode, because the grid bounds come from the house it
    // names. It stands after the id, the u16 length, the format and the acknowledge byte, hence
    // offset 5.
    const uint32_t serial = static_cast<uint32_t>(packet[5]) << 24 | static_cast<uint32_t>(packet[6]) << 16 |
                            static_cast<uint32_t>(packet[7]) << 8 | packet[8];
    Item* house = FindObjectBySerial(serial);
    if (house == nullptr)
        return;
    // Without multi data the bounds keep their defaults. Otherwise they start at the first record,
    // so a multi lying wholly on one side of its origin gets its true extent.
    HouseBounds bounds;
    std::vector<MultiRecord> records;
    if (house->m_multiComponents != nullptr && GetMultiData(house->m_multiComponents->multiId, records) &&
        !records.empty()) {
        bounds = {records[0].dx, records[0].dy, records[0].dx, records[0].dy};
        for (const MultiRecord& m : records) {
            bounds.minX = std::min<int32_t>(bounds.minX, m.dx), bounds.minY = std::min<int32_t>(bounds.minY, m.dy);
            bounds.maxX = std::max<int32_t>(bounds.maxX, m.dx), bounds.maxY = std::max<int32_t>(bounds.maxY, m.dy);
        }
    }
    DecodedHouseDesign design;
    if (!DecodeHouseDesign(packet, bounds, design))
        return;
    MultiDesignEntry entry;
    entry.serial = serial;
    entry.revision = design.revision;
    entry.x = house->m_x;
    entry.y = house->m_y;
    entry.z = house->m_z;
    entry.components = std::move(design.components);
    // An older entry under this serial goes out before the new one comes in, and Restore comes
    // last so that it works on the new design.
    MultiCache::Evict(serial);
    MultiCache::Insert(std::move(entry), true);
    MultiCache::Restore(serial);
    HouseDesigner& designer = TheHouseDesigner();
    if (designer.IsPlayerInDesignHouse() && designer.HouseSerial() == serial)
        designer.RefreshAfterDesign();
    if (design.acknowledge)
        SendDesignCommand(15);
}

void HandleHouseDesignRevision(std::span<const uint8_t> body)
{
    BodyReader r(body);
    const uint32_t serial = r.U32();
    const int32_t revision = static_cast<int32_t>(r.U32());
    if (!r.ok())
        return;
    MultiDesignEntry* cached = MultiCache::Find(serial);
    // Revisions are compared for equality alone: a lower number from the server also makes the
    // cached design stale.
    if (cached != nullptr && cached->revision == revision) {
        MultiCache::Restore(serial);
    } else {
        if (cached != nullptr)
            MultiCache::Evict(serial);
        SendPacket(BeginGeneralInfo(GeneralInfoCommand::HouseDesignRequest).U32(serial).Finish());
    }
    HouseDesigner& designer = TheHouseDesigner();
    if (designer.IsPlayerInDesignHouse() && designer.HouseSerial() == serial) {
        designer.ApplyFloorViews();
        designer.HideHouseAbovePlayer();
        RefreshHouseGump();
    }
}

// The layout is fixed at 14 bytes whatever the kind, so even kinds 4 and 5, which use no
// coordinates, are ignored when the body is shorter.
void HandleHouseCustomization(std::span<const uint8_t> body)
{
    BodyReader r(body);
    const uint32_t serial = r.U32();
    const uint8_t kind = r.U8();
    const uint16_t graphic = r.U16();
    const auto x = static_cast<int16_t>(r.U16());
    const auto y = static_cast<int16_t>(r.U16());
    r.U16(); // a wider z the client never reads
    const auto z = static_cast<int8_t>(r.U8());
    if (!r.ok())
        return;
    HouseDesigner& designer = TheHouseDesigner();
    const DesignRecord record{graphic, 0, x, y, z};
    switch (kind) {
    case 1:
        designer.AddDesignComponent(serial, record);
        break;
    case 2:
        designer.RemoveDesignComponent(serial, record);
        break;
    case 3:
        if (Item* house = FindObjectBySerial(serial); house != nullptr && house->m_multiComponents != nullptr) {
            house->m_multiComponents->RemoveAt(PackXY(x, y), z);
            designer.PlaceHouseAgain(house);
        }
        break;
    case 4:
        designer.BeginHouseDesign(serial);
        break;
    case 5:
        designer.EndHouseDesign();
        break;
    default:
        break;
    }
}

void RegisterHousePacketHandlers()
{
    SetPacketHandler(PacketId::HouseDesign, HandleHouseDesign);
    SetGeneralInfoHandler(GeneralInfoCommand::HouseDesignRevision, HandleHouseDesignRevision);
    SetGeneralInfoHandler(GeneralInfoCommand::HouseCustomization, HandleHouseCustomization);
}
