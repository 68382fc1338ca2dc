#include "core/CrashReport.h"

#include "fixtures/TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <iterator>
#include <string>

namespace {

std::string ReadAll(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A crash in the field must name its signal, where it happened and what the server had just
// sent, on stderr and in the crash file, and still end by that signal.
TEST(CrashReport, ACrashWritesTheSignalBacktraceAndLastPacketsThenDiesByIt)
{
    fixtures::TempDir dir;
    const std::filesystem::path file = dir / "crash.txt";
    struct Case {
        int signal;
        const char* name;
    } cases[] = {{SIGSEGV, "SIGSEGV"}, {SIGABRT, "SIGABRT"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(file);
        EXPECT_EXIT(
            {
                for (int i = 0; i < 40; ++i)
                    NoteHandledPacket(static_cast<uint8_t>(i), static_cast<uint16_t>(3 + i));
                NoteHandledPacket(0x1C, 44);
                InstallCrashHandler(file);
                std::raise(c.signal);
            },
            testing::KilledBySignal(c.signal), std::string("crashed with ") + c.name + ".*0x1C/44.*backtrace");
        const std::string written = ReadAll(file);
        EXPECT_NE(written.find(std::string("crashed with ") + c.name), std::string::npos) << written;
        // The last 32 packets, oldest first: 0x09 is the first kept, 0x08 has dropped out.
        EXPECT_NE(written.find(": 0x09/12 0x0A/13"), std::string::npos) << written;
        EXPECT_EQ(written.find(" 0x08/11"), std::string::npos) << written;
        EXPECT_NE(written.find("0x27/42 0x1C/44\n"), std::string::npos) << written;
        EXPECT_NE(written.find("backtrace:\n"), std::string::npos);
        EXPECT_GT(written.size(), written.find("backtrace:\n") + 12) << "no frames written";
    }
}

} // namespace
