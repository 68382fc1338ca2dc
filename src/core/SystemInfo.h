// The time zone and the system report: an inventory of the computer collected once at start-up
// (when the option CollectMetrics is on) in numbered stages, kept in one record, written to
// "metrics.txt" in the user folder and sent to the server (0xD9) at most once an hour across
// runs. The stage under way is kept in the settings store (HarvestStage) so that a collection
// that once ended the program is not tried again: later starts report the stage number instead.
// What is read of the machine is listed in platform/SystemInventory.h. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace platform {
class SystemSource;
}

struct HarvestRecord {
    uint32_t instanceId = 0;
    uint32_t osMajor = 0, osMinor = 0, osBuild = 0;
    uint8_t cpuManufacturer = 0;
    uint32_t cpuFamily = 0, cpuModel = 0, cpuClock = 0;
    uint8_t cpuQuantity = 0;
    uint32_t physicalMemory = 0; // MB
    uint32_t screenWidth = 0, screenHeight = 0, colourDepth = 0;
    uint16_t directXMajor = 0, directXMinor = 0;
    std::array<char16_t, 64> videoDescription = {};
    uint32_t videoVendor = 0, videoDevice = 0;
    uint32_t videoMemory = 0; // MB
    uint8_t distribution = 0;
    uint8_t clientsRunning = 0;
    uint8_t clientsInstalled = 0;
    uint8_t installFlags = 0; // 1 partial install, 0x10 a DVD drive
    std::array<char16_t, 4> language = {};
};

inline constexpr const char* kHarvestSettingsKey = "SOFTWARE\\Tarrow Worlds Online";

// The edition texts of "verinfo" in the order they are compared, with their codes; a longer text
// comes before the text it begins with.
struct EditionText {
    const char* text;
    uint8_t code;
};
inline constexpr EditionText kEditionTexts[10] = {
    {"Win32_KJ", 10},    {"Win32_YRM3D", 9},          {"Win32_YRM2D", 8}, {"Win32_DKM3D_FanEvent", 6},
    {"Win32_DKM3D", 7},  {"Win32_DKM2D_FanEvent", 4}, {"Win32_DKM2D", 5}, {"Win32_QVXJ", 3},
    {"Linux_Velmora", 2}, {"Win32_client_555", 1}};

HarvestRecord& TheHarvestRecord();

// Start-up: the time zone; with CollectMetrics on, the collection and "metrics.txt".
void InitSystemInfo();
// The local time zone in whole hours, UTC minus local time (so a zone east of UTC is negative),
// truncated toward zero; 0 until InitSystemInfo.
int32_t TimeZoneHours();
bool HasInstallFlag(uint8_t bits);

// The collection into the record from the source (the machine by default).
void HarvestSystemInfo(HarvestRecord& record, platform::SystemSource& source);
void HarvestSystemInfo(HarvestRecord& record);
// The edition code of the first "verinfo" line that begins with one of the edition texts; 0.
uint8_t ReadEditionCode();
// The code of a 12-character CPUID vendor identification (1 for one not listed).
uint8_t CpuManufacturerCode(const char* vendor);
// MB in steps: memory in steps of 4 MB; video memory (with the screen added) in steps of 2 MB
// below 16 MB, else 8 MB. Saturated at 0xFFFFFFFF.
uint32_t MemoryMegabytes(uint64_t bytes);
uint32_t VideoMegabytes(uint64_t bytes);

// The text of "metrics.txt" (UTF-8).
std::string FormatMetrics(const HarvestRecord& record);
// Writes "metrics.txt" in the user folder (the working directory) through a temporary file; when
// it cannot be written the old file stays and the player is told (once per run).
void WriteMetricsFile();
