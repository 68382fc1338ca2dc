/*
 * Turns configuration text into settings and writes single settings back. ReadConfigFile picks the
 * file, marks its name as the one being read and passes the text to ApplyConfigText, which splits
 * it, filters the keys and hands each remaining one to ApplyConfigKey. An address refused there
 * comes back through RefuseConfigLine, which joins the marked file and line to the reason and adds
 * it to a bounded list of problems. Writes go through WriteKey, which reads the whole text,
 * changes one line and replaces the file. The settings, the marks and the list are process-wide
 * and have no lock, so calls must not overlap between threads.
 */
#include "core/DataFiles.h"
#include "core/Config.h"
#include "core/ConfigProblems.h"

#include "core/FilterPassword.h"

#include "core/ConfigFiles.h"
#include "core/ServerConfigFiles.h"
#include "core/Session.h"
#include "core/ConfigKeys.h"
#include "core/OptionTables.h"
#include "core/PasswordStore.h"
#include "core/Report.h"

#include <vector>

#include <algorithm>
#include <arpa/inet.h>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace {

constexpr char kMainFile[] = "qv.cfg";

ConfigSettings g_settings;
// Set by the first file that ReadConfigFile manages to open, so the new player's filter default is
// written once and later reads leave the player's own choice alone.
bool g_obscenityCheckDone = false;
size_t g_resolveIndex = 0;
HostResolver* g_hostResolver = nullptr;

bool LookUpHost(const std::string& host, std::vector<uint32_t>& addresses)
{
    if (g_hostResolver != nullptr)
        return g_hostResolver->Resolve(host, addresses);
    addrinfo hints{};
    hints.ai_family = AF_INET;
    // Without a socket type getaddrinfo may list the same address once per type, and
    // ResolveHostPort would then step through repeats instead of different servers.
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* answer = nullptr;
    if (host.empty() || getaddrinfo(host.c_str(), nullptr, &hints, &answer) != 0 || answer == nullptr)
        return false;
    // Addresses are turned to host order here, so the first octet is the high byte that
    // ResolveHostPort shifts out.
    for (addrinfo* entry = answer; entry != nullptr; entry = entry->ai_next)
        if (entry->ai_family == AF_INET)
            addresses.push_back(ntohl(reinterpret_cast<sockaddr_in*>(entry->ai_addr)->sin_addr.s_addr));
    freeaddrinfo(answer);
    // The answer is true even when no entry was IPv4, which is why the caller tests the list for
    // being empty as well.
    return true;
}

// Keys that a per-character file may not set: the account's own secrets and counters, and the
// translation client's set-up.
int32_t HexDigit(char c)
{
    // Upper case is folded to lower first, so one range covers both; any other character falls
    // through to 0 rather than failing the colour.
    if (c >= 'A' && c <= 'Z')
        c = static_cast<char>(c - 'A' + 'a');
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return 0;
}

// Colours in the configuration are 5-5-5, the top five bits of each channel.
int32_t Pack555(uint32_t red, uint32_t green, uint32_t blue)
{
    // For red 255, green 128 and blue 64 the channels shrink to 31, 16 and 8, giving 31744 + 512 +
    // 8 = 32264.
    return static_cast<int32_t>(((red >> 3) << 10) | ((green >> 3) << 5) | (blue >> 3));
}

// ApplyConfigText skips these keys without a report when the text is a per-character file, so such
// a line has no effect and the value from elsewhere stands.
bool IsRestrictedPerCharacter(int32_t code)
{
    switch (code) {
    case ConfigKey::RememberAcctPW:
    case ConfigKey::GlobalQueue:
    case ConfigKey::AcctPassword:
    case ConfigKey::NextLoginKey:
    case ConfigKey::TranslationServer:
    case ConfigKey::TranslationServerIPAddress:
    case ConfigKey::TranslationServerTranslatorName:
    case ConfigKey::TranslationServerSystranNFWMarker:
    case ConfigKey::TranslationServerSystranTopicalGlossaries:
    case ConfigKey::TranslationServerSystranDocumentType:
    case ConfigKey::NumPassTries:
    case ConfigKey::ClientLogin:
        return true;
    // The one case that depends on the mode: a per-character file may set it only while settings
    // are stored on the server.
    case ConfigKey::FullScreen:
        return !ServerConfigFiles::IsEnabled();
    default:
        return false;
    }
}

