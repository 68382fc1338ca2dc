#include "core/ConfigFiles.h"

#include "core/Config.h"
#include "core/ServerConfigFiles.h"
#include "core/Options.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

bool IsKeyDelimiter(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '=';
}

} // namespace

std::vector<ConfigLine> SplitConfigLines(std::string_view bytes)
{
    std::vector<ConfigLine> lines;
    size_t pos = 0;
    while (pos < bytes.size()) {
        size_t start = pos;
        while (pos < bytes.size() && !IsLineEnd(bytes[pos]))
            ++pos;
        ConfigLine line;
        line.text.assign(bytes.substr(start, pos - start));
        line.begin = start;
        if (pos < bytes.size()) {
            char first = bytes[pos++];
            // A CR LF or LF CR pair is one line end; two equal ones hold an empty line.
            if (pos < bytes.size() && IsLineEnd(bytes[pos]) && bytes[pos] != first)
                ++pos;
        }
        line.end = pos;
        lines.push_back(std::move(line));
    }
    return lines;
}

ConfigKeyValue SplitConfigLine(std::string_view line, bool stopAtBlank)
{
    size_t keyEnd = 0;
    while (keyEnd < line.size() && !IsKeyDelimiter(line[keyEnd]))
        ++keyEnd;
    size_t valueStart = keyEnd;
    while (valueStart < line.size() && IsKeyDelimiter(line[valueStart]))
        ++valueStart;
    size_t valueEnd = valueStart;
    while (valueEnd < line.size()) {
        char c = line[valueEnd];
        if (c == '\t' || c == '\n' || c == '\r' || c == '\f' || (stopAtBlank && c == ' '))
            break;
        ++valueEnd;
    }
    return {line.substr(0, keyEnd), line.substr(valueStart, valueEnd - valueStart)};
}

std::string SafePathComponent(std::string_view name)
{
    // Escaping instead of replacing keeps two names apart ("a/b" and "a\\b" once shared "a_b");
    // '%' is escaped too, so that every result decodes to one name only.
    static constexpr char kHex[] = "0123456789ABCDEF";
    auto escape = [](std::string& out, unsigned char u) {
        out += '%';
        out += kHex[u >> 4];
        out += kHex[u & 0xF];
    };
    if (name.empty())
        return "%"; // no escaped name is a lone '%'
    std::string out;
    out.reserve(name.size());
    const bool dotsOnly = name == "." || name == "..";
    for (size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        auto u = static_cast<unsigned char>(c);
        // A Windows folder drops a trailing space or dot, which would join two names again.
        const bool last = i + 1 == name.size();
        bool bad = u < 0x20 || u == 0x7F || (dotsOnly && c == '.') || (last && (c == ' ' || c == '.'));
        for (char reserved : std::string_view("%/\\:*?\"<>|"))
            bad = bad || c == reserved;
        if (bad)
            escape(out, u);
        else
            out += c;
    }
    return out;
}

std::string SafeCharacterFolderName(std::string_view name) { return SafePathComponent(name); }

std::string CharacterFilePath(std::string_view fileName, bool serverVariant)
{
    const ConfigSettings& settings = GetConfigSettings();
    if (serverVariant && ServerConfigFiles::IsEnabled())
        return "Desktop/common/" + std::string(fileName);
    // The server-stored folder belongs to no account: an account of that name (in any case, for
    // folders shared with a case-blind system) has its first letter escaped.
    std::string account = SafePathComponent(settings.accountName);
    if (account.size() == 6 && std::equal(account.begin(), account.end(), "common", [](char a, char b) {
            return std::tolower(static_cast<unsigned char>(a)) == b;
        })) {
        static constexpr char kHex[] = "0123456789ABCDEF";
        auto u = static_cast<unsigned char>(account[0]);
        account = std::string{'%', kHex[u >> 4], kHex[u & 0xF]} + account.substr(1);
    }
    return "Desktop/" + account + "/" +
           SafePathComponent(settings.shardName) + "/" +
           SafeCharacterFolderName(settings.characterName) + "/" + std::string(fileName);
}

bool HasCharacterFolder()
{
    const ConfigSettings& settings = GetConfigSettings();
    return !settings.shardName.empty() && !settings.characterName.empty();
}
