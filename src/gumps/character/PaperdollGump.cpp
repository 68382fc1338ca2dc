/*
 * Shows a mobile's figure with its worn items as a window, handles clicks and drags on it, and
 * opens it from a packet or a gump request. Compose paints the full picture into image block 0;
 * most changes only ask for it through ComposeLater, and Draw and HitTest carry out a pending
 * request before they use the pixels. LayerAt turns a point back into a layer by walking the same
 * layer order from its end. m_pressLayer links input and picture: it names the layer to lift from
 * and the empty layer that shows a dragged item. Window and mobile refer to each other, so Owner
 * is checked at each use.
 */
#include "gumps/character/PaperdollGump.h"

#include "graphics/SurfacePrimitives.h"
#include "gumps/character/CharacterGumps.h"
#include "gumps/interaction/InteractionGumps.h"
#include "gumps/interaction/OverheadText.h"

#include "core/Config.h"
#include "core/DefTables.h"
#include "core/Memory.h"
#include "core/Options.h"
#include "core/Session.h"
#include "graphics/ArtImages.h"
#include "graphics/AsciiFonts.h"
#include "graphics/BackBuffer.h"
#include "graphics/GumpArt.h"
#include "graphics/Hues.h"
#include "graphics/KeptArt.h"
#include "graphics/RleBlit.h"
#include "graphics/Spans.h"
#include "net/GameConnection.h"
#include "net/Packet.h"
#include "net/PacketBuilders.h"
#include "platform/Platform.h"
#include "ui/Controls.h"
#include "ui/Cursor.h"
#include "ui/Desktop.h"
#include "ui/Dialogs.h"
#include "ui/DragGump.h"
#include "ui/GumpManager.h"
#include "ui/NameBars.h"
#include "ui/GumpRegistry.h"
#include "ui/MouseInput.h"
#include "ui/SpeechLine.h"
#include "ui/Targeting.h"
#include "ui/WindowServices.h"
#include "world/Items.h"
#include "world/Mobile.h"
#include "world/MobileFrames.h"
#include "world/ObjectUse.h"
#include "world/SceneGrid.h"
#include "world/Tiledata.h"
#include "world/View.h"
#include "world/WarMode.h"
#include "world/WorldLists.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr int32_t kPlayerBackground = 2000;
constexpr int32_t kOtherBackground = 2001;
constexpr int32_t kMinimisedArt = 2030;
constexpr int32_t kIconArt = 2002;
constexpr int32_t kVirtueArt = 113;
constexpr int32_t kCombatBookArt = 11060;
constexpr int32_t kJewelFrameArt = 9028;
constexpr int32_t kJewelBackArt = 9274;
// The figure and the worn art share this origin, and LayerAt subtracts it again to find the art
// pixel under a point. The backpack alone is placed at x 3.
constexpr int32_t kFigureX = 8, kFigureY = 19;
constexpr int32_t kBackpackLayer = 21;
constexpr int32_t kBarkHue = 995;
constexpr int32_t kBarkFont = 3;
constexpr int32_t kTargetCursor = 19;
constexpr int32_t kStandardCursor = 17;
constexpr uint32_t kTilePartialHue = 0x40000;

// The four jewellery boxes, top to bottom at x 2: the box's y and its layer.
struct JewelBox {
    int32_t y;
    int32_t layer;
};
// Compose draws from this table and LayerAt tests against it, so moving a box here moves both its
// picture and its hit area.
constexpr JewelBox kJewelBoxes[] = {{75, 18}, {96, 10}, {117, 8}, {138, 14}};

bool ArtExists(int32_t id) { return id >= 0 && GetGumpSize(id, nullptr, nullptr) != 0; }

// Sets the current hue to a hue-table index; false (draw unhued) outside the table.
bool SetHueIndex(int32_t index)
{
    // Indexes start at 0 while item hues start at 1, so callers subtract 1: hue 33 is index 32. A
    // refused index leaves CurrentHue as it was, and the caller must then pick a span that needs
    // no hue.
    if (index < 0 || index >= kHueCount)
        return false;
    CurrentHue = index;
    return true;
}

// Decides both whether Compose draws the combat book and whether OnDoubleClick reacts to it, so
// the picture and the click stay in step.
bool NewerForms() { return (GetFeatureFlags() & 0x20) != 0 || GetConfigSettings().editServerAddress != 0; }

// Pants over boots of animation 476 have their own art.
int32_t BootedPantsArt(int32_t gump)
{
    // WornArt calls this after choosing the sex, so both forms are listed: animation 423 arrives
    // as 50423 and becomes 59992, or as the female 60423 and becomes 59998.
    switch (gump) {
    case 50423: return 59992;
    case 50487: return 59991;
    case 50488: return 59990;
    case 50489: return 59989;
    case 50552: return 59988;
    case 60423: return 59998;
    case 60487: return 59997;
    case 60488: return 59996;
    case 60489: return 59995;
    case 60552: return 59994;
    default: return gump;
    }
}

