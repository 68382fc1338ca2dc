#include "core/ConfigFiles.h"

#include "core/Config.h"
#include "core/ServerConfigFiles.h"
#include "core/Options.h"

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

bool FileExists(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string SafePathComponent(std::string_view name)
{
    std::string out;
    out.reserve(name.size());
    for (char c : name) {
        auto u = static_cast<unsigned char>(c);
        bool bad = c == '/' || c == '\\' || u < 0x20 || u == 0x7F;
        out += bad ? '_' : c;
    }
    if (out.empty() || out == "." || out == "..")
        out.assign(1, '_');
    return out;
}

std::string SafeCharacterFolderName(std::string_view name)
{
    std::string folder(name);
    SanitizeFileName(folder);
    return SafePathComponent(folder);
}

std::string CharacterFilePath(std::string_view fileName, bool serverVariant)
{
    const ConfigSettings& settings = GetConfigSettings();
    if (serverVariant && ServerConfigFiles::IsEnabled())
        return "Desktop/common/" + std::string(fileName);
    return "Desktop/" + SafePathComponent(settings.accountName) + "/" +
           SafePathComponent(settings.shardName) + "/" +
           SafeCharacterFolderName(settings.characterName) + "/" + std::string(fileName);
}

bool HasCharacterFolder()
{
    const ConfigSettings& settings = GetConfigSettings();
    return !settings.shardName.empty() && !settings.characterName.empty();
}
