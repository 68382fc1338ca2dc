/*
 * Builds and runs the toolbar of house design mode: it lays out the buttons, shows one page of
 * catalogue pieces at a time and passes clicks on to the house designer. The page shown selects
 * the catalogue, the slot that remembers the position in it and which child controls are visible.
 * A change of page or position goes through Refresh, which fills the cells from the catalogue and
 * then composes the whole picture from them. Picking a piece sets the designer's piece and tool
 * and starts a preview or targeting. Deleting the toolbar while it is still registered also leaves
 * design mode.
 */
#include "house/HouseToolbar.h"

#include "core/Memory.h"
#include "core/Session.h"
#include "core/WString.h"
#include "core/LocalizedText.h"
#include "graphics/ArtImages.h"
#include "graphics/RleBlit.h"
#include "graphics/AsciiFonts.h"
#include "graphics/ColorTables.h"
#include "graphics/GumpArt.h"
#include "graphics/Hues.h"
#include "graphics/Spans.h"
#include "graphics/SurfacePrimitives.h"
#include "house/DesignCommands.h"
#include "house/HouseDesigner.h"
#include "html/Html.h"
#include "services/Help.h"
#include "ui/Controls.h"
#include "ui/GumpManager.h"
#include "ui/MouseInput.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <unordered_map>
#include <vector>

namespace {

constexpr int32_t kHouseDesignHelpTopic = 143;

// The registered toolbar, not owned here. The destructor leaves design mode only when this still
// points at the dying toolbar, so calling ForgetHouseToolbar first makes a deletion skip that
// step.
HouseCustomizationGump* g_toolbar = nullptr;

// Eight columns of 47 pixels from 132 end at 507, and rows 36 to 155 make 120 pixels; the right
// and bottom limits are inclusive.
constexpr int32_t kCellLeft = 132, kCellTop = 36, kCellWidth = 47, kCellRight = 507, kCellBottom = 155;
constexpr int32_t kWhite = 1153, kRed = 38;

HouseCustomizationGump* Toolbar(Gump* parent) { return GumpCast<HouseCustomizationGump>(parent); }

// Makes a plain button callback out of a function that takes the toolbar. The action is a template
// argument because a function pointer can carry no state; a parent of another type is ignored.
template <void (*Action)(HouseCustomizationGump&)>
void Call(Gump* parent)
{
    if (HouseCustomizationGump* t = Toolbar(parent))
        Action(*t);
}

void Next(HouseCustomizationGump& t) { t.StepPage(1); }
void Previous(HouseCustomizationGump& t) { t.StepPage(-1); }
template <int32_t N>
void Floor(HouseCustomizationGump&)
{
    SelectDesignFloor(N);
}
// Page numbers used throughout: 0 wall categories, 1 walls of one category, 2 floors, 3 doors, 4
// stairs, 5 misc categories, 6 misc pieces of one category, 7 teleporters, 8 roofs of one
// category, 9 roof categories and -1 the request buttons. Cell clicks lead from 0, 5 and 9 to 1, 6
// and 8.
void Walls(HouseCustomizationGump& t) { t.OpenListPage(0); }
void Floors(HouseCustomizationGump& t) { t.OpenListPage(2); }
void Doors(HouseCustomizationGump& t) { t.OpenListPage(3); }
void Stairs(HouseCustomizationGump& t) { t.OpenListPage(4); }
void Misc(HouseCustomizationGump& t) { t.OpenListPage(5); }
void Roof(HouseCustomizationGump& t) { t.OpenListPage(9); }
void Pick(HouseCustomizationGump& t) { t.PickTool(); }
void Requests(HouseCustomizationGump& t) { t.ShowRequests(); }
void Back(HouseCustomizationGump& t) { t.Back(); }
template <int32_t N>
void View(HouseCustomizationGump& t)
{
    TheHouseDesigner().CycleFloorView(N);
    t.Refresh();
}
// The designer's own help topic, shown in the help window at once.
void Help(HouseCustomizationGump&) { OpenHelpTopic(kHouseDesignHelpTopic, true); }
template <uint16_t Command>
void Request(HouseCustomizationGump&)
{
    SendDesignButtonCommand(Command);
}
void RaiseRoof(HouseCustomizationGump&) { TheHouseDesigner().ChangeRoofHeight(3); }
void LowerRoof(HouseCustomizationGump&) { TheHouseDesigner().ChangeRoofHeight(-3); }

ButtonGump* AddButton(Gump* parent, int32_t x, int32_t y, int32_t normal, int32_t pressed, int32_t tooltip,
                      ButtonCallback callback)
{
    auto* button = new ButtonGump(x, y, ButtonGump::kClick, 0, callback, normal, pressed, 0);
    button->m_tooltipTextId = tooltip;
    AttachGump(button, parent);
    return button;
}

void SetArt(ButtonGump* button, int32_t normal, int32_t pressed)
{
    if (button == nullptr)
        return;
    button->m_artId = normal;
    button->pressedArt = pressed;
}

void PutText(uint16_t* pixels, int32_t x, int32_t y, int32_t font, int32_t hue, const char* text, bool rightAligned)
{
    if (rightAligned) {
        int32_t width = 0;
        GetAsciiTextExtent(font, text, &width, nullptr, nullptr);
        x -= width;
    }
    const ScreenRect clip{0, 0, HouseCustomizationGump::kWidth, HouseCustomizationGump::kHeight};
    DrawAsciiText(x, y, font, hue, text, pixels, HouseCustomizationGump::kWidth, clip);
}

void PutGump(uint16_t* pixels, int32_t id, int32_t x, int32_t y)
{
    DrawGump(SpanCopyOpaque, id, x, y, pixels, HouseCustomizationGump::kWidth, HouseCustomizationGump::kHeight);
}

void TileGump(uint16_t* pixels, int32_t id, int32_t x, int32_t y, int32_t w, int32_t h)
{
    constexpr int32_t kWidth = HouseCustomizationGump::kWidth, kHeight = HouseCustomizationGump::kHeight;
    int32_t tileWidth = 0, tileHeight = 0;
    // A tile of zero width or height would never advance the loops below, so such art draws
    // nothing.
    if (GetGumpSize(id, &tileWidth, &tileHeight) == 0 || tileWidth <= 0 || tileHeight <= 0)
        return;
    // The tiles are drawn straight into the toolbar, cut at the rectangle: they do not overlap and
    // only their opaque pixels land, as through a cleared picture of their own copied over.
    const ScreenRect clip{std::max(x, 0), std::max(y, 0), std::min(x + w, kWidth), std::min(y + h, kHeight)};
    for (int32_t ty = y; ty < y + h && ty < clip.bottom; ty += tileHeight)
        for (int32_t tx = x; tx < x + w && tx < clip.right; tx += tileWidth)
            DrawGumpClipped(SpanCopyOpaque, id, clip, tx, ty, pixels, kWidth, kHeight);
}

// A cell's piece decoded once for the program, with the box of its drawn pixels: the toolbar is
// made again at every design start, and its pages show the same few pieces each time. Decoded
// again when the art's record differs (another data folder).
struct DecodedPiece {
    std::vector<uint8_t> record;
    int32_t width = 0, height = 0;
    std::vector<uint16_t> pixels; // width x height, 0 where transparent
    int32_t box[4] = {};
    bool read = false; // the record held every row
};

// Returns null for absent or unreadable art. The pointer leads into the map, so it holds only
// until a later call clears the map or decodes the entry again; use it at once and do not keep it.
const DecodedPiece* DecodedPieceOf(int32_t graphic)
{
    static std::unordered_map<int32_t, DecodedPiece> pieces;
    const ArtRecord art = GetArtImage(0x4000 + graphic);
    int32_t w = 0, h = 0;
    if (art.bytes == nullptr || !GetArtRecordSize(art, w, h) || w <= 0 || h <= 0)
        return nullptr;
    auto found = pieces.find(graphic);
    if (found == pieces.end()) {
        // The catalogues name a few hundred pieces at most; a program that met more starts over.
        if (pieces.size() >= 512)
            pieces.clear();
        found = pieces.emplace(graphic, DecodedPiece{}).first;
    }
    DecodedPiece& piece = found->second;
    // A new entry has an empty record, so it is decoded here as well. The record is stored even
    // when reading fails, so unreadable art is tried once, not at each drawing.
    if (piece.record.size() != art.size || std::memcmp(piece.record.data(), art.bytes, art.size) != 0) {
        piece.record.assign(art.bytes, art.bytes + art.size);
        piece.width = w;
        piece.height = h;
        piece.pixels.assign(static_cast<size_t>(w) * h, 0);
        // Read row by row: a lookup per pixel walked the pixel's whole row again each time.
        piece.read = ReadArtRecordPixels(art, piece.pixels);
        if (piece.read)
            OpaqueBounds(piece.pixels.data(), w, h, piece.box);
    }
    return piece.read ? &piece : nullptr;
}

} // namespace

