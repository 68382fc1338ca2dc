// Helpers shared by the fuzz targets: splitting one input into the several files or texts a
// parser reads, and a private folder for the targets whose parser only reads files.
//
// Every target is also linked into one replay program, so everything here is inline and every
// other name in a target's source is static or in an unnamed namespace.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>
#include <fcntl.h>
#include <unistd.h>

namespace fuzzinput {

// The marker between the parts of an input (also in each target's dictionary).
inline constexpr std::string_view kPartMarker = "\n#--#\n";

// The input cut at each marker into at most count parts; missing parts are empty. The last part
// takes the rest, markers and all.
inline void SplitParts(const uint8_t* data, size_t size, size_t count, std::vector<std::span<const uint8_t>>& parts)
{
    parts.clear();
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    size_t offset = 0;
    while (parts.size() + 1 < count) {
        size_t at = rest.find(kPartMarker, offset);
        if (at == std::string_view::npos)
            break;
        parts.emplace_back(data + offset, at - offset);
        offset = at + kPartMarker.size();
    }
    parts.emplace_back(data + offset, size - offset);
    while (parts.size() < count)
        parts.emplace_back();
}

inline std::string_view AsText(std::span<const uint8_t> part)
{
    return {reinterpret_cast<const char*>(part.data()), part.size()};
}

// A folder of this process under the temporary folder, made on first use and removed at exit.
// Its path is absolute: no target changes the working directory.
inline const std::string& PrivateFolder()
{
    static const std::string folder = [] {
        std::string path = (std::filesystem::temp_directory_path() / "velmora-fuzz-XXXXXX").string();
        if (mkdtemp(path.data()) == nullptr)
            std::abort();
        static std::string removeAtExit;
        removeAtExit = path;
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(removeAtExit, ec);
        });
        return path;
    }();
    return folder;
}

// Replaces the file at path with the bytes; false when it could not be written whole.
// Written in one call, without a stream and the buffer it would allocate for every file.
inline bool WriteBytes(const std::string& path, std::span<const uint8_t> bytes)
{
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0)
            break;
        done += static_cast<size_t>(n);
    }
    return close(fd) == 0 && done == bytes.size();
}

// Keeps a copy of the bytes in last, in the memory it already holds when that is large enough: an
// input's files run to hundreds of kilobytes, each a fresh mapping of its own under the sanitizer.
inline void KeepBytes(std::span<const uint8_t> bytes, std::optional<std::vector<uint8_t>>& last)
{
    if (!last)
        last.emplace();
    last->assign(bytes.begin(), bytes.end());
}

// Replaces the file at path with the bytes unless it was last given the same bytes here (last
// holds them, empty until the first write). Most inputs differ from the one before in one of the
// several files they hold, and each file written again cost an open, a write and a close. Only for
// files the client reads and never writes. True when the file was written (or the write tried).
inline bool WriteBytesIfChanged(const std::string& path, std::span<const uint8_t> bytes,
                                std::optional<std::vector<uint8_t>>& last)
{
    if (last && std::equal(bytes.begin(), bytes.end(), last->begin(), last->end()))
        return false;
    if (WriteBytes(path, bytes))
        KeepBytes(bytes, last);
    else
        last.reset();
    return true;
}

// UTF-16 text from bytes (little-endian pairs), ended with 0, in a buffer kept between inputs.
inline const char16_t* Utf16Text(std::span<const uint8_t> bytes, std::u16string& buffer)
{
    buffer.assign(bytes.size() / 2, u'\0');
    for (size_t i = 0; i < buffer.size(); ++i)
        buffer[i] = static_cast<char16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8);
    return buffer.c_str();
}

} // namespace fuzzinput
