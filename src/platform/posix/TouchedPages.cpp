/*
 * Lists which pages of files under a folder the process has touched, as path and page index. While
 * recording is on, watched views are made inaccessible, so the first read of a page faults, and
 * the SIGSEGV handler notes the page and opens it for reading. Without recording, the writer asks
 * the kernel's page tables instead. Recording must start before a view is watched, since watching
 * does nothing otherwise. The handler and the other functions share the fixed tables, and a page
 * entry finds its file through its region's slot.
 */
#include "platform/TouchedPages.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cinttypes>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

namespace platform {
namespace {

// Fixed tables: the fault handler neither allocates nor locks. A run maps a few dozen files and
// touches hundreds of their pages; what does not fit is left unwatched or unrecorded.
constexpr int kMostRegions = 256;
constexpr int kMostPages = 1 << 16;

// Plain data, so the tables need nothing built at start-up nor taken down at exit.
struct WatchedRegion {
    std::atomic<uintptr_t> start{0}; // 0: a free slot
    uintptr_t end = 0;
    const char* path = nullptr; // kept for the record, never freed
};

struct TouchedPage {
    int region;
    // Counted from the start of the watched view, not from the start of the file.
    uint32_t page;
};

std::atomic<bool> g_recording{false};
WatchedRegion g_regions[kMostRegions];
TouchedPage g_pages[kMostPages];
std::atomic<int> g_pageCount{0};
struct sigaction g_previous {};
uintptr_t g_pageSize = 4096;

// Hands on a fault that no watched region explains to the handler installed before ours.
// SA_SIGINFO tells which of the two handler signatures that one has.
void PassOn(int signal, siginfo_t* info, void* context)
{
    if ((g_previous.sa_flags & SA_SIGINFO) != 0 && g_previous.sa_sigaction != nullptr) {
        g_previous.sa_sigaction(signal, info, context);
        return;
    }
    if (g_previous.sa_handler != SIG_DFL && g_previous.sa_handler != SIG_IGN && g_previous.sa_handler != nullptr) {
        g_previous.sa_handler(signal);
        return;
    }
    // The default action: put it back, and the fault comes again when this returns.
    ::sigaction(SIGSEGV, &g_previous, nullptr);
}

void OnFault(int signal, siginfo_t* info, void* context)
{
    const auto address = reinterpret_cast<uintptr_t>(info->si_addr);
    for (int i = 0; i < kMostRegions; ++i) {
        // Acquire pairs with the release store in WatchMappedPages: whoever sees a start also sees
        // the end written before it.
        const uintptr_t start = g_regions[i].start.load(std::memory_order_acquire);
        if (start == 0 || address < start || address >= g_regions[i].end)
            continue;
        // With 4096-byte pages and a region at 0x10000, a fault at 0x12345 gives page 2, and
        // 0x12000 is the page opened.
        const uintptr_t page = (address - start) / g_pageSize;
        if (::mprotect(reinterpret_cast<void*>(start + page * g_pageSize), g_pageSize, PROT_READ) != 0)
            break;
        // The atomic add gives each faulting thread its own entry. The count runs on past the
        // table's end, so readers must clamp it.
        const int at = g_pageCount.fetch_add(1);
        if (at < kMostPages)
            g_pages[at] = {i, static_cast<uint32_t>(page)};
        return;
    }
    PassOn(signal, info, context);
}

} // namespace

void StartRecordingTouchedPages()
{
    // A second start must not reach sigaction: it would save OnFault as the previous handler, and
    // PassOn would then call it without end.
    if (g_recording.exchange(true))
        return;
    g_pageSize = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
    struct sigaction action {};
    action.sa_sigaction = OnFault;
    // SA_NODEFER leaves SIGSEGV unblocked inside the handler, so a fault raised by a chained
    // handler is still delivered instead of killing the process outright.
    action.sa_flags = SA_SIGINFO | SA_NODEFER;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGSEGV, &action, &g_previous);
}

bool IsRecordingTouchedPages() { return g_recording.load(); }

void StopRecordingTouchedPagesForTesting()
{
    if (!g_recording.exchange(false))
        return;
    for (WatchedRegion& region : g_regions) {
        // Pages not yet read are still inaccessible, and nothing will open them once the handler
        // is gone, so the whole region becomes readable again.
        const uintptr_t start = region.start.exchange(0);
        if (start != 0)
            ::mprotect(reinterpret_cast<void*>(start), region.end - start, PROT_READ);
        region.end = 0;
        std::free(const_cast<char*>(region.path));
        region.path = nullptr;
    }
    g_pageCount = 0;
    ::sigaction(SIGSEGV, &g_previous, nullptr);
}

