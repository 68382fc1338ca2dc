// The data-file table: 47 fixed rows of data files, probed and mapped whole once at start-up,
// read by pointer arithmetic on the mapped views for the rest of the run.
//
// Three lookups: GetMulRecord (the n-th fixed-size record of a row), GetMulEntry (a 12-byte
// index entry and the record it points to in the paired data file) and the difference lists
// (FindMapDiff, FindStaticsDiff). Every lookup is bounds-checked against the mapped size: a bad
// row, entry number, offset or length gives "no record" (null / -1), never a read outside a view.
// The one writer, PatchMulEntry, rewrites an entry on disk and maps its pair again; pointers into
// that pair taken before the call are invalid afterwards.
//
// Rows 0 to 16 are required (a missing one ends the program with a report); the others are
// optional and simply absent. Main thread only.
#pragma once

#include <cstdint>
#include <string>

// Row numbers of the data-file table: how every caller names a file.
enum MulRow : int32_t {
    kMulMap0 = 0,       // "map0.mul", 196-byte terrain blocks
    kMulStaIdx0 = 1,    // "staidx0.mul"
    kMulStatics0 = 2,   // "statics0.mul"
    kMulArtIdx = 3,     // "artidx.mul"
    kMulArt = 4,        // "art.mul"
    kMulAnimIdx = 5,    // "anim.idx"
    kMulAnim = 6,       // "anim.mul"
    kMulSoundIdx = 7,   // "soundidx.mul"
    kMulSound = 8,      // "sound.mul"
    kMulTexIdx = 9,     // "texidx.mul"
    kMulTexMaps = 10,   // "texmaps.mul"
    kMulGumpIdx = 11,   // "gumpidx.mul"
    kMulGumpArt = 12,   // "gumpart.mul"
    kMulMultiIdx = 13,  // "multi.idx"
    kMulMulti = 14,     // "multi.mul"
    kMulSkillsIdx = 15, // "skills.idx"
    kMulSkills = 16,    // "skills.mul"
    kMulStaDifI0 = 17,  // "stadifi0.mul" .. "stadifi4.mul" at 17, 19, 21, 23, 25
    kMulStaDif0 = 18,   // "stadif0.mul" .. "stadif4.mul" at 18, 20, 22, 24, 26
    kMulStaDifI1 = 19,
    kMulStaDif1 = 20,
    kMulStaDifI2 = 21,
    kMulStaDif2 = 22,
    kMulStaDifI3 = 23,
    kMulStaDif3 = 24,
    kMulStaDifI4 = 25,
    kMulStaDif4 = 26,
    kMulMapDif0 = 27,   // "mapdif0.mul" .. "mapdif4.mul" at 27..31
    kMulMapDif1 = 28,
    kMulMapDif2 = 29,
    kMulMapDif3 = 30,
    kMulMapDif4 = 31,
    kMulMap2 = 32,
    kMulStaIdx2 = 33,
    kMulStatics2 = 34,
    kMulAnim2Idx = 35,
    kMulAnim2 = 36,
    kMulAnim3Idx = 37,
    kMulAnim3 = 38,
    kMulMap3 = 39,
    kMulStaIdx3 = 40,
    kMulStatics3 = 41,
    kMulAnim4Idx = 42,
    kMulAnim4 = 43,
    kMulMap4 = 44,
    kMulStaIdx4 = 45,
    kMulStatics4 = 46,
};

inline constexpr int32_t kMulRowCount = 47;
inline constexpr int32_t kMulIndexEntrySize = 12;
// tests only: lets a test read what the program keeps.
inline constexpr int32_t kTerrainBlockSize = 196;
inline constexpr int32_t kFacetCount = 5;

struct DataFileRow {
    int32_t recordSize; // 196 terrain block, 12 index, -1 variable-length data
    const char* name;
    bool required;
};

// The fixed description of row (0..46); null outside.
const DataFileRow* GetDataFileRow(int32_t row);

// Start-up: clears the views and builds the cache path. Call after InitFileManager.
void PrepareDataFileTable();
// Probes and maps the 47 rows once (later calls do nothing). A missing required file is the
// fatal "Failed to open '...'" report.
void OpenMulFiles();
// The probe pass alone: sets the present flags; false with the first missing required file's
// name when one is missing (OpenMulFiles turns that into the fatal report).
// tests only: a test sets up the state directly.
bool ProbeMulFiles(std::string* missingName);
// Exit handler: unmaps every row and deletes "cache0.qv" from the client directory.
void CloseDataFileTable();
// Loads one row of the open table again from its file after the file was written anew (its size
// and bytes may differ): the row's present flag, view and size follow the file as it is now. A
// file of up to a megabyte is read into memory the row keeps, a larger one mapped as the opening
// maps. False when the table is not open, the row is not one, or the file cannot be
// opened or mapped (the row then reads as missing).
// tests only: a test sets up the state directly.
bool ReopenMulFile(int32_t row);

bool IsMulFilePresent(int32_t row);
// Mapped size of the row in bytes (0 when absent or unmapped).
int64_t GetMulFileSize(int32_t row);

// The n-th fixed-size record of the row, or null when it does not lie wholly inside the file.
const uint8_t* GetMulRecord(int32_t row, int32_t n);
// Entry n of the index row and the record it points to in the data row, or null. Outputs:
// length (0 for an absent record) and extra; both untouched when the rows are absent or n is
// outside the index.
const uint8_t* GetMulEntry(int32_t indexRow, int32_t dataRow, int32_t n, int32_t* length, int32_t* extra);
// Rewrites entry n and its data on disk, then maps the pair again. False when either file
// cannot be opened for update or n is outside the index.
bool PatchMulEntry(int32_t indexRow, int32_t dataRow, int32_t n, int32_t extra, const void* data, int32_t length);

// A number that moves on whenever a row is mapped, unmapped, reopened, patched or probed: what was
// read from the table under another number may have changed since.
uint32_t GetMulTableGeneration();

// The animation-set selection (0..3) that the next lookup of the "anim.idx" row consumes; the
// graphics' SelectAnimSet stores it here.
void SetAnimSetSelection(uint8_t set);
// tests only: lets a test read what the program keeps.
uint8_t GetAnimSetSelection();

// Difference lists: limits announced by the server, then LoadDiffLists reads the ten files.
void SetDiffListLimits(int32_t facet, uint32_t terrainLimit, uint32_t staticsLimit);
void LoadDiffLists();
// Ordinal of the block in the facet's terrain / statics difference list, or -1. Also -1 when
// the ordinal names no record of the facet's difference file. A facet outside 0..4 is fatal.
int32_t FindMapDiff(uint32_t block, int32_t facet);
int32_t FindStaticsDiff(uint32_t block, int32_t facet);
