/*
 * Paints a town map into its own image block, lets the mouse pick a town and hands the picked
 * number to character creation. The mouse handlers turn a point into a town with TownAt, update
 * the selected, hovered or described number and call Redraw, which repaints the whole picture;
 * Draw itself changes nothing. The pointer g_map names the live map, and the button callbacks
 * reach it through GetTownMapGump.
 */
#include "login/TownMapGump.h"

#include "login/CharCreationGump.h"
#include "login/CharacterCreation.h"
#include "login/LoginState.h"
#include "login/ProfessionGump.h"

#include "core/Memory.h"
#include "core/ProgramState.h"
#include "graphics/AsciiFonts.h"
#include "graphics/GumpArt.h"
#include "graphics/Spans.h"
#include "html/Html.h"
#include "platform/Platform.h"
#include "ui/Controls.h"
#include "ui/Cursor.h"
#include "ui/GumpManager.h"
#include "ui/MouseInput.h"

namespace {

TownMapGump* g_map = nullptr;

constexpr int32_t kLabelFont = 3;
constexpr int32_t kSelectedHue = 1153, kHoveredHue = 153, kPlainHue = 88;

void ApplyFromMap(Gump* gump)
{
    // The callback acts only when the gump is the live map or a direct child of it, such as its
    // Next button.
    TownMapGump* map = GetTownMapGump();
    if (map == nullptr || (gump != map && (gump == nullptr || gump->m_parent != map)))
        return;
    ApplyCharacterCreation(map->describedTown, map);
}

ButtonGump* MakeButton(int32_t x, int32_t y, int32_t art, ButtonCallback callback, Gump* owner)
{
    // Three consecutive art numbers serve one button: for 5540, the constructor takes 5540 and
    // 5542, and 5541 becomes overArt.
    auto* button = new ButtonGump(x, y, ButtonGump::kClick, 0, callback, art, art + 2, 0);
    button->overArt = art + 1;
    AttachGump(button, owner, 1);
    return button;
}

} // namespace

TownMapGump* GetTownMapGump() { return g_map != nullptr && IsValidObject(g_map) ? g_map : nullptr; }

void DeleteTownMap()
{
    if (TownMapGump* map = GetTownMapGump())
        delete map;
    // The destructor has already cleared the pointer of a live map; this also drops one that
    // failed the validity check.
    g_map = nullptr;
}

bool TownMapGump::IsOffered(int32_t town)
{
    if (town < 0 || town >= kTownCount)
        return false;
    // The starting selection, town 2, lies within 1 to 4, so it is offered in both modes.
    return IsAdvancedProfessionMode() || (town >= 1 && town <= 4);
}

TownMapGump::TownMapGump(Gump*, int32_t mapArt) : m_mapArt(mapArt)
{
    g_map = this;
    m_debugName = "map gump";
    m_artId = mapArt;
    m_x = m_y = 0;
    m_width = m_stride = 640;
    m_height = 480;
    // The block must exist before Redraw below, which returns without painting when there is none.
    EnsureImageBlock(0, 640, 480);
    nextButton = MakeButton(610, 445, 5540, ApplyFromMap, this);
    backButton = MakeButton(586, 445, 5537, LeaveTownMap, this);
    ShowCityText();
    Redraw();
}

TownMapGump::~TownMapGump()
{
    // Only the registered map clears the pointer, so deleting another instance leaves the
    // registration alone.
    if (g_map == this)
        g_map = nullptr;
    // The buttons and the description are children: the base destructor deletes them.
}

void TownMapGump::Draw(const ScreenRect& clip)
{
    if (m_visible != 0)
        DrawWithinImage(clip);
}

bool TownMapGump::HitTest(int32_t x, int32_t y)
{
    const uint16_t* block = ImageBlock(0);
    // The hit area reaches past the image: for a 640 by 480 block, x may go up to 839 and y up to
    // 629.
    return x >= 0 && y >= 0 && x < GumpBlockWidth(block) + 200 && y < GumpBlockHeight(block) + 150;
}