// The gump art of a worn animation id: the female variant where it exists, the booted pants,
// and gump.def for art the data lacks (its entry's hue when the item has none).
int32_t WornArt(int32_t anim, bool female, int32_t layer, int32_t shoesAnim, uint16_t& hue)
{
    // The order matters: the female variant is chosen first, then the booted pants, and only an id
    // that still has no art goes through gump.def. Animation 500 starts as 50500 and becomes 60500
    // for a female when that art exists.
    int32_t gump = 50000 + anim;
    if (female && ArtExists(gump + 10000))
        gump += 10000;
    if (layer == 4 && shoesAnim == 476)
        gump = BootedPantsArt(gump);
    const DefTable* def = GetDefTable(kDefGump);
    if (!ArtExists(gump) && def != nullptr && gump <= 0xFFFF && def->IsRemapped(static_cast<uint16_t>(gump))) {
        // Read with the untranslated id, which is the key of the entry. The hue is the caller's
        // variable, so the caller draws with the value filled in here.
        if (hue == 0)
            hue = static_cast<uint16_t>(def->GetValue(static_cast<uint16_t>(gump)));
        int32_t result = TranslateId(def, static_cast<uint16_t>(gump), 0);
        // A translated id of 60000 or more is left alone, so that 10000 is not added a second time
        // to art that is already in the female range.
        if (result < 60000 && female && ArtExists(result + 10000))
            result += 10000;
        gump = result;
    }
    return gump;
}

// The art the hit test reads: male, no booted pants.
int32_t HitArt(int32_t anim)
{
    int32_t gump = 50000 + anim;
    const DefTable* def = GetDefTable(kDefGump);
    if (!ArtExists(gump) && def != nullptr && gump <= 0xFFFF && def->IsRemapped(static_cast<uint16_t>(gump)))
        gump = TranslateId(def, static_cast<uint16_t>(gump), 0);
    return gump;
}

// Compose hues these bodies with the grey span and other bodies, apart from 987, with the full
// one.
bool IsHumanBody(int32_t body)
{
    return body == 400 || body == 401 || body == 402 || body == 403 || body == 744 || body == 745;
}

void SayOverPlayer(const char* text)
{
    if (IsValidObject(ThePlayer))
        ThePlayer->AddOverheadText(text, kBarkHue, kBarkFont, nullptr, 0);
}

// --- The button column's actions (each gets the paperdoll).

uint32_t PlayerSerial() { return IsValidObject(ThePlayer) ? ThePlayer->Serial() : 0; }

// All buttons of the column share x 185. The constructor call takes only the normal and pressed
// art, so the third picture is set on the button afterwards.
ButtonGump* AddButton(Gump* parent, int32_t y, ButtonCallback callback, int32_t normal, int32_t pressed, int32_t over)
{
    auto* button = new ButtonGump(185, y, ButtonGump::kClick, 0, callback, normal, pressed, 0);
    button->overArt = over;
    AttachGump(button, parent);
    return button;
}

} // namespace

ScreenRect OpaqueBounds(const uint16_t* pixels, int32_t width, int32_t height)
{
    // The box starts inside out, so the first nonzero pixel sets all four sides. The sides are
    // inclusive: pixels in columns 3 to 7 give left 3 and right 7.
    int32_t left = width, top = height, right = -1, bottom = -1;
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            if (pixels[static_cast<size_t>(y) * width + x] != 0) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    // No pixel was found, so the whole image is returned as its own bounds; the limit at 0 keeps
    // an empty image from giving negative sides.
    if (right < 0)
        return ScreenRect{0, 0, std::max(width - 1, 0), std::max(height - 1, 0)};
    return ScreenRect{left, top, right, bottom};
}

