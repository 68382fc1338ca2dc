// The 47-row data-file table: probing, mapping, record and index lookups, and the entry patcher.
#include "core/MulFiles.h"

#include "core/FileManager.h"
#include "core/LittleEndian.h"
#include "core/MappedFile.h"
#include "core/ProgramState.h"
#include "core/Report.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr std::array<DataFileRow, kMulRowCount> kRows = {{
    {196, "map0.mul", true},      {12, "staidx0.mul", true},   {-1, "statics0.mul", true},
    {12, "artidx.mul", true},     {-1, "art.mul", true},       {12, "anim.idx", true},
    {-1, "anim.mul", true},       {12, "soundidx.mul", true},  {-1, "sound.mul", true},
    {12, "texidx.mul", true},     {-1, "texmaps.mul", true},   {12, "gumpidx.mul", true},
    {-1, "gumpart.mul", true},    {12, "multi.idx", true},     {-1, "multi.mul", true},
    {12, "skills.idx", true},     {-1, "skills.mul", true},    {12, "stadifi0.mul", false},
    {-1, "stadif0.mul", false},   {12, "stadifi1.mul", false}, {-1, "stadif1.mul", false},
    {12, "stadifi2.mul", false},  {-1, "stadif2.mul", false},  {12, "stadifi3.mul", false},
    {-1, "stadif3.mul", false},   {12, "stadifi4.mul", false}, {-1, "stadif4.mul", false},
    {196, "mapdif0.mul", false},  {196, "mapdif1.mul", false}, {196, "mapdif2.mul", false},
    {196, "mapdif3.mul", false},  {196, "mapdif4.mul", false}, {196, "map2.mul", false},
    {12, "staidx2.mul", false},   {-1, "statics2.mul", false}, {12, "anim2.idx", false},
    {-1, "anim2.mul", false},     {12, "anim3.idx", false},    {-1, "anim3.mul", false},
    {196, "map3.mul", false},     {12, "staidx3.mul", false},  {-1, "statics3.mul", false},
    {12, "anim4.idx", false},     {-1, "anim4.mul", false},    {196, "map4.mul", false},
    {12, "staidx4.mul", false},   {-1, "statics4.mul", false},
}};

struct TableState {
    std::array<bool, kMulRowCount> present{};
    std::array<std::unique_ptr<MappedFile>, kMulRowCount> files;
    std::array<const uint8_t*, kMulRowCount> views{};
    std::string cachePath;
    bool opened = false;
    uint8_t animSetSelection = 0;
};

TableState& Table()
{
    static TableState state;
    return state;
}

// Moves on with every row mapped, unmapped or probed (GetMulTableGeneration).
uint32_t g_generation = 1;

bool ValidRow(int32_t row) { return row >= 0 && row < kMulRowCount; }

int32_t ReadInt32(const uint8_t* p)
{
    return static_cast<int32_t>(ReadLe32(p));
}

void WriteInt32(uint8_t* p, int32_t value)
{
    uint32_t v = static_cast<uint32_t>(value);
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
}

void MapRow(int32_t row, bool showErrors)
{
    ++g_generation;
    TableState& t = Table();
    if (!t.files[static_cast<size_t>(row)])
        t.files[static_cast<size_t>(row)] = std::make_unique<MappedFile>(MakeExePath(kRows[static_cast<size_t>(row)].name));
    t.views[static_cast<size_t>(row)] = t.files[static_cast<size_t>(row)]->OpenMappedFile(showErrors);
}

void UnmapRow(int32_t row)
{
    ++g_generation;
    TableState& t = Table();
    if (t.files[static_cast<size_t>(row)])
        t.files[static_cast<size_t>(row)]->Close();
    t.views[static_cast<size_t>(row)] = nullptr;
}

