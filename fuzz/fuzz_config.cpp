// "qv.cfg" and the other configuration files from arbitrary bytes: every line goes through the
// key table to ApplyConfigKey, as the main file, as a per-character file and as a settings file
// from a server, with the modules that act on keys listening as in the client, and the option
// writer formats the result. Stored passwords are deciphered with
// the fixed key of FuzzKey.h. Nothing is written and the working directory is not touched.
//
// The first byte picks the reading mode; the rest is the file.
#include "FuzzKey.h"

#include "core/Config.h"
#include "core/FileManager.h"
#include "core/Options.h"
#include "core/OptionWriters.h"
#include "graphics/ColorTables.h"
#include "gumps/character/CharacterGumps.h"
#include "gumps/interaction/InteractionGumps.h"
#include "media/Sound.h"
#include "services/Help.h"
#include "world/WorldLists.h"

#include <cstdint>
#include <string>
#include <vector>

namespace {
// Every host is two loopback addresses: fuzzing never asks the network.
struct LoopbackResolver final : HostResolver {
    bool Resolve(const std::string&, std::vector<uint32_t>& addresses) override
    {
        addresses = {0x7F000001u, 0x7F000002u};
        return true;
    }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = [] {
        fuzzinput::UseFixedPasswordKey();
        // Search paths from the file go to the file manager, started on a private folder.
        const std::string client = fuzzinput::PrivateFolder() + "/client";
        std::filesystem::create_directories(client);
        SetExeDirectory(client);
        InitFileManager();
        static LoopbackResolver resolver;
        SetHostResolver(&resolver);
        RegisterGraphicsConfigObserver();
        RegisterMediaConfigObserver();
        RegisterWorldConfigObserver();
        RegisterHelpConfigObserver();
        RegisterInteractionGumpConfigObserver();
        RegisterCharacterGumpConfigObserver();
        return true;
    }();
    (void)ready;
    if (size == 0)
        return 0;
    const uint8_t mode = data[0];
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    ResetConfigSettings();
    ResetOptionDefaults();
    ApplyConfigText(text, (mode & 1) != 0, (mode & 2) != 0, (mode & 4) != 0);
    FormatOptionSection((mode & 8) != 0);
    return 0;
}
