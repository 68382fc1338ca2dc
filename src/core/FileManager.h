// The file manager: the one door through which the program opens its loose files.
//
// It knows the client directory (from SetExeDirectory, i.e. the "-r" option, or the setting
// ExePath) and the install-disc directory (setting InstCDPath + "client/"), keeps an ordered list
// of at most 9 search paths and remembers every name it has opened in a table of at most 999
// rows, so that a name once found is reopened from the same place. Rows are never removed.
//
// Names come from Windows installs: a backslash is a path separator and every component is
// matched without regard to ASCII case, so "MUSIC\DIGITAL\CONFIG.TXT" finds
// music/digital/config.txt. The exact spelling is tried first, so a correctly spelt name costs
// one stat; a misspelt one reads each folder on the way once.
//
// Costs and limits: a table walk per open (linear, at most 999 rows). Broken assumptions (table
// full, overlong text, a stream the table does not hold, a failed reopen of a known name) are
// fatal reports. A name that no search path holds is no error: FileOpen gives null.
//
// Main thread only. The shared path buffer and the builders' result buffers are overwritten by
// the next call: use or copy a returned path before the next file-manager call.
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct stat;

// The settings key (in place of the registry key) that holds ExePath, InstCDPath, StartExePath.
inline constexpr std::string_view kInstallSettingsKey = "SOFTWARE\\Tarrow Worlds Online\\Velmora Online\\1.0";

inline constexpr int32_t kMaxSearchPaths = 9;
inline constexpr int32_t kMaxOpenFileRows = 999;
inline constexpr size_t kSearchPathCapacity = 512;

struct SearchPathEntry {
    std::string path; // ends in a separator; names are appended without one
};

// The client data directory given on the command line ("-r"); empty clears it. Takes effect at
// the next InitFileManager (call ShutdownFileManager first to change it after start).
void SetExeDirectory(std::string_view directory);

// Starts the module; does nothing when already initialised. Fatal when no client directory.
void InitFileManager();
// Exit handler: forgets directories and both tables. Does not close streams still open.
void ShutdownFileManager();
// Whether InitFileManager has run (and ShutdownFileManager not since); never starts the module.
bool IsFileManagerStarted();

// Appends a search path; a path of 512 characters or more, or a tenth path, is fatal.
void AddSearchPath(std::string_view path);
// The entry at index, or null when the index is outside the list.
const SearchPathEntry* GetSearchPath(int32_t index);
int32_t GetSearchPathCount();
// Joins entry and name; the joined path (shared buffer) when the file exists, else null.
const char* FindInSearchPath(const SearchPathEntry* entry, const char* name);

// Opens a name through the table (known names reopen from where they were found) and the
// search paths. Null when no search path gives a stream.
FILE* FileOpen(const char* name, const char* mode);
// The same, but a new name is opened as the exact path given, without a search.
FILE* FileOpenPath(const char* path, const char* mode);
size_t FileRead(void* buffer, size_t size, size_t count, FILE* stream);
// tests only: tests reach this step alone; the program reaches it inside a larger one or through a sibling.
size_t FileWrite(const void* buffer, size_t size, size_t count, FILE* stream);
// Fatal unless the table holds this stream open.
// tests only: tests reach this step alone; the program reaches it inside a larger one or through a sibling.
int FileSeek(FILE* stream, long offset, int whence);
// Null and streams the table does not hold are ignored.
void FileClose(FILE* stream);
// Size taken at the last open of the row holding the stream; fatal when none holds it.
int32_t GetOpenFileSize(FILE* stream);
// Reads a whole file found through the search paths. With *buffer null, allocates exactly the
// size with MemAlloc (the caller frees it with MemFree); otherwise fills the caller's buffer,
// which must be large enough. Returns the bytes read; 0 (buffer untouched) for a missing or
// empty file.
int32_t FileReadAll(const char* name, void** buffer);

// Number of rows in the open-file table and one row's open count (for diagnostics and tests).
// tests only: lets a test read what the program keeps.
int32_t GetOpenFileRowCount();
// tests only: lets a test read what the program keeps.
int32_t GetOpenFileOpenCount(const char* name);

const char* GetExeDirectory();
const char* GetDiscDirectory();
// Full paths in the client or disc directory, in a static buffer of each builder. A result of
// 1024 characters or more is refused (fatal). Without a disc directory MakeDiscPath gives the
// name alone; an empty result is fatal.
const char* MakeExePath(const char* name);
const char* MakeDiscPath(const char* name);

// Turns a Windows-style path into the path of an existing file on this system: backslashes
// become separators and each component that does not exist as spelt is matched without case.
// Components that match nothing are kept as given (so a new file is created with that name).
std::string ResolveFilePath(std::string_view path);
// The same, handing back the status of the path when it exists as spelt (spelt true), which is
// the one look the resolution takes then: a caller about to ask for the file's status has it.
std::string ResolveFilePath(std::string_view path, struct stat& status, bool& spelt);
// ResolveFilePath for many plain names in one folder (given with its closing separator), with
// one look at the folder instead of a few per name: paths[i] is the path of the file names[i]
// resolves to, empty when the folder holds nothing of that name. False, with paths untouched,
// when the folder cannot be listed or is spelt in a way only the full resolution handles.
bool ResolveNamesInFolder(std::string_view folder, std::span<const char* const> names, std::vector<std::string>& paths);
// fopen and stat through ResolveFilePath.
FILE* OpenFileNoCase(std::string_view path, const char* mode);
bool FileExistsNoCase(std::string_view path, int64_t* size = nullptr);
