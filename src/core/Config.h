// The configuration files: the main "qv.cfg" in the working directory, its per-character copy
// under "Desktop/<account>/<shard>/<character>/qv.cfg" (or "Desktop/common/qv.cfg" while settings
// are stored on the server) and the login-server file ("login.cfg" unless LoginServerFile names
// another). A file is a list of "key=value" lines; each recognised key goes through the key table
// (core/ConfigKeys.h) to ApplyConfigKey, which sets an option (core/Options.h) or one of the
// settings below. Single-key writers rewrite one line in place and replace the file atomically.
//
// Secrets: the three password keys are stored encrypted (core/PasswordStore.h); ConfigSettings
// holds them in clear for the login code, and nothing here logs them.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// One login server: a host name to resolve when used, or an address and port.
struct LoginServerEntry {
    std::string host;     // empty when the address is given
    uint32_t address = 0; // IPv4, first octet in the high byte
    uint16_t port = 0;
};

constexpr size_t kMaxLoginServers = 8;

// The settings that keys set besides the option tables. Process-wide, one instance.
struct ConfigSettings {
    std::string dataPath;          // CdRomDataPath
    int32_t cacheSize = 0;
    uint8_t hdUsageMax = 0;
    std::string playerName;
    std::string accountName;       // AcctID
    std::string accountLastName;
    std::string password;          // Password (clear, in memory only)
    std::string filterPassword;
    std::string accountPassword;   // AcctPassword
    uint8_t frameCounter = 0;
    uint32_t editServerAddress = 0;
    uint16_t editServerPort = 0;
    uint32_t userCentralAddress = 0;
    uint16_t userCentralPort = 0;
    uint8_t autoLogIn = 0;
    std::string loginServerFile = "login.cfg";
    std::vector<LoginServerEntry> loginServers;
    int32_t currentLoginServer = -1;
    std::vector<LoginServerEntry> backupLoginServers;
    uint8_t nextLoginKey = 0;
    int32_t defaultChar = 0;       // 0-4
    uint8_t useVerData = 0;
    std::string journalSaveFile;
    uint8_t showTips = 0;
    int32_t lastTip = 0;
    int32_t currentVer = 0;
    int32_t combatHueColor = 0;
    int32_t altKeyModNum = 0;
    int32_t chatSpaceWidth = 6;
    uint8_t chatAntiAlias = 0;
    int32_t profileColor1 = 0;
    int32_t profileColor2 = 0;
    // Innocent, friend, can-attack, criminal, enemy, murderer; 15-bit colours with bit 0 set.
    std::array<int32_t, 6> highlightColors{};
    uint8_t censorFlesh = 0;
    uint8_t censorBlood = 0;
    uint8_t omitBlood = 0;
    int32_t censoredBloodColor = 0;
    int32_t spamLimit = 30;
    uint8_t allowWindowResize = 1;
    uint8_t clientFirstLaunch = 1;
    int32_t lastServerId = 0;
    uint8_t filterWeather = 0;
    int32_t clientLogin = 0;
    uint8_t runtimeDebugMsg = 0;
    // The service channel: its server ("host" or "host,port"; empty: never connect), the mail
    // domain of the player's messenger address and the host of the web start page.
    std::string serviceServer;
    std::string serviceMailDomain = "messenger.velmora.test";
    std::string serviceStartPageHost = "www.velmora.test";

    // Chosen at login, not read from the files; they pick the per-character folder.
    std::string shardName;
    std::string characterName;
};

ConfigSettings& GetConfigSettings();
// Back to the start values (tests; the shard switch keeps its own names).
void ResetConfigSettings();

// Getters the start-up and login code read.
int32_t GetSpamLimit();
bool IsRuntimeDebugMsg();
bool IsClientFirstLaunch();
const std::string& GetLoginServerFile();
const std::string& GetAccountName();
const std::string& GetShardName();
const std::string& GetCharacterName();
void SetAccountName(const std::string& name);
void SetShardName(const std::string& name);
void SetCharacterName(const std::string& name);

// Reads one file and applies its keys. With mainFile set the per-character file is read when
// a shard and a character are chosen and it opens, else "qv.cfg" (the name is then unused).
void ReadConfigFile(const char* name, bool mainFile);

// Applies the recognised lines of a file's bytes, as ReadConfigFile does. perCharacter applies the
// per-character restriction; refuseLocalOnly skips keys that name a host, a file, a search path
// or a secret (for settings files that come from a server).
void ApplyConfigText(std::string_view bytes, bool mainFile, bool perCharacter, bool refuseLocalOnly = false);

// Applies one key's effect. With mainFile set the login-server keys are ignored.
void ApplyConfigKey(int32_t code, const std::string& value, bool mainFile);

// The raw value (up to the first blank) of the last line with the key; false when none.
[[nodiscard]] bool ReadConfigValue(int32_t code, std::string& destination);

// Rewrites one key in the per-character file when one applies, else in "qv.cfg". The three
// password keys are encrypted before they are written; pass them in clear.
void WriteConfigKey(int32_t code, const std::string& value);
// The same on "qv.cfg" only.
void WriteGlobalConfigKey(int32_t code, const std::string& value);

// A colour of the configuration: "#rrggbb" (missing or non-hex digits count as 0) as a 15-bit
// colour, "-n" (a hue number, returned negative) or a decimal 0xRRGGBB number as a 15-bit
// colour; never fails.
[[nodiscard]] int32_t ParseColorText(const char* text);

// True for "a.b.c.d,port": four groups of 1-3 digits and a port of 4 or 5 digits.
bool IsDottedAddressWithPort(const std::string& text);

// Splits "host,port", looks the host up and returns its next address (successive calls cycle
// through the host's addresses). A failed look-up leaves the outputs as they were.
void ResolveHostPort(const std::string& text, int32_t& a, int32_t& b, int32_t& c, int32_t& d,
                     int32_t& port);

// The host look-up ResolveHostPort uses: fills addresses (host order) and answers whether it
// found any. Fuzzing installs one that needs no network.
struct HostResolver {
    virtual ~HostResolver() = default;
    virtual bool Resolve(const std::string& host, std::vector<uint32_t>& addresses) = 0;
};
// Null returns to the system's look-up. The resolver must outlive its setting.
// tests only: a test sets up the state directly.
void SetHostResolver(HostResolver* resolver);

// Every row of the on/off, colour, integer and font option tables back to its default.
void ResetOptionDefaults();