HouseCustomizationGump* TheHouseToolbar() { return g_toolbar; }

void ForgetHouseToolbar() { g_toolbar = nullptr; }

// The box is inclusive: in a 4 by 3 picture with drawn pixels at (1,0) and (2,2) it is 1, 0, 2, 2.
// A picture with no drawn pixel gives the whole picture, so callers still get a usable box.
void OpaqueBounds(const uint16_t* pixels, int32_t width, int32_t height, int32_t out[4])
{
    int32_t left = width, top = height, right = -1, bottom = -1;
    // Each row read from its ends inwards: only its first and last drawn pixels widen the box.
    for (int32_t y = 0; y < height; ++y) {
        const uint16_t* row = pixels + static_cast<size_t>(y) * width;
        int32_t first = 0;
        while (first < width && row[first] == 0)
            ++first;
        // Skipping empty rows here is what lets the scan from the right below stop without a
        // bounds test: the row has at least one drawn pixel.
        if (first == width)
            continue;
        int32_t last = width - 1;
        while (row[last] == 0)
            --last;
        left = std::min(left, first);
        right = std::max(right, last);
        top = std::min(top, y);
        bottom = y;
    }
    if (right < 0) {
        out[0] = 0, out[1] = 0, out[2] = width - 1, out[3] = height - 1;
        return;
    }
    out[0] = left, out[1] = top, out[2] = right, out[3] = bottom;
}

