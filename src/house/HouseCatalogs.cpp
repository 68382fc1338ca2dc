/*
 * Loads the seven text catalogues of house pieces and answers lookups on them, such as the cells
 * of a toolbar page or the catalogue row a graphic belongs to. LoadAll reads each file,
 * ParseHouseCatalog turns its lines into rows, and the rows are kept in one list per type. Lookups
 * scan those lists in file order and take the first match, so they find nothing before loading or
 * after Clear. A graphic of 0 marks an empty slot, which is why searches by graphic turn away 0
 * and below.
 */
#include "house/HouseCatalogs.h"

#include "core/TextLines.h"
#include "house/PlacementGrid.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>

namespace {

// The widest line a catalogue reader takes; the rest of a longer line is cut.
constexpr size_t kMaxLineLength = 254;

// Maps types 1 to 7 to list positions 0 to 6. It does no range check, so a type from outside must
// pass ValidType first.
size_t Index(CatalogType type) { return static_cast<size_t>(static_cast<int32_t>(type) - 1); }

bool ValidType(CatalogType type)
{
    int32_t t = static_cast<int32_t>(type);
    return t >= 1 && t <= 7;
}

// Up to max leading decimal integers of the line, as a scanf of that many "%d" reads them.
int32_t ReadIntegers(std::string_view line, int32_t* out, int32_t max)
{
    std::string text(line);
    const char* p = text.c_str();
    int32_t count = 0;
    while (count < max) {
        char* end = nullptr;
        errno = 0;
        long value = std::strtol(p, &end, 10);
        // No digits were consumed: the line has ended or a word follows. Stopping here leaves the
        // remaining entries of out untouched.
        if (end == p)
            break;
        // Where long is wider than int32_t, an oversized number is clamped instead of wrapping in
        // the cast below.
        if (value > INT_MAX)
            value = INT_MAX;
        if (value < INT_MIN)
            value = INT_MIN;
        out[count++] = static_cast<int32_t>(value);
        p = end;
    }
    return count;
}

// Slots a page compares: the first 8 of walls, doors and misc, all 16 of the others.
int32_t SlotsOf(CatalogType type)
{
    return type == CatalogType::Walls || type == CatalogType::Doors || type == CatalogType::Misc ? 8 : 16;
}

bool HasCategories(CatalogType type)
{
    return type == CatalogType::Walls || type == CatalogType::Misc || type == CatalogType::Roof;
}

} // namespace

int32_t CatalogColumns(CatalogType type)
{
    switch (type) {
    case CatalogType::Walls: case CatalogType::Floors: case CatalogType::Teleporters: return 18;
    case CatalogType::Doors: return 10;
    case CatalogType::Stairs: return 15;
    case CatalogType::Misc: return 12;
    case CatalogType::Roof: return 20;
    }
    return 0;
}

int32_t CatalogLeastColumns(CatalogType type)
{
    // The least number of integers a row needs. One trailing column may be missing, or two for
    // roofs; ParseCatalogRow leaves the missing values at 0.
    return type == CatalogType::Roof ? 18 : CatalogColumns(type) - 1;
}

const char* CatalogFileName(CatalogType type)
{
    switch (type) {
    case CatalogType::Walls: return "walls.txt";
    case CatalogType::Floors: return "floors.txt";
    case CatalogType::Doors: return "doors.txt";
    case CatalogType::Stairs: return "stairs.txt";
    case CatalogType::Misc: return "misc.txt";
    case CatalogType::Teleporters: return "teleprts.txt";
    case CatalogType::Roof: return "roof.txt";
    }
    return "";
}

