/*
 * Runs a vendor's trading window and the bill that hangs below it, for buying from the vendor's
 * stock and for selling from a list the server sent. A double click on a good, or the plus and
 * minus buttons on the bill, go through AddBuyAmount or AddSellAmount, which keep one line per
 * serial in the shop's m_lines; the bill reads that list for its rows and total. Accepting the
 * bill starts a signature that Update draws step by step, and its completion calls SendReply.
 * Either window takes the other with it when deleted, so each clears its link to the partner
 * first.
 */
#include "gumps/interaction/ShopGump.h"

#include "core/Config.h"
#include "core/DefTables.h"
#include "core/Language.h"
#include "core/LocalizedText.h"
#include "core/Memory.h"
#include "core/WString.h"
#include "graphics/ArtImages.h"
#include "graphics/AsciiFonts.h"
#include "graphics/GumpArt.h"
#include "graphics/Hues.h"
#include "graphics/RleBlit.h"
#include "graphics/Spans.h"
#include "gumps/interaction/InteractionGumps.h"
#include "graphics/KeptArt.h"
#include "gumps/interaction/SystemMessages.h"
#include "html/Html.h"
#include "net/GameConnection.h"
#include "net/Packet.h"
#include "net/PacketBuilders.h"
#include "platform/Platform.h"
#include "ui/Controls.h"
#include "ui/Cursor.h"
#include "ui/GumpManager.h"
#include "ui/MouseInput.h"
#include "ui/Targeting.h"
#include "ui/WindowServices.h"
#include "world/Items.h"
#include "world/Mobile.h"
#include "world/View.h"
#include "world/WorldLists.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <strings.h>
#include <utility>

namespace {

constexpr int32_t kBuyArt = 2160, kBillBuyArt = 2161, kSellArt = 2162, kBillSellArt = 2163;
constexpr int32_t kThumbArt = 2088;
constexpr int32_t kSeparatorArt = 57;
constexpr int32_t kPlusArt = 55, kMinusArt = 56;
constexpr int32_t kAmountFont = 9;
constexpr int32_t kSignatureFont = 5;
// The list: left 30, top 58, right 228, bottom 236; drawn inside it shrunk by 2.
constexpr int32_t kListLeft = 30, kListTop = 58, kListRight = 228, kListBottom = 236;
// The rows are drawn from x 32 to 226, so separator bars are 226 - 32 = 194 pixels wide.
constexpr int32_t kWorkLeft = 32, kWorkRight = 226, kWorkBottom = 234;
// A row takes at least 44 pixels and the separator 18, so rows of minimum height follow each other
// every 62 pixels.
constexpr int32_t kRowMin = 44, kSeparator = 18;
constexpr int32_t kBillLeft = 17, kBillTop = 66, kBillRight = 243, kBillBottom = 156;
constexpr int32_t kBillLineHeight = 35;
// The bill's offset from the shop's corner. Dragging the shop adds it and dragging the bill
// subtracts it, so both must use the same pair for the windows to stay joined.
constexpr int32_t kBillDx = 170, kBillDy = 214;
constexpr uint16_t kSelectedText = 0x4800, kText = 0x34E4;

// Compares just the first two letters without regard to case, so "en", "ENU" and "en-GB" all
// count; a missing language code counts as not English.
bool English()
{
    const char* code = GetLanguageCode();
    return code != nullptr && strncasecmp(code, "en", 2) == 0;
}

// A name written exactly as a decimal number (no sign, no leading zero).
bool IsMessageNumber(const std::string& name, int32_t& number)
{
    // Nine digits at most keep the value below 1,000,000,000, which fits int32_t, so the
    // multiplication below cannot overflow.
    if (name.empty() || name.size() > 9 || name[0] == '0')
        return false;
    number = 0;
    for (char c : name) {
        if (c < '0' || c > '9')
            return false;
        // For "1042" the value grows 1, 10, 104, 1042. After a failure part way, number holds a
        // partial value, so callers use it only when the result is true.
        number = number * 10 + (c - '0');
    }
    return true;
}

// Maps each byte to the character with the same value. Going through unsigned char matters where
// char is signed: byte 0xE9 becomes 0x00E9 and not 0xFFE9.
std::u16string Widen(const std::string& text)
{
    std::u16string out;
    out.reserve(text.size());
    for (char c : text)
        out.push_back(static_cast<char16_t>(static_cast<unsigned char>(c)));
    return out;
}

// The step of the n-th repeat: 1 up to the 9th, then 2, 5 from the 20th and 10 from the 50th.
int32_t StepFor(int32_t count)
{
    return count < 10 ? 1 : count < 20 ? 2 : count < 50 ? 5 : 10;
}

// The window's picture, which a refresh draws on.
struct Canvas {
    uint16_t* pixels = nullptr;
    int32_t width = 0;
    int32_t height = 0;
};

// The window's picture set back to its background art. A refresh of the same size draws over the
// picture the window has: one allocated per refresh, and a copy of it, was a whole picture for
// every click and packet.
Canvas FreshPicture(Gump& gump, ShopCanvas& canvas, int32_t art)
{
    // The background comes from a kept decoded sheet, so its size also decides the size of the
    // window's picture.
    const KeptArt& sheet = KeptDecodedArt(art);
    canvas.art = art;
    canvas.width = sheet.width;
    canvas.height = sheet.height;
    uint16_t* block = gump.ImageBlock(0);
    // The sheet's rows are copied over the whole picture when they are as wide as its own: it is
    // made uncleared then.
    if (block == nullptr || GumpBlockWidth(block) != canvas.width || GumpBlockHeight(block) != canvas.height)
        block = gump.EnsureImageBlock(0, canvas.width, canvas.height,
                                      canvas.width == gump.m_stride ? BlockPixels::DrawnOver : BlockPixels::Cleared);
    uint16_t* pixels = GumpBlockPixels(block);
    // An empty canvas tells the callers there is nothing to draw on; both Refresh methods stop
    // when pixels is null.
    if (pixels == nullptr)
        return {};
    CopyPixelRows(canvas.height, canvas.width, pixels, sheet.pixels.data(), gump.m_stride, canvas.width);
    // The width handed back is the row stride, not the art's width, because the drawing code uses
    // it to step from one row to the next.
    return {pixels, gump.m_stride, canvas.height};
}

// Art n at x, art n + 1 repeated after it, art n + 2 closing the width; nothing when a piece is
// missing. The bar is laid from a picture of it kept for the program: every row of every refresh
// decoded the middle piece again for each of its dozens of repeats.
void DrawThreePieceBar(int32_t x, int32_t y, int32_t art, const Canvas& block, int32_t width)
{
    // All three pieces must have a size, and the middle piece must be wider than 0, or the loop
    // that repeats it would never advance.
    int32_t w0 = 0, h0 = 0, w1 = 0, h1 = 0, w2 = 0, h2 = 0;
    if (width <= 0 || GetGumpSize(art, &w0, &h0) == 0 || GetGumpSize(art + 1, &w1, &h1) == 0 ||
        GetGumpSize(art + 2, &w2, &h2) == 0 || w1 <= 0)
        return;
    const int32_t height = std::max({h0, h1, h2, 1});
    // The width is part of the key because it decides how many repeats are laid and where the
    // closing piece sits, so bars of two widths need two pictures.
    const int32_t key[] = {art, art + 1, art + 2, width};
    const int32_t arts[] = {art, art + 1, art + 2};
    const KeptArt& bar = KeptComposedArt(key, arts, width, height, [&](uint16_t* pixels) {
        const ScreenRect clip{0, 0, width, height};
        DrawGumpClipped(SpanCopyOpaque, art, clip, 0, 0, pixels, width, height);
        // The repeats may run past the place of the closing piece. That piece is drawn afterwards,
        // ending exactly at width, and covers the overlap, so this order must stay.
        for (int32_t at = w0; at < width; at += w1)
            DrawGumpClipped(SpanCopyOpaque, art + 1, clip, at, 0, pixels, width, height);
        DrawGumpClipped(SpanCopyOpaque, art + 2, clip, width - w2, 0, pixels, width, height);
    });
    BlitBitmapClipped(SpanCopyOpaque, bar.pixels.data(), ScreenRect{x, y, x + width, block.height}, bar.width,
                      bar.height, x, y, block.pixels, block.width, block.height);
}

// Writes the number right-aligned: its measured width is taken off right, but x never goes below
// minX. With right 44 and minX 19, a text 30 pixels wide would start at 14 and is moved to 19,
// running past right instead.
void DrawAmount(const Canvas& block, int32_t right, int32_t top, int32_t value, int32_t colour, int32_t minX = 0)
{
    // The longest int32_t takes 11 characters and the terminator, so 16 bytes hold any value.
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    int32_t w = 0, h = 0, baseline = 0;
    GetAsciiTextExtent(kAmountFont, text, &w, &h, &baseline);
    int32_t x = std::max(minX, right - w);
    ScreenRect clip{0, 0, block.width, block.height};
    DrawAsciiText(x, top + baseline, kAmountFont, colour, text, block.pixels, block.width, clip);
}

// Row texts only show: no caret, frame or scroll bar.
constexpr int32_t kRowTextFlags = kHtmlReadOnly | kHtmlNoScrollBar | kHtmlNoFrame;

// The height of a listing text laid out the given width, as its row view will show it.
int32_t RowTextHeight(std::u16string_view text, int32_t width)
{
    // Laid out with the same flags as the row views, so the height measured here matches what the
    // view will show at that width.
    HtmlDocument document(text, kRowTextFlags, 0);
    int32_t widest = 0, height = 0;
    document.Measure(width, &widest, &height, 0, 0, false);
    return height;
}

// Creates the ten text views once, hidden and deaf to the mouse so that clicks reach the window
// itself. Refreshes then only refill and show them. The array reference fixes the count at ten at
// compile time.
void MakeTexts(Gump* owner, HtmlGump* (&texts)[10])
{
    for (HtmlGump*& text : texts) {
        text = new HtmlGump(owner, 0, kRowTextFlags, 0, true);
        text->m_visible = 0;
        text->m_ignoreMouse = 1;
        SetHtmlText(text, u" ", 0);
    }
}

// True when the point lies in the rectangle, with all four edges counted as inside.
bool SameRect(int32_t x, int32_t y, int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    return x >= left && x <= right && y >= top && y <= bottom;
}

// One drawn row and the good it shows. The band covers top up to but not including bottom, so
// adjoining bands never both claim a pixel row.
struct RowBand {
    int32_t top = 0, bottom = 0;
    ShopGood good;
};
// The rows of each shop's list as its last refresh drew them: clicks are hit-tested with the
// heights the drawing used.
std::map<const ShopGump*, std::vector<RowBand>>& AllBands()
{
    // Keyed by the window's address, so the destructor has to erase its entry; otherwise it would
    // outlive the window and could be found under a later shop at the same address.
    static std::map<const ShopGump*, std::vector<RowBand>> bands;
    return bands;
}

} // namespace