HouseCustomizationGump::HouseCustomizationGump(int32_t x, int32_t y)
{
    HouseDesigner& d = TheHouseDesigner();
    // Tool 6 with piece -1 is the idle state, the same that Cancel goes back to.
    d.SetDesignTool(6);
    d.SetSelectedPiece(-1);
    d.ResetFloorViews();
    CloseGumpsForHouseDesign();
    // Design mode removed an older toolbar already; this one only takes its place.
    g_toolbar = this;
    m_x = x;
    m_y = y;
    m_width = m_stride = kWidth;
    m_height = kHeight;
    // Composed whole (cleared first) by the refresh below before anything reads it.
    EnsureImageBlock(0, kWidth, kHeight, BlockPixels::DrawnOver);
    m_currentImage = 0;

    int32_t w = 0, h = 0;
    GetGumpSize(22256, &w, &h);
    // Index f - 1 belongs to floor f throughout, so the fourth floor stands on top at index 3. The
    // positions use the size of one art, 22256, for the whole column.
    m_large[3] = AddButton(this, 634 - w, 50, 22250, 22252, 1061036, Call<Floor<4>>);
    m_large[2] = AddButton(this, 634 - w, 52 + h, 22256, 22258, 1061035, Call<Floor<3>>);
    m_large[1] = AddButton(this, 634 - w, 52 + 2 * h, 22256, 22258, 1061034, Call<Floor<2>>);
    m_large[0] = AddButton(this, 634 - w, 52 + 3 * h, 22262, 22264, 1061033, Call<Floor<1>>);
    m_small[3] = AddButton(this, 583, 42, 22224, 22228, 1061036, Call<Floor<4>>);
    m_small[2] = AddButton(this, 582, 56, 22222, 22226, 1061035, Call<Floor<3>>);
    m_small[1] = AddButton(this, 583, 73, 22222, 22226, 1061034, Call<Floor<2>>);
    m_small[0] = AddButton(this, 583, 96, 22221, 22225, 1061033, Call<Floor<1>>);
    AddButton(this, 9, 41, 22100, 22102, 1061016, Call<Walls>);
    AddButton(this, 39, 40, 22103, 22105, 1061017, Call<Doors>);
    AddButton(this, 70, 40, 22106, 22108, 1061018, Call<Floors>);
    AddButton(this, 9, 72, 22109, 22111, 1061019, Call<Stairs>);
    AddButton(this, 39, 72, 22408, 22410, 1063364, Call<Roof>);
    AddButton(this, 69, 72, 22115, 22117, 1061021, Call<Misc>);
    m_erase = new ToggleControlGump(9, 100, 22118, 22120, 1, 0, "", 0, 0, 0);
    m_erase->m_tooltipTextId = 1061022;
    AttachGump(m_erase, this);
    AddButton(this, 39, 100, 22121, 22123, 1061023, Call<Pick>);
    AddButton(this, 69, 100, 22124, 22126, 1061024, Call<Requests>);
    m_views[3] = AddButton(this, 533, 42, 22300, 22302, 1061032, Call<View<4>>);
    m_views[2] = AddButton(this, 533, 64, 22309, 22311, 1061031, Call<View<3>>);
    m_views[1] = AddButton(this, 533, 86, 22309, 22311, 1061030, Call<View<2>>);
    m_views[0] = AddButton(this, 533, 108, 22318, 22320, 1061029, Call<View<1>>);
    m_prevArrow = AddButton(this, 110, 63, 22053, 22055, 1061028, Call<Previous>);
    m_nextArrow = AddButton(this, 510, 63, 22056, 22058, 1061027, Call<Next>);
    struct RequestDef {
        int32_t x, y, tooltip;
        const char16_t* label;
        ButtonCallback callback;
    };
    // These share the area of the cells and are shown on page -1 alone, where FillCells leaves the
    // cells empty.
    const RequestDef requests[6] = {
        {150, 50, 1061041, u"Backup", Call<Request<DesignCommand::Backup>>},
        {390, 50, 1061042, u"Commit", Call<Request<DesignCommand::Commit>>},
        {150, 90, 1061043, u"Restore", Call<Request<DesignCommand::Restore>>},
        {270, 50, 1061044, u"Synch", Call<Request<DesignCommand::Synch>>},
        {270, 90, 1061045, u"Clear", Call<Request<DesignCommand::Clear>>},
        {390, 90, 1061047, u"Revert", Call<Request<DesignCommand::Revert>>},
    };
    for (int32_t i = 0; i < 6; ++i) {
        auto* button = new TextButtonGump(requests[i].x, requests[i].y, ButtonGump::kClick, 0, requests[i].callback,
                                          2445, 2445, 0);
        button->SetText(requests[i].label);
        button->m_tooltipTextId = requests[i].tooltip;
        AttachGump(button, this);
        m_requests[i] = button;
    }
    m_variant = new ToggleControlGump(229, 9, 22059, 22062, 1, 0, "", 0, 0, 0);
    m_variant->m_tooltipTextId = 1061026;
    AttachGump(m_variant, this);
    int32_t v = 0;
    GetGumpSize(5538, &v, nullptr);
    // The leading :: is needed because a plain Back inside the constructor names the member
    // function, which does not fit a template argument of this type. The button is placed around x
    // 175 by half the width of art 5538.
    m_back = AddButton(this, 175 - v / 2, 5, 22050, 22052, 1061025, Call<::Back>);
    m_back->m_visible = 0;
    m_roofDown = AddButton(this, 305, 0, 22411, 22413, 1063393, Call<LowerRoof>);
    m_roofUp = AddButton(this, 349, 0, 22414, 22416, 1063392, Call<RaiseRoof>);
    AddButton(this, 460, 18, 22153, 22155, 1061037, Call<Help>);
    for (int32_t row = 0; row < 2; ++row) {
        auto* caption = new HtmlGump(this, 0, kHtmlReadOnly | kHtmlNoFrame | kHtmlNoScrollBar, 0, true);
        caption->m_x = 137;
        caption->m_y = 51 + 60 * row;
        caption->m_visible = 0;
        m_stairCaptions[row] = caption;
    }

    // The house serial stays the one the server named when design mode began.
    m_pageShown = 0;
    ClearDesignPreview();
    d.SetSelectedPiece(-1);
    // Refresh uses the variant, back, roof and arrow buttons without null tests, so it cannot run
    // before all of them exist.
    Refresh();
    ShowRequestButtons(false);
    d.SetRoofMode(false);
    SetEraseOff();
    AttachGump(this, nullptr);
}