bool ParseCatalogRow(CatalogType type, std::string_view line, HouseCatalogRow& row)
{
    if (!ValidType(type))
        return false;
    // Sized for the widest layout, the 20 roof columns. Starting from zero gives absent trailing
    // columns a defined value: a wall row of 17 numbers is accepted with a feature mask of 0.
    int32_t v[20] = {};
    if (ReadIntegers(line, v, CatalogColumns(type)) < CatalogLeastColumns(type))
        return false;
    // Clears the row only once the line is accepted, so a rejected line leaves the caller's row as
    // it was. Slots a narrower layout does not fill stay 0.
    row = {};
    switch (type) {
    case CatalogType::Walls:
        row.category = v[0], row.rowId = v[1], row.categoryTooltip = v[2];
        for (int i = 0; i < 8; ++i)
            row.graphics[i] = v[3 + i];
        for (int i = 0; i < 6; ++i)
            row.variants[i] = v[11 + i];
        row.featureMask = v[17];
        break;
    case CatalogType::Floors:
    case CatalogType::Teleporters:
        row.rowId = v[0];
        for (int i = 0; i < 16; ++i)
            row.graphics[i] = v[1 + i];
        row.featureMask = v[17];
        break;
    case CatalogType::Doors:
        row.rowId = v[0];
        for (int i = 0; i < 8; ++i)
            row.graphics[i] = v[1 + i];
        row.featureMask = v[9];
        break;
    case CatalogType::Stairs:
        row.rowId = v[0];
        // The first graphic column goes to slot 8 and the next eight to slots 0 to 7.
        // GetStairDirection and GetStairsPage rely on this order.
        row.graphics[8] = v[1];
        for (int i = 0; i < 8; ++i)
            row.graphics[i] = v[2 + i];
        for (int i = 0; i < 4; ++i)
            row.blocks[i] = v[10 + i];
        row.featureMask = v[14];
        break;
    case CatalogType::Misc:
        row.category = v[0], row.rowId = v[1], row.categoryTooltip = v[2];
        for (int i = 0; i < 8; ++i)
            row.graphics[i] = v[3 + i];
        row.featureMask = v[11];
        break;
    case CatalogType::Roof:
        row.category = v[0], row.rowId = v[1], row.categoryTooltip = v[2];
        for (int i = 0; i < 16; ++i)
            row.graphics[i] = v[3 + i];
        row.featureMask = v[19];
        break;
    }
    return true;
}

HouseCatalog ParseHouseCatalog(std::string_view text, CatalogType type)
{
    HouseCatalog rows;
    int32_t number = 0;
    ForEachLine(text, kMaxLineLength, [&](const std::string& line) {
        // The first two lines are skipped whatever they hold. Later lines with too few numbers are
        // dropped without ending the parse.
        if (++number <= 2)
            return;
        HouseCatalogRow row;
        if (ParseCatalogRow(type, line, row))
            rows.push_back(row);
    });
    return rows;
}

void HouseCatalogs::LoadAll()
{
    struct Kept {
        KeptHouseFile file;
        HouseCatalog rows;
    };
    // Static, so the parsed rows outlive Clear and are shared by every HouseCatalogs object. A
    // file reported as unchanged can then fill the list again without being parsed.
    static Kept kept[7];
    for (CatalogType type : {CatalogType::Walls, CatalogType::Floors, CatalogType::Doors, CatalogType::Misc,
                             CatalogType::Stairs, CatalogType::Teleporters, CatalogType::Roof}) {
        Kept& k = kept[Index(type)];
        std::vector<uint8_t> bytes;
        switch (k.file.Read(CatalogFileName(type), 16u << 20, bytes)) {
        case KeptHouseFile::Outcome::Unchanged:
            break;
        case KeptHouseFile::Outcome::Read:
            k.rows = ParseHouseCatalog({reinterpret_cast<const char*>(bytes.data()), bytes.size()}, type);
            break;
        case KeptHouseFile::Outcome::Missing:
            k.rows.clear();
            break;
        }
        // Runs for each outcome: an unchanged file copies its earlier rows, and a missing one
        // empties the list.
        List(type) = k.rows;
    }
}

void HouseCatalogs::Clear()
{
    for (HouseCatalog& list : m_lists)
        list.clear();
}

const HouseCatalog& HouseCatalogs::List(CatalogType type) const
{
    static const HouseCatalog none;
    return ValidType(type) ? m_lists[Index(type)] : none;
}

HouseCatalog& HouseCatalogs::List(CatalogType type)
{
    static HouseCatalog none;
    // Emptied on each call, so rows written through an invalid type never show up in a later call.
    none.clear();
    return ValidType(type) ? m_lists[Index(type)] : none;
}