// These three share one rule on where they may stand: WriteKey keeps them out of per-character
// files and drops them while the password is not remembered. Only the password itself is also a
// secret key; the other two are written as plain text.
bool IsAccountPasswordKey(int32_t code)
{
    return code == ConfigKey::RememberAcctPW || code == ConfigKey::AcctPassword ||
           code == ConfigKey::NumPassTries;
}

// The keys whose value WriteKey must transform before it reaches a file. A new password key
// belongs here, or it would be written as given.
bool IsSecretKey(int32_t code)
{
    return code == ConfigKey::Password || code == ConfigKey::FilterPassword || code == ConfigKey::AcctPassword;
}

std::string WithLineEnd(std::string bytes)
{
    // Appending to a last line without its line end would merge the two settings.
    if (!bytes.empty() && bytes.back() != '\n' && bytes.back() != '\r')
        bytes += "\r\n";
    return bytes;
}

// The text without its secret lines (the shared folder's copy must never carry them).
std::string WithoutSecretLines(const std::string& text)
{
    std::string out;
    size_t from = 0;
    for (const ConfigLine& existing : SplitConfigLines(text)) {
        const int32_t key = FindConfigKey(SplitConfigLine(existing.text, false).key);
        if (!IsSecretKey(key) && !IsAccountPasswordKey(key))
            continue;
        // Copies the stretch between the last removed line and this one, so the lines that stay
        // keep their bytes, order and line ends; the tail after the last removed line follows the
        // loop.
        out += text.substr(from, existing.begin - from);
        from = existing.end;
    }
    out += text.substr(from);
    return out;
}

// A full disk or a read-only user folder must not end the client: the value stays in memory
// for this run, and the player is told once rather than at every change.
void ReportSettingNotSaved(const std::string& file) { ReportSaveFailure(file, errno); }

// Replaces the line of one key, removes it, or appends it when the file has none. The value is
// transformed first, then the target file is chosen, then the text is edited and written whole. An
// unknown code writes nothing.
void WriteKey(int32_t code, std::string value, bool global)
{
    const char* keyName = ConfigKeyName(code);
    if (keyName == nullptr)
        return;
    if (code == ConfigKey::FilterPassword && !value.empty()) {
        // The filter password is stored as a salted hash, never in a form that can be turned back.
        value = FilterPasswordValueForFile(value);
        // An empty result means no stored form could be made; returning keeps the line that is
        // already in the file.
        if (value.empty())
            return;
    } else if (IsSecretKey(code) && !value.empty()) {
        std::optional<std::string> protectedValue = ProtectSecret(value);
        if (!protectedValue)
            return; // never fall back to storing the clear text
        value = std::move(*protectedValue);
    }
    // A line end inside the value would start a setting of its own.
    std::erase_if(value, [](char c) { return c == '\r' || c == '\n'; });

    // The shared folder goes to the server: secrets stay in the local main file.
    const bool secret = IsSecretKey(code) || IsAccountPasswordKey(code);
    // With a character folder the per-character file is the target, except that secrets go to the
    // main file while settings are stored on the server.
    bool perCharacter = !global && HasCharacterFolder() && !(secret && ServerConfigFiles::IsEnabled());
    std::string target = perCharacter ? CharacterFilePath(kMainFile, true) : kMainFile;
    std::optional<std::string> targetBytes = ReadTextFile(target);
    // When the per-character file does not exist yet, the main file is searched instead; if the
    // key is found there, the new file starts as a copy of the main one with this line changed.
    std::string scanned = targetBytes ? *targetBytes : ReadTextFile(kMainFile).value_or(std::string());

    // An account password key has its existing line removed instead of rewritten. The switch is
    // asked at the time of the write, so it must be on before its own line or the password is
    // saved. While the per-character file is the target these keys are not stored at all;
    // WriteGlobalConfigKey stores them in that case.
    bool dropLine = IsAccountPasswordKey(code) && (perCharacter || !IsAccountPasswordRemembered());
    std::string line = std::string(keyName) + "=" + value + "\r\n";

    for (const ConfigLine& existing : SplitConfigLines(scanned)) {
        if (FindConfigKey(SplitConfigLine(existing.text, false).key) != code)
            continue;
        // Keeps all bytes before and after the line. With three lines of five bytes each,
        // replacing the second keeps bytes 0 to 4 and everything from 10 on. The end offset has to
        // lie behind the old line end, since the new line brings its own.
        std::string rewritten = scanned.substr(0, existing.begin);
        if (!dropLine)
            rewritten += line;
        rewritten += scanned.substr(existing.end);
        // The text may have been copied from the main file, which does hold the secret lines, so
        // they are taken out before it becomes a per-character file.
        if (target != kMainFile && ServerConfigFiles::IsEnabled())
            rewritten = WithoutSecretLines(rewritten);
        if (!WriteFileAtomically(target, rewritten) && (target == kMainFile || !WriteFileAtomically(kMainFile, rewritten)))
            ReportSettingNotSaved(kMainFile);
        return;
    }
    // The key has no line, so there is nothing to remove, and a key to be dropped must not gain
    // one.
    if (dropLine)
        return;
    // Appends to the target's own bytes, not to the scanned text, which may be the main file's. A
    // file that does not exist starts with this line.
    if (WriteFileAtomically(target, WithLineEnd(targetBytes.value_or(std::string())) + line))
        return;
    if (target == kMainFile || !WriteFileAtomically(kMainFile, WithLineEnd(ReadTextFile(kMainFile).value_or(std::string())) + line))
        ReportSettingNotSaved(kMainFile);
}

} // namespace

