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

namespace {

// The length of the well-formed UTF-8 character that text starts with (no overlong form, no
// surrogate, nothing past U+10FFFF), or 0 when its first byte starts none.
size_t Utf8SequenceLength(std::string_view text)
{
    const auto lead = static_cast<unsigned char>(text[0]);
    size_t length = 0;
    unsigned char low = 0x80, high = 0xBF; // the range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0;
        else if (lead == 0xED)
            high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F;
    } else {
        return 0;
    }
    if (text.size() < length)
        return 0;
    for (size_t k = 1; k < length; ++k) {
        const auto u = static_cast<unsigned char>(text[k]);
        if (u < (k == 1 ? low : 0x80) || u > (k == 1 ? high : 0xBF))
            return 0;
    }
    return length;
}

} // namespace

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
        if (u >= 0x80) {
            // A folder name is read as UTF-8 by every tool that shows it: a whole character is
            // kept, a byte that starts none (Latin-1 text, a cut sequence) is escaped alone, and
            // the second set of control characters (U+0080-U+009F) is escaped as the first is.
            const size_t length = Utf8SequenceLength(name.substr(i));
            if (length == 0 || (length == 2 && u == 0xC2 && static_cast<unsigned char>(name[i + 1]) < 0xA0)) {
                for (size_t k = 0; k < std::max<size_t>(length, 1); ++k)
                    escape(out, static_cast<unsigned char>(name[i + k]));
                i += std::max<size_t>(length, 1) - 1;
                continue;
            }
            out.append(name.substr(i, length));
            i += length - 1;
            continue;
        }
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