PaperdollGump::PaperdollGump(int32_t x, int32_t y, Mobile* owner, const char* title, bool war)
{
    m_debugName = "paperdoll gump";
    m_x = x;
    m_y = y;
    bool minimised = false;
    PendingGumpLayout pending;
    // The saved layout is taken only while a restore is under way, and it then overrides the
    // position passed in.
    if (GetPendingGumpLayouts().restoring && TakePendingGumpLayout(kTagPaperdoll, pending)) {
        m_x = pending.x;
        m_y = pending.y;
        minimised = pending.minimised != 0;
        // The destructor remembers the window's place only when this is set, so a window left at
        // its default position leaves no record.
        m_placeChosen = 1;
    }
    m_restoredX = m_x;
    m_restoredY = m_y;
    SetOwner(owner);
    if (owner != nullptr) {
        m_ownerSerial = owner->Serial();
        owner->m_paperdoll = this;
    }
    m_ownerIsPlayer = owner != nullptr && owner == ThePlayer ? 1 : 0;

    int32_t w = 0, h = 0, mw = 0, mh = 0;
    GetGumpSize(kPlayerBackground, &w, &h);
    GetGumpSize(kMinimisedArt, &mw, &mh);
    // Both pictures are addressed with one stride, so it must cover the wider of the two.
    m_width = m_stride = std::max(w, mw);
    m_height = h;
    m_minimisedWidth = mw;
    m_minimisedHeight = mh;
    EnsureImageBlock(0, w, h);
    // The minimised picture does not change, so it is drawn once here; Compose repaints block 0
    // alone.
    if (uint16_t* small = EnsureImageBlock(1, mw, mh); small != nullptr && mw > 0 && mh > 0)
        DrawGump(SpanCopyOpaque, kMinimisedArt, 0, 0, GumpBlockPixels(small), m_stride, mh);
    m_artId = kPlayerBackground;
    // Copies at most one byte less than the field holds, so a long title is cut and relies on the
    // last byte already being zero.
    if (title != nullptr)
        std::strncpy(m_title, title, sizeof m_title - 1);
    // -1 stands for no layer; StartItemDrag, Draw and the window move all test for it.
    m_pressLayer = -1;

    AddButton(this, 233, PaperdollStatusButton, 2027, 2028, 2029);
    if (m_ownerIsPlayer != 0) {
        m_warButton = war ? AddButton(this, 205, PaperdollWarModeButton, 2024, 2025, 2026)
                          : AddButton(this, 205, PaperdollWarModeButton, 2021, 2022, 2023);
        AddButton(this, 124, OpenJournalButton, 2012, 2013, 2014);
        AddButton(this, 151, OpenSkillsButton, 2015, 2016, 2017);
        AddButton(this, 179, OpenGuildButton, 22450, 22452, 22451);
        AddButton(this, 71, OpenOptionsButton, 2006, 2007, 2008);
        AddButton(this, 44, HelpRequestButton, 2031, 2032, 2033);
        // Its yes logs out to the main menu; quitting the program is the window's close.
        AddButton(this, 98, QuitPromptButton, 2009, 2010, 2011);
        auto* minimise = new ButtonGump(223, 258, 245, 280, ButtonGump::kClick, 0,
                                        [](Gump* parent) { parent->Minimize(); }, 0);
        AttachGump(minimise, this);
    }
    // A place remembered at a larger screen size (the desktop, an earlier window of this session)
    // may lie past this screen's edge: the window comes up inside it.
    ClampGumpToScreen(this);
    // Taken again because the clamp may have moved the window. It must come before Minimize, since
    // the destructor saves these values for a minimised window.
    m_restoredX = m_x;
    m_restoredY = m_y;
    if (minimised)
        Minimize();
    ComposeLater();
}

PaperdollGump::~PaperdollGump()
{
    // The next gump is held in the global and read back after the delete, so a change made to it
    // meanwhile is followed. The value of a walk already under way is put back after the loop.
    Gump* saved = SavedNextDeletingGump;
    for (Gump* g = GetTopGumpHead(); g != nullptr && IsValidObject(g);) {
        SavedNextDeletingGump = g->m_next;
        // Barks over this window name it as their attached gump.
        if (auto* bark = GumpCast<BarkGump>(g); bark != nullptr && bark->m_attached == this)
            delete bark;
        g = SavedNextDeletingGump;
    }
    SavedNextDeletingGump = saved;
    // A minimised window is remembered at the place of its full form, not where its small picture
    // stands.
    if (m_placeChosen != 0)
        RememberWindowPlace(m_ownerSerial, m_minimised != 0 ? m_restoredX : m_x, m_minimised != 0 ? m_restoredY : m_y);
    ForgetDragPreviewTarget(this);
    // Cleared only if the mobile still names this window; another paperdoll may have taken the
    // pointer since.
    if (Mobile* owner = Owner(); owner != nullptr && owner->m_paperdoll == this)
        owner->m_paperdoll = nullptr;
}

// The mobile can go away while its window stays open, so the pointer is checked on every call and
// callers must handle null. The cast relies on the IsMobile test.
Mobile* PaperdollGump::Owner() const
{
    if (m_owner == nullptr || !IsValidObject(m_owner) || !m_owner->IsMobile())
        return nullptr;
    return static_cast<Mobile*>(m_owner);
}

void PaperdollGump::ShowWarMode(bool war)
{
    if (m_warButton == nullptr || !IsValidObject(m_warButton))
        return;
    // The same art ids as in the constructor: 2024 to 2026 for war, 2021 to 2023 for peace. Change
    // them in both places.
    m_warButton->m_artId = war ? 2024 : 2021;
    m_warButton->pressedArt = war ? 2025 : 2022;
    m_warButton->overArt = war ? 2026 : 2023;
}

void PaperdollGump::ShowWearPreview(int32_t layer)
{
    // Repeated calls for the same layer stop here, since composing repaints the whole picture.
    if (layer == m_pressLayer)
        return;
    m_pressLayer = layer;
    ComposeLater();
}

// --- Composing ----------------------------------------------------------------------------

