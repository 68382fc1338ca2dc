// The user's settings file (the key-value store in place of the registry) and what is read
// from it: the cipher constants and the starter's path; then the password store's values.
//
// Input: "<settings.ini>#--#<a stored password value>". The settings file and the password
// key live in a private folder.
#include "FuzzChecks.h"
#include "FuzzKey.h"

#include "core/PasswordStore.h"
#include "core/PendingPatch.h"
#include "net/Ciphers.h"
#include "platform/Platform.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace {

fuzzchecks::Rule g_protects("any text can be protected");
fuzzchecks::Rule g_protectedReadsBack("protected text reads back the same");

struct State {
    std::string settings;
    std::vector<std::span<const uint8_t>> parts;
};

State& Setup()
{
    static State state = [] {
        State s;
        s.settings = fuzzinput::PrivateFolder() + "/settings.ini";
        setenv("VELMORA_SETTINGS_FILE", s.settings.c_str(), 1);
        fuzzinput::UseFixedPasswordKey();
        return s;
    }();
    return state;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    State& s = Setup();
    fuzzinput::SplitParts(data, size, 2, s.parts);
    fuzzinput::WriteBytes(s.settings, s.parts[0]);

    ReloadCipherConstants();
    const CipherConstants& constants = GetCipherConstants();
    LoginCipher cipher;
    cipher.Init(0x7F000001u, constants);
    uint8_t bytes[16] = {};
    cipher.Apply(bytes, sizeof bytes, constants);
    StreamCipher::KeyWord(0x7F000001u, false, constants);
    DefaultPatchEnvironment().ReadStartExePath();
    (void)platform::ReadSettingValue("SOFTWARE\\Tarrow Worlds Online\\Velmora Online\\1.0", "ExePath");

    // A stored value: deciphered, or turned back when it is in the old rotated form.
    const std::string_view stored = fuzzinput::AsText(s.parts[1]);
    UnprotectSecret(stored);
    IsProtectedSecret(stored);
    // Any clear text survives protection.
    std::optional<std::string> protectedValue = ProtectSecret(stored);
    g_protects.Require(protectedValue.has_value());
    std::optional<std::string> clear = UnprotectSecret(*protectedValue);
    g_protectedReadsBack.Require(clear && *clear == stored);
    return 0;
}