// --- The shop

ShopGump::ShopGump(int32_t x, int32_t y, WorldObject* vendor)
{
    m_x = x;
    m_y = y;
    // The owner has to be set before BuyContainer is asked, since that method reads the vendor
    // from m_owner. The first restocked good is selected before Build so that the first drawing
    // already highlights it.
    SetOwner(vendor);
    if (ContainerItem* stock = BuyContainer(kRestockedLayer); stock != nullptr && stock->m_firstChild != nullptr)
        m_selectedSerial = stock->m_firstChild->Serial();
    Build();
}

// The sell window takes its goods from the list alone, which is moved into entries before Build
// draws them.
ShopGump::ShopGump(int32_t x, int32_t y, WorldObject* vendor, std::vector<ShopListEntry> list)
    : sellMode(true), entries(std::move(list))
{
    m_x = x;
    m_y = y;
    SetOwner(vendor);
    Build();
}

// Shared by both constructors. The texts, the thumb and the bill are made before the final
// Refresh, which writes into the text views.
void ShopGump::Build()
{
    m_debugName = "shop gump";
    int32_t w = 0, h = 0;
    GetGumpSize(sellMode ? kSellArt : kBuyArt, &w, &h);
    // A missing picture reports no size; at least 1 by 1 keeps the window's dimensions and stride
    // valid.
    m_width = std::max(1, w);
    m_height = std::max(1, h);
    m_stride = m_width;
    MakeTexts(this, m_texts);
    m_thumb = new ThumbGump(236, 66, 1, 66 + 188, this, kThumbArt);
    AttachGump(m_thumb, this);
    SetThumbPosition(m_thumb, 0, 1);
    AttachGump(new ButtonGump(232, 48, 251, 61, ButtonGump::kRepeat, 0, ShopScrollUp, 0), this);
    AttachGump(new ButtonGump(234, 192, 252, 206, ButtonGump::kRepeat, 0, ShopScrollDown, 0), this);
    m_bill = new BillGump(m_x + kBillDx, m_y + kBillDy, this, sellMode);
    // The bill is attached without a parent, so it is a window of its own and not a child clipped
    // or moved with the shop. Its position and front order are therefore kept in step by hand in
    // the drag handlers and BringToFront.
    AttachGump(m_bill, nullptr);
    Refresh();
}

