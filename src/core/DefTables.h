// Definition tables: replacement ids (and a hue) for ids the installed data lacks.
//
// Ten small text files ("sound.def", "gump.def", "anim1.def".."anim4.def", "art.def",
// "texterr.def", "body.def", "corpse.def") are read once at start-up from the client directory
// into one DefTable each. TranslateId turns a requested id into the id to draw or play; when an
// entry lists several ids, one is picked with the process random sequence seeded by the caller,
// so the same id and seed always give the same result. The sound and art tables only take
// entries for ids the data files lack (fallbacks); the others remap whatever they list. For a
// body below 2048 that an enabled alternate animation set provides, no table remaps anything.
//
// Lookups are one hash probe without allocation. Missing files and malformed lines are no
// error: the table stays empty / the line is skipped. Main thread only.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <unordered_map>
#include <vector>

// Positions of the ten tables: how callers choose one.
enum DefTablePosition : int32_t {
    kDefSound = 0,
    kDefGump = 1,
    kDefAnim1 = 2,
    kDefAnim2 = 3,
    kDefAnim3 = 4,
    kDefAnim4 = 5,
    kDefArt = 6, // item graphics are asked as 0x4000 plus the graphic
    kDefTextErr = 7,
    kDefBody = 8,
    kDefCorpse = 9,
};
inline constexpr int32_t kDefTableCount = 10;

struct DefEntry {
    std::vector<uint16_t> ids; // in file order; may be empty
    int32_t value = 0;         // a hue
};


class DefTable {
public:
    DefTable();
    virtual ~DefTable();
    DefTable(const DefTable&) = delete;
    DefTable& operator=(const DefTable&) = delete;

    // Reads a definition file; a missing file leaves the table empty.
    virtual void Load(const char* path);
    virtual bool IsRemapped(uint16_t id) const;
    virtual void Insert(uint16_t id, DefEntry entry);

    // Hue of the id's entry (0 when there is none); ask after IsRemapped said true.
    int32_t GetValue(uint16_t id) const;
    const DefEntry* Find(uint16_t id) const;
    // No entries: every id translates to itself (a caller asking for many ids may ask this once).
    bool IsEmpty() const { return m_entries.empty(); }
    // Reads definition lines from an open stream: the first accepted line for an id wins.
    void LoadDefStream(FILE* stream);

protected:
    void StoreEntry(uint16_t id, DefEntry entry);

private:
    std::unordered_map<uint16_t, DefEntry> m_entries;
};

// Takes an entry only for a sound whose data is missing or at most 40 bytes long.
class SoundDefTable final : public DefTable {
public:
    void Insert(uint16_t id, DefEntry entry) override;
};

// Takes an entry only for an art id without an image. The world clears the tiledata flag 0x40000
// of items that translate to an item lacking it (world/Tiledata.h), once the tables are loaded.
class ArtDefTable final : public DefTable {
public:
    void Insert(uint16_t id, DefEntry entry) override;
};

// One definition line: true with the outputs for an entry line, false otherwise.
[[nodiscard]] bool ParseDefLine(const char* line, uint16_t* id, std::vector<uint16_t>* ids, int32_t* value);

// Creates and loads the ten tables from the client directory. False when memory was refused.
bool LoadDefTables();
// Exit handler: destroys the tables.
void UnloadDefTables();
// The table at position (0..9), or null before LoadDefTables / outside the range.
DefTable* GetDefTable(int32_t position);

// The id to use for a requested id: unchanged unless the table remaps it to a non-empty list;
// otherwise the list element at (first draw after seeding the process sequence with seed)
// modulo the list length. The process sequence stays where that draw left it.
uint16_t TranslateId(const DefTable* table, uint16_t id, uint32_t seed);
