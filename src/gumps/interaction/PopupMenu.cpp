/*
 * Asks the server for an object's context menu, shows the reply as a window and sends back the tag
 * of the clicked row. One record at file scope ties the steps together: the request stores serial
 * and point, the reply fills in the entries, and the window copies what it needs when built. The
 * window is measured and placed at once but painted on first use, after which hovering merely
 * copies ready pixels. Closing drops the window yet leaves entries and point, so the compact menu
 * can be rebuilt as the full one.
 */
#include "gumps/interaction/PopupMenu.h"

#include "core/LocalizedText.h"
#include "core/Memory.h"
#include "core/Session.h"
#include "core/WString.h"
#include "graphics/BackBuffer.h"
#include "graphics/GumpComposition.h"
#include "graphics/SurfacePrimitives.h"
#include "graphics/UnicodeFonts.h"
#include "gumps/interaction/BodyReader.h"
#include "gumps/interaction/InteractionGumps.h"
#include "net/GameConnection.h"
#include "net/PacketBuilders.h"
#include "net/Socket.h"
#include "ui/Controls.h"
#include "ui/Cursor.h"
#include "ui/GumpManager.h"
#include "ui/MouseInput.h"
#include "world/Items.h"
#include "world/SceneGrid.h"
#include "world/View.h"
#include "world/WorldLists.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

constexpr uint32_t kPopupFeature = 0x08;
constexpr int32_t kFrameArt = 2620;
constexpr int32_t kMoreArt = 5602;
constexpr int32_t kMorePressedArt = 5606;
constexpr int32_t kFirstPopupMessage = 3000000;
constexpr size_t kKeptPictureUpTo = 1024 * 768; // pixels

PopupMenuState g_state;

std::u16string EntryText(const PopupMenuEntry& entry)
{
    WString text;
    GetLocalizedString(text, entry.message, true);
    return std::u16string(text.View());
}

// The highlight the menu gave its object in the world view, taken back.
void DropObjectHighlight(uint32_t serial)
{
    if (serial != 0 && WorldViewHoveredObject == serial) {
        WorldViewHoveredObject = 0;
        InvalidateObjectRect(FindObjectBySerial(serial));
    }
}

} // namespace

PopupMenuState& GetPopupMenuState() { return g_state; }

void ResetPopupMenuState()
{
    ClosePopupMenu();
    g_state = PopupMenuState{};
}

// Settles everything but the pixels. m_rows and tags are filled in the same pass over the shown
// entries, so one row number fits both; tags stays for the click after Compose has emptied m_rows.
PopupMenuGump::PopupMenuGump(int32_t menuMode) : mode(menuMode)
{
    serial = g_state.serial;
    std::vector<const PopupMenuEntry*> rows;
    for (const PopupMenuEntry& e : g_state.entries) {
        if (mode == 1 && (e.flags & kPopupSecondary) != 0)
            hasMore = true;
        else
            rows.push_back(&e);
    }
    for (const PopupMenuEntry* e : rows) {
        const bool disabled = (e->flags & kPopupDisabled) != 0;
        // Disabled outranks coloured: flags 0x21 give the disabled colour, 0x20 alone the entry's
        // own colour, and neither bit 0xFFFF.
        m_rows.push_back(Row{EntryText(*e),
                             disabled ? kPopupDisabledColour : (e->flags & kPopupColoured) != 0 ? e->colour : uint16_t{0xFFFF},
                             disabled});
        tags.push_back(e->tag);
    }

    int32_t w = 0, h = 0, baseline = 0;
    // One sample with a descender and a tall letter fixes the height of every row; the rows' own
    // heights are measured below but not used. RowAt and Compose rely on this equal spacing.
    GetUnicodeTextExtent(u"jL", &w, &rowHeight, &baseline);
    for (const Row& row : m_rows) {
        GetUnicodeTextExtent(row.text.c_str(), &w, &h, &baseline);
        textWidth = std::max(textWidth, w);
    }
    textHeight = rowHeight * static_cast<int32_t>(rows.size());
    int32_t width = textWidth + 2 * kPopupMargin;
    int32_t height = textHeight + 2 * kPopupMargin;
    if (hasMore) {
        // With 54 pixels of text and a button 20 high, the button stands at 73 and ends at 93, and
        // the window grows from 78 to 110.
        auto* more = new ButtonGump(kPopupMargin + 10, textHeight + 2 * kPopupMargin - 5, ButtonGump::kClick, 0,
                                    OnPopupMoreButton, kMoreArt, kMorePressedArt, 0);
        more->overArt = kMorePressedArt;
        AttachGump(more, this);
        height += more->m_height + kPopupMargin;
    }
    m_width = width;
    m_height = height;
    m_stride = width;

    int32_t sw = BackBuffer.width, sh = BackBuffer.height;
    // A menu that would touch the right or bottom edge is moved to end 10 pixels before it: 150
    // wide at x 700 on an 800-wide screen goes to 640. The clamp to 0 comes last, so a menu larger
    // than the screen keeps its top left corner visible.
    m_x = g_state.x + width < sw ? g_state.x : sw - width - 10;
    m_y = g_state.y + height < sh ? g_state.y : sh - height - 10;
    m_x = std::max(0, m_x);
    m_y = std::max(0, m_y);
    g_state.menu = this;
    ComposeLater();
}

