/*
 * Works out the time zone and, when metrics are enabled, collects a description of the computer
 * and writes it to a text file. InitSystemInfo drives both and leaves the results in two file-wide
 * variables that the accessors read. The collection stores a stage number before each step that
 * asks something outside the program and resets it to 0 at the end. A number left over from an
 * unfinished run makes the next run stop early and report that number as the instance id.
 */
#include "core/SystemInfo.h"

#include "core/DataFiles.h"
#include "core/FileManager.h"
#include "core/Language.h"
#include "core/Options.h"
#include "core/Utf16.h"
#include "platform/Platform.h"
#include "platform/SystemInventory.h"

#include <cerrno>
#include <algorithm>
#include <cctype>
#include <optional>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string_view>

namespace {

// All zeros until InitSystemInfo has run with metrics enabled, so HasInstallFlag answers false
// before that.
HarvestRecord g_record;
int32_t g_timeZoneHours = 0;

// Stored values from here up mean an unfinished collection; the closing 0 and a missing value both
// lie below it.
constexpr uint32_t kFirstStage = 21;

// Accepts a value only if the whole text is a number that fits 32 bits: "4294967295" is read,
// while "12x" and "4294967296" count as not set.
std::optional<uint32_t> ReadDword(const char* name)
{
    const std::optional<std::string> text = platform::ReadSettingValue(kHarvestSettingsKey, name);
    if (!text || text->empty())
        return std::nullopt;
    char* end = nullptr;
    const unsigned long long value = std::strtoull(text->c_str(), &end, 10);
    if (end == text->c_str() || *end != '\0' || value > UINT32_MAX)
        return std::nullopt;
    return static_cast<uint32_t>(value);
}

void WriteDword(const char* name, uint32_t value,
                platform::SettingDurability durability = platform::SettingDurability::Flushed)
{
    if (!platform::WriteSettingValue(kHarvestSettingsKey, name, std::to_string(value), durability)) {
        // Saved at once, because fetching the file path may change errno.
        const int cause = errno;
        if (const std::string file = platform::SettingsFilePath(); !file.empty())
            ReportSaveFailure(file, cause);
    }
}

// The settings store in place of the registry key: usable when a settings file is known.
bool SettingsKeyOpens() { return !platform::SettingsFilePath().empty(); }

uint32_t NowSeconds()
{
    const int64_t now = platform::GetCalendarSeconds();
    // Clamped rather than cast, so a clock before the epoch gives 0 instead of wrapping to a huge
    // number.
    return static_cast<uint32_t>(std::clamp<int64_t>(now, 0, UINT32_MAX));
}

// Goes by the stored path alone; whether the program is still there is not checked.
bool ProductInstalled(const char* key)
{
    const std::optional<std::string> path = platform::ReadSettingValue(key, "ExePath");
    return path.has_value() && !path->empty();
}

void SetText(std::array<char16_t, 64>& out, std::string_view text)
{
    out.fill(0);
    // Stops after 63 characters so that the last element stays 0. The cast keeps bytes above 127
    // from being sign-extended: 0xE9 becomes 0x00E9, not 0xFFE9.
    for (size_t i = 0; i < text.size() && i < out.size() - 1; ++i)
        out[i] = static_cast<unsigned char>(text[i]);
}

} // namespace

HarvestRecord& TheHarvestRecord() { return g_record; }

int32_t TimeZoneHours() { return g_timeZoneHours; }

// One matching bit is enough: 0x11 asks for a partial install or a DVD drive, not for both.
bool HasInstallFlag(uint8_t bits) { return (g_record.installFlags & bits) != 0; }

