/*
 * Gathers a description of the machine: kernel version, memory, processors, CPU identity and
 * speed, one video card and whether a drive reads DVDs. ReadSystemInventory asks a SystemSource
 * for raw values and file texts, and the small parsers turn those texts into numbers, saturating
 * instead of wrapping. The source puts its root before each file or folder path, so the same
 * reading can run over another folder tree. A probe that fails does not stop the ones after it.
 */
#include "platform/SystemInventory.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <dirent.h>
#include <fcntl.h>
#include <sys/sysinfo.h>
#include <sys/utsname.h>
#include <thread>
#include <unistd.h>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <x86intrin.h>
#define VELMORA_HAS_CPUID 1
#endif

namespace platform {
namespace {

// Upper bound on what ReadFile returns; a longer file is cut here without an error.
constexpr size_t kMaxFileBytes = 64 * 1024;

// Paths are given without a leading slash. With "proc/cpuinfo", a root of "" or "/" gives
// "/proc/cpuinfo", and "/tmp/t" gives "/tmp/t/proc/cpuinfo".
std::string Join(const std::string& root, const std::string& path)
{
    if (root.empty() || root == "/")
        return "/" + path;
    return root.back() == '/' ? root + path : root + "/" + path;
}

// Leading digits of a text as a number; 0 without one.
uint64_t LeadingNumber(std::string_view text, int base)
{
    size_t at = 0;
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t'))
        ++at;
    // The prefix is optional: "0x1f\n" and "1f" both give 31 in base 16, the line end simply
    // stopping the digits.
    if (base == 16 && text.substr(at, 2) == "0x")
        at += 2;
    uint64_t value = 0;
    for (; at < text.size(); ++at) {
        const char c = text[at];
        int digit = -1;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        if (digit < 0)
            break;
        // Tested before multiplying, because the product itself could wrap. value * base + digit
        // fits exactly when value is no more than (UINT64_MAX - digit) / base.
        if (value > (UINT64_MAX - static_cast<uint64_t>(digit)) / static_cast<uint64_t>(base))
            return UINT64_MAX;
        value = value * static_cast<uint64_t>(base) + static_cast<uint64_t>(digit);
    }
    return value;
}

// A plain cast would keep the low 32 bits, turning 4294967296 into 0; here it becomes 4294967295.
uint32_t Saturated32(uint64_t value) { return static_cast<uint32_t>(std::min<uint64_t>(value, UINT32_MAX)); }

// "6.8.0-45-generic" gives 6, 8 and 0. Reading stops at the first part that lacks a digit or a
// following dot, so "6.8-rc1" sets major and minor and leaves osBuild as it was.
void ParseRelease(const std::string& release, SystemInventory& out)
{
    uint32_t* parts[3] = {&out.osMajor, &out.osMinor, &out.osBuild};
    size_t at = 0;
    for (uint32_t* part : parts) {
        if (at >= release.size() || release[at] < '0' || release[at] > '9')
            break;
        *part = Saturated32(LeadingNumber(std::string_view(release).substr(at), 10));
        while (at < release.size() && release[at] >= '0' && release[at] <= '9')
            ++at;
        if (at >= release.size() || release[at] != '.')
            break;
        ++at;
    }
}

// The first line of text (lines end at '\n') that starts with prefix. Looked at in place: a
// string stream copied the text and each line.
std::optional<std::string_view> LineStartingWith(std::string_view text, std::string_view prefix)
{
    // The last line counts even without a '\n'. The view returned points into text, so text must
    // outlive it.
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find('\n', at);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view line = text.substr(at, end - at);
        if (line.starts_with(prefix))
            return line;
        at = end + 1;
    }
    return std::nullopt;
}

// "cpu MHz : 2400.000" of the first processor in /proc/cpuinfo.
uint32_t CpuinfoMhz(std::string_view text)
{
    const std::optional<std::string_view> line = LineStartingWith(text, "cpu MHz");
    if (!line)
        return 0;
    const size_t colon = line->find(':');
    if (colon == std::string_view::npos)
        return 0;
    // The number stops at the decimal point, so "2400.000" gives 2400.
    return Saturated32(LeadingNumber(line->substr(colon + 1), 10));
}

// Any drive listed with a 1 on the "Can read DVD:" line.
bool CdromInfoReadsDvd(std::string_view text)
{
    const std::optional<std::string_view> line = LineStartingWith(text, "Can read DVD:");
    // 13 is the length of the prefix, so the search covers just the per-drive columns: "0 1" means
    // the second drive can read DVDs.
    return line && line->find('1', 13) != std::string_view::npos;
}

// The DRIVER= line of a device's uevent.
std::string DriverName(std::string_view uevent)
{
    const std::optional<std::string_view> line = LineStartingWith(uevent, "DRIVER=");
    if (!line)
        return {};
    // 7 skips "DRIVER="; at most 63 characters of the name are kept, and bytes outside printable
    // ASCII are then dropped.
    std::string name(line->substr(7, 63));
    std::erase_if(name, [](char c) { return static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) > 126; });
    return name;
}

