// The pages a measured run records are the pages it read itself: a file already in memory gets
// its neighbouring pages mapped by the kernel around each fault, and those stay out of the record.
#include "fixtures/TempDir.h"
#include "platform/TouchedPages.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

std::vector<std::string> Lines(const std::filesystem::path& path)
{
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

TEST(TouchedPages, TheRecordHoldsThePagesReadAndNoNeighbours)
{
    fixtures::TempDir dir;
    const size_t page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
    // Just written: every page is in memory, where fault-around would map it.
    const std::filesystem::path file = dir.Path() / "art.mul";
    std::string bytes(16 * page, '\0');
    for (size_t i = 0; i < 16; ++i)
        bytes[i * page] = static_cast<char>(i + 1);
    fixtures::WriteFileBytes(file, bytes);
    fixtures::TempDir outside;
    const std::filesystem::path elsewhere = outside.Path() / "other.mul";
    fixtures::WriteFileBytes(elsewhere, bytes);

    platform::StartRecordingTouchedPages();
    ASSERT_TRUE(platform::IsRecordingTouchedPages());
    auto map = [&](const std::filesystem::path& path) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        void* view = ::mmap(nullptr, bytes.size(), PROT_READ, MAP_PRIVATE, fd, 0);
        ::close(fd);
        platform::WatchMappedPages(view, bytes.size(), path.string());
        return static_cast<const volatile char*>(view);
    };
    const volatile char* art = map(file);
    const volatile char* other = map(elsewhere);
    // Read as the client reads: page 1 twice, then 5 and 14; the other file lies outside the
    // folder asked about.
    EXPECT_EQ(art[page + 7], 0);
    EXPECT_EQ(art[page], 2);
    EXPECT_EQ(art[5 * page], 6);
    EXPECT_EQ(art[14 * page + page - 1], 0);
    EXPECT_EQ(other[3 * page], 4);

    const std::filesystem::path list = dir.Path() / "pages.txt";
    ASSERT_TRUE(platform::WriteTouchedFilePages(dir.Path(), list));
    const std::string name = std::filesystem::canonical(file).string();
    EXPECT_EQ(Lines(list), (std::vector<std::string>{name + "\t1", name + "\t5", name + "\t14"}));

    // Unwatched, a mapping's pages are its own again, and stopping leaves no page closed.
    platform::UnwatchMappedPages(const_cast<const char*>(art));
    ::munmap(const_cast<char*>(art), bytes.size());
    platform::StopRecordingTouchedPagesForTesting();
    EXPECT_FALSE(platform::IsRecordingTouchedPages());
    EXPECT_EQ(other[9 * page], 10);
    ::munmap(const_cast<char*>(other), bytes.size());
}

} // namespace
