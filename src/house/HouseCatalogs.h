// The seven house catalogues: the pieces an owner builds with, one text file per kind ("walls.txt",
// "floors.txt", "doors.txt", "stairs.txt", "misc.txt", "teleprts.txt", "roof.txt"). Two header
// lines, then one row per line of blank-separated integers; a line with too few integers is
// dropped. The toolbar pages through rows by id; the designer recognises graphics with them.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

enum class CatalogType : int32_t { Walls = 1, Floors = 2, Doors = 3, Stairs = 4, Misc = 5, Teleporters = 6, Roof = 7 };

struct HouseCatalogRow {
    int32_t rowId = 0;
    std::array<int32_t, 16> graphics{};
    int32_t featureMask = 0;
    int32_t category = 0;        // walls, misc, roof
    int32_t categoryTooltip = 0; // nonzero: the category's leader (its slot 4 is the icon)
    std::array<int32_t, 6> variants{}; // walls: V1..V6
    std::array<int32_t, 4> blocks{};   // stairs: the block multi ids B1..B4
};

using HouseCatalog = std::vector<HouseCatalogRow>;

// Integers per row, and the fewest a stored row needs.
int32_t CatalogColumns(CatalogType type);
int32_t CatalogLeastColumns(CatalogType type);
const char* CatalogFileName(CatalogType type);
// One line into a row; false when it holds too few integers.
bool ParseCatalogRow(CatalogType type, std::string_view line, HouseCatalogRow& row);
// The rows of a catalogue's text (its first two lines skipped).
HouseCatalog ParseHouseCatalog(std::string_view text, CatalogType type);

// The seven lists, read in the order walls, floors, doors, misc, stairs, teleporters, roof.
class HouseCatalogs {
public:
    void LoadAll();
    void Clear();
    const HouseCatalog& List(CatalogType type) const;
    HouseCatalog& List(CatalogType type);

    // Walls, misc and roof: rows of a category (>= 0), or with -1 the 16-icon pages of leaders.
    int32_t CountWallPages(int32_t category) const { return CountPages(CatalogType::Walls, category); }
    int32_t CountMiscPages(int32_t category) const { return CountPages(CatalogType::Misc, category); }
    int32_t CountRoofPages(int32_t category) const { return CountPages(CatalogType::Roof, category); }
    // A page of cells: category icons (16; the row id is the icon page) or one row's graphics.
    // Returns the cell count; tooltips may be null.
    int32_t GetWallPage(int32_t category, int32_t rowId, bool variant, int32_t* cells, int32_t* feature,
                        int32_t* tooltips) const;
    int32_t GetMiscPage(int32_t category, int32_t rowId, int32_t* cells, int32_t* feature, int32_t* tooltips) const;
    int32_t GetRoofPage(int32_t category, int32_t rowId, int32_t* cells, int32_t* feature, int32_t* tooltips) const;
    // Floors, doors, stairs and teleporters: a row's first 16 (8 for doors) graphics.
    int32_t GetCatalogRow(int32_t rowId, CatalogType type, int32_t* cells, int32_t* feature) const;
    int32_t CountCatalogRows(CatalogType type) const;
    int32_t CountStairRows() const { return CountCatalogRows(CatalogType::Stairs); }
    // Page 0: what the stairs page shows; page 1: the block multi ids behind its top row.
    int32_t GetStairsPage(int32_t rowId, int32_t* cells, int32_t page, int32_t* feature) const;
    int32_t GetStairBlock(int32_t cell, int32_t rowId) const;
    // 0 for a block top (slot 8), 1..4 for slots 0..3; -1 for none.
    int32_t GetStairDirection(int32_t graphic) const;
    // True when one of a stairs row's 16 graphic slots holds the graphic.
    bool IsStairGraphic(int32_t graphic) const;
    bool FindPieceInCatalogues(int32_t graphic, CatalogType* type, int32_t* category, int32_t* rowId,
                               bool* variant) const;
    bool IsFixture(int32_t graphic) const;

private:
    int32_t CountPages(CatalogType type, int32_t category) const;
    int32_t GetCategoryPage(CatalogType type, int32_t category, int32_t rowId, bool variant, int32_t rowCells,
                            int32_t* cells, int32_t* feature, int32_t* tooltips) const;
    std::array<HouseCatalog, 7> m_lists;
};

// The localized tooltips of the roof page's cells (categories 0-15, pages 0 and 1); cells not
// named keep their value.
void GetRoofTooltips(int32_t category, int32_t page, int32_t* out);
