// The mapped data files through the client's own lookups: the art and gump-art indexes with
// their data files, and the terrain and statics difference lists with the files they point
// into. The table is opened once, as at start-up; each input is written over those files of a
// private client folder, the rows of the files it changed are mapped again, and every lookup the
// drawing and map code makes runs on it.
//
// Input: "<control>#--#artidx#--#art#--#gumpidx#--#gumpart#--#mapdifl0#--#mapdif0#--#stadifl0
// #--#stadifi0#--#stadif0" (control: terrain limit, statics limit, angle, turn, first id).
#include "FuzzChecks.h"
#include "FuzzInput.h"

#include "core/FileManager.h"
#include "core/LittleEndian.h"
#include "core/MulFiles.h"
#include "fixtures/MulWriters.h"
#include "graphics/ArtImages.h"
#include "graphics/BackBuffer.h"
#include "graphics/GumpArt.h"
#include "graphics/RleBlit.h"
#include "graphics/ScreenRect.h"
#include "platform/Platform.h"
#include "ui/UiHooks.h"
#include "world/WorldHooks.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

fuzzchecks::Rule g_lookupIsRecordOrNone("a difference lookup gives a record or none");
fuzzchecks::Rule g_mapHitHeld("a terrain difference hit is a record the file holds");

constexpr const char* kFiles[] = {"artidx.mul",   "art.mul",     "gumpidx.mul",  "gumpart.mul", "mapdifl0.mul",
                                  "mapdif0.mul",  "stadifl0.mul", "stadifi0.mul", "stadif0.mul"};
constexpr size_t kFileCount = sizeof kFiles / sizeof kFiles[0];
// The table row of each file; the difference lists are read whole by LoadDiffLists instead.
constexpr int32_t kRows[kFileCount] = {kMulArtIdx, kMulArt, kMulGumpIdx, kMulGumpArt, -1,
                                       kMulMapDif0, -1, kMulStaDifI0, kMulStaDif0};
constexpr int32_t kWidth = 64, kHeight = 48;
constexpr int32_t kMaxLookups = 96;

struct State {
    std::string folder;
    std::vector<std::span<const uint8_t>> parts;
    // The bytes each file was last written with: a file an input leaves as it was is not written.
    std::optional<std::vector<uint8_t>> written[kFileCount];
    std::vector<uint16_t> surface = std::vector<uint16_t>(kWidth * kHeight);
};

State& Setup()
{
    static State state = [] {
        State s;
        s.folder = fuzzinput::PrivateFolder() + "/client";
        fixtures::WriteDemoDataFiles(s.folder);
        SetExeDirectory(s.folder);
        InitFileManager();
        RegisterWorldHooks();
        RegisterUiHooks();
        SetBackBufferSize(kWidth, kHeight);
        SetGameAreaSize(kWidth, kHeight);
        // The input's files start empty. The table is opened, closed and opened again as a
        // client's start-up and exit would: an empty required file raises its "File Error" box,
        // which a fresh headless backend then forgets. Mapping and unmapping the whole table for
        // every input was most of an input's time.
        for (size_t i = 0; i < kFileCount; ++i)
            fuzzinput::WriteBytesIfChanged(s.folder + "/" + kFiles[i], {}, s.written[i]);
        PrepareDataFileTable();
        OpenMulFiles();
        CloseDataFileTable();
        PrepareDataFileTable();
        OpenMulFiles();
        platform::SetBackend(nullptr);
        return s;
    }();
    return state;
}

uint32_t Control(std::span<const uint8_t> control, size_t at)
{
    uint8_t bytes[4] = {};
    for (size_t i = 0; i < 4 && at + i < control.size(); ++i)
        bytes[i] = control[at + i];
    return ReadLe32(bytes);
}

int32_t EntryCount(int32_t row)
{
    return static_cast<int32_t>(std::min<int64_t>(GetMulFileSize(row) / kMulIndexEntrySize, kMaxLookups));
}

