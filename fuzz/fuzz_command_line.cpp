// The command line and the "FullScreenRes" display mode. The input is the arguments, each ended
// by a 0 byte; an argument "FullScreenRes=<mode>" is also set as that option and the client
// enters full screen in the world with it (headless display). Every such argument is parsed as
// an option; a mode the input already entered full screen with is not entered again, as that
// repeats the same surfaces and checks.
#include "FuzzChecks.h"
#include "FuzzInput.h"

#include "app/Application.h"
#include "core/Config.h"
#include "core/ConfigKeys.h"
#include "core/Options.h"
#include "core/ProgramState.h"
#include "graphics/BackBuffer.h"
#include "graphics/Screen.h"
#include "platform/Platform.h"
#include "platform/headless/HeadlessBackend.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

fuzzchecks::Rule g_refusalSaysWhy("a refused command line says why");
fuzzchecks::Rule g_modeHasSize("a full-screen mode gives the back buffer a size");

struct Buffers {
    Buffers()
    {
        // One display for the life of the process, as the client has: its surfaces keep their
        // storage when released, so a mode no larger than an earlier one allocates nothing, where a
        // new display per input allocated and cleared two full-screen surfaces each time.
        auto backend = platform::CreateHeadlessBackend();
        backend->SetFrameHistory(0);
        platform::SetBackend(std::move(backend));
    }
    std::vector<std::string> arguments;
    std::vector<char*> argv;
    std::vector<std::string> modesEntered;
};

constexpr std::string_view kModeKey = "FullScreenRes=";

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Buffers b;
    b.arguments.assign(1, "velmora");
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    while (!rest.empty() && b.arguments.size() < 32) {
        const size_t end = rest.find('\0');
        b.arguments.emplace_back(rest.substr(0, end));
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    }
    b.argv.clear();
    for (std::string& argument : b.arguments)
        b.argv.push_back(argument.data());
    b.argv.push_back(nullptr);

    std::string error;
    std::optional<LaunchOptions> options =
        ParseLaunchOptions(static_cast<int>(b.arguments.size()), b.argv.data(), error);
    g_refusalSaysWhy.Require(options || !error.empty());

    for (const std::string& argument : b.arguments) {
        if (argument.compare(0, kModeKey.size(), kModeKey) != 0)
            continue;
        ApplyConfigKey(ConfigKey::FullScreenRes, argument.substr(kModeKey.size()), true);
        std::string mode = GetOption(StringOpt::FullScreenRes);
        if (std::find(b.modesEntered.begin(), b.modesEntered.end(), mode) != b.modesEntered.end())
            continue;
        b.modesEntered.push_back(std::move(mode));
        SetInWorld(true);
        CreatePrimarySurface();
        g_modeHasSize.Require(GetBackBufferWidth() > 0 && GetBackBufferHeight() > 0);
        ReleaseDirectDraw();
        SetInWorld(false);
    }
    // Nothing of this input stays allocated: an input that ends with more blocks than it began
    // with makes the fuzzer run it again and scan the whole heap for leaks.
    b.arguments.clear();
    b.argv.clear();
    b.modesEntered.clear();
    return 0;
}
