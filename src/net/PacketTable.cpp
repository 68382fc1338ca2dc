// The packet table: the rows of the id list (net/PacketIds.h), one per id at the index of its id.
// The length words and the background flags that the framing and the dispatcher look up per
// packet are derived from it when the program is built.
#include "net/Packet.h"

namespace {

#define VELMORA_PACKET_ROW_NAMED(id, name, length, background) PacketInfo{(id), #name, (length), (background)},
#define VELMORA_PACKET_ROW_UNNAMED(id, length, background) PacketInfo{(id), "", (length), (background)},
constexpr std::array<PacketInfo, kMaxPacketId + 1> kPacketTableRows = {
    {VELMORA_PACKETS(VELMORA_PACKET_ROW_NAMED, VELMORA_PACKET_ROW_UNNAMED)}};
#undef VELMORA_PACKET_ROW_NAMED
#undef VELMORA_PACKET_ROW_UNNAMED

constexpr bool RowsSitAtTheirIds()
{
    for (size_t i = 0; i < kPacketTableRows.size(); ++i) {
        if (kPacketTableRows[i].id != i)
            return false;
    }
    return true;
}
static_assert(RowsSitAtTheirIds(), "every row of the packet table sits at the index of its id");

constexpr std::array<uint16_t, kMaxPacketId + 1> LengthWords()
{
    std::array<uint16_t, kMaxPacketId + 1> words{};
    for (size_t i = 0; i < words.size(); ++i)
        words[i] = kPacketTableRows[i].length;
    return words;
}

} // namespace

const std::array<uint16_t, kMaxPacketId + 1> PacketLengthTable = LengthWords();

const PacketInfo* FindPacketInfo(uint8_t id)
{
    return id <= kMaxPacketId ? &kPacketTableRows[id] : nullptr;
}

const char* PacketName(uint8_t id)
{
    const char* name = id <= kMaxPacketId ? kPacketTableRows[id].name : "";
    return name[0] != '\0' ? name : "unnamed";
}