int32_t TownMapGump::TownAt(int32_t x, int32_t y) const
{
    for (int32_t n = 0; n < kTownCount; ++n) {
        if (!IsOffered(n))
            continue;
        int32_t w = 0, h = 0, baseline = 0;
        if (GetAsciiTextExtent(kLabelFont, kTowns[n].name, &w, &h, &baseline) == 0)
            continue;
        const TownLabel& t = kTowns[n];
        // The box spans the text height both above and below labelY, edges included: a label at y
        // 143 with height 12 answers from 131 to 155.
        if (x >= t.labelX && x <= t.labelX + w && y >= t.labelY - h && y <= t.labelY + h)
            return n;
    }
    return -1;
}

void TownMapGump::Redraw()
{
    uint16_t* block = ImageBlock(0);
    if (block == nullptr)
        return;
    uint16_t* pixels = GumpBlockPixels(block);
    const int32_t height = GumpBlockHeight(block);
    // Paint order matters: art 5536 goes over the map art, and the markers and labels go over
    // both.
    DrawGump(SpanCopyOpaque, m_mapArt, 57, 49, pixels, m_stride, height);
    DrawGump(SpanCopyOpaque, 5536, 0, 4, pixels, m_stride, height);
    const ScreenRect clip{clipLeft, clipTop, clipRight, clipBottom};
    for (int32_t n = 0; n < kTownCount; ++n) {
        if (!IsOffered(n))
            continue;
        // Selection wins over hovering, so the selected town keeps its hue under the pointer.
        const int32_t hue = n == selectedTown ? kSelectedHue : n == hoveredTown ? kHoveredHue : kPlainHue;
        const TownLabel& t = kTowns[n];
        DrawGump(SpanCopyOpaque, n == selectedTown ? 1210 : 1209, t.markerX, t.markerY, pixels, m_stride, height);
        DrawAsciiTextEllipsis(t.labelX, t.labelY, kLabelFont, hue, t.name, pixels, m_stride, clip);
    }
}

void TownMapGump::ShowCityText()
{
    if (describedTown == -1)
        return;
    // The text is read before the old description is deleted, so a town without text leaves the
    // previous one showing.
    const std::optional<std::u16string> text = ReadCityText(describedTown);
    if (!text)
        return;
    if (description != nullptr && IsValidObject(description))
        delete description;
    description = new HtmlGump(this, 0, 0x2002, 0, true);
    SetHtmlText(description, *text, 1);
    SetHtmlBounds(description, 452, 60, 173, 367);
}

void TownMapGump::SelectTownAt(int32_t x, int32_t y)
{
    const int32_t n = TownAt(x, y);
    // A miss keeps the current choice, and the same town again does not rebuild the description,
    // which matters because a held button repeats this call.
    if (n != -1 && n != describedTown) {
        selectedTown = describedTown = n;
        ShowCityText();
    }
    Redraw();
}

void TownMapGump::OnMouseOver(int32_t x, int32_t y)
{
    SetStandardCursor(0);
    hoveredTown = TownAt(x, y);
    Redraw();
}

void TownMapGump::OnLeftButtonDown(int32_t x, int32_t y)
{
    SelectTownAt(x, y);
    m_pressX = x;
    m_pressY = y;
    press.Press();
    // Starting at 1 makes the first held tick reach 2 and select again; after the reset to 0 it
    // takes two ticks each time.
    tickCounter = 1;
    BringToFront(0);
}

void TownMapGump::OnMouseTick()
{
    press.Tick();
    if (press.held != 0 && ++tickCounter >= 2) {
        tickCounter = 0;
        // The stored press point is used, so moving the pointer while holding does not change the
        // town.
        SelectTownAt(m_pressX, m_pressY);
    }
}

void TownMapGump::OnLeftButtonUp(int32_t, int32_t)
{
    if (press.Release() == PressEnd::DoubleClick) {
        SetCaptureGump(nullptr);
        // The creation's waiting box goes over the map; the map stays until the server answers.
        ApplyCharacterCreation(describedTown, this);
        return;
    }
    SetCaptureGump(nullptr);
}

void LeaveTownMap(Gump* gump)
{
    TownMapGump* map = GetTownMapGump();
    if (map == nullptr || (gump != map && (gump == nullptr || gump->m_parent != map)))
        return;
    OpenAppearanceScreen();
    map->m_visible = 0;
    // The Back button is a child and is deleted with the map, so gump must not be used after this.
    delete map;
}