void PopupMenuGump::Compose()
{
    const int32_t width = m_width, height = m_height;
    // The menu is composed in one kept picture and copied into the gump's image: a long menu's
    // picture is over 128 KB, which the allocator maps fresh from the system and which was then
    // cleared and page-faulted in for every menu. A picture larger than a screen is not kept.
    static PixelBlock composed;
    composed.width = static_cast<uint16_t>(width);
    composed.height = static_cast<uint16_t>(height);
    composed.pixels.assign(size_t{composed.width} * composed.height, 0);
    DrawGumpFrame(kFrameArt, composed, true);
    // A quarter of the pixels let the world show through.
    ClearOddPixels(composed);
    // Only the text area changes with the highlight: it alone is kept plain and lit, the lit one
    // with the rows' texts at the same places relative to it.
    areaWidth = std::max(0, std::min<int32_t>(textWidth, composed.width - kPopupMargin));
    areaHeight = std::max(0, std::min<int32_t>(textHeight, composed.height - kPopupMargin));
    if (areaWidth == 0)
        areaHeight = 0;
    PixelBlock lit(static_cast<uint16_t>(areaWidth), static_cast<uint16_t>(areaHeight), kPopupHighlightColour);
    const ScreenRect clip{0, 0, composed.width, composed.height};
    const ScreenRect litClip{0, 0, areaWidth, areaHeight};
    // The texts go in after the stippling, so their pixels are not punched out. Row 2 at 18 pixels
    // a row starts at 12 + 36 = 48 in the window and at 36 in the lit copy, which has no margin.
    for (size_t k = 0; k < m_rows.size(); ++k) {
        const Row& row = m_rows[k];
        int32_t top = kPopupMargin + static_cast<int32_t>(k) * rowHeight;
        if (!composed.pixels.empty())
            DrawUnicodeText(composed.pixels.data(), composed.width, row.text.c_str(), kPopupMargin, top, row.colour, clip);
        if (!lit.pixels.empty())
            DrawUnicodeText(lit.pixels.data(), areaWidth, row.text.c_str(), 0, top - kPopupMargin,
                            row.disabled ? kPopupDisabledColour : 0xFFFF, litClip);
    }
    normal.resize(static_cast<size_t>(areaWidth) * areaHeight);
    for (int32_t y = 0; y < areaHeight; ++y)
        std::memcpy(normal.data() + static_cast<size_t>(y) * areaWidth, &composed.At(kPopupMargin, kPopupMargin + y),
                    static_cast<size_t>(areaWidth) * sizeof(uint16_t));
    highlight = std::move(lit.pixels);
    if (uint16_t* block = EnsureImageBlock(0, m_width, m_height)) {
        uint16_t* pixels = GumpBlockPixels(block);
        const int32_t rowsCopied = std::min<int32_t>(composed.height, GumpBlockHeight(block));
        const int32_t columns = std::min<int32_t>(composed.width, m_stride);
        if (columns == m_stride)
            std::memcpy(pixels, composed.pixels.data(), static_cast<size_t>(columns) * rowsCopied * sizeof(uint16_t));
        else
            for (int32_t y = 0; y < rowsCopied; ++y)
                std::memcpy(pixels + static_cast<size_t>(y) * m_stride, &composed.At(0, y),
                            static_cast<size_t>(columns) * sizeof(uint16_t));
    }
    if (composed.pixels.capacity() > kKeptPictureUpTo)
        composed = PixelBlock{};
    // A one-time step: with the texts gone, a second run would draw no rows. The pixel copies and
    // area sizes stay for ShowRow.
    m_rows.clear();
}