void PaperdollGump::DrawJewelSlot(uint16_t* pixels, int32_t x, int32_t y, int32_t layer)
{
    int32_t w = 0, h = 0;
    GetGumpSize(kJewelFrameArt, &w, &h);
    const ScreenRect box{x, y, x + w, y + h};
    DrawGumpClipped(SpanCopyOpaque, kJewelBackArt, box, x, y, pixels, m_stride, m_height);
    DrawGump(SpanCopyOpaque, kJewelFrameArt, x, y, pixels, m_stride, m_height);
    Mobile* owner = Owner();
    Item* item = owner != nullptr ? owner->GetLayerItem(layer) : nullptr;
    if (item == nullptr)
        return;
    ArtRecord art = item->GetDrawnImage();
    int32_t aw = 0, ah = 0;
    if (art.bytes == nullptr || !GetArtRecordSize(art, aw, ah) || aw <= 0 || ah <= 0)
        return;
    // The item is drawn into a buffer of its own first, because its visible bounds must be
    // measured before it can be placed.
    std::vector<uint16_t> buffer(static_cast<size_t>(aw) * ah, 0);
    SpanCallback span = SpanCopy;
    // A hue above 60000 is drawn with index 1 instead of its own index, which would lie far up the
    // table.
    if (item->m_hue != 0 && SetHueIndex(item->m_hue > 60000 ? 1 : item->m_hue - 1))
        span = SpanHueFull;
    // DrawArtImage draws to the global blit target, so the target is pointed at the buffer and
    // must be put back before anything else draws.
    BlitTarget saved = CurrentBlitTarget;
    SetBlitTarget(buffer.data(), aw, aw, ah);
    DrawArtImage(span, art, 0, 0);
    CurrentBlitTarget = saved;
    // The visible part of the item is centred in the box.
    const ScreenRect b = OpaqueBounds(buffer.data(), aw, ah);
    // With x 2, a frame 20 wide and visible columns 10 to 29, left is 2 + 10 - 9 - 10 = -7, which
    // puts the visible part at columns 3 to 22.
    const int32_t left = x + w / 2 - (b.right - b.left) / 2 - b.left;
    const int32_t top = y + h / 2 - (b.bottom - b.top) / 2 - b.top;
    for (int32_t row = 0; row < ah; ++row) {
        int32_t dy = top + row;
        if (dy < 0 || dy >= m_height)
            continue;
        // Cuts the row to the window: with left at -7 the copy starts at buffer column 7, so
        // nothing is written before the start of the row.
        int32_t from = std::max(0, -left), to = std::min(aw, m_width - left);
        if (from < to)
            SpanCopyOpaque(pixels + static_cast<size_t>(dy) * m_stride + left + from,
                           buffer.data() + static_cast<size_t>(row) * aw + from, to - from);
    }
}

