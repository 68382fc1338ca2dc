// The system report: what the collection makes of a machine (fixture trees for the files of
// /proc and /sys, fixed answers for uname, sysinfo and CPUID), the MB steps, the stage kept in the
// settings store, the hourly report, the edition codes of "verinfo", and what is never read or
// sent.
#include "core/DataFiles.h"
#include "core/SystemInfo.h"

#include "core/FileManager.h"
#include "fixtures/ClientFolder.h"
#include "fixtures/SentPackets.h"
#include "fixtures/TempDir.h"
#include "net/GameConnection.h"
#include "net/PacketBuilders.h"
#include "platform/Platform.h"
#include "platform/SystemInventory.h"
#include "platform/headless/HeadlessBackend.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <unistd.h>

namespace {

// A machine of fixed answers over a fixture tree; every path read is recorded.
class FixtureMachine final : public platform::SystemSource {
public:
    explicit FixtureMachine(const std::filesystem::path& tree) { root = tree.string(); }
    std::string KernelRelease() override { return release; }
    uint64_t TotalMemory() override { return memory; }
    uint32_t OnlineProcessors() override { return processors; }
    bool Cpuid(uint32_t leaf, uint32_t r[4]) override
    {
        if (!cpuid)
            return false;
        if (leaf == 0) {
            r[0] = 1;
            std::memcpy(&r[1], "Genu", 4);
            std::memcpy(&r[3], "ineI", 4);
            std::memcpy(&r[2], "ntel", 4);
        } else {
            r[0] = 0x000906EA; // family 6, model 0x9E
            r[1] = r[2] = r[3] = 0;
        }
        return true;
    }
    uint32_t TimedCpuMhz() override { return 1234; }
    std::optional<std::string> ReadFile(const std::string& path) override
    {
        read.push_back(path);
        return SystemSource::ReadFile(path);
    }
    std::vector<std::string> ListFolder(const std::string& path) override
    {
        read.push_back(path);
        return SystemSource::ListFolder(path);
    }

    std::string release = "6.1.0-18-amd64";
    uint64_t memory = 65011712;
    uint32_t processors = 8;
    bool cpuid = true;
    std::vector<std::string> read;
};

class SystemInfoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto backend = platform::CreateHeadlessBackend();
        backend->SetDesktop({1024, 768, 16});
        platform::SetBackend(std::move(backend));
        platform::SetCalendarSourceForTesting([this] { return m_now; });
    }
    void TearDown() override { platform::SetCalendarSourceForTesting(nullptr); }

    // A machine with an AMD card (card1 and its connector; card0 absent), a DVD drive and cpufreq.
    void WriteFullTree()
    {
        m_tree.WriteFile("sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq", "3600000\n");
        m_tree.WriteFile("proc/cpuinfo", "processor\t: 0\ncpu MHz\t\t: 800.000\n");
        m_tree.WriteFile("sys/class/drm/card1/device/vendor", "0x1002\n");
        m_tree.WriteFile("sys/class/drm/card1/device/device", "0x73bf\n");
        m_tree.WriteFile("sys/class/drm/card1/device/mem_info_vram_total", "8388608\n");
        m_tree.WriteFile("sys/class/drm/card1/device/uevent", "DRIVER=amdgpu\nPCI_SLOT_NAME=0000:03:00.0\n");
        m_tree.WriteFile("sys/class/drm/card1-DP-1/status", "connected\n");
        m_tree.WriteFile("sys/class/drm/card2/device/vendor", "0x8086\n");
        m_tree.WriteFile("proc/sys/dev/cdrom/info", "drive name:\t\tsr1\tsr0\nCan read DVD:\t\t0\t1\n");
    }

    fixtures::ClientFolder m_folder;
    fixtures::TempDir m_tree;
    int64_t m_now = 1700000000;
};

