// The floor of a start-up: maps every file of a data folder and reads one byte of each page, as
// the client's start-up at the most could; with --pages LIST only the pages a run of the client
// touched (the list VELMORA_TOUCHED_PAGES made: "<file>\t<page index>" lines), each file mapped
// whole as the client maps it. Start-up is timed next to it by scripts/startup-bench. Links
// nothing of the client, so its own start costs what any small program's does.
#include <sys/mman.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

// Maps the file and reads one byte of each page asked for (every page when `pages` is null).
bool TouchFile(const char* path, const std::vector<size_t>* pages, unsigned long& sum)
{
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool done = false;
    struct stat info {};
    if (fstat(fd, &info) == 0 && info.st_size > 0) {
        const auto size = static_cast<size_t>(info.st_size);
        const auto page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
        void* map = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
        if (map != MAP_FAILED) {
            const auto* bytes = static_cast<const volatile unsigned char*>(map);
            if (pages == nullptr) {
                for (size_t at = 0; at < size; at += page)
                    sum += bytes[at];
            } else {
                for (size_t index : *pages)
                    if (index < (size + page - 1) / page)
                        sum += bytes[index * page];
            }
            munmap(map, size);
            done = true;
        }
    }
    close(fd);
    return done;
}

} // namespace

int main(int argc, char** argv)
{
    unsigned long sum = 0, files = 0;
    if (argc == 3 && std::strcmp(argv[1], "--pages") == 0) {
        std::ifstream list(argv[2]);
        if (!list) {
            std::fprintf(stderr, "velmora-maptouch: cannot read %s\n", argv[2]);
            return 1;
        }
        std::map<std::string, std::vector<size_t>> pages;
        std::string line;
        while (std::getline(list, line)) {
            const size_t tab = line.rfind('\t');
            if (tab != std::string::npos)
                pages[line.substr(0, tab)].push_back(std::strtoull(line.c_str() + tab + 1, nullptr, 10));
        }
        for (const auto& [path, indices] : pages)
            files += TouchFile(path.c_str(), &indices, sum) ? 1 : 0;
        std::printf("%lu files, checksum %lu\n", files, sum);
        return 0;
    }
    if (argc != 2) {
        std::fprintf(stderr, "usage: velmora-maptouch DATA_FOLDER\n       velmora-maptouch --pages LIST\n");
        return 2;
    }
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(argv[1], error)) {
        if (entry.is_regular_file(error))
            files += TouchFile(entry.path().c_str(), nullptr, sum) ? 1 : 0;
    }
    if (error) {
        std::fprintf(stderr, "velmora-maptouch: %s: %s\n", argv[1], error.message().c_str());
        return 1;
    }
    std::printf("%lu files, checksum %lu\n", files, sum);
    return 0;
}