// The animation pair that the selection byte names, when both its files are present.
bool TakeAnimSetPair(int32_t& indexRow, int32_t& dataRow)
{
    static constexpr int32_t kPairs[4][2] = {{kMulAnimIdx, kMulAnim},
                                             {kMulAnim2Idx, kMulAnim2},
                                             {kMulAnim3Idx, kMulAnim3},
                                             {kMulAnim4Idx, kMulAnim4}};
    TableState& t = Table();
    uint8_t set = t.animSetSelection;
    if (indexRow != kMulAnimIdx || set < 1 || set > 3)
        return false;
    int32_t idx = kPairs[set][0], data = kPairs[set][1];
    if (!t.present[static_cast<size_t>(idx)] || !t.present[static_cast<size_t>(data)])
        return false;
    indexRow = idx;
    dataRow = data;
    t.animSetSelection = 0;
    return true;
}

void UnmapAllRows(TableState& t)
{
    ++g_generation;
    for (int32_t row = 0; row < kMulRowCount; ++row) {
        t.files[static_cast<size_t>(row)].reset();
        t.views[static_cast<size_t>(row)] = nullptr;
        t.present[static_cast<size_t>(row)] = false;
    }
    t.opened = false;
}

} // namespace

const DataFileRow* GetDataFileRow(int32_t row)
{
    return ValidRow(row) ? &kRows[static_cast<size_t>(row)] : nullptr;
}

void PrepareDataFileTable()
{
    TableState& t = Table();
    UnmapAllRows(t);
    t.animSetSelection = 0;
    t.cachePath = std::string(GetExeDirectory()) + "cache0.qv";
}

namespace {

// Opens every row's file for reading as a stream would be opened, without the stream's buffer,
// and marks it present when that succeeds. With opened given, each descriptor is handed back
// there (-1 for a missing file) instead of being closed, so the mapping need not look the file
// up and open it again.
bool ProbeRows(std::string* missingName, std::array<int, kMulRowCount>* opened,
               std::array<std::string, kMulRowCount>* paths)
{
    ++g_generation;
    TableState& t = Table();
    // The rows' names are looked up in the folder's listing at once; a file the folder does not
    // hold is not asked for.
    std::array<const char*, kMulRowCount> names{};
    for (size_t row = 0; row < names.size(); ++row)
        names[row] = kRows[row].name;
    std::vector<std::string> found;
    const bool listed = ResolveNamesInFolder(MakeExePath(""), names, found);
    bool allRequired = true;
    for (int32_t row = 0; row < kMulRowCount; ++row) {
        const DataFileRow& info = kRows[static_cast<size_t>(row)];
        std::string path = listed ? std::move(found[static_cast<size_t>(row)]) : ResolveFilePath(MakeExePath(info.name));
        const int probe = path.empty() ? -1 : open(path.c_str(), O_RDONLY | O_CLOEXEC);
        t.present[static_cast<size_t>(row)] = probe >= 0;
        if (opened != nullptr) {
            (*opened)[static_cast<size_t>(row)] = probe;
            (*paths)[static_cast<size_t>(row)] = std::move(path);
        } else if (probe >= 0) {
            close(probe);
        }
        if (probe < 0 && info.required && allRequired) {
            allRequired = false;
            if (missingName != nullptr)
                *missingName = info.name;
        }
    }
    return allRequired;
}

} // namespace

bool ProbeMulFiles(std::string* missingName) { return ProbeRows(missingName, nullptr, nullptr); }

void OpenMulFiles()
{
    TableState& t = Table();
    if (t.opened)
        return;
    std::string missing;
    std::array<int, kMulRowCount> opened{};
    std::array<std::string, kMulRowCount> paths;
    if (!ProbeRows(&missing, &opened, &paths)) {
        for (int fd : opened)
            if (fd >= 0)
                close(fd);
        ReportFatal("Failed to open '%s' from HD using a maximum install. Either this file is not readable, "
                    "your system needs to be rebooted, or the file does not exist and you either need to "
                    "reinstall or switch to a non-maximum install.\n",
                    missing.c_str());
    }
    for (int32_t row = 0; row < kMulRowCount; ++row) {
        const auto index = static_cast<size_t>(row);
        // A file the probe opened is mapped from that opening; one it missed (only optional
        // files get here) would only miss again, silently, after another search of the folder.
        if (opened[index] < 0)
            continue;
        if (!t.files[index])
            t.files[index] = std::make_unique<MappedFile>(MakeExePath(kRows[index].name));
        t.views[index] = t.files[index]->MapOpenedFile(opened[index], paths[index], kRows[index].required);
    }
    t.opened = true;
    ++g_generation;
}