PopupMenuGump::~PopupMenuGump()
{
    DropObjectHighlight(serial);
    // ClosePopupMenu clears the pointer before deleting, so this matters when the window is
    // destroyed some other way: the record must not keep a dangling pointer. A newer menu in the
    // record is left alone.
    if (g_state.menu == this) {
        g_state.menu = nullptr;
        g_state.open = false;
    }
}

// Repaints the whole text area on each change, so the old band disappears without being tracked;
// -1 lights none. The pending composition runs first because both source buffers are empty until
// then.
void PopupMenuGump::ShowRow(int32_t row)
{
    ComposeIfPending();
    highlighted = row;
    uint16_t* pixels = GumpBlockPixels(ImageBlock(0));
    if (pixels == nullptr)
        return;
    // Outside the text area the image is as the menu was built; inside, the plain rows and the
    // highlighted row's band over them.
    const auto rowBytes = static_cast<size_t>(areaWidth) * sizeof(uint16_t);
    for (int32_t y = 0; y < areaHeight; ++y) {
        const bool lit = row >= 0 && y >= row * rowHeight && y < (row + 1) * rowHeight;
        const std::vector<uint16_t>& source = lit ? highlight : normal;
        std::memcpy(pixels + static_cast<size_t>(kPopupMargin + y) * m_stride + kPopupMargin,
                    source.data() + static_cast<size_t>(y) * areaWidth, rowBytes);
    }
}

void PopupMenuGump::Draw(const ScreenRect& clip)
{
    ComposeIfPending();
    Gump::Draw(clip);
}

uint16_t* PopupMenuGump::GetPixels()
{
    ComposeIfPending();
    return Gump::GetPixels();
}

// Goes by the rectangle and not the pixels, so the stippled holes belong to the menu too.
bool PopupMenuGump::HitTest(int32_t x, int32_t y) { return x >= 0 && y >= 0 && x < m_width && y < m_height; }

int32_t PopupMenuGump::RowAt(int32_t x, int32_t y) const
{
    // The height test also keeps the division below from dividing by zero. At 18 pixels a row, y
    // 50 gives (50 - 12) / 18 = row 2; the margins and the button's area give -1.
    if (rowHeight <= 0 || y < kPopupMargin || y >= kPopupMargin + textHeight || x < kPopupMargin ||
        x >= kPopupMargin + textWidth)
        return -1;
    return (y - kPopupMargin) / rowHeight;
}

void PopupMenuGump::OnLeftButtonUp(int32_t x, int32_t y)
{
    int32_t row = RowAt(x, y);
    // A disabled row is drawn grey but still chosen: the server decides what the choice does.
    if (row >= 0 && row < static_cast<int32_t>(tags.size()) && FindObjectBySerial(serial) != nullptr)
        SendPacket(BeginGeneralInfo(GeneralInfoCommand::PopupMenuChoice).U32(serial).U16(tags[static_cast<size_t>(row)]).Finish());
    // Any release closes the menu, on a row or not. Closing deletes this window, so the capture is
    // let go first and no member may be used afterwards.
    SetCaptureGump(nullptr);
    ClosePopupMenu();
}