TEST_F(SystemInfoTest, TheCollectionOfAFixtureMachineGoesOutAsGoldenBytesAndText)
{
    WriteFullTree();
    m_folder.WriteFile("verinfo", "Win32_DKM3D_FanEvent 17\n");
    FixtureMachine machine(m_tree.Path());
    HarvestRecord record;
    HarvestSystemInfo(record, machine);

    EXPECT_EQ(record.instanceId, 1700000000u); // the first collection's time, kept
    EXPECT_EQ(platform::ReadSettingValue(kHarvestSettingsKey, "HarvestStage"), "0");
    const Packet packet = BuildSystemInfoPacket(record);
    std::vector<uint8_t> wanted = {0xD9, 2, 0x65, 0x53, 0xF1, 0x00, 0, 0, 0, 6, 0, 0, 0, 1, 0, 0, 0, 0,
                                   2,                         // GenuineIntel
                                   0, 0, 0, 6, 0, 0, 0, 0x9E, // family, model
                                   0, 0, 0x0E, 0x10,          // 3600 MHz
                                   8,                         // processors
                                   0, 0, 0, 64,               // 65,011,712 bytes: 64 MB
                                   0, 0, 4, 0, 0, 0, 3, 0, 0, 0, 0, 16, 0, 0, 0, 0};
    for (char c : std::string("amdgpu")) {
        wanted.push_back(static_cast<uint8_t>(c));
        wanted.push_back(0);
    }
    wanted.resize(180, 0);
    for (uint8_t b : {0, 0, 0x10, 0x02, 0, 0, 0x73, 0xBF, 0, 0, 0, 10}) // 8 MB + the screen: 10 MB
        wanted.push_back(b);
    for (uint8_t b : {6, 2, 0, 0x11}) // edition 6, two running, none installed, partial + DVD
        wanted.push_back(b);
    for (char c : std::string("ENU")) {
        wanted.push_back(static_cast<uint8_t>(c));
        wanted.push_back(0);
    }
    wanted.resize(268, 0);
    EXPECT_EQ(std::vector<uint8_t>(packet.Bytes().begin(), packet.Bytes().end()), wanted);

    EXPECT_EQ(FormatMetrics(record),
              "Instance Id: 1700000000\n\nOS Version: 6.1.0\n\nCPU Manufacturer: 2\nCPU Family: 6\nCPU Model: 158\n"
              "CPU Clock Speed: 3600MHz\nCPU Quantity: 8\n\nPhysical Memory: 64MB\n\n"
              "Desktop Resolution and Color Depth: 1024x768x16\nDirectX Version: 0.0\n"
              "Video Card Description: amdgpu\nVideo Card Vendor Id: 4098\nVideo Card Device Id: 29631\n"
              "Video Card Memory: 10MB\n\nDistribution: 6\nClient Running: 2\nClients Installed: 0\n"
              "Partial Install: yes\n\nLanguage Preference: ENU\n\nDVD-ROM drive: yes\n");

    // Every path read is on the list ("*" a card number); nothing else of the tree is touched.
    for (const std::string& path : machine.read) {
        bool listed = false;
        for (const std::string& allowed : platform::SystemInventoryPaths()) {
            const size_t star = allowed.find('*');
            if (star == std::string::npos) {
                listed = listed || path == allowed;
                continue;
            }
            const std::string head = allowed.substr(0, star), tail = allowed.substr(star + 1);
            if (path.size() > head.size() + tail.size() && path.compare(0, head.size(), head) == 0 &&
                path.compare(path.size() - tail.size(), tail.size(), tail) == 0) {
                const std::string number = path.substr(head.size(), path.size() - head.size() - tail.size());
                listed = listed || number.find_first_not_of("0123456789") == std::string::npos;
            }
        }
        EXPECT_TRUE(listed) << path;
    }
}