// "card0", "card12": a card, not one of its connectors ("card0-DP-1").
int64_t CardNumber(const std::string& name)
{
    // Allows one to five digits after "card", so the number is at most 99999 and -1 stays free to
    // mean "not a card".
    if (name.size() < 5 || name.size() > 9 || name.compare(0, 4, "card") != 0)
        return -1;
    for (size_t i = 4; i < name.size(); ++i)
        if (name[i] < '0' || name[i] > '9')
            return -1;
    return static_cast<int64_t>(LeadingNumber(std::string_view(name).substr(4), 10));
}

} // namespace

std::string SystemSource::KernelRelease()
{
    utsname names{};
    if (uname(&names) != 0)
        return {};
    return std::string(names.release, strnlen(names.release, sizeof names.release));
}

uint64_t SystemSource::TotalMemory()
{
    struct sysinfo info {};
    if (sysinfo(&info) != 0)
        return 0;
    // totalram counts units of mem_unit bytes, not bytes. It is widened first so the product is
    // made in 64 bits, and a unit of 0 is taken as 1.
    return static_cast<uint64_t>(info.totalram) * std::max<uint64_t>(info.mem_unit, 1);
}

uint32_t SystemSource::OnlineProcessors()
{
    const long count = sysconf(_SC_NPROCESSORS_ONLN);
    // sysconf gives -1 when it can't tell, which is reported as 0 and not as a huge unsigned
    // count.
    return count > 0 ? static_cast<uint32_t>(count) : 0;
}

bool SystemSource::Cpuid(uint32_t leaf, uint32_t registers[4])
{
#ifdef VELMORA_HAS_CPUID
    unsigned a = 0, b = 0, c = 0, d = 0;
    // __get_cpuid first checks that the processor has the leaf. When it doesn't, registers is left
    // untouched.
    if (__get_cpuid(leaf, &a, &b, &c, &d) == 0)
        return false;
    registers[0] = a;
    registers[1] = b;
    registers[2] = c;
    registers[3] = d;
    return true;
#else
    (void)leaf;
    (void)registers;
    return false;
#endif
}

// Counts time-stamp ticks across a sleep and divides by the microseconds that really passed, so
// oversleeping does no harm. Ticks per microsecond are MHz: 240000000 ticks in 100000 microseconds
// give 2400. The caller is blocked for at least 100 ms.
uint32_t SystemSource::TimedCpuMhz()
{
#ifdef VELMORA_HAS_CPUID
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    const uint64_t ticks = __rdtsc();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const uint64_t elapsedTicks = __rdtsc() - ticks;
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count();
    return micros > 0 ? Saturated32(elapsedTicks / static_cast<uint64_t>(micros)) : 0;
#else
    return 0;
#endif
}