ConfigSettings& GetConfigSettings() { return g_settings; }

namespace {

// The file and line being applied, for the problems a value has; empty outside a file's read.
std::string g_readingFile;
// Counted from 1; 0 means that no line is being applied, and RefuseConfigLine then names none.
int32_t g_readingLine = 0;
std::vector<std::string> g_configProblems;

// A file of nothing but bad lines is told about its first few, not kept whole.
constexpr size_t kMaxConfigProblems = 32;

void AddConfigProblem(std::string text)
{
    // Once the list is full a problem is neither printed nor kept, so a long bad file cannot flood
    // stderr either.
    if (g_configProblems.size() >= kMaxConfigProblems)
        return;
    std::fprintf(stderr, "velmora: %s\n", text.c_str());
    g_configProblems.push_back(std::move(text));
}

} // namespace

void ResetConfigSettings()
{
    // Assigned in place, so references from GetConfigSettings and the string getters stay valid
    // and show the start values. The account, shard and character names are part of the object and
    // are cleared too.
    g_settings = ConfigSettings();
    g_obscenityCheckDone = false;
    g_configProblems.clear();
    ResetConfigReadMarks();
}

int32_t GetSpamLimit() { return g_settings.spamLimit; }
bool IsRuntimeDebugMsg() { return g_settings.runtimeDebugMsg != 0; }
bool IsClientFirstLaunch() { return g_settings.clientFirstLaunch != 0; }
const std::string& GetLoginServerFile() { return g_settings.loginServerFile; }
const std::string& GetAccountName() { return g_settings.accountName; }
const std::string& GetShardName() { return g_settings.shardName; }
const std::string& GetCharacterName() { return g_settings.characterName; }
void SetAccountName(const std::string& name) { g_settings.accountName = name; }
void SetShardName(const std::string& name) { g_settings.shardName = name; }
void SetCharacterName(const std::string& name) { g_settings.characterName = name; }

// Reads one file, never a mixture: if the per-character file opens, the main file is not consulted
// for keys it lacks. A file that cannot be read applies nothing and leaves the first-read check
// below still to be done.
void ReadConfigFile(const char* name, bool mainFile)
{
    std::optional<std::string> bytes;
    bool perCharacter = false;
    if (mainFile) {
        // Done before any file is opened, so options without a line in the new file do not keep
        // the values of the settings read before.
        if (ServerConfigFiles::IsEnabled())
            ResetOptionDefaults();
        if (HasCharacterFolder()) {
            bytes = ReadTextFile(CharacterFilePath(kMainFile, true));
            perCharacter = bytes.has_value();
        }
        if (!bytes)
            bytes = ReadTextFile(kMainFile);
    } else if (name != nullptr) {
        bytes = ReadTextFile(name);
    }
    if (!bytes)
        return;

    // Set only around the apply call: RefuseConfigLine puts this name in front of each problem,
    // and one found outside a read must not be blamed on this file.
    g_readingFile = mainFile ? std::string(perCharacter ? CharacterFilePath(kMainFile, true) : kMainFile)
                             : std::string(name != nullptr ? name : "");
    ApplyConfigText(*bytes, mainFile, perCharacter);
    g_readingFile.clear();

    if (!g_obscenityCheckDone) {
        g_obscenityCheckDone = true;
        // A new player starts with the obscenity filter off.
        if (g_settings.clientLogin <= 1) {
            OptionRow(BoolOpt::ObscenityFilter).value = 0;
            WriteConfigKey(ConfigKey::ObscenityFilter, "off");
        }
    }
}