ShopGump::~ShopGump()
{
    AllBands().erase(this);
    m_replySent = true;
    // The bill goes with the shop: emptying the stock below must not report each listed good
    // as "removed from shopping list", which after a purchase reads as if it had failed.
    m_lines.clear();
    // The stock is emptied only in buy mode and only while the vendor still has both containers;
    // if either is absent, neither is touched.
    if (!sellMode)
        for (uint8_t layer : {kRestockedLayer, kOneOffLayer})
            if (ContainerItem* stock = BuyContainer(layer); stock != nullptr && BuyContainer(kRestockedLayer) != nullptr &&
                                                            BuyContainer(kOneOffLayer) != nullptr)
                stock->ClearContents();
    // Both links are cut before the delete: m_bill is cleared here and ForgetShop is called on the
    // bill. Otherwise the bill's destructor would find this shop and delete it a second time.
    if (m_bill != nullptr && IsValidObject(m_bill)) {
        BillGump* bill = m_bill;
        m_bill = nullptr;
        bill->ForgetShop();
        delete bill;
    }
}

// Returns the vendor's container on the given layer, or null when the vendor is gone, is not a
// mobile, or wears no container there. The checks come before the casts, which are valid only for
// those types. Callers handle null as an empty stock.
ContainerItem* ShopGump::BuyContainer(uint8_t layer) const
{
    if (m_owner == nullptr || !IsValidObject(m_owner) || !m_owner->IsMobile())
        return nullptr;
    Item* item = static_cast<const Mobile*>(m_owner)->GetLayerItem(layer);
    return item != nullptr && item->IsContainer() ? static_cast<ContainerItem*>(item) : nullptr;
}

// Gives the rows in display order, built afresh on each call. A sell good has a null item and its
// index in entries; a buy good has its item and layer and entry -1. Restocked goods come before
// one-off ones, and firstVisible is an index into this order.
std::vector<ShopGood> ShopGump::Goods() const
{
    std::vector<ShopGood> goods;
    if (sellMode) {
        for (size_t i = 0; i < entries.size(); ++i)
            goods.push_back({nullptr, 0, static_cast<int32_t>(i)});
        return goods;
    }
    for (uint8_t layer : {kRestockedLayer, kOneOffLayer})
        if (ContainerItem* stock = BuyContainer(layer))
            for (Item* item = stock->m_firstChild; item != nullptr; item = static_cast<Item*>(item->m_placedNext))
                goods.push_back({item, layer, -1});
    return goods;
}

// A valid entry index decides first, so sell goods take the list's price; otherwise the item's own
// price is used, and 0 when there is neither.
uint16_t ShopGump::Price(const ShopGood& good) const
{
    if (good.entry >= 0 && good.entry < static_cast<int32_t>(entries.size()))
        return entries[static_cast<size_t>(good.entry)].price;
    return good.item != nullptr ? static_cast<uint16_t>(good.item->m_shopPrice) : 0;
}

std::u16string ShopGump::ListingText(const ShopGood& good) const
{
    uint32_t serial = good.item != nullptr ? good.item->Serial()
                      : good.entry >= 0    ? entries[static_cast<size_t>(good.entry)].serial
                                           : 0;
    std::string name = good.item != nullptr ? good.item->m_shopName
                       : good.entry >= 0    ? entries[static_cast<size_t>(good.entry)].name
                                            : std::string();
    const std::string price = std::to_string(Price(good));
    const bool english = English();
    // A price of 12 gives the tail " at 12gp" in English and " : 12" in other languages.
    const std::u16string tail = Widen((english ? " at " : " : ") + price + (english ? "gp" : ""));
    std::u16string properties = GetObjectProperties().FormatPropertyList(serial);
    // The known properties of the object win over its name. Without them, a name that is just a
    // number is taken as a message number and replaced by the localized text.
    if (!properties.empty())
        return properties + tail;
    int32_t number = 0;
    if (IsMessageNumber(name, number)) {
        WString text;
        GetLocalizedString(text, number, true);
        return std::u16string(text.View()) + tail;
    }
    return Widen(name + " at " + price + "gp");
}

// The amount offered before the bill takes anything off. In buy mode only the restocked container
// is searched, so a one-off good gives 0 here and Refresh sets its amount to 1 itself.
int32_t ShopGump::ListedAmount(uint32_t serial) const
{
    if (sellMode) {
        for (const ShopListEntry& e : entries)
            if (e.serial == serial)
                return e.amount;
        return 0;
    }
    if (ContainerItem* stock = BuyContainer(kRestockedLayer))
        for (Item* item = stock->m_firstChild; item != nullptr; item = static_cast<Item*>(item->m_placedNext))
            if (item->Serial() == serial)
                return item->m_amount;
    return 0;
}

// The pointer leads into m_lines and becomes invalid as soon as a line is added or removed. Null
// means the good is not on the bill.
BillLine* ShopGump::FindLine(uint32_t serial)
{
    for (BillLine& line : m_lines)
        if (line.serial == serial)
            return &line;
    return nullptr;
}

int32_t ShopGump::BillAmount(uint32_t serial) const
{
    for (const BillLine& line : m_lines)
        if (line.serial == serial)
            return line.amount;
    return 0;
}

// Lets callers that hold a plain Gump pass on the player's gold; a gump of another kind, or null,
// is left alone if GumpCast yields null for it.
void SetShopPlayerGold(Gump* gump, uint16_t gold)
{
    if (auto* shop = GumpCast<ShopGump>(gump))
        shop->SetPlayerGold(gold);
}

void ShopGump::SetPlayerGold(uint16_t gold)
{
    playerGold = gold;
    // The gold is printed on the bill and not on the shop, so only the bill is drawn again.
    if (m_bill != nullptr && IsValidObject(m_bill))
        m_bill->Refresh();
}