// With a category of 0 or more, each of its rows is a page of its own, so the row count is
// returned. With a negative category it counts the pages of the category index, 16 entries each:
// 17 rows with a tooltip give (17 + 15) / 16 = 2 pages.
int32_t HouseCatalogs::CountPages(CatalogType type, int32_t category) const
{
    int32_t count = 0;
    for (const HouseCatalogRow& row : List(type))
        count += category >= 0 ? (row.category == category) : (row.categoryTooltip != 0);
    return category >= 0 ? count : (count + 15) / 16;
}

// Fills a page in one of two ways: an index of categories when category or rowId is -1, otherwise
// the pieces of the one row that matches both. The cells array must hold 16 entries whatever
// rowCells is, since all 16 are cleared first. The return value is the number of cells to show,
// not the number filled.
int32_t HouseCatalogs::GetCategoryPage(CatalogType type, int32_t category, int32_t rowId, bool variant,
                                       int32_t rowCells, int32_t* cells, int32_t* feature, int32_t* tooltips) const
{
    if (feature)
        *feature = 0;
    if (cells == nullptr)
        return 0;
    for (int i = 0; i < 16; ++i)
        cells[i] = 0;
    if (category == -1 || rowId == -1) {
        int32_t page = rowId;
        // In the index rowId is a page number, and one out of range falls back to page 0.
        if (page < 0 || page >= CountPages(type, -1))
            page = 0;
        // Only rows with a category tooltip count towards the skip. Page 1 passes over the first
        // 16 of them and starts at the seventeenth.
        int32_t skip = page * 16, filled = 0;
        for (const HouseCatalogRow& row : List(type)) {
            if (row.categoryTooltip == 0)
                continue;
            if (skip > 0) {
                --skip;
                continue;
            }
            // The graphic in slot 4 stands for the whole category in the index.
            cells[filled] = row.graphics[4];
            if (tooltips)
                tooltips[filled] = row.categoryTooltip;
            if (++filled == 16)
                break;
        }
        return category == -1 ? 16 : 8;
    }
    const HouseCatalogRow* match = nullptr;
    for (const HouseCatalogRow& row : List(type))
        if (row.category == category && row.rowId == rowId) {
            match = &row;
            break;
        }
    // No such row: the cells stay 0 and the feature mask stays 0, but the normal cell count is
    // still returned.
    if (match == nullptr)
        return rowCells;
    if (feature)
        *feature = match->featureMask;
    for (int i = 0; i < rowCells; ++i)
        cells[i] = match->graphics[static_cast<size_t>(i)];
    // Variants are laid over the normal graphics copied above, and a variant of 0 leaves the
    // normal graphic showing.
    if (variant && type == CatalogType::Walls) {
        const auto& v = match->variants; // V1..V6
        auto show = [&](int cell, int32_t graphic) {
            if (graphic != 0)
                cells[cell] = graphic;
        };
        // V1 decides the layout. When it is 0, only V2 and V3 are used, in cells 1 and 5;
        // otherwise all six go to cells 0, 1, 2, 4, 5 and 6. Cells 3 and 7 are never replaced.
        if (v[0] == 0) {
            show(1, v[1]);
            show(5, v[2]);
        } else {
            show(0, v[0]);
            show(1, v[1]);
            show(2, v[4]);
            show(4, v[2]);
            show(5, v[3]);
            show(6, v[5]);
        }
    }
    return rowCells;
}

int32_t HouseCatalogs::GetWallPage(int32_t category, int32_t rowId, bool variant, int32_t* cells, int32_t* feature,
                                   int32_t* tooltips) const
{
    return GetCategoryPage(CatalogType::Walls, category, rowId, variant, 8, cells, feature, tooltips);
}

int32_t HouseCatalogs::GetMiscPage(int32_t category, int32_t rowId, int32_t* cells, int32_t* feature,
                                   int32_t* tooltips) const
{
    return GetCategoryPage(CatalogType::Misc, category, rowId, false, 8, cells, feature, tooltips);
}

int32_t HouseCatalogs::GetRoofPage(int32_t category, int32_t rowId, int32_t* cells, int32_t* feature,
                                   int32_t* tooltips) const
{
    int32_t count = GetCategoryPage(CatalogType::Roof, category, rowId, false, 16, cells, feature, tooltips);
    // The index page has already received its category tooltips. Only a real category page takes
    // the fixed texts for its pieces, which are written whether or not the row was found.
    if (category >= 0 && rowId >= 0 && tooltips)
        GetRoofTooltips(category, rowId, tooltips);
    return count;
}

