// The open-file table and the stream operations that go through it.
#include "core/FileManager.h"
#include "core/FileManagerLocal.h"
#include "core/Memory.h"
#include "core/Report.h"

#include <climits>
#include <cstring>
#include <sys/stat.h>

namespace {

// Both capacities leave room for a closing null: a name of 1023 characters is accepted and one of
// 1024 is fatal.
constexpr size_t kRecordTextCapacity = 1024;
constexpr size_t kModeCapacity = 8;

// The default arguments are evaluated where the function is called, so the report names the
// failing check's own file, line and function, not this helper.
[[noreturn]] void FailInternal(const char* file = __builtin_FILE(), unsigned line = __builtin_LINE(),
                                    const char* function = __builtin_FUNCTION())
{
    ReportBrokenAssumption(file, line, function);
}

// Names compare without ASCII case and with both separators equal, as Windows compares them.
bool SameName(std::string_view a, std::string_view b)
{
    // Folding changes no lengths, so names of different length can't match. Bytes outside A to Z
    // are compared as they are, accented letters included.
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i] == '\\' ? '/' : a[i];
        char y = b[i] == '\\' ? '/' : b[i];
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

// Closed rows are passed over because the C library may give a new stream the address of one
// closed earlier.
OpenFileRecord* FirstOpenRowOf(FILE* stream)
{
    for (OpenFileRecord& row : FileManagerData().openFiles)
        if (row.open && row.stream == stream)
            return &row;
    return nullptr;
}

void CloseRow(OpenFileRecord& row)
{
    if (OpenFileRecord* holder = FirstOpenRowOf(row.stream)) {
        std::fclose(holder->stream);
        holder->stream = nullptr;
        holder->open = false;
    }
}

// Reopens every row known under this name; the stream of the last one reopened, or null when
// the name is not known.
FILE* ReopenKnown(const char* name, const char* mode)
{
    FILE* result = nullptr;
    for (OpenFileRecord& row : FileManagerData().openFiles) {
        if (!SameName(row.name, name))
            continue;
        // A row has room for one stream. Opening a name again closes the stream handed out before,
        // so a caller still holding that pointer must stop using it.
        if (row.open && row.stream != nullptr)
            CloseRow(row);
        // The path found the first time is used, not the search paths, and the mode is the new
        // caller's; the row's own mode text stays that of the first open.
        FILE* stream = OpenFileNoCase(row.fullPath, mode);
        if (stream == nullptr)
            FailInternal();
        row.stream = stream;
        // Taken after the open, so a mode that truncates, such as "wb", records 0 instead of the
        // former size.
        row.size = StatSize32(row.fullPath);
        row.open = true;
        ++row.openCount;
        result = stream;
    }
    return result;
}

void RecordOpenFile(const std::string& name, const std::string& fullPath, const char* mode, FILE* stream)
{
    FileManagerState& s = FileManagerData();
    if (name.size() >= kRecordTextCapacity || fullPath.size() >= kRecordTextCapacity ||
        std::strlen(mode) >= kModeCapacity)
        FailInternal();
    // The table may fill to 999 rows; adding a thousandth is fatal. Closing files frees no room,
    // since rows stay for later reopening.
    if (static_cast<int32_t>(s.openFiles.size()) >= kMaxOpenFileRows)
        FailInternal();
    OpenFileRecord row;
    row.name = name;
    row.fullPath = fullPath;
    row.mode = mode;
    row.stream = stream;
    row.open = true;
    row.openCount = 1;
    row.size = StatSize32(fullPath);
    s.openFiles.push_back(std::move(row));
}

} // namespace

FileManagerState& FileManagerData()
{
    static FileManagerState state;
    return state;
}

void EnsureFileManager()
{
    FileManagerState& s = FileManagerData();
    if (!s.started && !s.initialised)
        InitFileManager();
}

// A missing file and an empty one both give 0. A file of 3221225472 bytes gives 2147483647 instead
// of wrapping to a negative number.
int32_t StatSize32(const std::string& path)
{
    int64_t size = 0;
    if (!FileExistsNoCase(path, &size))
        return 0;
    return size > INT32_MAX ? INT32_MAX : static_cast<int32_t>(size);
}