void CloseDataFileTable()
{
    TableState& t = Table();
    UnmapAllRows(t);
    // The cache file is never used; one left by an earlier run must not linger.
    if (!t.cachePath.empty())
        unlink(ResolveFilePath(t.cachePath).c_str());
}

bool ReopenMulFile(int32_t row)
{
    TableState& t = Table();
    if (!t.opened || !ValidRow(row))
        return false;
    const auto index = static_cast<size_t>(row);
    UnmapRow(row);
    // The name as spelt first: where it opens, the resolution (which keeps a path that exists
    // as spelt) would have given the same path after a look of its own.
    std::string path = MakeExePath(kRows[index].name);
    std::replace(path.begin(), path.end(), '\\', '/');
    int fd = path.empty() ? -1 : open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        path = ResolveFilePath(path);
        fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    }
    t.present[index] = fd >= 0;
    if (fd < 0)
        return false;
    if (!t.files[index])
        t.files[index] = std::make_unique<MappedFile>(MakeExePath(kRows[index].name));
    // A small file is read into memory the row keeps: taking the last mapping away again at the
    // next reopening cost more than the reading (see MappedFile::ReadOpenedFile).
    constexpr size_t kCopiedUpTo = size_t{1} << 20;
    t.views[index] = t.files[index]->ReadOpenedFile(fd, path, kCopiedUpTo);
    ++g_generation;
    return t.views[index] != nullptr;
}

bool IsMulFilePresent(int32_t row) { return ValidRow(row) && Table().present[static_cast<size_t>(row)]; }

int64_t GetMulFileSize(int32_t row)
{
    if (!ValidRow(row) || !Table().files[static_cast<size_t>(row)])
        return 0;
    return Table().files[static_cast<size_t>(row)]->Size();
}

const uint8_t* GetMulRecord(int32_t row, int32_t n)
{
    if (!IsMulFilePresent(row) || n < 0)
        return nullptr;
    const uint8_t* view = Table().views[static_cast<size_t>(row)];
    int64_t recordSize = kRows[static_cast<size_t>(row)].recordSize;
    if (view == nullptr || recordSize <= 0)
        return nullptr;
    int64_t offset = static_cast<int64_t>(n) * recordSize;
    if (offset + recordSize > GetMulFileSize(row))
        return nullptr;
    return view + offset;
}

const uint8_t* GetMulEntry(int32_t indexRow, int32_t dataRow, int32_t n, int32_t* length, int32_t* extra)
{
    // The table is fetched once and each row's state read in place: every piece of art, gump and
    // animation drawn or measured comes through here, and the checked calls for each row (its
    // range, whether present, its file and size, once more for the size) cost more than the read.
    TableState& t = Table();
    if (static_cast<uint32_t>(indexRow) >= kMulRowCount || static_cast<uint32_t>(dataRow) >= kMulRowCount ||
        !t.present[static_cast<size_t>(indexRow)] || !t.present[static_cast<size_t>(dataRow)])
        return nullptr;
    if (indexRow == kMulAnimIdx)
        TakeAnimSetPair(indexRow, dataRow);
    if (IsProgramEnding()) {
        if (length != nullptr)
            *length = 0;
        return nullptr;
    }
    const auto i = static_cast<size_t>(indexRow), d = static_cast<size_t>(dataRow);
    const uint8_t* index = t.views[i];
    if (index == nullptr || n < 0 || (static_cast<int64_t>(n) + 1) * kMulIndexEntrySize > t.files[i]->Size())
        return nullptr;
    const uint8_t* entry = index + static_cast<int64_t>(n) * kMulIndexEntrySize;
    int32_t offset = ReadInt32(entry);
    int32_t recordLength = ReadInt32(entry + 4);
    if (extra != nullptr)
        *extra = ReadInt32(entry + 8);
    const uint8_t* data = t.views[d];
    // An entry that reaches outside its data file is as absent as one marked -1.
    if (offset < 0 || recordLength < 0 || data == nullptr || static_cast<int64_t>(offset) + recordLength > t.files[d]->Size()) {
        if (length != nullptr)
            *length = 0;
        return nullptr;
    }
    if (length != nullptr)
        *length = recordLength;
    return data + offset;
}