// Returns the reason an "address,port" text cannot be used, or an empty string when it can. Only
// the form is tested, nothing is looked up, so a host name that does not exist passes.
std::string ServerAddressProblem(const std::string& text)
{
    const size_t comma = text.find(',');
    if (comma == std::string::npos)
        return "no port is given (address,port)";
    const std::string host = text.substr(0, comma), port = text.substr(comma + 1);
    if (host.empty())
        return "no address is given (address,port)";
    // Digits and dots alone are an IPv4 address, whatever the port's length.
    if (host.find_first_not_of("0123456789.") == std::string::npos) {
        int32_t groups = 0;
        bool fits = true;
        for (size_t start = 0; fits && start <= host.size(); ++groups) {
            size_t dot = host.find('.', start);
            if (dot == std::string::npos)
                dot = host.size();
            const size_t digits = dot - start;
            fits = digits >= 1 && digits <= 3 && std::strtol(host.c_str() + start, nullptr, 10) <= 255;
            start = dot + 1;
        }
        if (!fits || groups != 4)
            return "the address " + host + " is not an IPv4 address (four numbers 0-255)";
    } else if (host.find_first_of(" \t") != std::string::npos) {
        return "the address " + host + " is not a host name";
    }
    // Up to 5 digits, nothing else: "99999" is refused, not cut to 16 bits.
    if (port.empty() || port.size() > 5 || port.find_first_not_of("0123456789") != std::string::npos)
        return "the port " + port + " is not a number from 1 to 65535";
    // At most five digits are left here, so the conversion cannot overflow; this range test is
    // what refuses "0" and "99999".
    const long number = std::strtol(port.c_str(), nullptr, 10);
    if (number < 1 || number > 65535)
        return "the port " + port + " is not a number from 1 to 65535";
    return {};
}

const std::vector<std::string>& GetConfigProblems() { return g_configProblems; }

void RefuseConfigLine(const char* key, const std::string& value, const std::string& reason)
{
    std::string where = g_readingFile.empty() ? std::string("the configuration") : g_readingFile;
    if (g_readingLine > 0)
        where += ", line " + std::to_string(g_readingLine);
    AddConfigProblem(where + ": " + key + "=" + value + " is not used: " + reason);
}

void CheckLoginServerNamed(const std::string& fileName)
{
    const ConfigSettings& s = GetConfigSettings();
    // A refused line of the file says already why it names none.
    const std::string ownLine = fileName + ", line ";
    // Any refused line of this file is enough, whichever key it had; the general message is left
    // out then.
    const bool refused = std::any_of(g_configProblems.begin(), g_configProblems.end(),
                                     [&](const std::string& p) { return p.rfind(ownLine, 0) == 0; });
    if (s.loginServers.empty() && s.editServerAddress == 0 && !refused)
        AddConfigProblem(fileName + " names no login server: a line LoginServer=address,port is needed");
}

std::string NoLoginServerText()
{
    std::string text;
    for (const std::string& problem : g_configProblems)
        text += (text.empty() ? "" : " ") + problem;
    return text.empty() ? "No login server is named: a line LoginServer=address,port is needed in login.cfg" : text;
}

// Walks the text twice: first for the remember switch alone, then for every key in file order, so
// the last of several equal keys wins. Unknown keys and empty values are skipped, and both passes
// apply the same two restrictions.
void ApplyConfigText(std::string_view bytes, bool mainFile, bool perCharacter, bool refuseLocalOnly)
{
    // The account password is taken only while RememberAcctPW is on, and the writer puts that
    // switch behind the password line: it goes first, wherever it stands.
    for (const ConfigLine& line : SplitConfigLines(bytes)) {
        ConfigKeyValue kv = SplitConfigLine(line.text, false);
        if (FindConfigKey(kv.key) == ConfigKey::RememberAcctPW && !kv.value.empty() &&
            !(perCharacter && IsRestrictedPerCharacter(ConfigKey::RememberAcctPW)) &&
            !(refuseLocalOnly && IsConfigKeyLocalOnly(ConfigKey::RememberAcctPW)))
            ApplyConfigKey(ConfigKey::RememberAcctPW, std::string(kv.value), mainFile);
    }
    const std::vector<ConfigLine> lines = SplitConfigLines(bytes);
    for (size_t i = 0; i < lines.size(); ++i) {
        ConfigKeyValue kv = SplitConfigLine(lines[i].text, false);
        int32_t code = FindConfigKey(kv.key);
        if (code == ConfigKey::None || kv.value.empty())
            continue;
        if ((perCharacter && IsRestrictedPerCharacter(code)) || (refuseLocalOnly && IsConfigKeyLocalOnly(code)))
            continue;
        g_readingLine = static_cast<int32_t>(i + 1);
        ApplyConfigKey(code, std::string(kv.value), mainFile);
    }
    // Back to 0, so a value refused after this pass is not reported with the last line's number.
    g_readingLine = 0;
}