void PopupMenuGump::OnRightButtonUp(int32_t, int32_t)
{
    SetCaptureGump(nullptr);
    ClosePopupMenu();
}

void PopupMenuGump::OnMouseOver(int32_t x, int32_t y)
{
    if (Item* object = FindObjectBySerial(serial); object != nullptr && WorldViewHoveredObject != serial) {
        InvalidateObjectRect(FindObjectBySerial(WorldViewHoveredObject));
        WorldViewHoveredObject = serial;
        InvalidateObjectRect(object);
    }
    SetStandardCursor(0);
    int32_t row = RowAt(x, y);
    if (row != highlighted)
        ShowRow(row);
}

void PopupMenuGump::OnMouseLeave()
{
    DropObjectHighlight(serial);
    ShowRow(-1);
}

// --- The free functions.

void RequestPopupMenu(uint32_t serial)
{
    if (!HasFeature(kPopupFeature) && !IsEditServerMode())
        return;
    ClosePopupMenu();
    // The point is taken now and not at the reply, when the button may have been pressed
    // elsewhere.
    GetMouseDownPoint(g_state.x, g_state.y);
    // A request for another object overwrites this serial, which makes a late reply to the earlier
    // one fail the check in HandlePopupMenuEntries.
    g_state.serial = serial;
    SendPacket(BeginGeneralInfo(GeneralInfoCommand::PopupMenuRequest).U32(serial).Finish());
}

void HandlePopupMenuEntries(std::span<const uint8_t> body)
{
    SubcommandReader r(body);
    r.U16();
    uint32_t serial = r.U32();
    // A cut packet reads zeros past its end and still builds its entries: the server's menu
    // shows as far as it came.
    int32_t count = r.U8();
    if (serial != g_state.serial || FindObjectBySerial(serial) == nullptr)
        return;
    std::vector<PopupMenuEntry> entries;
    for (int32_t i = 0; i < count; ++i) {
        PopupMenuEntry e;
        e.tag = r.U16();
        e.message = kFirstPopupMessage + r.U16();
        e.flags = r.U16();
        // The optional words follow in this fixed order and each must be read when its flag is
        // set, or all later entries shift. Either bit of 0x84 brings a single word, so an entry
        // takes 6 to 12 bytes.
        if ((e.flags & 0x84) != 0)
            e.extra[0] = r.U16();
        if ((e.flags & 0x40) != 0)
            e.extra[1] = r.U16();
        if ((e.flags & kPopupColoured) != 0)
            e.colour = r.U16();
        entries.push_back(e);
    }
    g_state.entries = std::move(entries);
    ClosePopupMenu();
    ShowPopupMenu();
}

namespace {
// Closing comes first: it clears the open flag and the menu pointer, which the constructor and the
// line after AttachGump then set anew.
PopupMenuGump* OpenMenu(int32_t mode)
{
    ClosePopupMenu();
    auto* menu = new PopupMenuGump(mode);
    AttachGump(menu, nullptr);
    g_state.open = true;
    menu->BringToFront(0);
    return menu;
}
} // namespace

PopupMenuGump* ShowPopupMenu() { return OpenMenu(1); }
PopupMenuGump* ShowPopupMenuFull() { return OpenMenu(2); }
void OnPopupMoreButton(Gump*) { ShowPopupMenuFull(); }

// With no window it merely resets the record's flag. The pointer leaves the record before the
// delete, so the destructor finds no match there; serial is read while the window still lives.
void ClosePopupMenu()
{
    g_state.open = false;
    PopupMenuGump* menu = g_state.menu;
    g_state.menu = nullptr;
    if (menu == nullptr || !IsValidObject(menu))
        return;
    InvalidateObjectRect(FindObjectBySerial(menu->serial));
    delete menu;
}

bool IsPopupMenuOpen() { return g_state.open; }

bool PopupMenuHitTest(int32_t x, int32_t y)
{
    PopupMenuGump* menu = g_state.menu;
    if (menu == nullptr || !IsValidObject(menu))
        return false;
    ScreenToGump(menu, x, y);
    return menu->HitTest(x, y);
}