void ShopGump::Refresh()
{
    // All text views are hidden first, because this drawing may need fewer of them than the last
    // one did.
    for (HtmlGump* text : m_texts)
        text->m_visible = 0;
    const Canvas block = FreshPicture(*this, m_canvas, sellMode ? kSellArt : kBuyArt);
    if (block.pixels == nullptr)
        return;
    // The bands are rebuilt together with the picture, so that GoodAt answers for the rows now on
    // screen.
    std::vector<RowBand>& bands = AllBands()[this];
    bands.clear();
    std::vector<ShopGood> goods = Goods();
    // The first row is drawn at y 66, but its band begins at 58, the list's top edge, so the
    // margin above the row also selects it.
    int32_t y = 66, used = 0, bandTop = kListTop;
    ScreenRect work{kWorkLeft, 60, kWorkRight, kWorkBottom};
    SetBlitTarget(block.pixels, block.width, block.width, block.height);
    for (size_t i = static_cast<size_t>(std::max(0, firstVisible)); i < goods.size() && y <= kWorkBottom; ++i) {
        const ShopGood& good = goods[i];
        // A separator precedes each row except the first shown. Its bar is left out when it would
        // not fit above the bottom, yet y advances all the same.
        if (static_cast<int32_t>(i) != firstVisible) {
            if (y + kSeparator < kWorkBottom)
                DrawThreePieceBar(kWorkLeft, y, kSeparatorArt, block, kWorkRight - kWorkLeft);
            y += kSeparator;
        }
        const uint32_t serial = good.item != nullptr ? good.item->Serial() : entries[static_cast<size_t>(good.entry)].serial;
        const uint16_t graphic = good.item != nullptr ? static_cast<uint16_t>(good.item->m_graphic)
                                                      : entries[static_cast<size_t>(good.entry)].graphic;
        const uint16_t hue = good.item != nullptr ? good.item->m_hue : entries[static_cast<size_t>(good.entry)].hue;
        ArtRecord art = GetArtImage(0x4000 + graphic);
        int32_t aw = 0, ah = 0;
        const bool hasArt = art.bytes != nullptr && GetArtRecordSize(art, aw, ah);
        // A good without art counts as 44 high, so its row keeps the minimum height.
        const int32_t a = hasArt ? ah : kRowMin;
        // Sell rows are matched by index and buy rows by serial, the same two fields Select
        // writes.
        const bool selected = sellMode ? good.entry == m_selectedEntry : serial == m_selectedSerial;
        const int32_t amountColour = selected ? 33 : 543;
        const uint16_t textColour = selected ? kSelectedText : kText;
        const std::u16string text = ListingText(good);
        int32_t t = RowTextHeight(text, 110);
        // Cuts the text to the room left above the bottom edge. At y 190 a text 50 high would end
        // at 242, so it gets 234 - 190 - 2 = 42. A result of 0 or less leaves the row without a
        // text view.
        if (y + t + 2 > kWorkBottom)
            t = kWorkBottom - y - 2;
        const int32_t r = std::max(a, t);
        if (t > 0 && used < 10) {
            HtmlGump* html = m_texts[used++];
            SetHtmlTextAndBounds(html, text, textColour, kWorkLeft + 60, y + 2, 110, t);
            html->m_visible = 1;
        }
        int32_t listed = ListedAmount(serial);
        if (!sellMode && good.layer == kOneOffLayer)
            listed = 1;
        // Shows what is left after the bill: 20 listed with 5 on the bill prints 15. In a row of
        // minimum height at y 66 the number's top is at 66 + 44 - 29 = 81.
        DrawAmount(block, kWorkRight, y + std::max(r, kRowMin) - 29, listed - BillAmount(serial), amountColour);
        if (hasArt) {
            // Art up to 43 high is centred in the minimum row: a picture 30 high at y 66 starts at
            // 66 + (44 - 30) / 2 = 73. Taller art starts at the row's top.
            const int32_t top = a > 43 ? y : y + (kRowMin - a) / 2;
            // A hue past the table draws unhued.
            const int32_t hueIndex = hue == 0 ? -1 : hue < 60001 ? hue - 1 : 1;
            if (hueIndex >= 0 && IsValidHueNumber(hueIndex)) {
                // The hue is a global that the hued span drawing relies on, so the former value is
                // put back for whatever is drawn next.
                int32_t saved = CurrentHue;
                CurrentHue = hueIndex;
                DrawArtImageClipped(SpanHueOpaque, art, work, kWorkLeft, top);
                CurrentHue = saved;
            } else {
                DrawArtImageClipped(SpanCopyOpaque, art, work, kWorkLeft, top);
            }
        }
        y += std::max(r, kRowMin);
        // The separator below belongs to the row above it. A first row of minimum height moves y
        // from 66 to 110, so its band is 58 to 127 and the next starts at 128, where the next row
        // is drawn. The last band is cut just past the list's bottom edge.
        bands.push_back({bandTop, std::min(y + kSeparator, kListBottom + 1), good});
        bandTop = y + kSeparator;
    }
    // Closes the list with a bar under the last row when there is still room for it to begin.
    if (y <= kWorkBottom)
        DrawThreePieceBar(kWorkLeft, y, kSeparatorArt, block, kWorkRight - kWorkLeft);
}

ShopGood ShopGump::GoodAt(int32_t x, int32_t y) const
{
    // A default ShopGood, with no item and a negative entry, is the answer for "no row here";
    // callers test both fields before using it.
    if (!SameRect(x, y, kListLeft, kListTop, kListRight, kListBottom))
        return {};
    auto found = AllBands().find(this);
    if (found == AllBands().end())
        return {};
    for (const RowBand& band : found->second)
        if (y >= band.top && y < band.bottom)
            return band.good;
    return {};
}

void ShopGump::Draw(const ScreenRect& clip) { Gump::Draw(clip); }

bool ShopGump::HitTest(int32_t x, int32_t y)
{
    const uint16_t* block = ImageBlock(0);
    if (x < 0 || y < 0 || x >= GumpBlockWidth(block) || y >= GumpBlockHeight(block))
        return false;
    // A zero pixel is transparent: there the click goes through the window, unless a visible child
    // such as the thumb lies at that point.
    if (GumpBlockPixels(block)[y * m_stride + x] != 0)
        return true;
    return HitsVisibleChild(x, y);
}

void ShopGump::BringToFront(int32_t keepFocus)
{
    // The shop is raised first and the bill after it, so the bill ends up on top of the shop it
    // overlaps. The qualified call runs the base class's version directly, past any override in
    // the bill.
    Gump::BringToFront(keepFocus);
    if (m_bill != nullptr && IsValidObject(m_bill))
        m_bill->Gump::BringToFront(keepFocus);
}

// Remembers the serial and not the item's address, so later use looks the item up again and
// notices when it is gone. The good must be a real one: in buy mode its item is dereferenced.
void ShopGump::Select(const ShopGood& good)
{
    if (sellMode) {
        m_selectedEntry = good.entry;
    } else {
        m_selectedSerial = good.item->Serial();
        m_selectedLayer = good.layer;
    }
}

void ShopGump::OnLeftButtonDown(int32_t x, int32_t y)
{
    BringToFront(0);
    m_pressedOnGood = false;
    m_pressX = x;
    m_pressY = y;
    m_press.Press();
    ShopGood good = GoodAt(x, y);
    if (good.item != nullptr || good.entry >= 0) {
        // The list is drawn again only for a new selection: each press of a double click that
        // buys drew it again unchanged.
        const bool same = sellMode ? good.entry == m_selectedEntry
                                   : good.item->Serial() == m_selectedSerial && good.layer == m_selectedLayer;
        Select(good);
        m_pressedOnGood = true;
        if (!same)
            Refresh();
    }
}

// The coordinates are relative to the window, so moving it by the distance from the press point
// brings that point back under the pointer. A press that began on a good never moves the window.
void ShopGump::OnMouseDrag(int32_t x, int32_t y)
{
    if (m_press.held == 0)
        return;
    // A waiting click survives a wobble of up to 4 pixels on each axis. Beyond that it becomes a
    // drag, so letting go no longer counts as a click.
    if (m_press.clickState == 1 && (std::abs(x - m_pressX) > 4 || std::abs(y - m_pressY) > 4)) {
        m_press.dragging = 1;
        m_press.clickState = 0;
    }
    if (!m_pressedOnGood && (x != m_pressX || y != m_pressY)) {
        MoveGumpBy(this, x - m_pressX, y - m_pressY, 1, nullptr, 1);
        if (m_bill != nullptr && IsValidObject(m_bill))
            MoveGumpTo(m_bill, m_x + kBillDx, m_y + kBillDy, 1, nullptr, 0);
    }
}

