#include "platform/sdl/SdlLibrary.h"

#include "fixtures/TempDir.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using platform::OpenSdlLibrary;
using platform::SdlLibrary;

TEST(SdlLibrary, TheInstalledLibraryGivesEveryFunction)
{
    SdlLibrary table;
    std::string whyNot;
    ASSERT_TRUE(OpenSdlLibrary(platform::kSdlLibraryName, table, whyNot)) << whyNot;
#define VELMORA_EXPECT_FOUND(name) EXPECT_NE(table.name, nullptr) << #name;
    VELMORA_SDL_FUNCTIONS(VELMORA_EXPECT_FOUND)
    VELMORA_EXPECT_FOUND(SDL_GetWindowWMInfo)
#undef VELMORA_EXPECT_FOUND
    // The table calls into the library itself: a function that needs no started subsystem.
    EXPECT_NE(table.SDL_GetError(), nullptr);
}

// A library that cannot be used leaves the table as it was and says why, so the window backend
// can fall back with a reason.
TEST(SdlLibrary, AnUnusableLibraryIsRefusedWithTheReason)
{
    fixtures::TempDir dir;
    dir.WriteFile("libSDL2-2.0.so.0", "not a library");
    const std::string notElf = (dir / "libSDL2-2.0.so.0").string();
    const std::string absent = (dir / "missing.so").string();
    struct Case {
        std::string name;
        std::string reason; // part of what whyNot must say
    };
    const Case cases[] = {
        {absent, absent},
        {notElf, notElf},
        // A real library without SDL's functions: the first one looked for is named.
        {"libz.so.1", "libz.so.1 has no SDL_CaptureMouse"},
    };
    for (const Case& c : cases) {
        SdlLibrary table;
        std::string whyNot;
        EXPECT_FALSE(OpenSdlLibrary(c.name.c_str(), table, whyNot)) << c.name;
        EXPECT_NE(whyNot.find(c.reason), std::string::npos) << whyNot;
        EXPECT_EQ(table.SDL_CaptureMouse, nullptr) << c.name;
        EXPECT_EQ(table.SDL_GetWindowWMInfo, nullptr) << c.name;
    }
}

} // namespace
