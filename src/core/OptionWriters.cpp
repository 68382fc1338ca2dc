#include "core/DataFiles.h"
#include "core/OptionWriters.h"
#include "core/Report.h"

#include "core/CharacterData.h"
#include "core/ConfigFiles.h"
#include "core/ConfigKeys.h"
#include "core/PasswordStore.h"
#include "core/Session.h"
#include "core/FilterPassword.h"
#include "core/OptionTables.h"
#include "core/ServerConfigFiles.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <strings.h>
#include <vector>

namespace {

constexpr char kMainFile[] = "qv.cfg";
constexpr char kLineEnd[] = "\r\n";

// The account password and its two companions are written only where the player asked the
// client to remember the password, and never into a per-character file.
bool IsAccountPasswordLine(std::string_view line)
{
    for (const char* prefix : {"AcctPassword", "RememberAcctPW", "NumPassTries"}) {
        size_t n = std::char_traits<char>::length(prefix);
        if (line.size() >= n && strncasecmp(line.data(), prefix, n) == 0)
            return true;
    }
    return false;
}

bool IsDroppedLine(const std::string& line)
{
    if (line == kOptionSeparatorLine)
        return true;
    size_t end = 0;
    while (end < line.size() && std::string_view(" \t\n\r\f=").find(line[end]) == std::string_view::npos)
        ++end;
    return IsOptionWord(std::string_view(line).substr(0, end));
}

std::vector<std::string> KeptLines(const std::string& bytes)
{
    std::vector<std::string> kept;
    for (ConfigLine& line : SplitConfigLines(bytes))
        if (!IsDroppedLine(line.text))
            kept.push_back(std::move(line.text));
    while (!kept.empty() && kept.back().empty())
        kept.pop_back();
    return kept;
}

std::string FormatColor(const ColorOption& row)
{
    char text[32];
    if (row.decimal) {
        std::snprintf(text, sizeof text, "%d", row.value);
    } else {
        unsigned red = (static_cast<unsigned>(row.value) >> 7) & 0xF8;
        unsigned green = (static_cast<unsigned>(row.value) >> 2) & 0xF8;
        unsigned blue = (static_cast<unsigned>(row.value) & 0x1F) << 3;
        std::snprintf(text, sizeof text, "#%02x%02x%02x", red, green, blue);
    }
    return text;
}

// A kept password line still in clear or rotated text (hand-written, or from an older client)
// goes back to the file protected, as the key writer stores it. When protection is not
// available the line stays as it was: the save never adds a clear value.
std::string ProtectedSecretLine(const std::string& line)
{
    ConfigKeyValue kv = SplitConfigLine(line, false);
    int32_t code = FindConfigKey(kv.key);
    bool secret = code == ConfigKey::Password || code == ConfigKey::FilterPassword || code == ConfigKey::AcctPassword;
    if (code == ConfigKey::FilterPassword && !kv.value.empty()) {
        std::string hash = FilterPasswordValueForFile(kv.value);
        // A value that cannot be read (another user's key) stays as it is: it is no clear text.
        return hash.empty() ? line : std::string(kv.key) + "=" + hash;
    }
    if (!secret || kv.value.empty() || IsProtectedSecret(kv.value))
        return line;
    std::optional<std::string> clear = UnprotectSecret(kv.value);
    std::optional<std::string> stored = clear ? ProtectSecret(*clear) : std::nullopt;
    if (!stored)
        return line;
    return std::string(kv.key) + "=" + *stored;
}

void RewriteFile(const std::string& path, const std::string& bytes, bool perCharacter)
{
    bool omitAccountLines = perCharacter || !IsAccountPasswordRemembered();
    std::string out;
    for (const std::string& line : KeptLines(bytes)) {
        if (omitAccountLines && IsAccountPasswordLine(line))
            continue;
        out += ProtectedSecretLine(line);
        out += kLineEnd;
    }
    out += FormatOptionSection(perCharacter);
    if (!WriteFileAtomically(path, out))
        ReportSaveFailure(path, errno);
}

} // namespace

std::string FormatOptionSection(bool perCharacter)
{
    bool omitAccountRows = perCharacter || !IsAccountPasswordRemembered();
    auto line = [](std::string& out, const char* name, const std::string& value) {
        out += name;
        out += '=';
        out += value;
        out += kLineEnd;
    };
    std::string out = std::string(kOptionSeparatorLine) + kLineEnd;
    for (const BoolOption& row : BoolOptions()) {
        if (omitAccountRows && IsAccountPasswordLine(row.name))
            continue;
        line(out, row.name, row.value ? "on" : "off");
    }
    for (const AdvancedBoolOption& row : AdvancedBoolOptions())
        if (row.Current() != row.defaultValue)
            line(out, row.name, row.Current() ? "on" : "off");
    for (const ColorOption& row : ColorOptions())
        if (row.value != row.defaultValue)
            line(out, row.name, FormatColor(row));
    for (const IntOption& row : IntOptions())
        if (row.value != row.defaultValue)
            line(out, row.name, std::to_string(row.value));
    for (const FontOption& row : FontOptions())
        if (row.value != row.defaultValue)
            line(out, row.name, std::to_string(row.value));
    for (const StringOption& row : StringOptions())
        if (row.value != row.defaultValue)
            line(out, row.name, row.value);
    return out;
}

void SaveConfig()
{
    std::optional<std::string> bytes = ReadTextFile(kMainFile);
    if (!bytes)
        return;
    RewriteFile(kMainFile, *bytes, false);
}

void SaveCharacterConfig()
{
    SaveConfig();
    SaveCharacterData();
    if (!HasCharacterFolder())
        return;
    // With the settings kept by the server, the options live in the shared file it keeps (the
    // one read at login): written even before the server sent one, or the options changed here
    // would never reach it.
    const bool shared = ServerConfigFiles::IsEnabled();
    std::string path = CharacterFilePath(kMainFile, true);
    std::optional<std::string> bytes = ReadTextFile(path);
    if (!bytes && !shared)
        return;
    if (!bytes) {
        std::error_code ignored;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
    }
    RewriteFile(path, bytes.value_or(std::string()), true);
}
