// What the client reads about the computer it runs on, for the system report: the kernel
// release, total memory, processor count, processor identification and clock, the first video
// card and whether a drive reads DVDs. Nothing else is read: no host or user names, no other
// uname fields, paths, environment, machine or hardware ids or serials, network addresses, the
// kernel command line or processes; no device is opened and no program started.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {

struct SystemInventory {
    // uname()'s release, as its leading numbers "major.minor.patch" (missing parts 0).
    uint32_t osMajor = 0, osMinor = 0, osBuild = 0;
    uint64_t memoryBytes = 0;
    uint32_t processors = 0;
    // CPUID leaf 0 (the highest leaf and the 12-character vendor) and leaf 1's EAX; absent off x86.
    bool hasCpuid = false;
    uint32_t cpuidMaxLeaf = 0;
    char cpuVendor[13] = {};
    uint32_t cpuSignature = 0;
    uint32_t cpuMhz = 0;
    // The lowest-numbered DRM card's PCI ids, its VRAM and its driver's name.
    bool hasVideoCard = false;
    uint32_t videoVendor = 0, videoDevice = 0;
    uint64_t videoMemoryBytes = 0;
    std::string videoDriver;
    bool hasDvd = false;
};

// Where the inventory comes from: the machine by default; tests answer with their own values and
// a fixture tree as the root folder.
class SystemSource {
public:
    virtual ~SystemSource() = default;
    virtual std::string KernelRelease();
    virtual uint64_t TotalMemory();
    virtual uint32_t OnlineProcessors();
    // False when the processor has no CPUID.
    virtual bool Cpuid(uint32_t leaf, uint32_t registers[4]);
    // The clock measured against the time-stamp counter over 100 ms; 0 when it cannot be.
    virtual uint32_t TimedCpuMhz();
    // A text file of at most 64 KiB under the root folder (path relative to it), or none.
    virtual std::optional<std::string> ReadFile(const std::string& path);
    // The names in a folder under the root folder.
    virtual std::vector<std::string> ListFolder(const std::string& path);

    std::string root = "/";
};

// Every file and folder ReadSystemInventory may read, relative to the root ("*" stands for a
// card number).
// tests only: tests reach this step alone; the program reaches it inside a larger one or through a sibling.
const std::vector<std::string>& SystemInventoryPaths();

SystemInventory ReadSystemInventory(SystemSource& source);
SystemInventory ReadSystemInventory();

} // namespace platform