FILE* FileOpen(const char* name, const char* mode)
{
    EnsureFileManager();
    if (name == nullptr || mode == nullptr)
        return nullptr;
    // Known names come first, which also keeps a name from getting a second row: a row is added
    // only after this walk has found none.
    if (FILE* known = ReopenKnown(name, mode))
        return known;
    FileManagerState& s = FileManagerData();
    for (const SearchPathEntry& entry : s.searchPaths) {
        s.pathBuffer = entry.path + name;
        std::string resolved = ResolveFilePath(s.pathBuffer);
        // Search paths are tried in list order and the first that opens wins. With a writing mode,
        // that is the first folder where the file can be opened or created.
        if (FILE* stream = std::fopen(resolved.c_str(), mode)) {
            RecordOpenFile(name, resolved, mode, stream);
            return stream;
        }
    }
    return nullptr;
}

FILE* FileOpenPath(const char* path, const char* mode)
{
    EnsureFileManager();
    if (path == nullptr || mode == nullptr)
        return nullptr;
    // The path text serves as the row's name, so names and full paths share one table, and the
    // same text given later to FileOpen reopens this row.
    if (FILE* known = ReopenKnown(path, mode))
        return known;
    FileManagerState& s = FileManagerData();
    s.pathBuffer = path;
    std::string resolved = ResolveFilePath(s.pathBuffer);
    FILE* stream = std::fopen(resolved.c_str(), mode);
    if (stream != nullptr)
        RecordOpenFile(path, resolved, mode, stream);
    return stream;
}

size_t FileRead(void* buffer, size_t size, size_t count, FILE* stream)
{
    // Counts calls, not bytes. A stream that no row holds is still read, just not counted.
    for (OpenFileRecord& row : FileManagerData().openFiles)
        if (row.stream == stream)
            ++row.readCount;
    return std::fread(buffer, size, count, stream);
}

size_t FileWrite(const void* buffer, size_t size, size_t count, FILE* stream)
{
    return std::fwrite(buffer, size, count, stream);
}

int FileSeek(FILE* stream, long offset, int whence)
{
    if (stream == nullptr || FirstOpenRowOf(stream) == nullptr)
        FailInternal();
    return std::fseek(stream, offset, whence);
}

void FileClose(FILE* stream)
{
    if (stream == nullptr)
        return;
    // The row keeps its name, path, size and counts for the next open. Clearing the stream pointer
    // stops later walks from matching a stream that is gone.
    if (OpenFileRecord* row = FirstOpenRowOf(stream)) {
        std::fclose(stream);
        row->stream = nullptr;
        row->open = false;
    }
}

int32_t GetOpenFileSize(FILE* stream)
{
    OpenFileRecord* last = nullptr;
    // Closed rows hold a null stream, so without the null test a null argument would match one of
    // them and return its old size instead of being fatal.
    for (OpenFileRecord& row : FileManagerData().openFiles)
        if (row.stream == stream && stream != nullptr)
            last = &row;
    if (last == nullptr)
        FailInternal();
    return last->size;
}

int32_t FileReadAll(const char* name, void** buffer)
{
    FILE* stream = FileOpen(name, "rb");
    if (stream == nullptr)
        return 0;
    OpenFileRecord* row = nullptr;
    for (OpenFileRecord& candidate : FileManagerData().openFiles)
        if (candidate.stream == stream)
            row = &candidate;
    if (row == nullptr)
        FailInternal();
    // The size recorded by the open decides both how much is allocated and how much is read. An
    // empty file skips the block, so the caller's pointer stays as it was.
    int32_t size = row->size;
    if (size > 0) {
        void* target = *buffer;
        if (target == nullptr) {
            target = MemAlloc(static_cast<size_t>(size));
            if (target == nullptr)
                FailInternal();
            *buffer = target;
        }
        // The read below goes straight to fread, so it is counted here by hand.
        ++row->readCount;
        // A short read, for instance when the file shrank after its size was taken, is fatal, so
        // the caller never gets a partly filled buffer.
        if (std::fread(target, 1, static_cast<size_t>(size), stream) != static_cast<size_t>(size))
            FailInternal();
    }
    FileClose(stream);
    return size > 0 ? size : 0;
}

int32_t GetOpenFileRowCount()
{
    return static_cast<int32_t>(FileManagerData().openFiles.size());
}

int32_t GetOpenFileOpenCount(const char* name)
{
    // Counts opens over the row's life, and closing does not lower it: open, close and open again
    // gives 2.
    for (const OpenFileRecord& row : FileManagerData().openFiles)
        if (name != nullptr && SameName(row.name, name))
            return row.openCount;
    return 0;
}