// Fetches a row by id alone, for the types without categories. Other types give 8 zeroed cells,
// and with null cells only the count is returned.
int32_t HouseCatalogs::GetCatalogRow(int32_t rowId, CatalogType type, int32_t* cells, int32_t* feature) const
{
    if (feature)
        *feature = 0;
    bool known = type == CatalogType::Floors || type == CatalogType::Doors || type == CatalogType::Stairs ||
                 type == CatalogType::Teleporters;
    int32_t count = known && type != CatalogType::Doors ? 16 : 8;
    if (cells == nullptr)
        return count;
    for (int i = 0; i < count; ++i)
        cells[i] = 0;
    if (!known)
        return count;
    for (const HouseCatalogRow& row : List(type))
        if (row.rowId == rowId) {
            for (int i = 0; i < count; ++i)
                cells[i] = row.graphics[static_cast<size_t>(i)];
            if (feature)
                *feature = row.featureMask;
            break;
        }
    return count;
}

int32_t HouseCatalogs::CountCatalogRows(CatalogType type) const { return static_cast<int32_t>(List(type).size()); }

int32_t HouseCatalogs::GetStairsPage(int32_t rowId, int32_t* cells, int32_t page, int32_t* feature) const
{
    if (feature)
        *feature = 0;
    if (cells == nullptr)
        return 16;
    for (int i = 0; i < 16; ++i)
        cells[i] = 0;
    // Stairs have just two pages, single pieces on 0 and whole blocks on 1; any other page stays
    // empty.
    if (page < 0 || page > 1)
        return 16;
    for (const HouseCatalogRow& row : List(CatalogType::Stairs)) {
        if (row.rowId != rowId)
            continue;
        if (feature)
            *feature = row.featureMask;
        if (page == 0) {
            // Slots 0 to 3 go to cells 4 to 7 and slots 4 to 8 to cells 10 to 14. Cell 15 repeats
            // slot 0.
            for (int i = 0; i < 4; ++i)
                cells[4 + i] = row.graphics[static_cast<size_t>(i)];
            for (int i = 0; i < 5; ++i)
                cells[10 + i] = row.graphics[static_cast<size_t>(4 + i)];
            cells[15] = row.graphics[0];
        } else {
            for (int i = 0; i < 4; ++i)
                cells[4 + i] = row.blocks[static_cast<size_t>(i)];
        }
        break;
    }
    return 16;
}

int32_t HouseCatalogs::GetStairBlock(int32_t cell, int32_t rowId) const
{
    // Takes the cell as laid out on stairs page 1, where the four blocks sit in cells 4 to 7. Cell
    // 6 gives blocks[2]; a cell outside that range or an unknown row gives 0.
    if (cell < 4 || cell > 7)
        return 0;
    for (const HouseCatalogRow& row : List(CatalogType::Stairs))
        if (row.rowId == rowId)
            return row.blocks[static_cast<size_t>(cell - 4)];
    return 0;
}

// Returns 0 for the graphic in slot 8, 1 to 4 for slots 0 to 3, and -1 for anything else. Slots 4
// to 7 also give -1, although IsStairGraphic accepts them.
int32_t HouseCatalogs::GetStairDirection(int32_t graphic) const
{
    if (graphic <= 0)
        return -1;
    for (const HouseCatalogRow& row : List(CatalogType::Stairs)) {
        if (row.graphics[8] == graphic)
            return 0;
        for (int i = 0; i < 4; ++i)
            if (row.graphics[static_cast<size_t>(i)] == graphic)
                return 1 + i;
    }
    return -1;
}

bool HouseCatalogs::IsStairGraphic(int32_t graphic) const
{
    if (graphic <= 0)
        return false;
    for (const HouseCatalogRow& row : List(CatalogType::Stairs))
        for (int32_t g : row.graphics)
            if (g == graphic)
                return true;
    return false;
}