void PaperdollGump::Compose()
{
    uint16_t* block = ImageBlock(0);
    if (block == nullptr)
        return;
    uint16_t* pixels = GumpBlockPixels(block);
    const int32_t height = GumpBlockHeight(block), width = GumpBlockWidth(block);
    // HitTest treats zero as see-through, so pixels left from the last picture would still catch
    // the pointer.
    FillPixels(pixels, static_cast<size_t>(m_stride) * height, uint16_t{0});
    const bool player = m_ownerIsPlayer != 0;
    // The background decoded once and copied: every equipment change composes the whole picture.
    LayKeptDecodedArtAt(player ? kPlayerBackground : kOtherBackground, pixels, m_stride, height, 0, 0, nullptr);
    DrawAsciiTextWrapped(39, player ? 264 : 263, 1, 902, m_title, 186, pixels, m_stride,
                         ScreenRect{0, 0, width, height - 22}, 0, 13, false);
    // Background and title are already painted, so a window whose mobile is gone still shows those
    // two.
    Mobile* owner = Owner();
    if (owner == nullptr)
        return;
    DrawGump(SpanCopyOpaque, kIconArt, 23, 196, pixels, m_stride, height);
    if (player) {
        DrawGump(SpanCopyOpaque, kIconArt, 37, 196, pixels, m_stride, height);
        for (const JewelBox& box : kJewelBoxes)
            DrawJewelSlot(pixels, 2, box.y, box.layer);
    }
    DrawGump(SpanCopyOpaque, kVirtueArt, 80, 4, pixels, m_stride, height);

    // The figure.
    const int32_t body = owner->m_graphic;
    const int32_t remapped = RemapBody(body);
    int32_t hue = owner->m_hue;
    // The body table's hue is only a fallback; a hue of the mobile's own wins.
    if (remapped != body && hue == 0)
        hue = BodyDefHue(body);
    const bool femaleFlag = (owner->m_serverFlags & 0x02) != 0;
    // The flag decides only for bodies not listed below: body 401 gives figure 13 even with the
    // flag clear, and body 400 gives 12 even with it set.
    int32_t figure = femaleFlag ? 13 : 12;
    if (remapped == 400 || remapped == 402 || remapped == 744)
        figure = 12;
    else if (remapped == 401 || remapped == 403 || remapped == 745)
        figure = 13;
    const bool ghostly = remapped == 987;
    const bool female = figure == 13;
    // The mask drops the bits above the low 14: hue 0x8021 gives index 0x20. A hued body 987 has
    // its figure drawn with index 1001, and its own hue goes to art 50987 laid over it.
    if (hue == 0 || !SetHueIndex(((ghostly ? 1002 : hue) - 1) & 0x3FFF))
        DrawGump(SpanCopyOpaque, figure, kFigureX, kFigureY, pixels, m_stride, height);
    else
        DrawGump(IsHumanBody(remapped) || ghostly ? SpanHueGreyOpaque : SpanHueOpaque, figure, kFigureX, kFigureY,
                 pixels, m_stride, height);
    if (ghostly) {
        bool hued = hue != 0 && SetHueIndex((hue - 1) & 0x3FFF);
        DrawGump(hued ? SpanHueGreyOpaque : SpanCopyOpaque, 50987, kFigureX, kFigureY, pixels, m_stride, height);
    }

    // What a drop would wear shows on its empty layer while a drag is under way.
    Item* layers[kMobileLayers];
    // The paperdoll shows items: a crowd mobile's compact ones are made first.
    owner->MakeWornItems();
    // A copy, so that the dragged item can be put in for this picture without the mobile wearing
    // it.
    std::copy(std::begin(owner->m_layers), std::end(owner->m_layers), layers);
    std::unique_ptr<Item> temporary;
    const bool dragging = DraggedItem.serial != 0 && DraggedItem.dragGump != nullptr &&
                          IsValidObject(DraggedItem.dragGump);
    // With the item in the copy, the layer order and the hiding rules treat it as worn.
    // GetLayerItem still returns null for that layer, and this leads the loop below to the blended
    // branch.
    if (dragging && m_pressLayer >= 1 && m_pressLayer <= 24 && layers[m_pressLayer] == nullptr) {
        Item* dragged = FindObjectBySerial(DraggedItem.serial);
        if (dragged == nullptr) {
            temporary = std::make_unique<Item>(0, DraggedItem.graphic, DraggedItem.graphicOffset, false);
            dragged = temporary.get();
        }
        layers[m_pressLayer] = dragged;
    }
    LayerDrawOrder order{};
    BuildLayerOrder(order, layers);
    // Taken from the copy, so shoes being dragged over the window already change the pants when
    // their animation is 476.
    const int32_t shoesAnim = GetItemAnimId(layers[3]);
    for (uint8_t layer : order) {
        if (layer == 25)
            continue;
        if (IsLayerHidden(layer, layers))
            continue;
        const int32_t x = layer == kBackpackLayer ? 3 : kFigureX;
        if (Item* worn = owner->GetLayerItem(layer)) {
            // A local copy, because WornArt may write a gump.def hue into it and the item must
            // keep its own.
            uint16_t itemHue = worn->m_hue;
            int32_t gump = WornArt(GetItemAnimId(worn), female, layer, shoesAnim, itemHue);
            SpanCallback span = SpanCopyOpaque;
            if (itemHue != 0 && SetHueIndex((itemHue - 1) & 0x3FFF))
                span = (worn->GetTileFlags() & kTilePartialHue) != 0 ? SpanHueGreyOpaque : SpanHueOpaque;
            DrawGump(span, gump, x, kFigureY, pixels, m_stride, height);
        } else if (layer == m_pressLayer && dragging) {
            // Graphic and hue come from the drag record, which holds them even when the item
            // itself is not found.
            uint16_t ghostHue = DraggedItem.hue;
            int32_t anim = GetItemTiledata(DraggedItem.graphic).animId;
            int32_t gump = WornArt(anim, female, layer, shoesAnim, ghostHue);
            SpanCallback span = SpanBlend75Opaque;
            if (ghostHue != 0 && SetHueIndex(ghostHue - 1))
                span = (GetItemTiledata(DraggedItem.graphic).flags & kTilePartialHue) != 0 ? SpanHueGreyBlend75Opaque
                                                                                          : SpanHueBlend75Opaque;
            DrawGump(span, gump, kFigureX, kFigureY, pixels, m_stride, height);
        }
    }
    temporary.reset();
    if (player && NewerForms())
        DrawGump(SpanCopyOpaque, kCombatBookArt, 156, 198, pixels, m_stride, height);
    InvalidateObjectRect(owner);
}

void PaperdollGump::Draw(const ScreenRect& clip)
{
    // The ghost of a lifted item lasts while its drag does.
    if (m_pressLayer >= 0 && m_press.held == 0 &&
        (DraggedItem.dragGump == nullptr || !IsValidObject(DraggedItem.dragGump))) {
        m_pressLayer = -1;
        ComposeLater();
    }
    // Requests made since the last frame are met by a single composition here, before the base
    // class draws the block.
    ComposeIfPending();
    m_currentImage = m_minimised != 0 ? 1 : 0;
    Gump::Draw(clip);
}