void WatchMappedPages(const void* view, size_t bytes, const std::string& path)
{
    if (!g_recording.load() || view == nullptr || bytes == 0)
        return;
    for (WatchedRegion& region : g_regions) {
        // A slot with a path but no start is a retired one. Recorded pages refer to it by index,
        // so reusing it would credit them to another file.
        if (region.start.load() != 0 || region.path != nullptr)
            continue;
        const auto start = reinterpret_cast<uintptr_t>(view);
        region.end = start + bytes;
        region.path = ::strdup(path.c_str());
        if (::mprotect(const_cast<void*>(view), bytes, PROT_NONE) != 0)
            return;
        region.start.store(start, std::memory_order_release);
        return;
    }
}

void UnwatchMappedPages(const void* view)
{
    // The slot keeps its path, for the pages recorded in it; it is not used again.
    for (WatchedRegion& region : g_regions)
        if (region.start.load() == reinterpret_cast<uintptr_t>(view) && view != nullptr)
            region.start.store(0, std::memory_order_release);
}

bool WriteTouchedFilePages(const std::filesystem::path& folder, const std::filesystem::path& out)
{
    std::error_code error;
    const std::filesystem::path root = std::filesystem::canonical(folder, error);
    if (error)
        return false;
    // The slash keeps a sibling out: for /data, the file /data2/a does not match.
    const std::string prefix = root.string() + "/";
    if (g_recording.load()) {
        // Two threads can fault on the same page and record it twice; the set keeps one.
        std::map<std::string, std::set<uint64_t>> recorded;
        const int count = std::min(g_pageCount.load(), kMostPages);
        for (int i = 0; i < count; ++i) {
            const char* watched = g_regions[g_pages[i].region].path;
            if (watched == nullptr)
                continue;
            const std::filesystem::path path = std::filesystem::weakly_canonical(watched, error);
            if (!error && path.string().compare(0, prefix.size(), prefix) == 0)
                recorded[path.string()].insert(g_pages[i].page);
        }
        std::ofstream file(out, std::ios::trunc);
        for (const auto& [path, pages] : recorded)
            for (uint64_t index : pages)
                file << path << '\t' << index << '\n';
        return static_cast<bool>(file.flush());
    }
    std::ifstream maps("/proc/self/maps");
    const int pagemap = ::open("/proc/self/pagemap", O_RDONLY | O_CLOEXEC);
    if (!maps || pagemap < 0) {
        if (pagemap >= 0)
            ::close(pagemap);
        return false;
    }
    const auto page = static_cast<uint64_t>(::sysconf(_SC_PAGESIZE));
    std::map<std::string, std::set<uint64_t>> touched;
    std::string line;
    while (std::getline(maps, line)) {
        // start-end perms offset dev inode path
        std::istringstream fields(line);
        std::string range, perms, offsetText, device, inode, path;
        fields >> range >> perms >> offsetText >> device >> inode;
        // The rest of the line is taken whole, so a path with spaces survives. An anonymous
        // mapping leaves it empty and fails the prefix test.
        std::getline(fields >> std::ws, path);
        if (path.compare(0, prefix.size(), prefix) != 0)
            continue;
        const size_t dash = range.find('-');
        if (dash == std::string::npos)
            continue;
        const uint64_t start = std::stoull(range.substr(0, dash), nullptr, 16);
        const uint64_t end = std::stoull(range.substr(dash + 1), nullptr, 16);
        // The mapping may begin inside the file: offset 0x3000 with 4096-byte pages makes
        // firstPage 3, so the mapping's third page is file page 5.
        const uint64_t firstPage = std::stoull(offsetText, nullptr, 16) / page;
        for (uint64_t at = start; at < end; at += page) {
            uint64_t entry = 0;
            // The pagemap holds one 8-byte entry per virtual page: address 0x7000 is page 7, read
            // at byte 56.
            if (::pread(pagemap, &entry, sizeof entry, static_cast<off_t>(at / page * sizeof entry)) != sizeof entry)
                break;
            // Bit 63: present; bit 62: swapped out (touched all the same).
            if ((entry >> 62) != 0)
                touched[path].insert(firstPage + (at - start) / page);
        }
    }
    ::close(pagemap);
    std::ofstream file(out, std::ios::trunc);
    for (const auto& [path, pages] : touched)
        for (uint64_t index : pages)
            file << path << '\t' << index << '\n';
    // Flushing first lets a failed write, such as on a full disk, show in the result.
    return static_cast<bool>(file.flush());
}

} // namespace platform