void ShopGump::SingleClick()
{
    if (!m_pressedOnGood)
        return;
    // While a target is being asked for, a click on a good for sale answers it with the item. The
    // good is looked up by serial, and if it is gone nothing is answered. In sell mode the click
    // does nothing then.
    if (IsTargetCursorUp()) {
        if (sellMode)
            return;
        Item* item = FindObjectBySerial(m_selectedSerial);
        if (TargetCallback callback = GetTargetCallback(); callback != nullptr && item != nullptr) {
            CommandTarget target;
            target.serial = item->Serial();
            target.object = item;
            callback(&target);
        }
        return;
    }
    uint32_t serial = sellMode && m_selectedEntry >= 0 && m_selectedEntry < static_cast<int32_t>(entries.size())
                          ? entries[static_cast<size_t>(m_selectedEntry)].serial
                          : m_selectedSerial;
    GetObjectProperties().Show(serial, 1, 0);
}

void ShopGump::OnMouseTick()
{
    // The single click acts from here and not on release, because a second press may still turn it
    // into a double click; a button still held does not count either.
    if (m_press.Tick() && m_press.held == 0)
        SingleClick();
}

void ShopGump::OnLeftButtonUp(int32_t, int32_t)
{
    // Shift as the release that completes the double click has it.
    if (m_press.Release() == PressEnd::DoubleClick && m_pressedOnGood)
        AddSelected((platform::CurrentEventModifiers() & platform::kModifierShift) != 0);
    SetCaptureGump(nullptr);
}

void ShopGump::OnRightButtonUp(int32_t, int32_t)
{
    // The mouse capture is given up before the window deletes itself. No member may be touched
    // after the delete, which also takes the bill along.
    SetCaptureGump(nullptr);
    delete this;
}

void ShopGump::OnMouseOver(int32_t x, int32_t y)
{
    SetStandardCursor(0);
    ShopGood good = GoodAt(x, y);
    if (good.item != nullptr)
        GetObjectProperties().Show(good.item->Serial(), 0, 0);
    else if (good.entry >= 0)
        GetObjectProperties().Show(entries[static_cast<size_t>(good.entry)].serial, 0, 0);
    else
        GetObjectProperties().Hide();
}

void ShopGump::OnScroll(int32_t position, int32_t range, Gump*)
{
    const int32_t n = static_cast<int32_t>(Goods().size());
    if (range <= 0 || n <= 0)
        return;
    // Maps the thumb to a row: with 10 goods, position 94 in a range of 188 gives 94 * 10 / 188 =
    // 5. At the far end 10 comes out and is held to 9, the last good.
    firstVisible = std::min(position * n / range, n - 1);
    Refresh();
}

int32_t ShopGump::NextStep()
{
    // The count stops at 100, well past the 50 where StepFor reaches its largest step, so long
    // repeats cannot overflow it.
    m_repeatCount = std::min(m_repeatCount + 1, 100);
    return StepFor(m_repeatCount);
}

void ShopGump::AddSelected(bool shift)
{
    // While the signature is being drawn, double clicks add nothing more to the bill.
    if (m_bill != nullptr && IsValidObject(m_bill) && m_bill->signing)
        return;
    if (sellMode) {
        if (!entries.empty())
            AddSellAmount(m_selectedEntry, NextStep());
    } else if (Item* item = FindObjectBySerial(m_selectedSerial)) {
        // Shift asks for the item's whole amount at once, and AddBuyAmount still limits it to what
        // is listed.
        if (shift)
            AddBuyAmount(m_selectedLayer, m_selectedSerial, item->m_amount);
        else
            AddBuyAmount(m_selectedLayer, m_selectedSerial, NextStep());
    }
    Refresh();
}

void ShopGump::RemoveLineAt(size_t index)
{
    m_lines.erase(m_lines.begin() + static_cast<std::ptrdiff_t>(index));
    if (m_bill != nullptr && IsValidObject(m_bill)) {
        // The first shown line moves to the next line, or the previous one at the end.
        int32_t& first = m_bill->firstShown;
        if (static_cast<int32_t>(index) < first)
            --first;
        first = std::clamp(first, 0, std::max(0, static_cast<int32_t>(m_lines.size()) - 1));
    }
}

// Recomputes the total before the bill is drawn, since the drawing only prints the stored value.
// The shop's own amounts are not redrawn here; AddSelected, ChangeLine and BillClear call its
// Refresh afterwards.
void ShopGump::AfterListChange()
{
    if (m_bill != nullptr && IsValidObject(m_bill)) {
        m_bill->RecomputeTotal();
        m_bill->Refresh();
    }
}

// Adds delta to a good's line, creates the line when there is none, and removes it when nothing is
// left; a negative delta takes away. A restocked good no longer in stock has a limit of 0, so its
// line is removed whatever the delta.
void ShopGump::AddBuyAmount(uint8_t layer, uint32_t serial, int32_t delta)
{
    int32_t limit = 0;
    if (ContainerItem* stock = BuyContainer(layer))
        for (Item* item = stock->m_firstChild; item != nullptr; item = static_cast<Item*>(item->m_placedNext))
            if (item->Serial() == serial)
                limit = item->m_amount;
    // Every line stays within the listed amount, a one-off good within 1. Additions to a line
    // stop at 999, but a new line takes the whole step: Shift puts all of a large stock on it.
    const int32_t cap = layer == kOneOffLayer ? 1 : limit;
    for (size_t i = 0; i < m_lines.size(); ++i) {
        if (m_lines[i].serial != serial)
            continue;
        // A line of 995 with step 10 stops at 999 if that many are listed; a line of 5 with delta
        // -5 reaches 0 and is removed.
        const int32_t amount = std::min({m_lines[i].amount + delta, cap, kMaxBillAmount});
        if (amount > 0)
            m_lines[i].amount = static_cast<uint16_t>(amount);
        else
            RemoveLineAt(i);
        AfterListChange();
        return;
    }
    // A decrease of a good that has no line, or a good with nothing to offer, must not create an
    // empty line.
    if (delta <= 0 || cap <= 0)
        return;
    m_lines.push_back({layer, serial, 0, static_cast<uint16_t>(std::min(delta, cap))});
    AfterListChange();
}