TEST_F(SystemInfoTest, MachinesWithoutCardDriveSysOrCpuid)
{
    struct Case {
        const char* name;
        bool card, dvd, sys, cpuid;
        uint64_t memory;
        uint32_t mhz, vendor, videoMb, physicalMb;
        uint8_t manufacturer, flags;
        const char* description;
    } const cases[] = {
        // 6 GiB: 6,144 MB, no wrap; a card without a driver line is "Unknown".
        {"no drive", true, false, true, true, 6ull << 30, 3600, 0x1002, 10, 6144, 2, 1, "amdgpu"},
        // No /sys: the clock from /proc/cpuinfo, no card (the screen alone, 1.5 MB, is 2 MB).
        {"no sys", false, true, false, true, 65011712, 800, 0, 2, 64, 2, 0x11, "Unknown"},
        // No CPUID: manufacturer 1, family 5; the clock is never timed.
        {"no cpuid", false, false, false, false, 1, 800, 0, 2, 4, 1, 1, "Unknown"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fixtures::TempDir tree;
        if (c.card) {
            tree.WriteFile("sys/class/drm/card0/device/vendor", "0x1002\n");
            tree.WriteFile("sys/class/drm/card0/device/device", "0x73bf\n");
            tree.WriteFile("sys/class/drm/card0/device/mem_info_vram_total", "8388608\n");
            tree.WriteFile("sys/class/drm/card0/device/uevent", "DRIVER=amdgpu\n");
        }
        if (c.sys)
            tree.WriteFile("sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq", "3600000\n");
        tree.WriteFile("proc/cpuinfo", "processor\t: 0\ncpu MHz\t\t: 800.000\n");
        if (c.dvd)
            tree.WriteFile("proc/sys/dev/cdrom/info", "drive name:\t\tsr0\nCan read DVD:\t\t1\n");
        FixtureMachine machine(tree.Path());
        machine.memory = c.memory;
        machine.cpuid = c.cpuid;
        HarvestRecord record;
        HarvestSystemInfo(record, machine);
        EXPECT_EQ(record.physicalMemory, c.physicalMb);
        EXPECT_EQ(record.cpuClock, c.mhz);
        EXPECT_EQ(record.cpuManufacturer, c.manufacturer);
        EXPECT_EQ(record.cpuFamily, c.cpuid ? 6u : 5u);
        EXPECT_EQ(record.videoVendor, c.vendor);
        EXPECT_EQ(record.videoMemory, c.videoMb);
        EXPECT_EQ(record.installFlags, c.flags);
        EXPECT_EQ(std::u16string(record.videoDescription.data()), std::u16string(c.description, c.description + std::strlen(c.description)));
    }
    // The steps: 8 MB of video memory at 1024 x 768 x 16 is 10 MB; 16 MB and more go by 8.
    EXPECT_EQ(VideoMegabytes(8388608 + 1024 * 768 * 2), 10u);
    EXPECT_EQ(VideoMegabytes(16777216 + 1), 24u);
    EXPECT_EQ(MemoryMegabytes(UINT64_MAX), 0xFFFFFFFFu);
}

// A settings store that cannot be written (here a file stands where its folder should be, which
// fails for every user, as a full disk does): the player is told once, not at every value.
TEST_F(SystemInfoTest, ASettingsStoreThatCannotBeWrittenIsToldOnce)
{
    m_tree.WriteFile("blocked", "a file");
    const char* old = std::getenv("VELMORA_SETTINGS_FILE");
    const std::string kept = old != nullptr ? old : "";
    ::setenv("VELMORA_SETTINGS_FILE", (m_tree.Path() / "blocked" / "settings.ini").c_str(), 1);
    ResetSaveFailureReportForTesting();
    FixtureMachine machine(m_tree.Path());
    HarvestRecord record;
    HarvestSystemInfo(record, machine);
    HarvestSystemInfo(record, machine);
    ::setenv("VELMORA_SETTINGS_FILE", kept.c_str(), 1);
    const auto* backend = dynamic_cast<platform::HeadlessBackend*>(&platform::GetBackend());
    ASSERT_NE(backend, nullptr);
    ASSERT_EQ(backend->MessageBoxes().size(), 1u);
    EXPECT_NE(backend->MessageBoxes()[0].text.find("settings.ini: Not a directory"), std::string::npos)
        << backend->MessageBoxes()[0].text;
    EXPECT_TRUE(std::filesystem::is_regular_file(m_tree.Path() / "blocked"));
    ResetSaveFailureReportForTesting();
}

TEST_F(SystemInfoTest, AnUnfinishedCollectionIsReportedByItsStageInstead)
{
    FixtureMachine machine(m_tree.Path());
    ASSERT_TRUE(platform::WriteSettingValue(kHarvestSettingsKey, "HarvestStage", "25"));
    HarvestRecord record;
    HarvestSystemInfo(record, machine);
    EXPECT_EQ(record.instanceId, 25u);
    EXPECT_EQ(record.physicalMemory, 0u);
    EXPECT_EQ(record.screenWidth, 0u);
    EXPECT_TRUE(machine.read.empty());
    EXPECT_EQ(platform::ReadSettingValue(kHarvestSettingsKey, "HarvestStage"), "25");
    EXPECT_EQ(FormatMetrics(record).substr(0, 29), "Instance Id: 25\n\nOS Version: ");

    // Stage 20 is no stage of the collection: it runs and ends with 0.
    ASSERT_TRUE(platform::WriteSettingValue(kHarvestSettingsKey, "HarvestStage", "20"));
    HarvestSystemInfo(record, machine);
    EXPECT_EQ(record.physicalMemory, 64u);
    EXPECT_EQ(platform::ReadSettingValue(kHarvestSettingsKey, "HarvestStage"), "0");
}

// The stage marker is stored before the machine is read, so a read that brings the program down
// is reported as stage 22 by the next start.
TEST_F(SystemInfoTest, TheMachineIsReadUnderStage22)
{
    struct StageWatcher final : platform::SystemSource {
        std::optional<std::string> ReadFile(const std::string& path) override
        {
            stages.push_back(platform::ReadSettingValue(kHarvestSettingsKey, "HarvestStage").value_or("none"));
            return SystemSource::ReadFile(path);
        }
        uint32_t TimedCpuMhz() override { return 0; }
        std::vector<std::string> stages;
    } machine;
    machine.root = m_tree.Path().string();
    HarvestRecord record;
    HarvestSystemInfo(record, machine);
    ASSERT_FALSE(machine.stages.empty());
    EXPECT_EQ(machine.stages, std::vector<std::string>(machine.stages.size(), "22"));
    EXPECT_EQ(platform::ReadSettingValue(kHarvestSettingsKey, "HarvestStage"), "0");
}

// Each file is read by its first line with the wanted start, whether or not a newline ends it;
// a first line that holds no value is not passed over for a later one.
TEST_F(SystemInfoTest, TheMachinesFilesAreReadByTheirFirstMatchingLine)
{
    struct Case {
        const char* cpuinfo;
        const char* cdrom;
        const char* uevent;
        uint32_t mhz;
        bool dvd;
        const char* driver;
    } const cases[] = {
        {"cpu MHz\t: 2400.5", "Can read DVD:\t0\t1", "DRIVER=i915", 2400, true, "i915"},
        {"processor: 0\ncpu MHz: 800\nprocessor: 1\ncpu MHz: 900\n", "Can read DVD:\t0\t0\nCan read DVD:\t1\n",
         "PCI_ID=1\nDRIVER=nouveau\r\nDRIVER=other\n", 800, false, "nouveau"},
        // No colon on the first line: no clock from the file (the machine's own 0 is kept).
        {"cpu MHz 800\ncpu MHz: 900\n", "drive name:\tsr0\n can read DVD:\t1\n", "driver=x\n", 0, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cpuinfo);
        fixtures::TempDir tree;
        tree.WriteFile("proc/cpuinfo", c.cpuinfo);
        tree.WriteFile("proc/sys/dev/cdrom/info", c.cdrom);
        tree.WriteFile("sys/class/drm/card0/device/vendor", "0x10de\n");
        tree.WriteFile("sys/class/drm/card0/device/uevent", c.uevent);
        FixtureMachine machine(tree.Path());
        machine.cpuid = false;
        const platform::SystemInventory inventory = platform::ReadSystemInventory(machine);
        EXPECT_EQ(inventory.cpuMhz, c.mhz);
        EXPECT_EQ(inventory.hasDvd, c.dvd);
        EXPECT_EQ(inventory.videoDriver, c.driver);
    }
    // A driver's name is cut at 63 characters.
    fixtures::TempDir tree;
    tree.WriteFile("sys/class/drm/card0/device/vendor", "0x10de\n");
    tree.WriteFile("sys/class/drm/card0/device/uevent", "DRIVER=" + std::string(70, 'd'));
    FixtureMachine machine(tree.Path());
    EXPECT_EQ(platform::ReadSystemInventory(machine).videoDriver, std::string(63, 'd'));
}

TEST_F(SystemInfoTest, TheReportGoesOutOnceAnHour)
{
    std::vector<std::vector<uint8_t>> sent;
    fixtures::SentPacketRecorder recorder(sent);
    SetSentPacketSink(&recorder);
    auto reports = [&sent] {
        size_t n = 0;
        for (const auto& p : sent)
            n += !p.empty() && p[0] == ToByte(PacketId::SystemInfo) ? 1 : 0;
        return n;
    };
    SendSystemInfoIfDue();
    EXPECT_EQ(reports(), 1u);
    m_now += 3599;
    SendSystemInfoIfDue();
    EXPECT_EQ(reports(), 1u);
    m_now += 1;
    SendSystemInfoIfDue();
    EXPECT_EQ(reports(), 2u);
    SetSentPacketSink(nullptr);
}

TEST_F(SystemInfoTest, EditionCodesTakeTheLongerTextFirst)
{
    struct Case {
        const char* verinfo;
        uint8_t code;
    } const cases[] = {{"Win32_DKM3D_FanEvent 3\n", 6}, {"Win32_DKM3D 3\n", 7}, {"junk\nWin32_DKM2D_FanEvent\n", 4},
                       {"Linux_Velmora 12\nWin32_KJ 1\n", 2}, {"Win32_KX 1\n", 0}, {"", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.verinfo);
        m_folder.WriteFile("verinfo", c.verinfo);
        m_folder.Restart();
        EXPECT_EQ(ReadEditionCode(), c.code);
    }
}

TEST_F(SystemInfoTest, TheRealMachinesReportNamesNoHostUserOrMachine)
{
    HarvestRecord record;
    HarvestSystemInfo(record);
    const Packet packet = BuildSystemInfoPacket(record);
    ASSERT_EQ(packet.Bytes().size(), 268u);
    const std::string bytes(packet.Bytes().begin(), packet.Bytes().end());
    std::string narrow; // the UTF-16 fields as 8-bit text
    for (size_t i = 52; i + 1 < 180; i += 2)
        narrow.push_back(bytes[i]);
    char host[256] = {};
    gethostname(host, sizeof host - 1);
    std::vector<std::string> secrets = {host};
    if (const char* user = std::getenv("USER"))
        secrets.emplace_back(user);
    std::ifstream machineId("/etc/machine-id");
    std::string id;
    if (std::getline(machineId, id))
        secrets.push_back(id);
    for (const std::string& secret : secrets) {
        if (secret.size() < 3)
            continue;
        EXPECT_EQ(bytes.find(secret), std::string::npos) << secret;
        EXPECT_EQ(narrow.find(secret), std::string::npos) << secret;
        EXPECT_EQ(FormatMetrics(record).find(secret), std::string::npos) << secret;
    }
}

} // namespace
