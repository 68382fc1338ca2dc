#include "platform/TouchedPages.h"

#include <fcntl.h>
#include <unistd.h>

#include <cinttypes>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

namespace platform {

bool WriteTouchedFilePages(const std::filesystem::path& folder, const std::filesystem::path& out)
{
    std::error_code error;
    const std::filesystem::path root = std::filesystem::canonical(folder, error);
    if (error)
        return false;
    const std::string prefix = root.string() + "/";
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
        std::getline(fields >> std::ws, path);
        if (path.compare(0, prefix.size(), prefix) != 0)
            continue;
        const size_t dash = range.find('-');
        if (dash == std::string::npos)
            continue;
        const uint64_t start = std::stoull(range.substr(0, dash), nullptr, 16);
        const uint64_t end = std::stoull(range.substr(dash + 1), nullptr, 16);
        const uint64_t firstPage = std::stoull(offsetText, nullptr, 16) / page;
        for (uint64_t at = start; at < end; at += page) {
            uint64_t entry = 0;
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
    return static_cast<bool>(file.flush());
}

} // namespace platform