// No value means the file could not be opened. A read error after that ends the loop and returns
// what had been read, possibly an empty text.
std::optional<std::string> SystemSource::ReadFile(const std::string& path)
{
    // Read through the descriptor: a stream allocated a buffer and took the locale for each of
    // these few-byte files.
    const int fd = open(Join(root, path).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    // Block by block: the files are a few bytes long (and /proc gives no size), where a buffer
    // of the largest size was cleared for each.
    std::string text;
    char block[4096];
    while (text.size() < kMaxFileBytes) {
        // The last block is shortened so that the text never passes kMaxFileBytes.
        const size_t want = std::min(sizeof block, kMaxFileBytes - text.size());
        const ssize_t got = read(fd, block, want);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        text.append(block, static_cast<size_t>(got));
    }
    close(fd);
    return text;
}

// Names come in the order the kernel gives them, unsorted, and a folder that can't be opened looks
// like an empty one.
std::vector<std::string> SystemSource::ListFolder(const std::string& path)
{
    std::vector<std::string> names;
    // The entries are read through the descriptor into a buffer on the stack: a directory
    // stream allocated tens of kilobytes for each of these few-name folders.
    const int fd = open(Join(root, path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return names;
    alignas(dirent64) char buffer[4096];
    for (ssize_t got; (got = getdents64(fd, buffer, sizeof buffer)) > 0;) {
        for (ssize_t at = 0; at < got;) {
            const auto* entry = reinterpret_cast<const dirent64*>(buffer + at);
            if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
                names.emplace_back(entry->d_name);
            // Records vary in length with their names, so d_reclen, not sizeof, leads to the next
            // one.
            at += entry->d_reclen;
        }
    }
    close(fd);
    return names;
}

// The paths ReadSystemInventory reads, with card* standing for the card it picks. The two must be
// kept in step by hand.
const std::vector<std::string>& SystemInventoryPaths()
{
    static const std::vector<std::string> paths = {
        "sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq",
        "proc/cpuinfo",
        "sys/class/drm",
        "sys/class/drm/card*/device/vendor",
        "sys/class/drm/card*/device/device",
        "sys/class/drm/card*/device/mem_info_vram_total",
        "sys/class/drm/card*/device/uevent",
        "proc/sys/dev/cdrom/info",
    };
    return paths;
}

SystemInventory ReadSystemInventory(SystemSource& source)
{
    SystemInventory out;
    ParseRelease(source.KernelRelease(), out);
    out.memoryBytes = source.TotalMemory();
    out.processors = source.OnlineProcessors();

    uint32_t r[4] = {};
    // Leaf 0 gives the highest basic leaf in EAX and the vendor text in the other three registers.
    if (source.Cpuid(0, r)) {
        out.hasCpuid = true;
        out.cpuidMaxLeaf = r[0];
        // The vendor is EBX, EDX, ECX in that order.
        std::memcpy(out.cpuVendor, &r[1], 4);
        std::memcpy(out.cpuVendor + 4, &r[3], 4);
        std::memcpy(out.cpuVendor + 8, &r[2], 4);
        // The twelve vendor bytes carry no terminator, so cpuVendor needs room for thirteen.
        out.cpuVendor[12] = '\0';
        uint32_t one[4] = {};
        if (out.cpuidMaxLeaf >= 1 && source.Cpuid(1, one))
            out.cpuSignature = one[0];
    }

    // The file holds kHz: 3600000 becomes 3600. A missing file or a value under 1000 leaves 0,
    // which sends the search on to /proc/cpuinfo.
    if (auto khz = source.ReadFile("sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq"))
        out.cpuMhz = Saturated32(LeadingNumber(*khz, 10) / 1000);
    if (out.cpuMhz == 0)
        if (auto cpuinfo = source.ReadFile("proc/cpuinfo"))
            out.cpuMhz = CpuinfoMhz(*cpuinfo);
    // Last resort because it sleeps; reached only when neither file gave a speed.
    if (out.cpuMhz == 0 && out.hasCpuid)
        out.cpuMhz = source.TimedCpuMhz();

    int64_t lowest = -1;
    std::string card;
    for (const std::string& name : source.ListFolder("sys/class/drm")) {
        const int64_t n = CardNumber(name);
        // Compared as numbers because the listing has no order, and by text "card10" would come
        // before "card2".
        if (n >= 0 && (lowest < 0 || n < lowest)) {
            lowest = n;
            card = name;
        }
    }
    if (lowest >= 0) {
        const std::string device = "sys/class/drm/" + card + "/device/";
        auto vendor = source.ReadFile(device + "vendor");
        auto id = source.ReadFile(device + "device");
        // One readable id is enough, the other then being 0. With neither, no video card is
        // reported and the next card is not tried.
        if (vendor || id) {
            out.hasVideoCard = true;
            out.videoVendor = vendor ? Saturated32(LeadingNumber(*vendor, 16)) : 0;
            out.videoDevice = id ? Saturated32(LeadingNumber(*id, 16)) : 0;
            if (auto vram = source.ReadFile(device + "mem_info_vram_total"))
                out.videoMemoryBytes = LeadingNumber(*vram, 10);
            if (auto uevent = source.ReadFile(device + "uevent"))
                out.videoDriver = DriverName(*uevent);
        }
    }

    if (auto cdrom = source.ReadFile("proc/sys/dev/cdrom/info"))
        out.hasDvd = CdromInfoReadsDvd(*cdrom);
    return out;
}

// Nothing is cached: each call probes the machine again.
SystemInventory ReadSystemInventory()
{
    SystemSource machine;
    return ReadSystemInventory(machine);
}

} // namespace platform
