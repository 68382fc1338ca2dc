// The pages of files this process has touched: the floor a start-up is timed against maps and
// touches the same pages of the same files, and no more.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

namespace platform {

// Records the pages a run faults in itself. From here on, each mapping handed to
// WatchMappedPages starts inaccessible; the first touch of one of its pages is recorded and opens
// that page alone. Present bits would also count the pages the kernel maps around a fault (those
// already in memory, which vary from run to run); the record holds only what the program read.
// Other faults go on to the handler that was there before. For measuring only.
void StartRecordingTouchedPages();
// tests only: lets a test read what the program keeps.
bool IsRecordingTouchedPages();
// Opens every watched page, forgets the record and puts the previous fault handler back.
// tests only: a test puts back what the program keeps until it ends.
void StopRecordingTouchedPagesForTesting();
// A read-only mapping of the file at path from its first byte; ignored when not recording.
void WatchMappedPages(const void* view, size_t bytes, const std::string& path);
// Before the mapping goes: its range is no longer watched.
void UnwatchMappedPages(const void* view);

// Writes one line per page, "<file>\t<page index>", for every page of a file under `folder` that
// this process touched: the recorded pages when recording, else the pages present in its page
// tables. False when the process's maps cannot be read or `out` cannot be written.
bool WriteTouchedFilePages(const std::filesystem::path& folder, const std::filesystem::path& out);

} // namespace platform