HouseCustomizationGump::~HouseCustomizationGump()
{
    ClearCaptureGumpIf(this);
    // Deleted by the gump tree (a right click, a close of all windows): leaving design mode
    // follows, command 12 included.
    if (g_toolbar == this) {
        // Cleared first, so that nothing called from CloseHouseToolbar finds this half-destroyed
        // gump through TheHouseToolbar.
        g_toolbar = nullptr;
        CloseHouseToolbar(TheHouseDesigner(), true);
    }
}

// Gives the slot that remembers the row or page of the shown list. Pages 0 and 1 share one, as do
// 5 and 6, and 8 and 9 through the default. So m_pageShown has to be set before a position is
// written, and moving between a category list and its pieces resets the position.
int32_t& HouseCustomizationGump::PositionRef()
{
    switch (m_pageShown) {
    case 0: case 1: return m_positions[0];
    case 2: return m_positions[1];
    case 3: return m_positions[2];
    case 4: return m_positions[3];
    case 5: case 6: return m_positions[4];
    case 7: return m_positions[5];
    default: return m_positions[6];
    }
}

int32_t HouseCustomizationGump::Position() const { return const_cast<HouseCustomizationGump*>(this)->PositionRef(); }

// Counts afresh from the catalogues for StepPage instead of relying on m_pageCount. A category of
// -1 counts the pages of the category list itself.
int32_t HouseCustomizationGump::CountForList() const
{
    const HouseCatalogs& c = TheHouseDesigner().Catalogs();
    switch (m_pageShown) {
    case 0: return c.CountWallPages(-1);
    case 1: return c.CountWallPages(m_category);
    case 2: return c.CountCatalogRows(CatalogType::Floors);
    case 3: return c.CountCatalogRows(CatalogType::Doors);
    case 4: return c.CountStairRows();
    case 5: return c.CountMiscPages(-1);
    case 6: return c.CountMiscPages(m_category);
    case 7: return c.CountCatalogRows(CatalogType::Teleporters);
    case 8: return c.CountRoofPages(m_category);
    case 9: return c.CountRoofPages(-1);
    default: return 0;
    }
}

// m_feature comes from the last FillCells, so the answer belongs to the row shown; 0 means the row
// needs no feature.
bool HouseCustomizationGump::RowAvailable() const
{
    return m_feature == 0 || HasFeature(static_cast<uint32_t>(m_feature));
}

bool HouseCustomizationGump::EraseOn() const { return m_erase != nullptr && m_erase->isOn != 0; }

void HouseCustomizationGump::SetEraseOff()
{
    if (m_erase != nullptr && m_erase->isOn != 0) {
        m_erase->isOn = 0;
        RedrawToggle(m_erase);
    }
}

void HouseCustomizationGump::ShowRequestButtons(bool show)
{
    for (TextButtonGump* b : m_requests)
        if (b != nullptr)
            b->m_visible = show ? 1 : 0;
}

// Reads the shown page from the catalogues into m_cells, with the feature it needs, its tooltips
// and the page count. The arrays are cleared first so that nothing of the previous page stays
// behind. m_sixteen chooses two rows of eight low cells or one row of eight tall ones.
void HouseCustomizationGump::FillCells()
{
    std::fill(std::begin(m_cells), std::end(m_cells), 0);
    std::fill(std::begin(m_tooltips), std::end(m_tooltips), 0);
    m_feature = 0;
    const HouseCatalogs& c = TheHouseDesigner().Catalogs();
    int32_t& pos = PositionRef();
    const bool variant = m_variant != nullptr && m_variant->isOn != 0;
    switch (m_pageShown) {
    case 0:
        m_category = -1;
        c.GetWallPage(-1, pos, variant, m_cells, &m_feature, m_tooltips);
        m_pageCount = c.CountWallPages(-1);
        m_sixteen = true;
        break;
    case 1:
        c.GetWallPage(m_category, pos, variant, m_cells, &m_feature, nullptr);
        // OpenPage and SelectTool zero the count, so a new category is counted here and stepping
        // within it keeps the number.
        if (m_pageCount == 0)
            m_pageCount = c.CountWallPages(m_category);
        m_sixteen = false;
        break;
    case 2:
        c.GetCatalogRow(pos, CatalogType::Floors, m_cells, &m_feature);
        m_pageCount = c.CountCatalogRows(CatalogType::Floors);
        m_sixteen = true;
        break;
    case 3:
        c.GetCatalogRow(pos, CatalogType::Doors, m_cells, &m_feature);
        m_pageCount = c.CountCatalogRows(CatalogType::Doors);
        m_sixteen = false;
        break;
    case 4:
        c.GetStairsPage(pos, m_cells, 0, &m_feature);
        m_pageCount = c.CountStairRows();
        m_sixteen = true;
        break;
    case 5:
        m_category = -1;
        c.GetMiscPage(-1, pos, m_cells, &m_feature, m_tooltips);
        m_pageCount = c.CountMiscPages(-1);
        m_sixteen = true;
        break;
    case 6:
        c.GetMiscPage(m_category, pos, m_cells, &m_feature, nullptr);
        m_pageCount = c.CountMiscPages(m_category);
        m_sixteen = false;
        break;
    case 7:
        c.GetCatalogRow(pos, CatalogType::Teleporters, m_cells, &m_feature);
        m_pageCount = c.CountCatalogRows(CatalogType::Teleporters);
        m_sixteen = true;
        break;
    case 8:
        c.GetRoofPage(m_category, pos, m_cells, &m_feature, m_tooltips);
        m_pageCount = c.CountRoofPages(m_category);
        m_sixteen = true;
        break;
    case 9:
        m_category = -1;
        c.GetRoofPage(-1, pos, m_cells, &m_feature, m_tooltips);
        m_pageCount = c.CountRoofPages(-1);
        m_sixteen = true;
        break;
    default:
        m_pageCount = 0;
        break;
    }
}