bool PaperdollGump::HitTest(int32_t x, int32_t y)
{
    if (m_ignoreMouse != 0)
        return false;
    // The pointer may reach a new paperdoll before its first frame.
    ComposeIfPending();
    const uint16_t* block = ImageBlock(m_minimised != 0 ? 1 : 0);
    int32_t w = GumpBlockWidth(block), h = GumpBlockHeight(block);
    if (block == nullptr || x < 0 || y < 0 || x >= w || y >= h)
        return false;
    // A zero pixel does not count as part of the window, so its outline follows the picture. Rows
    // of the small picture are also m_stride apart, hence the larger of the two widths.
    return GumpBlockPixels(block)[static_cast<size_t>(y) * std::max(m_stride, w) + x] != 0;
}

int32_t PaperdollGump::LayerAt(int32_t x, int32_t y, bool includeBackpack)
{
    if (m_minimised != 0)
        return -1;
    Mobile* owner = Owner();
    if (owner == nullptr)
        return -1;
    // The boxes are tested before the figure. An empty box gives no layer, and the search goes on
    // with the worn items.
    if (m_ownerIsPlayer != 0) {
        int32_t w = 0, h = 0;
        GetGumpSize(kJewelFrameArt, &w, &h);
        // The hit area is inset from the frame: for the box at y 75 with a frame 20 high, rows 77
        // to 93 count.
        if (x >= 4 && x <= w)
            for (const JewelBox& box : kJewelBoxes)
                if (y >= box.y + 2 && y <= h + box.y - 2 && owner->GetLayerItem(box.layer) != nullptr)
                    return box.layer;
    }
    LayerDrawOrder order{};
    owner->MakeWornItems();
    BuildLayerOrder(order, owner->m_layers);
    // Later entries are drawn over earlier ones, so walking backwards finds the topmost item
    // first.
    for (int32_t i = kLayerOrderLength - 1; i >= 0; --i) {
        const int32_t layer = order[static_cast<size_t>(i)];
        // Skipped layers let the point through to whatever is worn beneath them. The backpack
        // counts only when the caller asks for it.
        if (layer == 25 || layer == 11 || layer == 16 || (layer == kBackpackLayer && !includeBackpack))
            continue;
        Item* worn = owner->GetLayerItem(layer);
        if (worn == nullptr)
            continue;
        const int32_t anim = GetItemAnimId(worn);
        if (anim <= 0 || anim >= 65526)
            continue;
        const int32_t left = layer == kBackpackLayer ? 3 : kFigureX;
        // Tests the art's own pixel, so holes in an item do not catch the point: window point 50,
        // 60 reads art pixel 42, 41, or 47, 41 for the backpack.
        if (x >= left && y >= kFigureY && GetGumpPixel(HitArt(anim), x - left, y - kFigureY) != 0)
            return layer;
    }
    return -1;
}

// --- Input --------------------------------------------------------------------------------

void PaperdollGump::StartItemDrag()
{
    Mobile* owner = Owner();
    if (owner == nullptr || m_pressLayer < 0 || m_pressLayer >= kMobileLayers)
        return;
    Item* item = owner->GetLayerItem(m_pressLayer);
    // Items on another mobile can be lifted only after SetCanLift, which the open packet's flag 2
    // brings about.
    if (item == nullptr || (m_ownerIsPlayer == 0 && m_canLift == 0) || IsPlayerDeadBody())
        return;
    // Ends the press before the lift, so OnMouseDrag sees held as 0 and does not go on to move the
    // window.
    m_press = WindowPress{};
    PickUpObject(item, 0);
    // m_pressLayer stays set on purpose: once the layer is empty, the new picture shows the
    // dragged item there as a blend.
    ComposeLater();
}

void PaperdollGump::OnLeftButtonDown(int32_t x, int32_t y)
{
    m_press.held = 1;
    m_pressX = x;
    m_pressY = y;
    BringToFront(0);
    m_press.Count();
    // The backpack is left out, so it cannot be lifted from here; where no other item lies under
    // the point, pressing on it takes hold of the window.
    m_pressLayer = LayerAt(x, y, false);
}

void PaperdollGump::OnMouseDrag(int32_t x, int32_t y)
{
    if (m_press.held == 0)
        return;
    // A lift needs more than 4 pixels of travel on one axis: from x 100, 104 is still a click and
    // 105 starts the drag. Clearing clickState makes this happen once per press.
    if (m_press.clickState > 0 && (std::abs(x - m_pressX) > 4 || std::abs(y - m_pressY) > 4)) {
        m_press.dragging = 1;
        m_press.clickState = 0;
        StartItemDrag();
    }
    // held is tested again because StartItemDrag may have reset the press. The press point is not
    // updated, since the coordinates are relative to the window, which follows the pointer.
    if (m_press.held != 0 && m_pressLayer == -1 && (x != m_pressX || y != m_pressY)) {
        MoveGumpBy(this, x - m_pressX, y - m_pressY, 1, nullptr, 1);
        m_placeChosen = 1;
    }
}

