// Where the text modules (language tables, word lists, speech keywords) find their files.
//
// The files live in one data folder, the working directory unless SetTextDataDirectory names
// another. Names are those of a Windows install: a backslash separates folders and each part
// is matched without regard to case. Reads take the whole file; writes go to a temporary file
// renamed over the old one, so a crash never leaves half a file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

void SetTextDataDirectory(const std::filesystem::path& folder);
const std::filesystem::path& GetTextDataDirectory();

// The path of the name below the folder: an existing entry matched without case, else the name
// as given (with backslashes as separators).
std::filesystem::path ResolveTextFile(const std::filesystem::path& folder, std::string_view name);
// The whole file, or nothing when it is missing or unreadable.
std::optional<std::vector<uint8_t>> ReadWholeFile(const std::filesystem::path& path);
// The whole of a file of the data folder.
std::optional<std::vector<uint8_t>> ReadTextDataFile(std::string_view name);
bool WriteWholeFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);