// With fewer than four floors the fourth row is hidden and the third takes the top floor's art.
void HouseCustomizationGump::UpdateFloorButtons()
{
    HouseDesigner& d = TheHouseDesigner();
    const int32_t floor = d.GetDesignFloor();
    const bool four = d.GetFloorCount() >= 4;
    m_large[3]->m_visible = m_small[3]->m_visible = m_views[3]->m_visible = four ? 1 : 0;
    const int32_t top = four ? 4 : 3;
    for (int32_t f = 1; f <= 4; ++f) {
        const bool on = f == floor;
        if (f == top || f == 4) {
            SetArt(m_large[f - 1], on ? 22253 : 22250, on ? 22255 : 22252);
            // The small buttons mark the selected floor by swapping their normal and pressed art,
            // where the large ones use separate art 3 higher.
            SetArt(m_small[f - 1], on ? 22228 : 22224, on ? 22224 : 22228);
        } else if (f == 1) {
            SetArt(m_large[0], on ? 22265 : 22262, on ? 22267 : 22264);
            SetArt(m_small[0], on ? 22225 : 22221, on ? 22221 : 22225);
        } else {
            SetArt(m_large[f - 1], on ? 22259 : 22256, on ? 22261 : 22258);
            SetArt(m_small[f - 1], on ? 22226 : 22222, on ? 22222 : 22226);
        }
    }
}

void HouseCustomizationGump::UpdateViewButtons()
{
    HouseDesigner& d = TheHouseDesigner();
    const int32_t top = d.GetFloorCount() >= 4 ? 4 : 3;
    for (int32_t f = 1; f <= 4; ++f) {
        const int32_t view = d.GetFloorView(f);
        // View 0 is kind 0, odd views are kind 1 and other even views kind 2. Floor 2 at view 3 is
        // thus kind 1 and gets art 22309 + 3 = 22312, pressed 22314.
        const int32_t kind = view == 0 ? 0 : (view % 2 == 1 ? 1 : 2);
        int32_t base = 22309;
        if (f == top || f == 4)
            base = 22300;
        else if (f == 1)
            base = 22318;
        int32_t normal = base + 3 * kind;
        if (base == 22318 && kind != 0)
            normal = kind == 1 ? 22324 : 22321;
        SetArt(m_views[f - 1], normal, normal + 2);
    }
}

// Draws one piece, cut to its opaque box and centred in its cell, straight into the toolbar's
// pixels. The separate grey copy leaves the cached piece in colour for later drawings.
void HouseCustomizationGump::DrawCellPreview(uint16_t* pixels, int32_t cell, int32_t graphic, bool greyed)
{
    const DecodedPiece* piece = DecodedPieceOf(graphic);
    if (piece == nullptr)
        return;
    const int32_t w = piece->width;
    const uint16_t* scratch = piece->pixels.data();
    // Greying keeps every drawn pixel drawn: the box stays the piece's.
    static std::vector<uint16_t> grey;
    if (greyed) {
        grey = piece->pixels;
        for (uint16_t& p : grey) {
            if (p == 0)
                continue;
            // The average of the three 5-bit channels picks the shade: 31, 16 and 1 add up to 48
            // and give 16.
            const int32_t value = ((p >> 10) & 31) + ((p >> 5) & 31) + (p & 31);
            p = HueColor(995, value / 3);
            // 0 means transparent in these pixels, so a drawn pixel that comes out as 0 is raised
            // to 1.
            if (p == 0)
                p = 1;
        }
        scratch = grey.data();
    }
    const int32_t* box = piece->box;
    int32_t left = box[0], top = box[1];
    int32_t cw = box[2] - box[0] + 1, ch = box[3] - box[1] + 1;
    // Wider pieces keep their left part. Graphic 429 in a tall cell keeps its right part instead:
    // for a box 60 wide the copy starts 13 pixels further in.
    if (cw > kCellWidth) {
        if (graphic == 429 && !m_sixteen)
            left += cw - kCellWidth;
        cw = kCellWidth;
    }
    ch = std::min(ch, m_sixteen ? 58 : 120);
    const int32_t column = cell % 8, row = cell / 8;
    const int32_t cx = kCellLeft + kCellWidth * column + (kCellWidth - cw) / 2;
    const int32_t cy = (row == 0 ? kCellTop : 97) + ((m_sixteen ? 60 : 120) - ch) / 2;
    const bool wide = IsUse565();
    // The part of the box inside the picture, worked out once instead of tested at every pixel.
    const int32_t x0 = std::max(0, -cx), x1 = std::min(cw, kWidth - cx);
    const int32_t y0 = std::max(0, -cy), y1 = std::min(ch, kHeight - cy);
    for (int32_t y = y0; y < y1; ++y) {
        const uint16_t* from = scratch + static_cast<size_t>(top + y) * w + left + x0;
        uint16_t* to = pixels + static_cast<size_t>(cy + y) * kWidth + cx + x0;
        for (int32_t x = 0; x < x1 - x0; ++x) {
            uint16_t p = from[x];
            if (p == 0)
                continue;
            // Red and green move up one bit and blue stays, so 0x7FFF becomes 0xFFDF; the lowest
            // green bit is left 0.
            if (wide)
                p = static_cast<uint16_t>(((p & 0x7FE0) << 1) | (p & 0x1F));
            to[x] = p;
        }
    }
}