// Exactly 12 characters are compared, so a vendor text without a terminator works, and the
// trailing space in "UMC UMC UMC " counts. Null gives 1, as an unlisted vendor does.
uint8_t CpuManufacturerCode(const char* vendor)
{
    static constexpr std::pair<const char*, uint8_t> kVendors[] = {
        {"GenuineIntel", 2}, {"AuthenticAMD", 3}, {"AMD ISBETTER", 3}, {"CyrixInstead", 4}, {"UMC UMC UMC ", 5},
        {"NexGenDriven", 6}, {"CentaurHauls", 7}, {"RiseRiseRise", 8}, {"GenuineTMx86", 9}};
    for (const auto& [text, code] : kVendors)
        if (vendor != nullptr && std::strncmp(vendor, text, 12) == 0)
            return code;
    return 1;
}

uint32_t MemoryMegabytes(uint64_t bytes)
{
    // Rounded up without an overflow near the top of the range.
    const uint64_t steps = bytes / 4194304 + (bytes % 4194304 != 0 ? 1 : 0);
    // 5 MB is one full step and a remainder, so 2 steps, reported as 8.
    return static_cast<uint32_t>(std::min<uint64_t>(steps * 4, UINT32_MAX));
}

uint32_t VideoMegabytes(uint64_t bytes)
{
    // 3 MB rounds up to 4 and 17 MB to 24. Adding before dividing cannot overflow below 16 MB; the
    // upper branch tests the remainder instead, since it takes values up to the 64-bit limit.
    const uint64_t mb = bytes < 16777216 ? (bytes + 2097151) / 2097152 * 2 : (bytes / 8388608 + (bytes % 8388608 != 0 ? 1 : 0)) * 8;
    return static_cast<uint32_t>(std::min<uint64_t>(mb, UINT32_MAX));
}

uint8_t ReadEditionCode()
{
    void* buffer = nullptr;
    const int32_t size = FileReadAll("verinfo", &buffer);
    if (buffer == nullptr || size <= 0) {
        // The buffer is released with free on both ways out, including when a file was read but is
        // empty.
        std::free(buffer);
        return 0;
    }
    const std::string_view bytes(static_cast<const char*>(buffer), static_cast<size_t>(size));
    uint8_t code = 0;
    size_t at = 0;
    while (code == 0 && at < bytes.size()) {
        size_t end = bytes.find('\n', at);
        if (end == std::string_view::npos)
            end = bytes.size();
        // Only the first 255 characters of a line take part. A carriage return at its end does no
        // harm, as just the beginning is compared.
        const std::string_view line = bytes.substr(at, std::min<size_t>(end - at, 255));
        at = end + 1;
        for (const EditionText& e : kEditionTexts) {
            // The first entry that fits wins: "Win32_DKM3D_FanEvent" gives 6, but would give 7 if
            // the shorter "Win32_DKM3D" stood before it.
            if (line.substr(0, std::strlen(e.text)) == e.text) {
                code = e.code;
                break;
            }
        }
    }
    std::free(buffer);
    return code;
}

