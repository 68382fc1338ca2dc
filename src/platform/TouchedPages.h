// The pages of files this process has touched: the floor a start-up is timed against maps and
// touches the same pages of the same files, and no more.
#pragma once

#include <filesystem>

namespace platform {

// Writes one line per page, "<file>\t<page index>", for every page of a file under `folder` that
// this process has mapped and touched (present in its page tables). False when the process's
// maps cannot be read or `out` cannot be written.
bool WriteTouchedFilePages(const std::filesystem::path& folder, const std::filesystem::path& out);

} // namespace platform