// Paints back to front, later parts covering earlier ones: cell background, pieces, frame, door
// markers, headings, numbers. The image block is made again if there is none, and nothing is drawn
// when that fails. FillCells has to run first, since the cells, the feature and m_sixteen are read
// as it left them.
void HouseCustomizationGump::ComposeImage()
{
    uint16_t* block = ImageBlock(0);
    if (block == nullptr)
        block = EnsureImageBlock(0, kWidth, kHeight);
    if (block == nullptr)
        return;
    uint16_t* pixels = GumpBlockPixels(block);
    FillPixels(pixels, static_cast<size_t>(kWidth) * kHeight, 0);
    TileGump(pixels, 3604, 121, 36, 397, 120);
    if (m_pageShown == 4)
        TileGump(pixels, 2604, 121, 96, 397, 2);
    const bool greyed = !RowAvailable();
    const int32_t count = m_sixteen ? 16 : 8;
    for (int32_t i = 0; i < count; ++i)
        if (m_cells[i] > 0)
            DrawCellPreview(pixels, i, m_cells[i], greyed);
    HouseDesigner& d = TheHouseDesigner();
    const int32_t rightArt = d.GetFloorCount() >= 4 ? 22002 : 22009;
    int32_t lw = 0, rw = 0;
    GetGumpSize(22000, &lw, nullptr);
    GetGumpSize(rightArt, &rw, nullptr);
    const int32_t rightX = 639 - rw;
    int32_t mw = 0, mh = 0;
    GetGumpSize(22001, &mw, &mh);
    if (mw > 0)
        TileGump(pixels, 22001, lw, 17, std::max(0, rightX - lw), mh);
    PutGump(pixels, 22000, 0, 17);
    PutGump(pixels, rightArt, rightX, 17);
    if (m_pageShown == 3) {
        int32_t row[16] = {}, feature = 0;
        // The list is indexed only after GetCatalogRow has found a row at this position; otherwise
        // the id stays 0 and the eight-part layout below is drawn.
        const int32_t id = d.Catalogs().GetCatalogRow(Position(), CatalogType::Doors, row, &feature) > 0
                               ? d.Catalogs().List(CatalogType::Doors)[static_cast<size_t>(Position())].rowId
                               : 0;
        if (id >= 16 && id <= 18) {
            const int32_t arts[4][3] = {{22405, 245, 39}, {22407, 290, 39}, {22400, 337, 39}, {22402, 380, 39}};
            for (const auto& a : arts)
                PutGump(pixels, a[0], a[1], a[2]);
        } else if (id == 15) {
            PutGump(pixels, 22402, 219, 133);
            PutGump(pixels, 22405, 404, 133);
        } else {
            const int32_t arts[8][3] = {{22400, 151, 39},  {22401, 196, 39},  {22402, 219, 133}, {22403, 266, 136},
                                        {22403, 357, 136}, {22405, 404, 133}, {22406, 431, 39},  {22407, 474, 39}};
            for (const auto& a : arts)
                PutGump(pixels, a[0], a[1], a[2]);
        }
    }
    if (m_pageShown == 1 || m_pageShown == 6 || m_pageShown == 8)
        PutGump(pixels, 22003, 152, 0);
    if (m_pageShown == 1)
        PutGump(pixels, 22004, 218, 4);
    if (m_pageShown == 8)
        PutGump(pixels, 22004, 383, 4);
    char text[24];
    // Fixtures are part of the component count, so they are taken off to show the two apart. Each
    // number turns red once it reaches its maximum, not only beyond it: 500 of 500 is red.
    const int32_t pieces = d.ComponentCount() - d.FixtureCount();
    std::snprintf(text, sizeof text, "%d", pieces);
    PutText(pixels, 79, 152, 9, pieces < d.GetMaxComponents() ? kWhite : kRed, text, true);
    PutText(pixels, 84, 152, 9, kWhite, ":", false);
    std::snprintf(text, sizeof text, "%d", d.FixtureCount());
    PutText(pixels, 94, 152, 9, d.FixtureCount() < d.GetMaxFixtures() ? kWhite : kRed, text, false);
    std::snprintf(text, sizeof text, "%d", d.GetDesignCost());
    PutText(pixels, 524, 152, 9, kWhite, text, false);
    if (m_pageShown == 8) {
        const int32_t level = d.GetRoofLevel();
        std::snprintf(text, sizeof text, "%d", level);
        PutText(pixels, level == 1 ? 408 : 405, 31, 3, 1257, text, false);
    }
}