// The sell counterpart of AddBuyAmount: the limit is the amount the server listed for the entry.
// The line keeps the entry's index, which later gives its price and text, while the layer is
// unused and set to 0.
void ShopGump::AddSellAmount(int32_t entry, int32_t delta)
{
    if (entry < 0 || entry >= static_cast<int32_t>(entries.size()))
        return;
    const ShopListEntry& e = entries[static_cast<size_t>(entry)];
    const int32_t cap = e.amount;
    for (size_t i = 0; i < m_lines.size(); ++i) {
        if (m_lines[i].serial != e.serial)
            continue;
        const int32_t amount = std::min({m_lines[i].amount + delta, cap, kMaxBillAmount});
        if (amount > 0)
            m_lines[i].amount = static_cast<uint16_t>(amount);
        else
            RemoveLineAt(i);
        AfterListChange();
        return;
    }
    if (delta <= 0 || cap <= 0)
        return;
    m_lines.push_back({0, e.serial, static_cast<uint16_t>(entry), static_cast<uint16_t>(std::min(delta, cap))});
    AfterListChange();
}

// Brings the bill back in line after a stock item changed. A good that left its container loses
// its line; a restocked good that shrank below the ordered amount has its line cut to what
// remains. One-off goods are not compared by amount.
void ShopGump::OnStockChanged(uint32_t serial)
{
    if (sellMode)
        return;
    for (size_t i = 0; i < m_lines.size(); ++i) {
        BillLine& line = m_lines[i];
        if (line.serial != serial)
            continue;
        Item* item = FindObjectBySerial(serial);
        if (item != nullptr && item->m_parent != nullptr && item->m_parent == BuyContainer(line.layer)) {
            if (line.layer == kRestockedLayer && item->m_amount < line.amount) {
                line.amount = item->m_amount;
                char text[160];
                std::snprintf(text, sizeof text, "%s dropped to quantity (%d).", item->GetTileName().c_str(),
                              item->m_amount);
                ShowSystemMessage(0, 0, text);
                // The line reference is dead once RemoveLineAt has erased it, so the message is
                // written and the amount tested beforehand.
                if (line.amount == 0)
                    RemoveLineAt(i);
                AfterListChange();
            }
        } else {
            RemoveLineAt(i);
            ShowSystemMessage(0, 0, "Item removed from shopping list.");
            AfterListChange();
        }
        // A serial has at most one line, so the search ends here; going on after an erase would
        // also skip a line.
        return;
    }
}

void ShopGump::SendReply()
{
    m_replySent = true;
    // The cast to Item is made only after the owner is known to exist and to be a server object;
    // otherwise the reply carries vendor 0.
    const uint32_t vendor = m_owner != nullptr && IsValidObject(m_owner) && m_owner->IsServerObject()
                                ? static_cast<Item*>(m_owner)->Serial()
                                : 0;
    if (sellMode) {
        std::vector<SellReplyLine> lines;
        for (const BillLine& line : m_lines)
            lines.push_back({line.serial, line.amount});
        SendPacket(BuildSellReply(vendor, lines));
    } else {
        std::vector<BuyReplyLine> lines;
        for (const BillLine& line : m_lines)
            lines.push_back({line.layer, line.serial, line.amount});
        SendPacket(BuildBuyReply(vendor, 2, lines));
    }
}

// --- The bill

BillGump::BillGump(int32_t x, int32_t y, ShopGump* shop, bool sell) : sellMode(sell), m_shop(shop)
{
    m_debugName = "bill gump";
    m_x = x;
    m_y = y;
    int32_t w = 0, h = 0;
    GetGumpSize(sell ? kBillSellArt : kBillBuyArt, &w, &h);
    m_width = std::max(1, w);
    m_height = std::max(1, h);
    m_stride = m_width;
    MakeTexts(this, m_texts);
    thumb = new ThumbGump(236, 66, 1, 66 + 154, this, kThumbArt);
    AttachGump(thumb, this);
    SetThumbPosition(thumb, 0, 1);
    AttachGump(new ButtonGump(232, 50, 251, 62, ButtonGump::kRepeat, 0, BillScrollUp, 0), this);
    AttachGump(new ButtonGump(232, 156, 251, 171, ButtonGump::kRepeat, 0, BillScrollDown, 0), this);
    AttachGump(new ButtonGump(34, 196, 54, 218, ButtonGump::kClick, 0, BillAccept, 0), this);
    AttachGump(new ButtonGump(207, 200, 223, 215, ButtonGump::kClick, 0, BillClear, 0), this);
    // The total is computed before the first drawing, which prints it; both read the shop given in
    // the initializer list.
    RecomputeTotal();
    Refresh();
}

BillGump::~BillGump()
{
    if (m_shop != nullptr && IsValidObject(m_shop)) {
        // The mirror of the shop's destructor: both links are cut before the shop is deleted, so
        // whichever window closes first, each is destroyed once.
        ShopGump* shop = m_shop;
        m_shop = nullptr;
        shop->ForgetBill();
        delete shop;
    }
}

// Sums price times amount over the lines: 40 pieces at 25 add 1000. The price is looked up by
// entry index when selling and by serial in the line's layer when buying; a good not found there
// adds nothing.
void BillGump::RecomputeTotal()
{
    total = 0;
    if (m_shop == nullptr)
        return;
    for (const BillLine& line : m_shop->Lines()) {
        int32_t price = 0;
        if (sellMode) {
            if (line.entry < m_shop->entries.size())
                price = m_shop->entries[line.entry].price;
        } else if (ContainerItem* stock = m_shop->BuyContainer(line.layer)) {
            for (Item* item = stock->m_firstChild; item != nullptr; item = static_cast<Item*>(item->m_placedNext))
                if (item->Serial() == line.serial)
                    price = static_cast<int32_t>(item->m_shopPrice);
        }
        total += price * line.amount;
    }
}

void BillGump::Refresh()
{
    for (HtmlGump* text : m_texts)
        text->m_visible = 0;
    const Canvas block = FreshPicture(*this, m_canvas, sellMode ? kBillSellArt : kBillBuyArt);
    if (block.pixels == nullptr || m_shop == nullptr || !IsValidObject(m_shop))
        return;
    const std::vector<BillLine>& lines = m_shop->Lines();
    // Holds the first shown line inside the list, or at 0 when it is empty. PlaceLineButtons
    // starts from the same index, so this must come before it.
    firstShown = std::clamp(firstShown, 0, std::max(0, static_cast<int32_t>(lines.size()) - 1));
    int32_t y = 68, used = 0;
    // With 35 pixels a line the rows start at y 68, 103 and 138; the next would be at 173, so
    // three lines fit.
    for (size_t i = static_cast<size_t>(firstShown); i < lines.size() && y <= 154; ++i) {
        const BillLine& line = lines[i];
        DrawAmount(block, 19 + 25, y + 4, line.amount, 543, 19);
        if (used < 10) {
            ShopGood good;
            if (sellMode) {
                good.entry = line.entry;
            } else {
                // The item is looked up anew on each drawing. When it no longer exists the row
                // keeps its amount but shows an empty text.
                good.item = FindObjectBySerial(line.serial);
                good.layer = line.layer;
            }
            HtmlGump* html = m_texts[used++];
            SetHtmlTextAndBounds(html, good.item != nullptr || good.entry >= 0 ? m_shop->ListingText(good) : u"", kText,
                                 54, y, 130, 35);
            html->m_visible = 1;
        }
        y += kBillLineHeight;
    }
    if (sellMode) {
        DrawAmount(block, 188 + 60, 172, total, 902, 188);
    } else {
        DrawAmount(block, 70 + 60, 171, total, 902, 70);
        DrawAmount(block, 188 + 60, 171, m_shop->playerGold, 902, 188);
    }
    PlaceLineButtons();
}

