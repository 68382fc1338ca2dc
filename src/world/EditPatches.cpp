// The edit server's data patches (0x41 tiledata groups, 0x42 art, 0x92 multi layouts, 0x94 skill
// entries) and the packets of the same family that are read and dropped. Nothing changes unless
// an "EditServer" address is configured; fields are turned to host order in copies, never in the
// received bytes, and every length comes from the packet itself.
#include "world/WorldPackets.h"

#include "core/DataFiles.h"
#include "core/WritableDataFiles.h"
#include "core/MulFiles.h"
#include "core/Report.h"
#include "graphics/ArtImages.h"
#include "net/Dispatcher.h"
#include "net/Packet.h"
#include "net/Socket.h"
#include "world/Multis.h"
#include "world/Tiledata.h"
#include "world/ViewLocal.h"

#include <cstring>
#include <vector>

namespace {

constexpr size_t kGroupBytes = 1284;
constexpr size_t kLandRecordBytes = 26, kItemRecordBytes = 37;

uint16_t Be16(const uint8_t* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }
uint32_t Be32(const uint8_t* p) { return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3]; }
void PutLe16(uint8_t* p, uint16_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
void PutLe32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}
void Swap16(uint8_t* p) { PutLe16(p, Be16(p)); }
void Swap32(uint8_t* p) { PutLe32(p, Be32(p)); }

// Installed game data stays read-only: a patch is written only into files the user may write.
// The first refusal is reported once.
bool MayWrite(const char* name)
{
    if (IsDataFileWritable(name))
        return true;
    static bool reported = false;
    if (!reported) {
        reported = true;
        ReportMessage("The data folder cannot be written; the edit server's patches are not saved.");
    }
    return false;
}

} // namespace

void HandleTiledataPatch(std::span<const uint8_t> packet)
{
    if (!IsEditServerMode() || packet.size() < 7 + kGroupBytes)
        return;
    const uint32_t group = Be32(packet.data() + 3);
    if (group >= 1024)
        return;
    std::vector<uint8_t> data(packet.begin() + 7, packet.begin() + 7 + kGroupBytes);
    Swap32(data.data());
    const bool land = group < 512;
    for (int32_t r = 0; r < 32; ++r) {
        uint8_t* rec = data.data() + 4 + r * (land ? kLandRecordBytes : kItemRecordBytes);
        Swap32(rec);
        if (land) {
            Swap16(rec + 4);
        } else {
            Swap32(rec + 6);
            Swap16(rec + 10);
            Swap16(rec + 12);
            Swap16(rec + 14);
        }
    }
    // The tables change in any case; the file only where it may be written.
    (void)MayWrite("tiledata.mul");
    if (land)
        UpdateLandTiledata(static_cast<int32_t>(group), data.data(), data.size());
    else
        UpdateItemTiledata(static_cast<int32_t>(group), data.data(), data.size());
    // The land and statics kept drawn below moving objects may now draw otherwise.
    view::NoteLayerChange();
}

void HandleArtPatch(std::span<const uint8_t> packet)
{
    if (!IsEditServerMode() || packet.size() < 15 || !MayWrite("art.mul") || !MayWrite("artidx.mul"))
        return;
    const auto art = static_cast<int32_t>(Be32(packet.data() + 3));
    const auto extra = static_cast<int32_t>(Be32(packet.data() + 7));
    const auto third = static_cast<int32_t>(Be32(packet.data() + 11));
    view::NoteLayerChange();
    if (third == -1) {
        PatchArtTile(nullptr, art, -1, extra);
        return;
    }
    // Only the packet's own bytes, with their real length: a shorter image than its header says
    // is refused by the art patch.
    std::vector<uint8_t> image(packet.begin() + 15, packet.end());
    PatchArtTile(image.data(), art, static_cast<int32_t>(image.size()), extra);
}

void HandleMultiPatch(std::span<const uint8_t> packet)
{
    if (!IsEditServerMode() || packet.size() < 11)
        return;
    const size_t length = packet.size() - 11;
    if (length % kMultiRecordBytes != 0 || !MayWrite("multi.mul") || !MayWrite("multi.idx"))
        return;
    const auto id = static_cast<int32_t>(Be32(packet.data() + 3));
    const auto extra = static_cast<int32_t>(Be32(packet.data() + 7));
    const std::vector<uint8_t> records = ConvertMultiRecords(packet.subspan(11));
    PatchMulEntry(kMulMultiIdx, kMulMulti, id, extra, records.data(), static_cast<int32_t>(records.size()));
}

void HandleSkillPatch(std::span<const uint8_t> packet)
{
    if (!IsEditServerMode() || packet.size() < 8 || !MayWrite("skills.mul") || !MayWrite("skills.idx"))
        return;
    const int32_t index = packet[3];
    const auto extra = static_cast<int32_t>(Be32(packet.data() + 4));
    const std::vector<uint8_t> data(packet.begin() + 8, packet.end());
    PatchMulEntry(kMulSkillsIdx, kMulSkills, index, extra, data.data(), static_cast<int32_t>(data.size()));
}

// Read and dropped: nothing of these packets is kept, so nothing is read past them either.
void HandleEditIgnored(std::span<const uint8_t>) {}
void HandleBlockSwap(std::span<const uint8_t>) {}
void HandleEditRecord(std::span<const uint8_t>) {}
void HandleNineWords(std::span<const uint8_t>) {}
void HandleOneWord(std::span<const uint8_t>) {}

void RegisterEditPatchHandlers()
{
    SetPacketHandler(PacketId::TiledataPatch, HandleTiledataPatch);
    SetPacketHandler(PacketId::ArtPatch, HandleArtPatch);
    SetPacketHandler(PacketId::MultiPatch, HandleMultiPatch);
    SetPacketHandler(PacketId::SkillPatch, HandleSkillPatch);
    for (PacketId id : {PacketId::EditIgnored43, PacketId::EditIgnored3F, PacketId::EditIgnored40})
        SetPacketHandler(id, HandleEditIgnored);
    SetPacketHandler(PacketId::BlockSwap, HandleBlockSwap);
    SetPacketHandler(PacketId::EditRecord, HandleEditRecord);
    SetPacketHandler(PacketId::NineWords, HandleNineWords);
    SetPacketHandler(PacketId::OneWord, HandleOneWord);
}