// FillCells goes first because the arrows need its page count and the picture its cells;
// ComposeImage goes last.
void HouseCustomizationGump::Refresh()
{
    FillCells();
    UpdateViewButtons();
    UpdateFloorButtons();
    m_variant->m_visible = m_pageShown == 1 ? 1 : 0;
    m_back->m_visible = (m_pageShown == 1 || m_pageShown == 6 || m_pageShown == 8) ? 1 : 0;
    m_roofUp->m_visible = m_roofDown->m_visible = m_pageShown == 8 ? 1 : 0;
    for (int32_t row = 0; row < 2; ++row) {
        HtmlGump* caption = m_stairCaptions[row];
        if (caption == nullptr)
            continue;
        caption->m_visible = m_pageShown == 4 ? 1 : 0;
        // Laid out the first time the stairs page shows.
        if (caption->m_visible != 0 && !caption->document) {
            SetHtmlBounds(caption, 137, 51 + 60 * row, 90, 50);
            WString text;
            GetLocalizedString(text, 1062113 + row, true);
            SetHtmlText(caption, text.GetText() != nullptr ? text.GetText() : u"", 0x7FFF);
        }
    }
    m_prevArrow->m_visible = m_nextArrow->m_visible = m_pageCount > 1 ? 1 : 0;
    ComposeImage();
}

// Opens a page with nothing selected: the piece, its preview and the erase toggle are all reset.
// Roof mode is on for page 8 alone, and the request buttons show for -1 alone. The position is
// kept, so callers that want the first row reset it beforehand.
void HouseCustomizationGump::OpenPage(int32_t page)
{
    std::fill(std::begin(m_cells), std::end(m_cells), 0);
    std::fill(std::begin(m_tooltips), std::end(m_tooltips), 0);
    m_pageCount = 0;
    m_pageShown = page;
    ClearDesignPreview();
    HouseDesigner& d = TheHouseDesigner();
    d.SetSelectedPiece(-1);
    Refresh();
    d.SetRoofMode(page == 8);
    SetEraseOff();
    ShowRequestButtons(page == -1);
}

// The category lists start over at their first page; floors, doors and stairs reopen where they
// were left.
void HouseCustomizationGump::OpenListPage(int32_t page)
{
    if (page == 0 || page == 5 || page == 9) {
        m_pageShown = page;
        PositionRef() = 0;
    }
    OpenPage(page);
}

void HouseCustomizationGump::StepPage(int32_t delta)
{
    const int32_t count = CountForList();
    if (count <= 0)
        return;
    int32_t& pos = PositionRef();
    // The second modulo handles a negative step: with 5 pages, position 0 and delta -1, (-1 + 5) %
    // 5 = 4, the last page.
    pos = ((pos + delta) % count + count) % count;
    Refresh();
}

void HouseCustomizationGump::Back()
{
    const int32_t to = m_pageShown == 1 ? 0 : m_pageShown == 6 ? 5 : 9;
    m_pageShown = to;
    PositionRef() = 0;
    OpenPage(to);
}

void HouseCustomizationGump::ShowRequests() { OpenPage(-1); }

void HouseCustomizationGump::PickTool()
{
    SetEraseOff();
    TheHouseDesigner().SetDesignTool(5);
    BeginPickTargeting();
}

void HouseCustomizationGump::Cancel()
{
    HouseDesigner& d = TheHouseDesigner();
    d.SetSelectedPiece(-1);
    d.SetDesignTool(6);
    ClearDesignPreview();
    SetEraseOff();
}

// Shows the page a given piece belongs to and, when its row is available, selects the piece much
// as a click on its cell would. type runs from 1 to 7 and maps to a page through the table, so
// type 5 opens page 6. Values outside that range are ignored.
void HouseCustomizationGump::SelectTool(int32_t graphic, int32_t type, int32_t category, int32_t rowId, bool variant)
{
    static const int32_t pages[8] = {0, 1, 2, 3, 4, 6, 7, 8};
    if (type < 1 || type > 7)
        return;
    m_pageShown = pages[type];
    if (type == 1 || type == 5 || type == 7)
        m_category = category;
    if (type == 1 && m_variant != nullptr) {
        m_variant->isOn = variant ? 1 : 0;
        RedrawToggle(m_variant);
    }
    m_pageCount = 0;
    PositionRef() = rowId;
    ShowRequestButtons(false);
    Refresh();
    HouseDesigner& d = TheHouseDesigner();
    d.SetRoofMode(m_pageShown == 8);
    if (type == 4) {
        ClearDesignPreview();
        return;
    }
    // This test relies on the Refresh above, which loaded the feature of the new row.
    if (!RowAvailable())
        return;
    d.SetSelectedPiece(graphic);
    d.SetDesignTool(type == 1 ? 2 : 0);
    RefreshToolPreview();
}

// 179 is where the second column begins. At x 230, y 100 the loop passes 179 and 226 and stops at
// 273, giving cell 2, or 10 when the page has two rows, since the second row starts at y 96.
int32_t HouseCustomizationGump::CellAt(int32_t x, int32_t y) const
{
    if (x < kCellLeft || x > kCellRight || y < kCellTop || y > kCellBottom)
        return -1;
    int32_t cell = 0;
    while (cell < 7 && 179 + kCellWidth * cell <= x)
        ++cell;
    if (m_sixteen && y >= 96)
        cell += 8;
    return cell;
}