// Keeps one plus and minus pair per serial and reuses it on later drawings. Pairs without a shown
// line are hidden and not deleted, which matters because pressing minus can lead here from within
// that very button's handler.
void BillGump::PlaceLineButtons()
{
    const std::vector<BillLine>& lines = m_shop->Lines();
    for (LineButtons& buttons : m_lineButtons) {
        buttons.plus->m_visible = 0;
        buttons.minus->m_visible = 0;
    }
    for (size_t i = static_cast<size_t>(firstShown), k = 0; i < lines.size(); ++i, ++k) {
        auto found = std::find_if(m_lineButtons.begin(), m_lineButtons.end(),
                                  [&](const LineButtons& b) { return b.serial == lines[i].serial; });
        if (found == m_lineButtons.end()) {
            LineButtons made;
            made.serial = lines[i].serial;
            made.plus = new ButtonGump(201, 0, ButtonGump::kRepeat, 0, BillLineIncrease, kPlusArt, kPlusArt, 0);
            made.minus = new ButtonGump(221, 0, ButtonGump::kRepeat, 0, BillLineDecrease, kMinusArt, kMinusArt, 0);
            for (ButtonGump* b : {made.plus, made.minus}) {
                // The button carries the serial as its id, and ChangeLine converts it back to
                // unsigned to find the line.
                b->buttonId = static_cast<int32_t>(made.serial);
                b->hasButtonId = 1;
                AttachGump(b, this);
            }
            m_lineButtons.push_back(made);
            // Adding to the vector can move its elements, so the iterator is taken again.
            found = m_lineButtons.end() - 1;
        }
        // Visible pairs sit at y 76, 111 and 146. The next would be at 181, below 154, and is
        // hidden.
        const int32_t y = 76 + kBillLineHeight * static_cast<int32_t>(k);
        for (ButtonGump* b : {found->plus, found->minus}) {
            b->m_y = y;
            b->m_visible = y <= 154 ? 1 : 0;
            if (y <= 154) {
                int32_t w = 0, h = 0;
                GetGumpSize(b == found->plus ? kPlusArt : kMinusArt, &w, &h);
                // The button's height is cut at the list's end: at y 146 only 154 - 146 = 8 of up
                // to 17 pixels remain.
                b->m_height = std::min({17, 154 - y, std::max(1, h)});
            }
        }
    }
}

void BillGump::Draw(const ScreenRect& clip)
{
    if (m_visible == 0)
        return;
    int32_t sx = 0, sy = 0;
    GumpToScreen(this, sx, sy);
    const uint16_t* block = ImageBlock(0);
    Gump* saved = m_firstChild;
    // The own image, then the thumb; the other children only inside the list area.
    Gump* children = m_firstChild;
    // The child list is taken off for the moment so that the base Draw paints only the window's
    // own picture. Both ends must be put back afterwards, or the bill would lose its buttons and
    // texts.
    m_firstChild = nullptr;
    Gump* last = m_lastChild;
    m_lastChild = nullptr;
    Gump::Draw(clip);
    m_firstChild = children;
    m_lastChild = last;
    (void)block;
    (void)saved;
    ScreenRect list{sx + kBillLeft, sy + kBillTop, sx + kBillRight, sy + kBillBottom}, inside{};
    const bool any = ClipRect(clip, list, inside);
    // Goes from the last child back to the first. The thumb gets the full clip because it lies
    // partly outside the list area, to which the other children are cut.
    for (Gump* child = m_lastChild; child != nullptr && IsValidObject(child); child = child->m_prev) {
        if (child == thumb)
            child->Draw(clip);
        else if (any)
            child->Draw(inside);
    }
}

bool BillGump::HitTest(int32_t x, int32_t y)
{
    const uint16_t* block = ImageBlock(0);
    if (x < 0 || y < 0 || x >= GumpBlockWidth(block) || y >= GumpBlockHeight(block))
        return false;
    if (GumpBlockPixels(block)[y * m_stride + x] != 0)
        return true;
    return HitsVisibleChild(x, y);
}

// Returns the serial of the bill line at the point, or 0 for none. The first shown line covers y
// 68 to 102, the next 103 to 137, matching the rows Refresh draws.
uint32_t BillGump::LineAt(int32_t x, int32_t y) const
{
    if (m_shop == nullptr || x <= 19 || x >= 241)
        return 0;
    const std::vector<BillLine>& lines = m_shop->Lines();
    int32_t top = 68;
    for (size_t i = static_cast<size_t>(firstShown); i < lines.size(); ++i) {
        if (y >= top && y < top + kBillLineHeight)
            return lines[i].serial;
        top += kBillLineHeight;
    }
    return 0;
}

void BillGump::OnLeftButtonDown(int32_t x, int32_t y)
{
    // Raising the shop raises the bill after it, so a click on the bill brings both windows
    // forward.
    if (m_shop != nullptr && IsValidObject(m_shop))
        m_shop->BringToFront(0);
    m_pressX = x;
    m_pressY = y;
    m_press.Press();
}

void BillGump::OnLeftButtonUp(int32_t, int32_t)
{
    m_press.Release();
    SetCaptureGump(nullptr);
}

void BillGump::OnRightButtonUp(int32_t, int32_t)
{
    SetCaptureGump(nullptr);
    delete this;
}

void BillGump::OnMouseOver(int32_t x, int32_t y)
{
    SetStandardCursor(0);
    if (uint32_t serial = LineAt(x, y))
        GetObjectProperties().Show(serial, 0, 0);
    else
        GetObjectProperties().Hide();
}

void BillGump::OnMouseDrag(int32_t x, int32_t y)
{
    if (m_press.held == 0)
        return;
    if (m_press.clickState == 1 && (std::abs(x - m_pressX) > 4 || std::abs(y - m_pressY) > 4)) {
        m_press.dragging = 1;
        m_press.clickState = 0;
    }
    if (x != m_pressX || y != m_pressY) {
        MoveGumpBy(this, x - m_pressX, y - m_pressY, 1, nullptr, 1);
        // The offset is taken off again here: a bill moved to 270, 314 puts the shop at 100, 100.
        if (m_shop != nullptr && IsValidObject(m_shop))
            MoveGumpTo(m_shop, m_x - kBillDx, m_y - kBillDy, 1, nullptr, 0);
    }
}

