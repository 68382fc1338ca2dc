// "qv.cfg" and the other configuration files from arbitrary bytes: every line goes through the
// key table to ApplyConfigKey, as the main file, as a per-character file and as a settings file
// from a server, with the modules that act on keys listening as in the client, and the option
// writer formats the result. Stored passwords are deciphered with
// the fixed key of FuzzKey.h. The keys the client writes back go to "qv.cfg" in the working
// directory, which is the private folder while this target runs (a fsync per key on a real disk
// held it to a few hundred inputs a second); the file is removed before each input, so that no
// input reads what another one wrote.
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

#include <nettle/hmac.h>
#include <nettle/pbkdf2.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

namespace {
// Set once this target runs: the replay program holds every target, one per process.
bool cheapPasswordHashes = false;
// Every host is two loopback addresses: fuzzing never asks the network.
struct LoopbackResolver final : HostResolver {
    bool Resolve(const std::string&, std::vector<uint32_t>& addresses) override
    {
        addresses = {0x7F000001u, 0x7F000002u};
        return true;
    }
};
} // namespace

// An older form of "FilterPassword" is hashed on reading with 100,000 rounds of HMAC-SHA256:
// four fifths of this target's time went into the library's rounds, which steer nothing the
// configuration code does. This target's definition takes the place of the library's and
// runs one round; everything around it (the hash's format, the salt, the key written back)
// is the client's own.
extern "C" void nettle_pbkdf2_hmac_sha256(size_t key_length, const uint8_t* key, unsigned iterations,
                                          size_t salt_length, const uint8_t* salt, size_t length, uint8_t* dst)
{
    hmac_sha256_ctx context;
    hmac_sha256_set_key(&context, key_length, key);
    PBKDF2(&context, hmac_sha256_update, hmac_sha256_digest, SHA256_DIGEST_SIZE,
           cheapPasswordHashes ? 1u : iterations, salt_length, salt, length, dst);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = [] {
        fuzzinput::UseFixedPasswordKey();
        cheapPasswordHashes = true;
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
        if (chdir(fuzzinput::PrivateFolder().c_str()) != 0)
            std::abort();
        return true;
    }();
    (void)ready;
    if (size == 0)
        return 0;
    const uint8_t mode = data[0];
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    std::remove("qv.cfg");
    ResetConfigSettings();
    ResetOptionDefaults();
    ApplyConfigText(text, (mode & 1) != 0, (mode & 2) != 0, (mode & 4) != 0);
    FormatOptionSection((mode & 8) != 0);
    return 0;
}