void HouseCustomizationGump::ClickCell(int32_t x, int32_t y)
{
    const int32_t cell = CellAt(x, y);
    if (cell < 0 || m_cells[cell] == 0)
        return;
    HouseDesigner& d = TheHouseDesigner();
    const HouseCatalogs& c = d.Catalogs();
    switch (m_pageShown) {
    case 0: case 5: case 9: {
        // Sixteen categories fill a page, so cell 3 at position 2 is category 35. One without rows
        // leaves the page as it is.
        const int32_t category = cell + 16 * PositionRef();
        const int32_t rows = m_pageShown == 0   ? c.CountWallPages(category)
                             : m_pageShown == 5 ? c.CountMiscPages(category)
                                                : c.CountRoofPages(category);
        if (rows <= 0)
            return;
        const int32_t to = m_pageShown == 0 ? 1 : m_pageShown == 5 ? 6 : 8;
        m_category = category;
        m_pageShown = to;
        PositionRef() = 0;
        OpenPage(to);
        m_pageCount = rows;
        Refresh();
        break;
    }
    case 1: case 2: case 3: case 6: case 7: case 8:
        // For an unavailable row the selection stays as it was, but the erase toggle still goes
        // off.
        if (RowAvailable()) {
            d.SetSelectedPiece(m_cells[cell]);
            d.SetDesignTool(m_pageShown == 1 ? 2 : 0);
            RefreshToolPreview();
        }
        SetEraseOff();
        break;
    case 4:
        // The lower row holds single stair pieces, placed with a preview by tool 4. The upper row
        // stands for whole stair blocks, looked up by cell and position, with tool 3 and a
        // targeting of their own.
        if (cell >= 8) {
            d.SetSelectedPiece(m_cells[cell]);
            d.SetDesignTool(4);
            RefreshToolPreview();
        } else {
            d.SetSelectedPiece(c.GetStairBlock(cell, PositionRef()));
            d.SetDesignTool(3);
            BeginStairBlockTargeting();
        }
        break;
    default:
        break;
    }
}

// The counts and the cost are part of the composed picture, so a change in the designer has to be
// redrawn into it before the base class shows it.
void HouseCustomizationGump::Draw(const ScreenRect& clip)
{
    if (TheHouseDesigner().CountsChanged())
        Refresh();
    Gump::Draw(clip);
}

bool HouseCustomizationGump::HitTest(int32_t x, int32_t y)
{
    // The tool buttons stand beside the cells, where the panel art may leave the picture bare: a
    // press on one must reach it, not the world under the toolbar.
    return Gump::HitTest(x, y) || HitsVisibleChild(x, y);
}

// Capturing the mouse keeps the drag alive when the pointer leaves the toolbar. The cell acts on
// the press, not on the release, so a press on a cell both picks it and starts a drag.
void HouseCustomizationGump::OnLeftButtonDown(int32_t x, int32_t y)
{
    BringToFront(0);
    m_pressPointX = x;
    m_pressPointY = y;
    m_dragging = true;
    SetCaptureGump(this);
    ClickCell(x, y);
}

void HouseCustomizationGump::OnLeftButtonUp(int32_t, int32_t)
{
    m_dragging = false;
    ClearCaptureGumpIf(this);
}

void HouseCustomizationGump::OnRightButtonUp(int32_t, int32_t)
{
    ClearCaptureGumpIf(this);
    // Nothing may touch the object after this. If the toolbar is still registered, the destructor
    // also takes the player out of design mode.
    delete this;
}

void HouseCustomizationGump::OnMouseDrag(int32_t x, int32_t y)
{
    if (m_dragging)
        MoveGumpBy(this, x - m_pressPointX, y - m_pressPointY, 1, nullptr, 1);
}

// Switching erase off by hand goes back to idle tool 6. The variant toggle needs no case of its
// own: FillCells reads its state in the refresh that follows.
void HouseCustomizationGump::OnChildChanged(Gump* child)
{
    HouseDesigner& d = TheHouseDesigner();
    if (child == m_erase) {
        if (EraseOn()) {
            d.SetDesignTool(1);
            BeginEraseTargeting();
        } else {
            d.SetDesignTool(6);
            ClearDesignPreview();
        }
    }
    Refresh();
}

WString* HouseCustomizationGump::GetTooltipText(WString& out, int32_t x, int32_t y)
{
    HouseDesigner& d = TheHouseDesigner();
    if (x >= 38 && x <= 122 && y >= 115 && y <= 152) {
        char16_t args[32];
        char text[32];
        std::snprintf(text, sizeof text, "%d\t%d", d.GetMaxComponents(), d.GetMaxFixtures());
        size_t i = 0;
        // The text is plain ASCII, so each char widens directly. Limits of 1000 and 50 give 1000,
        // a tab and 50, the tab parting the two arguments; the last place in the buffer is kept
        // for the terminator.
        for (; text[i] != 0 && i + 1 < 32; ++i)
            args[i] = static_cast<char16_t>(text[i]);
        args[i] = 0;
        FormatLocalizedArgs(out, args, 1061039, false);
        return &out;
    }
    int32_t number = 0;
    if (x >= 522 && x <= 606 && y >= 115 && y <= 152)
        number = 1061038;
    else if (x >= 400 && x <= 424 && y >= 12 && y <= 36)
        number = 1070759;
    else if (const int32_t cell = CellAt(x, y); cell >= 0)
        number = !RowAvailable() ? 1062930 : m_tooltips[cell];
    // A cell without a tooltip has number 0 and falls through to the base class as well.
    if (number == 0)
        return Gump::GetTooltipText(out, x, y);
    GetLocalizedString(out, number, true);
    return &out;
}