bool ReadConfigValue(int32_t code, std::string& destination)
{
    std::optional<std::string> bytes;
    if (HasCharacterFolder())
        bytes = ReadTextFile(CharacterFilePath(kMainFile, false));
    if (!bytes)
        bytes = ReadTextFile(kMainFile);
    if (!bytes)
        return false;
    bool found = false;
    for (const ConfigLine& line : SplitConfigLines(*bytes)) {
        ConfigKeyValue kv = SplitConfigLine(line.text, true);
        if (FindConfigKey(kv.key) != code || kv.value.empty())
            continue;
        // There is no early exit, so a later line replaces an earlier one, as it does when the
        // file is applied. The value is copied as stored: a password key gives its protected form.
        // Without a match the destination is untouched.
        destination.assign(kv.value);
        found = true;
    }
    return found;
}

void WriteConfigKey(int32_t code, const std::string& value) { WriteKey(code, value, false); }
void WriteGlobalConfigKey(int32_t code, const std::string& value) { WriteKey(code, value, true); }

// Three forms, told apart by the first character: "#ff8040" gives 32264, "-5" stays -5, and
// "16711680" (0xFF0000) gives 31744. Text without a number counts as 0, which is black.
int32_t ParseColorText(const char* text)
{
    if (text == nullptr || text[0] == '\0')
        return 0;
    if (text[0] == '#') {
        int32_t digits[6] = {};
        const char* p = text + 1;
        // Digits fill from the left and the rest stay 0: "#f" is red 240, not 15, and packs to
        // 30720.
        for (int32_t& d : digits) {
            if (*p == '\0')
                break; // characters past the end count as 0
            d = HexDigit(*p++);
        }
        return Pack555(static_cast<uint32_t>(digits[0] * 16 + digits[1]), static_cast<uint32_t>(digits[2] * 16 + digits[3]),
                       static_cast<uint32_t>(digits[4] * 16 + digits[5]));
    }
    if (text[0] == '-')
        return static_cast<int32_t>(std::strtol(text, nullptr, 10));
    auto n = static_cast<uint32_t>(std::strtoll(text, nullptr, 10));
    return Pack555((n >> 16) & 255, (n >> 8) & 255, n & 255);
}

bool IsDottedAddressWithPort(const std::string& text)
{
    size_t pos = 0;
    // Consumes the whole run of digits before judging its length, so a run that is too long fails
    // instead of leaving digits for the next group.
    auto digits = [&](size_t least, size_t most) {
        size_t start = pos;
        while (pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos])))
            ++pos;
        return pos - start >= least && pos - start <= most;
    };
    for (int group = 0; group < 4; ++group) {
        if (!digits(1, 3))
            return false;
        char expected = group < 3 ? '.' : ',';
        if (pos >= text.size() || text[pos] != expected)
            return false;
        ++pos;
    }
    return digits(4, 5) && pos == text.size();
}

void ResolveHostPort(const std::string& text, int32_t& a, int32_t& b, int32_t& c, int32_t& d, int32_t& port)
{
    size_t comma = text.find(',');
    std::string host = text.substr(0, comma);
    int32_t wantedPort = 0;
    if (comma != std::string::npos)
        std::sscanf(text.c_str() + comma + 1, "%d", &wantedPort);
    // A port a connection cannot have is none (never its value cut to 16 bits).
    if (wantedPort < 1 || wantedPort > 65535)
        wantedPort = 0;

    std::vector<uint32_t> addresses;
    if (!LookUpHost(host, addresses) || addresses.empty())
        return;
    // One position serves all hosts and lives on between calls. With three addresses the calls
    // take 0, 1, 2 and then 0 again; a host with fewer addresses than the position starts over at
    // 0.
    if (g_resolveIndex >= addresses.size())
        g_resolveIndex = 0;
    uint32_t address = addresses[g_resolveIndex++];
    a = static_cast<int32_t>(address >> 24);
    b = static_cast<int32_t>((address >> 16) & 0xFF);
    c = static_cast<int32_t>((address >> 8) & 0xFF);
    d = static_cast<int32_t>(address & 0xFF);
    port = wantedPort;
}

void SetHostResolver(HostResolver* resolver) { g_hostResolver = resolver; }