bool PatchMulEntry(int32_t indexRow, int32_t dataRow, int32_t n, int32_t extra, const void* data, int32_t length)
{
    if (!ValidRow(indexRow) || !ValidRow(dataRow) || n < 0 || (length > 0 && data == nullptr))
        return false;
    if ((static_cast<int64_t>(n) + 1) * kMulIndexEntrySize > GetMulFileSize(indexRow))
        return false;

    UnmapRow(indexRow);
    FILE* index = OpenFileNoCase(MakeExePath(kRows[static_cast<size_t>(indexRow)].name), "r+b");
    if (index == nullptr) {
        MapRow(indexRow, true);
        return false;
    }
    UnmapRow(dataRow);
    FILE* dataFile = OpenFileNoCase(MakeExePath(kRows[static_cast<size_t>(dataRow)].name), "r+b");
    if (dataFile == nullptr) {
        MapRow(dataRow, true);
        std::fclose(index);
        MapRow(indexRow, true);
        return false;
    }

    bool ok = true;
    uint8_t entry[kMulIndexEntrySize] = {};
    long entryOffset = static_cast<long>(n) * kMulIndexEntrySize;
    ok = std::fseek(index, entryOffset, SEEK_SET) == 0 && std::fread(entry, 1, sizeof entry, index) == sizeof entry;
    int32_t oldOffset = ReadInt32(entry);
    int32_t oldLength = ReadInt32(entry + 4);
    if (oldLength < 0)
        oldLength = 0;

    std::fseek(dataFile, 0, SEEK_END);
    long dataEnd = std::ftell(dataFile);
    int32_t newOffset = -1;
    if (ok && length > 0) {
        // In place only when the old record is real and the new one fits where it was;
        // otherwise the data goes to the end, so no entry ever points outside the file.
        bool inPlace = length <= oldLength && oldOffset >= 0 &&
                       static_cast<int64_t>(oldOffset) + length <= dataEnd;
        long writeAt = inPlace ? oldOffset : dataEnd;
        if (writeAt < 0 || writeAt + static_cast<long>(length) > INT32_MAX)
            ok = false;
        else
            ok = std::fseek(dataFile, writeAt, SEEK_SET) == 0 &&
                 std::fwrite(data, 1, static_cast<size_t>(length), dataFile) == static_cast<size_t>(length) &&
                 std::fflush(dataFile) == 0;
        newOffset = static_cast<int32_t>(writeAt);
    }
    if (ok) {
        // The entry is written after its data, so a failure never leaves it pointing at nothing.
        WriteInt32(entry, newOffset);
        WriteInt32(entry + 4, length > 0 ? length : 0);
        WriteInt32(entry + 8, extra);
        ok = std::fseek(index, entryOffset, SEEK_SET) == 0 &&
             std::fwrite(entry, 1, sizeof entry, index) == sizeof entry;
    }
    std::fclose(index);
    std::fclose(dataFile);
    MapRow(indexRow, true);
    MapRow(dataRow, true);
    return ok;
}

uint32_t GetMulTableGeneration() { return g_generation; }

void SetAnimSetSelection(uint8_t set) { Table().animSetSelection = set; }

uint8_t GetAnimSetSelection() { return Table().animSetSelection; }
