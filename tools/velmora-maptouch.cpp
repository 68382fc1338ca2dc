// The floor of a start-up: maps every file of a data folder and reads one byte of each page, as
// the client's start-up at the least must. Start-up is timed next to it by scripts/startup-bench.
// Links nothing of the client, so its own start costs what any small program's does.
#include <sys/mman.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: velmora-maptouch DATA_FOLDER\n");
        return 2;
    }
    std::error_code error;
    unsigned long sum = 0, files = 0;
    const long page = sysconf(_SC_PAGESIZE);
    for (const auto& entry : std::filesystem::directory_iterator(argv[1], error)) {
        if (!entry.is_regular_file(error))
            continue;
        const int fd = open(entry.path().c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat info {};
        if (fstat(fd, &info) == 0 && info.st_size > 0) {
            const auto size = static_cast<size_t>(info.st_size);
            void* map = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
            if (map != MAP_FAILED) {
                const auto* bytes = static_cast<const volatile unsigned char*>(map);
                for (size_t at = 0; at < size; at += static_cast<size_t>(page))
                    sum += bytes[at];
                munmap(map, size);
                ++files;
            }
        }
        close(fd);
    }
    if (error) {
        std::fprintf(stderr, "velmora-maptouch: %s: %s\n", argv[1], error.message().c_str());
        return 1;
    }
    std::printf("%lu files, checksum %lu\n", files, sum);
    return 0;
}