void HarvestSystemInfo(HarvestRecord& record, platform::SystemSource& source)
{
    // Starts from an empty record, because the flags below are added with |= and would otherwise
    // keep bits from an earlier collection.
    record = HarvestRecord{};
    const bool store = SettingsKeyOpens();
    const uint32_t stage = store ? ReadDword("HarvestStage").value_or(0) : 0;
    // The stored stage is left as it is, so later starts end here too while that value remains.
    // The other fields stay 0.
    if (stage >= kFirstStage) {
        record.instanceId = stage;
        return;
    }
    // The stage marker tells the next start which stage the client died in; it need not outlive
    // a crash of the system, and a flushed write per stage cost start-up tens of milliseconds.
    // Only the stages that ask something outside the program are stored: reading the machine (22,
    // which also reads the instance id), the desktop (25) and the installation's files and
    // settings (30). The others cannot end the program: 21, 26 and the video stages 31 to 37 have
    // nothing to do on this system, and 23, 24, 27 to 29, 38 and 39 only copy and convert what
    // stage 22 read. Their numbers would be replaced by the next stage's before anything could
    // fail, and each is a replaced settings file.
    auto begin = [store](uint32_t number) {
        if (store)
            WriteDword("HarvestStage", number, platform::SettingDurability::ProcessOnly);
    };
    begin(22);
    if (store) {
        // The id is made from the clock once, then read back on later starts. Without a settings
        // file it stays 0.
        std::optional<uint32_t> id = ReadDword("UniqueInstanceId");
        if (!id) {
            id = NowSeconds();
            WriteDword("UniqueInstanceId", *id);
        }
        record.instanceId = *id;
    }
    // The machine is read once; the stages take their values from it.
    const platform::SystemInventory machine = platform::ReadSystemInventory(source);
    record.osMajor = machine.osMajor;
    record.osMinor = machine.osMinor;
    record.osBuild = machine.osBuild;
    record.physicalMemory = MemoryMegabytes(machine.memoryBytes);
    begin(25);
    const platform::DesktopInfo desktop = platform::GetBackend().GetDesktopInfo();
    // A negative size would turn into a huge unsigned number, so it becomes 0.
    record.screenWidth = static_cast<uint32_t>(std::max(desktop.width, 0));
    record.screenHeight = static_cast<uint32_t>(std::max(desktop.height, 0));
    record.colourDepth = static_cast<uint32_t>(std::max(desktop.bitsPerPixel, 0));
    // Stage 26 reads the DirectX version, which stays 0.0 here.
    const char* code = GetLanguageCode();
    // At most three letters are copied, which leaves the fourth element as the terminator that
    // FormatMetrics looks for. toupper needs the unsigned char cast, since negative arguments are
    // undefined.
    for (size_t i = 0; i < 3 && code != nullptr && code[i] != '\0'; ++i)
        record.language[i] = static_cast<char16_t>(std::toupper(static_cast<unsigned char>(code[i])));
    if (machine.hasDvd)
        record.installFlags |= 0x10;
    if (machine.hasCpuid) {
        record.cpuManufacturer = CpuManufacturerCode(machine.cpuVendor);
        // The signature comes from CPUID leaf 1; a processor that stops at leaf 0 keeps family and
        // model 0.
        if (machine.cpuidMaxLeaf >= 1) {
            const uint32_t a = machine.cpuSignature;
            record.cpuFamily = ((a >> 8) & 0xF) + ((a >> 20) & 0xFF) * 16;
            // The extended model supplies the upper four bits: signature 0x906EA gives 14 + 9 * 16
            // = 158.
            record.cpuModel = ((a >> 4) & 0xF) + ((a >> 16) & 0xF) * 16;
        }
    } else {
        record.cpuManufacturer = 1;
        record.cpuFamily = 5;
        record.cpuModel = 0;
    }
    record.cpuClock = machine.cpuMhz;
    // Limited before the cast, which would turn 256 processors into 0.
    record.cpuQuantity = static_cast<uint8_t>(std::min<uint32_t>(machine.processors, 255));
    begin(30);
    record.distribution = ReadEditionCode();
    record.clientsRunning = 2;
    if (ProductInstalled("SOFTWARE\\Tarrow Worlds Online\\Velmora Online\\1.0"))
        record.clientsInstalled |= 2;
    if (ProductInstalled("SOFTWARE\\Tarrow Worlds Online\\Velmora Online Emberfall\\1.0"))
        record.clientsInstalled |= 4;
    // The installation counts as partial when there is no search path or "map0.mul" is not found
    // through it.
    const SearchPathEntry* first = GetSearchPath(0);
    if (first == nullptr || FindInSearchPath(first, "map0.mul") == nullptr)
        record.installFlags |= 1;
    // Stages 31 to 37 ask DirectDraw about the video card; its description and numbers come from
    // the machine's inventory read in stage 22.
    SetText(record.videoDescription, machine.hasVideoCard && !machine.videoDriver.empty() ? machine.videoDriver : "Unknown");
    record.videoVendor = machine.videoVendor;
    record.videoDevice = machine.videoDevice;
    // The first factor is 64-bit so that the whole product is. A 1920 by 1080 desktop at 32 bits
    // takes 8294400 bytes, which VideoMegabytes alone would round up to 8 MB.
    const uint64_t screen = uint64_t{record.screenWidth} * record.screenHeight * record.colourDepth / 8;
    record.videoMemory = VideoMegabytes(machine.videoMemoryBytes + screen);
    // Has to stay the last step: a return before it would leave stage 30 stored, and the next
    // start would take this run for a failed one.
    if (store)
        WriteDword("HarvestStage", 0);
}