void LookUpArt(uint32_t first, int32_t angle)
{
    const ScreenRect clip{-4, -4, kWidth + 4, kHeight + 4};
    for (int32_t n = 0; n < EntryCount(kMulArtIdx); ++n) {
        for (int32_t artNumber : {n, static_cast<int32_t>((first + static_cast<uint32_t>(n)) & 0xFFFF)}) {
            ArtRecord art = GetArtImage(artNumber);
            GetLandArtOrDefault(artNumber);
            if (art.bytes == nullptr)
                continue;
            GetArtPixel(art, n % 50, n % 40);
            if (artNumber < kLandArtCount)
                continue;
            int32_t width = 0, height = 0;
            if (!GetArtRecordSize(art, width, height))
                continue;
            ScreenRect bounds{0, 0, width, height};
            RotateRectBounds(angle, bounds);
            DrawArtRotated(art, bounds, n % 40 - 10, n % 30 - 10, angle, clip);
        }
    }
}

void LookUpGumps(State& s, uint32_t first, int32_t turn)
{
    const ScreenRect clip{2, 2, kWidth - 2, kHeight - 2};
    for (int32_t n = 0; n < EntryCount(kMulGumpIdx); ++n) {
        const int32_t id = static_cast<int32_t>((first + static_cast<uint32_t>(n)) % 0x10000);
        for (int32_t gump : {n, id}) {
            GumpArtRecord record;
            if (!FindGumpArt(gump, record))
                continue;
            int32_t width = 0, height = 0;
            GetGumpSize(gump, &width, &height);
            GetGumpPixel(gump, n % 50, n % 40);
            DrawGumpClipped(SpanCopyOpaque, gump, clip, n % 40 - 10, n % 30 - 10, s.surface.data(), kWidth, kHeight);
            DrawGumpRotated(SpanCopyOpaque, gump, clip, n % 40 - 10, n % 30 - 10, s.surface.data(), kWidth, kHeight,
                            turn & 3);
        }
    }
}

void LookUpDiffs(std::span<const uint8_t> terrainList, std::span<const uint8_t> staticsList, uint32_t first)
{
    auto check = [](int32_t ordinal) { g_lookupIsRecordOrNone.Require(ordinal >= -1); };
    for (std::span<const uint8_t> list : {terrainList, staticsList}) {
        for (size_t at = 0; at + 4 <= list.size() && at < 4 * kMaxLookups; at += 4) {
            const uint32_t block = ReadLe32(list.data() + at);
            const int32_t map = FindMapDiff(block, 0);
            check(map);
            if (map >= 0)
                g_mapHitHeld.Require(GetMulRecord(kMulMapDif0, map) != nullptr);
            check(FindStaticsDiff(block, 0));
            check(FindStaticsDiff(block + first, 0));
        }
    }
    check(FindMapDiff(first, 0));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The fuzzer's first call, an empty input it never runs again, counts no coverage: the
    // table's start-up runs at the first input that does, so its paths are seen.
    if (size == 0)
        return 0;
    State& s = Setup();
    fuzzinput::SplitParts(data, size, kFileCount + 1, s.parts);
    for (size_t i = 0; i < kFileCount; ++i) {
        const std::span<const uint8_t> bytes = s.parts[i + 1];
        if (s.written[i] && std::equal(bytes.begin(), bytes.end(), s.written[i]->begin(), s.written[i]->end()))
            continue;
        const std::string path = s.folder + "/" + kFiles[i];
        if (kRows[i] < 0) {
            fuzzinput::WriteBytesIfChanged(path, bytes, s.written[i]);
            continue;
        }
        // A mapped file is replaced by a new one rather than cut short under its mapping, which
        // took the mapped pages away at once; its row is mapped again from the new file.
        const std::string next = path + ".new";
        const bool written = fuzzinput::WriteBytes(next, bytes) && rename(next.c_str(), path.c_str()) == 0;
        if (written)
            fuzzinput::KeepBytes(bytes, s.written[i]);
        else
            s.written[i].reset();
        ReopenMulFile(kRows[i]);
    }
    const std::span<const uint8_t> control = s.parts[0];

    SetDiffListLimits(0, Control(control, 0) % 4096, Control(control, 4) % 4096);
    LoadDiffLists();

    const uint32_t first = Control(control, 12);
    LookUpArt(first, static_cast<int32_t>(Control(control, 8) & 0xFF));
    LookUpGumps(s, first, static_cast<int32_t>(Control(control, 8) >> 8));
    LookUpDiffs(s.parts[5], s.parts[7], first);

    // Emptied for the next input: lists longer than the last input's counted as memory this one
    // left behind, and each such input paid for a search of the whole heap.
    SetDiffListLimits(0, 0, 0);
    LoadDiffLists();
    return 0;
}