void PaperdollGump::OnLeftButtonUp(int32_t x, int32_t y)
{
    if (m_press.Release() == PressEnd::DoubleClick) {
        OnDoubleClick(x, y);
        // The double click may have closed this window, and then no member may be touched.
        if (!IsValidObject(this))
            return;
    }
    // A lifted item keeps its ghost until the drag ends.
    if (DraggedItem.dragGump == nullptr || !IsValidObject(DraggedItem.dragGump))
        m_pressLayer = -1;
    SetCaptureGump(nullptr);
}

void PaperdollGump::OnMouseTick()
{
    if (!m_press.Tick())
        return;
    // A button still down when the wait ends lifts the item without any movement; a released one
    // was a single click, acted on at the stored press point.
    if (m_press.held != 0)
        StartItemDrag();
    else
        OnSingleClick(m_pressX, m_pressY);
}

void PaperdollGump::OnMouseLeave()
{
    // A click still waiting is settled at once when the pointer leaves, with the same choice
    // between lift and single click as in OnMouseTick.
    if (m_press.clickState == 1) {
        m_press.clickState = 0;
        if (m_press.held != 0) {
            m_press.dragging = 1;
            StartItemDrag();
        } else {
            OnSingleClick(m_pressX, m_pressY);
        }
    }
    Gump::OnMouseLeave();
}

void PaperdollGump::OnMouseOver(int32_t x, int32_t y)
{
    SetCursorKind(IsTargetCursorUp() ? kTargetCursor : kStandardCursor);
    Mobile* owner = Owner();
    // The backpack shows its properties only in the player's own window.
    int32_t layer = LayerAt(x, y, m_ownerIsPlayer != 0);
    Item* worn = owner != nullptr && layer >= 0 ? owner->GetLayerItem(layer) : nullptr;
    if (worn != nullptr)
        ShowItemProps(worn->Serial(), 0, 1);
    else
        HideItemProps();
}

void PaperdollGump::OnRightButtonUp(int32_t, int32_t)
{
    SetCaptureGump(nullptr);
    // Nothing may follow this line; the capture is given up first, while the window still exists.
    delete this;
}

void PaperdollGump::OnSingleClick(int32_t x, int32_t y)
{
    Mobile* owner = Owner();
    int32_t layer = LayerAt(x, y, true);
    Item* worn = owner != nullptr && layer >= 0 ? owner->GetLayerItem(layer) : nullptr;
    if (worn != nullptr) {
        // A pending target takes the click entirely, so neither a context menu nor an ordinary
        // click is sent for the item.
        if (IsTargetCursorUp() && GetTargetCallback() != nullptr) {
            CommandTarget chosen;
            chosen.serial = worn->Serial();
            chosen.x = worn->m_x;
            chosen.y = worn->m_y;
            chosen.z = worn->m_z;
            chosen.object = worn;
            GetTargetCallback()(&chosen);
            return;
        }
        // With the option on, Shift must have been held at the release; with it off, Shift must
        // not have been. The ordinary click below is sent in either case.
        if (ShiftAtLeftRelease == GetOption(BoolOpt::ShiftForContext) &&
            (HasFeature(0x8) || GetConfigSettings().editServerAddress != 0))
            GetContextMenus().Request(worn->Serial());
        ClickObject(worn);
        return;
    }
    int32_t w = 0, h = 0;
    GetGumpSize(kIconArt, &w, &h);
    // The two icons are drawn 14 pixels apart and overlap, so each hit range is shortened: with an
    // icon 19 wide, the first covers x 23 to 37 and the second 38 to 51.
    const int32_t w5 = w - 5;
    Item* backpack = IsValidObject(ThePlayer) ? ThePlayer->GetLayerItem(kBackpackLayer) : nullptr;
    if (y >= 196 && y <= 196 + h) {
        if (x >= 23 && x <= 23 + w5)
            CreateBarkGump(backpack, "Character Profile", kBarkHue, kBarkFont, this, 0);
        else if (m_ownerIsPlayer != 0 && x >= 38 && x <= 37 + w5)
            CreateBarkGump(backpack, "Party Manifest", kBarkHue, kBarkFont, this, 0);
    }
}

void PaperdollGump::OnDoubleClick(int32_t x, int32_t y)
{
    if (IsTargetCursorUp())
        return;
    // Comes before the position tests, whose coordinates belong to the full picture.
    if (m_minimised != 0) {
        Restore();
        return;
    }
    Mobile* owner = Owner();
    // A square of 33 by 33 pixels from the point where Compose puts the virtue art; it wins over
    // any item beneath it. The reply's last field names the mobile shown, not the player.
    if (x >= 80 && x <= 112 && y >= 4 && y <= 36) {
        PacketWriter w(PacketId::GumpMenuReply);
        w.U32(PlayerSerial()).U32(461).U32(1).U32(1).U32(m_ownerSerial);
        SendPacket(w.Finish());
        return;
    }
    if (NewerForms() && m_ownerIsPlayer != 0) {
        int32_t w = 0, h = 0;
        GetGumpSize(kCombatBookArt, &w, &h);
        if (x >= 156 && x <= 155 + w && y >= 198 && y <= 197 + h) {
            OpenGump(nullptr, kCombatBookGumpKind, nullptr, false, false);
            return;
        }
    }
    int32_t layer = LayerAt(x, y, true);
    Item* worn = owner != nullptr && layer >= 0 ? owner->GetLayerItem(layer) : nullptr;
    if (worn != nullptr) {
        // A dead player may use only graphic 51; for other worn items the text is shown and
        // nothing is used.
        if (IsPlayerDeadBody() && worn->m_graphic != 51)
            SayOverPlayer("I am dead and cannot do that.");
        else if ((worn->Serial() & kItemSerialBit) != 0)
            UseObject(worn);
        return;
    }
    int32_t w = 0, h = 0;
    GetGumpSize(kIconArt, &w, &h);
    const int32_t w5 = w - 5;
    if (y < 196 || y > 196 + h)
        return;
    if (x >= 23 && x <= 23 + w5) {
        SendProfileRequest(m_ownerSerial);
    } else if (m_ownerIsPlayer != 0 && x >= 38 && x <= 37 + w5) {
        OpenPartyGump();
    }
}

