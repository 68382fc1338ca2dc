// Plain file access for the world model's data files ("tiledata.mul", "animdata.mul",
// "mobtypes.txt", "bodyconv.def"). Names are matched without regard to case, as the files come
// from Windows installs. The folder is the working directory until SetWorldDataDirectory.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

void SetWorldDataDirectory(const std::string& directory);
const std::string& GetWorldDataDirectory();

// The path of a data file in the data directory (the existing spelling when one matches
// without case), or the plain joined path when none exists.
std::string WorldDataPath(const std::string& name);

// The whole file, or nothing when it cannot be read. Files larger than maxSize are refused.
std::optional<std::vector<uint8_t>> ReadWholeFile(const std::string& path, size_t maxSize = 64u << 20);
