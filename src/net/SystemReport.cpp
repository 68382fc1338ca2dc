// The system report the server gets at most once an hour (core/SystemInfo.h holds the record).
#include "net/GameConnection.h"
#include "net/PacketBuilders.h"

#include "core/DataFiles.h"
#include "core/Options.h"
#include "core/SystemInfo.h"
#include "platform/Platform.h"

#include <cerrno>
#include <algorithm>
#include <cstdlib>
#include <string>

// The order of the writes is the packet layout, so a field moved here shifts everything behind it.
Packet BuildSystemInfoPacket(const HarvestRecord& r)
{
    PacketWriter w(PacketId::SystemInfo);
    w.U8(2).U32(r.instanceId).U32(r.osMajor).U32(r.osMinor).U32(r.osBuild);
    w.U8(r.cpuManufacturer).U32(r.cpuFamily).U32(r.cpuModel).U32(r.cpuClock).U8(r.cpuQuantity);
    w.U32(r.physicalMemory).U32(r.screenWidth).U32(r.screenHeight).U32(r.colourDepth);
    w.U16(r.directXMajor).U16(r.directXMinor);
    w.Utf16LowByteFirst(std::u16string_view(r.videoDescription.data(), r.videoDescription.size()));
    w.U32(r.videoVendor).U32(r.videoDevice).U32(r.videoMemory);
    w.U8(r.distribution).U8(r.clientsRunning).U8(r.clientsInstalled).U8(r.installFlags);
    w.Utf16LowByteFirst(std::u16string_view(r.language.data(), r.language.size()));
    w.Zeros(64);
    return w.Finish();
}

void SendSystemInfoIfDue()
{
    // Without a settings file the send time could not be kept, and the hourly limit would not
    // hold.
    if (!GetOption(BoolOpt::CollectMetrics) || platform::SettingsFilePath().empty())
        return;
    // A clock before 0 counts as 0, and one past 32 bits as UINT32_MAX.
    const int64_t now = std::clamp<int64_t>(platform::GetCalendarSeconds(), 0, UINT32_MAX);
    if (const std::optional<std::string> last = platform::ReadSettingValue(kHarvestSettingsKey, "LastHarvestTime")) {
        char* end = nullptr;
        const long long at = std::strtoll(last->c_str(), &end, 10);
        // Only text that is a number to its end counts; "12x" or an empty value is ignored and the
        // report goes out. With 10000 stored, 13599 is still too early and 13600 sends.
        if (end != last->c_str() && *end == '\0' && now < at + 3600)
            return;
    }
    const Packet packet = BuildSystemInfoPacket(TheHarvestRecord());
    ConnectionRecord* record = GetCurrentConnectionRecord();
    if (record != nullptr && record->connection != nullptr)
        record->connection->QueuePacket(packet.Bytes());
    else
        SendPacket(packet);
    // Stored only after the packet was handed over; a report that was not due leaves the old time
    // in place.
    if (!platform::WriteSettingValue(kHarvestSettingsKey, "LastHarvestTime", std::to_string(now))) {
        // Saved at once, because the calls below may overwrite errno.
        const int cause = errno;
        if (const std::string file = platform::SettingsFilePath(); !file.empty())
            ReportSaveFailure(file, cause);
    }
}