// Reverse lookup from a graphic to its catalogue row. Types are tried from 1 to 7, and the first
// row that holds the graphic wins. The output pointers may be null and are written only on
// success.
bool HouseCatalogs::FindPieceInCatalogues(int32_t graphic, CatalogType* type, int32_t* category, int32_t* rowId,
                                          bool* variant) const
{
    if (graphic <= 0)
        return false;
    for (int32_t t = 1; t <= 7; ++t) {
        auto kind = static_cast<CatalogType>(t);
        const int32_t slots = SlotsOf(kind);
        for (const HouseCatalogRow& row : List(kind)) {
            bool bySlot = false, byVariant = false;
            for (int32_t i = 0; i < slots && !bySlot; ++i)
                bySlot = row.graphics[static_cast<size_t>(i)] == graphic;
            // Variants are tried only if no normal slot of the same row matched, so a graphic
            // present in both is reported as not a variant. An earlier row's variant still wins
            // over a later row's slot.
            if (!bySlot && kind == CatalogType::Walls)
                for (int32_t v : row.variants)
                    byVariant = byVariant || v == graphic;
            if (!bySlot && !byVariant)
                continue;
            if (type)
                *type = kind;
            if (rowId)
                *rowId = row.rowId;
            // Types without a category column report 0, not a leftover value.
            if (category)
                *category = HasCategories(kind) ? row.category : 0;
            if (variant)
                *variant = byVariant;
            return true;
        }
    }
    return false;
}

// True for graphics in the door or teleporter catalogues only.
bool HouseCatalogs::IsFixture(int32_t graphic) const
{
    if (graphic <= 0)
        return false;
    for (const HouseCatalogRow& row : List(CatalogType::Doors))
        for (int32_t i = 0; i < 8; ++i)
            if (row.graphics[static_cast<size_t>(i)] == graphic)
                return true;
    for (const HouseCatalogRow& row : List(CatalogType::Teleporters))
        for (int32_t g : row.graphics)
            if (g == graphic)
                return true;
    return false;
}

// Fills in tooltip numbers by category group and page. Cells without a text are not written, so
// the caller must set them beforehand; an out-of-range category or page writes nothing.
void GetRoofTooltips(int32_t category, int32_t page, int32_t* out)
{
    if (out == nullptr || category < 0 || category > 15 || page < 0 || page > 1)
        return;
    if (category == 6 || category == 7) {
        if (page == 0) {
            for (int i = 0; i < 10; ++i)
                out[i] = 1070640 + i;
            out[10] = 1070650;
            // The sequence passes over 1070651: cell 10 has 1070650 and cell 11 has 1070652.
            for (int i = 11; i < 16; ++i)
                out[i] = 1070652 + (i - 11);
        } else {
            for (int i = 0; i < 3; ++i)
                out[i] = 1070657 + i;
        }
    } else if (category >= 8 && category <= 13) {
        if (page == 0) {
            for (int i = 0; i < 6; ++i)
                out[i] = 1070660 + i;
            out[6] = 1070680;
            out[7] = 1070681;
            // Picks up the run broken off at cell 5: that cell has 1070665, cells 6 and 7 take
            // numbers from elsewhere, and cell 8 goes on with 1070666.
            for (int i = 8; i < 16; ++i)
                out[i] = 1070666 + (i - 8);
        } else {
            out[2] = 1070674, out[3] = 1070675, out[4] = 1070676;
            out[10] = 1070677, out[11] = 1070678, out[12] = 1070679;
        }
    } else if (page == 0) {
        for (int i = 0; i < 15; ++i)
            out[i] = 1070640 + i;
    } else if (category == 14 || category == 15) {
        const int cells[] = {1, 2, 3, 4, 5, 6, 9, 10, 11, 12, 13};
        const int32_t values[] = {1070656, 1070657, 1070658, 1070659, 1070682, 1070683,
                                  1070684, 1070685, 1070686, 1070687, 1070688};
        // The two arrays are read in step and must stay equal in length. Cell 9, for example, is
        // the seventh entry and gets 1070684, while cells 0, 7 and 8 are left alone.
        for (size_t i = 0; i < std::size(cells); ++i)
            out[cells[i]] = values[i];
        if (category == 15)
            out[14] = 1070689;
    }
}