void HarvestSystemInfo(HarvestRecord& record)
{
    platform::SystemSource machine;
    HarvestSystemInfo(record, machine);
}

std::string FormatMetrics(const HarvestRecord& r)
{
    // Stops at the first zero or at the array's end, so a completely filled array is not read past
    // its last element.
    auto narrow = [](const char16_t* text, size_t capacity) {
        std::u16string wide;
        for (size_t i = 0; i < capacity && text[i] != 0; ++i)
            wide.push_back(text[i]);
        return Utf16ToUtf8(wide);
    };
    const std::string card = narrow(r.videoDescription.data(), r.videoDescription.size());
    const std::string language = narrow(r.language.data(), r.language.size());
    char text[2048];
    // Arguments must follow the order of the format text. One-byte and two-byte fields are
    // promoted to int, so those printed with %u are converted to unsigned first.
    std::snprintf(text, sizeof text,
                  "Instance Id: %u\n\nOS Version: %u.%u.%u\n\nCPU Manufacturer: %d\nCPU Family: %u\nCPU Model: %u\n"
                  "CPU Clock Speed: %uMHz\nCPU Quantity: %d\n\nPhysical Memory: %uMB\n\n"
                  "Desktop Resolution and Color Depth: %ux%ux%u\nDirectX Version: %u.%u\n"
                  "Video Card Description: %s\nVideo Card Vendor Id: %u\nVideo Card Device Id: %u\n"
                  "Video Card Memory: %uMB\n\nDistribution: %d\nClient Running: %d\nClients Installed: %u\n"
                  "Partial Install: %s\n\nLanguage Preference: %s\n\nDVD-ROM drive: %s\n",
                  r.instanceId, r.osMajor, r.osMinor, r.osBuild, r.cpuManufacturer, r.cpuFamily, r.cpuModel, r.cpuClock,
                  r.cpuQuantity, r.physicalMemory, r.screenWidth, r.screenHeight, r.colourDepth, unsigned{r.directXMajor},
                  unsigned{r.directXMinor}, card.c_str(), r.videoVendor, r.videoDevice, r.videoMemory, r.distribution,
                  r.clientsRunning, unsigned{r.clientsInstalled}, (r.installFlags & 1) != 0 ? "yes" : "no",
                  language.c_str(), (r.installFlags & 0x10) != 0 ? "yes" : "no");
    return text;
}

// Writes the shared record as it stands, so the collection has to come first or the file shows
// zeros.
void WriteMetricsFile()
{
    if (!WriteFileAtomically("metrics.txt", FormatMetrics(g_record)))
        ReportSaveFailure("metrics.txt", errno);
}

void InitSystemInfo()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // tm_gmtoff is seconds east of UTC, hence the minus sign: UTC+5:30 gives -19800 / 3600 = -5.
    // It is read once, so a clock change during the run is not followed.
    if (localtime_r(&now, &local) != nullptr)
        g_timeZoneHours = static_cast<int32_t>(-local.tm_gmtoff / 3600);
    // Comes after the time zone, which is needed whether or not metrics are collected.
    if (!GetOption(BoolOpt::CollectMetrics))
        return;
    HarvestSystemInfo(g_record);
    WriteMetricsFile();
}