void BillGump::OnMouseTick()
{
    if (!m_press.Tick() || m_press.held != 0)
        return;
    if (uint32_t serial = LineAt(m_pressX, m_pressY))
        GetObjectProperties().Show(serial, 1, 0);
}

void BillGump::OnScroll(int32_t position, int32_t range, Gump*)
{
    if (m_shop == nullptr || range <= 0)
        return;
    const int32_t n = static_cast<int32_t>(m_shop->Lines().size());
    if (n <= 0)
        return;
    firstShown = std::min(position * n / range, n - 1);
    Refresh();
}

// Draws the signature a little further on each call while signing is set, and sends the reply once
// it is complete.
void BillGump::Update()
{
    if (!signing)
        return;
    // A player without a name signs "NoName"; the name itself stays as it is.
    std::string name = GetCharacterName();
    if (name.empty())
        name = "NoName";
    int32_t tw = 0, th = 0, baseline = 0;
    GetAsciiTextExtent(kSignatureFont, name.c_str(), &tw, &th, &baseline);
    // The signature is at most 124 pixels wide and grows by 6 per call. A name 50 wide gives w 52:
    // eight calls reach 48, and the ninth wants 54, is held to 52 and finishes. The widest
    // signature takes 21 calls.
    const int32_t w = std::min(tw + 2, 124);
    const int32_t wanted = signatureWidth + 6;
    signatureWidth = std::min(wanted, w);
    if (w > 0 && th > 0) {
        PixelBlock scratch(static_cast<uint16_t>(w), static_cast<uint16_t>(th));
        ScreenRect clip{0, 0, w, th};
        DrawAsciiText(0, baseline, kSignatureFont, 902, name.c_str(), scratch.pixels.data(), w, clip);
        uint16_t* pixels = GumpBlockPixels(ImageBlock(0));
        const int32_t bw = GumpBlockWidth(ImageBlock(0)), bh = GumpBlockHeight(ImageBlock(0));
        for (int32_t row = 0; row < th && pixels != nullptr; ++row)
            for (int32_t col = 0; col < signatureWidth; ++col) {
                const uint16_t p = scratch.pixels[static_cast<size_t>(row) * w + col];
                if (p != 0 && 72 + col < bw && 194 + row < bh)
                    pixels[(194 + row) * m_stride + 72 + col] = p;
            }
    }
    if (wanted >= w) {
        // Signing is switched off before the reply goes out, so later calls return at once and one
        // acceptance sends one reply.
        signing = false;
        if (m_shop != nullptr && IsValidObject(m_shop))
            m_shop->SendReply();
    }
}

// --- The buttons

namespace {
ShopGump* ShopOf(Gump* gump) { return GumpCast<ShopGump>(gump); }
BillGump* BillOf(Gump* gump) { return GumpCast<BillGump>(gump); }
} // namespace

void ShopScrollUp(Gump* gump)
{
    ShopGump* shop = ShopOf(gump);
    if (shop == nullptr || shop->firstVisible <= 0)
        return;
    --shop->firstVisible;
    shop->Refresh();
}

void ShopScrollDown(Gump* gump)
{
    ShopGump* shop = ShopOf(gump);
    // Stops when the last good is already the first shown, so the list never scrolls to an empty
    // view.
    if (shop == nullptr || shop->firstVisible + 1 >= static_cast<int32_t>(shop->Goods().size()))
        return;
    ++shop->firstVisible;
    shop->Refresh();
}

void BillScrollUp(Gump* gump)
{
    BillGump* bill = BillOf(gump);
    if (bill == nullptr || bill->signing || bill->firstShown <= 0 || bill->Shop() == nullptr)
        return;
    --bill->firstShown;
    bill->Refresh();
    // The buttons move the list without the thumb, so the thumb is set to the new line out of the
    // current number of lines.
    SetThumbPosition(bill->thumb, bill->firstShown, static_cast<int32_t>(bill->Shop()->Lines().size()));
}

void BillScrollDown(Gump* gump)
{
    BillGump* bill = BillOf(gump);
    if (bill == nullptr || bill->signing || bill->Shop() == nullptr ||
        bill->firstShown + 1 >= static_cast<int32_t>(bill->Shop()->Lines().size()))
        return;
    ++bill->firstShown;
    bill->Refresh();
    SetThumbPosition(bill->thumb, bill->firstShown, static_cast<int32_t>(bill->Shop()->Lines().size()));
}

namespace {
// Common to plus and minus; sign gives the direction. The step grows with the bill's own repeat
// count, so the 20th repeat changes the line by 5 up or down.
void ChangeLine(Gump* gump, int32_t sign)
{
    BillGump* bill = BillOf(gump);
    if (bill == nullptr || bill->signing || bill->Shop() == nullptr || !IsValidObject(bill->Shop()))
        return;
    ShopGump* shop = bill->Shop();
    const uint32_t serial = static_cast<uint32_t>(bill->m_lastButtonId);
    BillLine* line = shop->FindLine(serial);
    if (line == nullptr)
        return;
    bill->m_repeatCount = std::min(bill->m_repeatCount + 1, 100);
    const int32_t step = sign * StepFor(bill->m_repeatCount);
    // Entry and layer are passed by value, which is needed because the call may erase the line.
    // The pointer must not be used after it.
    if (shop->sellMode)
        shop->AddSellAmount(line->entry, step);
    else
        shop->AddBuyAmount(line->layer, serial, step);
    shop->Refresh();
}
} // namespace

void BillLineIncrease(Gump* bill) { ChangeLine(bill, 1); }
void BillLineDecrease(Gump* bill) { ChangeLine(bill, -1); }

void BillAccept(Gump* gump)
{
    BillGump* bill = BillOf(gump);
    if (bill == nullptr || bill->signing)
        return;
    // Accepting sends nothing yet: it only starts the signature from width 0, and Update sends the
    // reply when it is finished.
    bill->signing = true;
    bill->signatureWidth = 0;
}

void BillClear(Gump* gump)
{
    BillGump* bill = BillOf(gump);
    if (bill == nullptr || bill->Shop() == nullptr || !IsValidObject(bill->Shop()))
        return;
    ShopGump* shop = bill->Shop();
    while (!shop->Lines().empty()) {
        // A copy and not a reference, because taking the full amount away erases the line while
        // its serial is still needed for the test below.
        const BillLine line = shop->Lines().front();
        if (shop->sellMode)
            shop->AddSellAmount(line.entry, -static_cast<int32_t>(line.amount));
        else
            shop->AddBuyAmount(line.layer, line.serial, -static_cast<int32_t>(line.amount));
        if (!shop->Lines().empty() && shop->Lines().front().serial == line.serial)
            break; // a line that would not go (its container went): stop rather than spin
    }
    shop->Refresh();
    SetThumbPosition(bill->thumb, 0, 1);
}
