// Loose data files read whole by name ("hues.mul", "tiledata.mul", "language\langcode.iff"...).
//
// Names are those of a Windows install: a backslash separates folders and each part is matched
// without regard to ASCII case. A name is looked up, in this order:
//   1. in the data directory set by SetDataDirectory (tools and tests point it at a folder);
//   2. else, once the file manager is started, in its search paths in order (the client
//      directory, i.e. the "-r" folder, comes first), and a name none of them holds is placed
//      in the client directory (where a new file would be written);
//   3. else in the working directory.
// Names are program constants and language codes; even so a name that is absolute or climbs
// with ".." is refused rather than joined.
//
// Costs: a lookup is one stat per search path for a correctly spelt name, plus a folder read
// per misspelt component. Reads take the whole file into memory, refused above maxSize.
// Writes go to a temporary file in the same folder renamed over the old one, so a failed or
// interrupted write never leaves half a file. Main thread only (the file manager is).
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <sys/types.h>

struct stat;

inline constexpr size_t kDefaultMaxDataFileSize = 256u << 20;

// Points every lookup at one folder; an empty path returns to the file manager / working
// directory.
// tests only: a test sets up the state directly.
void SetDataDirectory(const std::filesystem::path& folder);

// Whether name may be looked up: not empty, not absolute, no ".." part, no NUL, under 256 chars.
bool IsValidDataFileName(std::string_view name);
// Where the named file is (or would be created); an empty path for a refused name.
std::filesystem::path FindDataFile(std::string_view name);
// The same as text, without the path object's parse of it: for a file looked up again each time
// a mode starts (the house catalogues at every design start).
std::string FindDataFileText(std::string_view name);
// The same, with the file's status when the path was found as spelt (spelt true): a file checked
// for changes at every mode start is then looked at once, not twice.
std::string FindDataFileText(std::string_view name, struct stat& status, bool& spelt);
// The whole named file; nothing when the name is refused or the file missing, unreadable or
// larger than maxSize.
std::optional<std::vector<uint8_t>> ReadDataFile(std::string_view name, size_t maxSize = kDefaultMaxDataFileSize);
// The first of the names, in their order, that ReadDataFile would read, and its place in names
// (which); nothing when none can be read. With a data directory set, plain names and names in one
// subfolder of it are looked up in one look at the folder (and one at the subfolder) instead of a
// few per name: start-up asks for dozens of language tables the install does not have.
std::optional<std::vector<uint8_t>> ReadFirstDataFile(std::span<const std::string> names, size_t& which,
                                                      size_t maxSize = kDefaultMaxDataFileSize);

// The whole file at path; nothing when it is missing, unreadable, larger than maxSize or not a
// regular file (a FIFO or a device is refused without waiting on it).
std::optional<std::vector<uint8_t>> ReadWholeFile(const std::filesystem::path& path,
                                                  size_t maxSize = kDefaultMaxDataFileSize);
// Hands the whole file at path to parse, mapped rather than read into a buffer: a table parsed
// once at start-up then costs neither a zeroed buffer nor a copy. A file that cannot be mapped
// (an empty one) is read as ReadWholeFile reads it. Nothing when ReadWholeFile would give
// nothing; else what parse returned.
std::optional<bool> ParseWholeFile(const std::filesystem::path& path, size_t maxSize,
                                   bool (*parse)(const uint8_t* data, size_t size));
// The same as text (configuration files).
[[nodiscard]] std::optional<std::string> ReadTextFile(const std::filesystem::path& path, size_t maxSize = kDefaultMaxDataFileSize);

// Replaces the file with the bytes through a temporary file in the same folder (its mode kept)
// and a rename, so that a crash leaves either the old or the new file. When the folder refuses a
// temporary file (full disk, read-only folder) the old file is kept as it was. False, with errno
// telling why, when nothing was written.
[[nodiscard]] bool WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes);

// Tells the player, once per run, that a file the client keeps could not be saved and why
// (`cause` is the errno of the failed write) in a message box, which the backends echo on
// stderr. The box names the file by its whole path, however the caller named it (a name in the
// user folder, the working directory, is made whole there): the player learns where to look.
// The failed write kept the old file; the values stay in memory for this run. A full disk fails
// every save after the first: those are not told again.
void ReportSaveFailure(std::string_view file, int cause);
// Forgets that a failed save was told (tests).
// tests only: a test puts the state in place that the program reaches on its own.
void ResetSaveFailureReportForTesting();

// Whether a file name has the shape of the temporary files WriteFileAtomically makes
// ("<name>.tmp" and six letters or digits).
bool IsAtomicWriteTempName(std::string_view name);
// Removes the temporary files that an interrupted write left in the folder and, depth levels
// down, in its subfolders (links are not followed). Returns how many were removed. Call only
// while no other writer works in the folder.
int32_t RemoveLeftoverTempFiles(const std::filesystem::path& folder, int32_t depth);

// Told when an atomic write has its temporary file complete and is about to rename it over the
// old one (tests simulate a crash there).
struct AtomicWriteObserver {
    virtual ~AtomicWriteObserver() = default;
    virtual void BeforeRename() = 0;
};
// Null removes it. The observer must outlive its setting.
// tests only: a test sets up the state directly.
void SetAtomicWriteObserver(AtomicWriteObserver* observer);

// The system calls atomic writes make, replaceable so that tests can play a full disk or a
// read-only folder. MakeTemporaryFile acts as mkstemp, Write as write(2) (both set errno).
struct FileWriteLayer {
    virtual ~FileWriteLayer() = default;
    virtual int MakeTemporaryFile(std::string& pathTemplate) = 0;
    virtual ssize_t Write(int fd, const void* data, size_t size) = 0;
};
// Null returns to the system calls. The layer must outlive its setting.
// tests only: a test sets up the state directly.
void SetFileWriteLayer(FileWriteLayer* layer);
