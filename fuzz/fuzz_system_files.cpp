// Bytes as the files the system report reads: the input is cut at 0xFF bytes into cpu0's
// cpufreq maximum, /proc/cpuinfo, the card's vendor, device, VRAM and uevent, the cdrom info and
// "verinfo"; the collection runs over them (the machine's own answers for uname, sysinfo and
// CPUID) and the report is built and formatted.
#include "FuzzChecks.h"
#include "FuzzInput.h"
#include "FuzzPacketWorld.h"

#include "core/FileManager.h"
#include "core/SystemInfo.h"
#include "fixtures/TempDir.h"
#include "net/PacketBuilders.h"
#include "platform/SystemInventory.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace {

fuzzchecks::Rule g_reportSize("the report packet has its fixed size");

fuzzworld::PacketWorld& TheWorld()
{
    static fuzzworld::PacketWorld* world = [] {
        auto* w = new fuzzworld::PacketWorld;
        fuzzworld::StartPacketWorld(*w, nullptr);
        return w;
    }();
    return *world;
}

// The machine's answers but never a timed clock (100 ms each run). The processor's answers are
// asked once per leaf: under a hypervisor each CPUID instruction leaves the guest.
class Source final : public platform::SystemSource {
public:
    uint32_t TimedCpuMhz() override { return 0; }
    bool Cpuid(uint32_t leaf, uint32_t registers[4]) override
    {
        static std::map<uint32_t, std::pair<bool, std::array<uint32_t, 4>>> answers;
        auto found = answers.find(leaf);
        if (found == answers.end()) {
            std::array<uint32_t, 4> got{};
            const bool has = platform::SystemSource::Cpuid(leaf, got.data());
            found = answers.emplace(leaf, std::make_pair(has, got)).first;
        }
        std::copy(found->second.second.begin(), found->second.second.end(), registers);
        return found->second.first;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzworld::PacketWorld& w = TheWorld();
    static fixtures::TempDir* tree = new fixtures::TempDir;
    static const char* const kFiles[] = {"sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq",
                                         "proc/cpuinfo",
                                         "sys/class/drm/card0/device/vendor",
                                         "sys/class/drm/card0/device/device",
                                         "sys/class/drm/card0/device/mem_info_vram_total",
                                         "sys/class/drm/card0/device/uevent",
                                         "proc/sys/dev/cdrom/info"};
    // The parts are taken in place, not copied byte by byte into strings of their own.
    std::span<const uint8_t> parts[8];
    size_t part = 0, start = 0;
    for (size_t i = 0; i <= size; ++i)
        if (i == size || data[i] == 0xFF) {
            if (part < 8)
                parts[part++] = {data + start, i - start};
            start = i + 1;
        }
    // The folders once; each input only replaces the files' bytes.
    static const bool laidOut = [] {
        for (const char* file : kFiles)
            std::filesystem::create_directories((tree->Path() / file).parent_path());
        return true;
    }();
    (void)laidOut;
    // A file is written only when this input holds other bytes for it than the one before.
    static std::optional<std::vector<uint8_t>> written[8];
    static const std::string paths[8] = {
        (tree->Path() / kFiles[0]).string(), (tree->Path() / kFiles[1]).string(), (tree->Path() / kFiles[2]).string(),
        (tree->Path() / kFiles[3]).string(), (tree->Path() / kFiles[4]).string(), (tree->Path() / kFiles[5]).string(),
        (tree->Path() / kFiles[6]).string(), (w.folder.Path() / "verinfo").string()};
    for (size_t i = 0; i < 8; ++i)
        fuzzinput::WriteBytesIfChanged(paths[i], parts[i], written[i]);
    w.folder.Restart();

    Source source;
    source.root = tree->Path().string();
    HarvestRecord record;
    HarvestSystemInfo(record, source);
    const Packet packet = BuildSystemInfoPacket(record);
    g_reportSize.Require(packet.Bytes().size() == 268);
    (void)FormatMetrics(record);
    return 0;
}