// --- The packet and the window services ---------------------------------------------------

PaperdollGump* FindPaperdoll(const Mobile* mobile)
{
    // Callers get null alike for no mobile, no window and a window no longer valid, so one test is
    // enough for them.
    if (mobile == nullptr || mobile->m_paperdoll == nullptr || !IsValidObject(mobile->m_paperdoll))
        return nullptr;
    return GumpCast<PaperdollGump>(mobile->m_paperdoll);
}

namespace {

PaperdollGump* MakePaperdoll(Mobile* mobile, const char* title, bool war)
{
    const bool player = mobile == ThePlayer;
    int32_t w = 0;
    // Sets the default place at the top right: a screen 800 wide and art 200 wide give x 600. A
    // remembered place replaces it, and the constructor may still put a restored layout in its
    // stead.
    GetGumpSize(player ? 10 : 11, &w, nullptr);
    int32_t x = BackBuffer.width - w, y = 0;
    const bool recalled = mobile != nullptr && RecallWindowPlace(mobile->Serial(), x, y);
    auto* doll = new PaperdollGump(x, y, mobile, title, war);
    // Marks the recalled place as chosen, so it is saved again at closing even if the window is
    // not moved.
    if (recalled)
        doll->m_placeChosen = 1;
    AttachGump(doll, nullptr);
    return doll;
}

Mobile* MobileBySerial(uint32_t serial)
{
    if (IsValidObject(ThePlayer) && ThePlayer->Serial() == serial)
        return ThePlayer;
    Item* object = FindObjectBySerial(serial);
    // A serial can also belong to something that is not a mobile, which gives null here.
    return object != nullptr && object->IsMobile() ? static_cast<Mobile*>(object) : nullptr;
}

} // namespace

void HandleOpenPaperdoll(std::span<const uint8_t> packet)
{
    PacketReader r(packet);
    const uint32_t serial = r.U32();
    const std::string title(r.FixedText(60));
    const uint8_t flags = r.U8();
    // Checked once after all three reads, so a packet that is too short changes nothing.
    if (!r.ok())
        return;
    Mobile* mobile = MobileBySerial(serial);
    if (mobile == nullptr)
        return;
    PaperdollGump* doll = FindPaperdoll(mobile);
    // For an open window, the title and the war flag of the packet are not used; it is only
    // restored, kept on screen and raised.
    if (doll != nullptr) {
        if (doll->m_minimised != 0)
            doll->Restore();
        ClampGumpToScreen(doll);
        doll->BringToFront(0);
    } else {
        doll = MakePaperdoll(mobile, title.c_str(), (flags & 1) != 0);
    }
    // This handler only grants lifting; a later packet without the flag does not take it back.
    if (flags & 2)
        doll->SetCanLift(true);
}

Gump* OpenPaperdollWindow(const GumpOpenRequest& request)
{
    if (request.owner == nullptr || !IsValidObject(request.owner) || !request.owner->IsMobile())
        return nullptr;
    auto* mobile = static_cast<Mobile*>(request.owner);
    if (PaperdollGump* open = FindPaperdoll(mobile)) {
        open->BringToFront(0);
        return open;
    }
    // No packet supplies a title here, so it is empty. The war state is known only for the player,
    // and other mobiles get false.
    return MakePaperdoll(mobile, "", mobile == ThePlayer && GetPlayerWarFlag());
}

void RefreshPlayerWarDisplays(bool war)
{
    if (!IsValidObject(ThePlayer))
        return;
    if (PaperdollGump* doll = FindPaperdoll(ThePlayer))
        doll->ShowWarMode(war);
    // The player's bar shows its war background.
    RefreshPlayerStatus();
}

void InvalidatePaperdoll(Mobile* mobile)
{
    // Does nothing when no window is open. Otherwise the repaint waits for the next Draw or
    // HitTest, so several equipment changes in a row cost one composition.
    if (PaperdollGump* doll = FindPaperdoll(mobile))
        doll->ComposeLater();
}
