// The bill beside a shop window: the shopping list the shop owns, shown line by line with its
// plus and minus buttons, the total, and the signature that sends the list; the bill's buttons.
#include "gumps/interaction/ShopGump.h"
#include "gumps/interaction/ShopArt.h"

#include "core/Config.h"
#include "core/Memory.h"
#include "core/WString.h"
#include "graphics/AsciiFonts.h"
#include "graphics/GumpArt.h"
#include "graphics/Spans.h"
#include "platform/Platform.h"
#include "services/Html.h"
#include "ui/Controls.h"
#include "ui/Cursor.h"
#include "ui/GumpManager.h"
#include "ui/MouseInput.h"
#include "ui/WindowServices.h"
#include "world/Mobile.h"
#include "world/WorldLists.h"

#include <algorithm>

using namespace shop_art;

// Shows a shop's list as a bill and turns clicks on it into changes of that list. The bill stores
// no lines: it reads them from the shop, and its button callbacks change them through the shop.
// Refresh draws the picture from the first shown line on and then places the line buttons; it
// prints the stored total, so RecomputeTotal has to run first. BillAccept only starts the
// signature, which Update draws step by step before the shop sends its reply. The two windows are
// raised and dragged together, and deleting the bill deletes the shop.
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
    RecomputeTotal();
    Refresh();
}

BillGump::~BillGump()
{
    // The link is cut on both sides before the delete, because this bill is already being
    // destroyed and must not be reached again through the shop.
    if (m_shop != nullptr && IsValidObject(m_shop)) {
        ShopGump* shop = m_shop;
        m_shop = nullptr;
        shop->ForgetBill();
        delete shop;
    }
}

void BillGump::RecomputeTotal()
{
    // The sum is built afresh each time. A line whose entry or stock item cannot be found keeps
    // price 0 and adds nothing; 3 pieces at 12 and 2 at 5 give 46.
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
    // All texts are hidden first, so rows that the list no longer fills do not keep their old
    // words.
    for (HtmlGump* text : m_texts)
        text->m_visible = 0;
    PixelBlock block = Background(sellMode ? kBillSellArt : kBillBuyArt);
    if (m_shop == nullptr || !IsValidObject(m_shop)) {
        StoreBlock(*this, block);
        return;
    }
    const std::vector<BillLine>& lines = m_shop->Lines();
    // The list may have shrunk since the last scroll: with 3 lines the first shown is at most 2,
    // and an empty list gives 0.
    firstShown = std::clamp(firstShown, 0, std::max(0, static_cast<int32_t>(lines.size()) - 1));
    int32_t y = 68, used = 0;
    for (size_t i = static_cast<size_t>(firstShown); i < lines.size() && y <= 154; ++i) {
        const BillLine& line = lines[i];
        DrawAmount(block, 19 + 25, y + 4, line.amount, 543, 19);
        // Text gumps are handed out in order from the top row, and at most ten are used.
        if (used < 10) {
            ShopGood good;
            if (sellMode) {
                good.entry = line.entry;
            } else {
                good.item = FindObjectBySerial(line.serial);
                good.layer = line.layer;
            }
            HtmlGump* html = m_texts[used++];
            SetHtmlBounds(html, 54, y, 130, 35);
            // A bought item that is no longer in the world leaves its row blank, though the amount
            // is still drawn.
            SetHtmlText(html, good.item != nullptr || good.entry >= 0 ? m_shop->ListingText(good) : u"", kText);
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
    StoreBlock(*this, block);
    PlaceLineButtons();
}

// Keeps one pair of buttons per line serial and reuses it, so a button being held down outlives a
// refresh. The pairs are only moved, shown or hidden here.
void BillGump::PlaceLineButtons()
{
    const std::vector<BillLine>& lines = m_shop->Lines();
    // Hiding every pair first takes care of lines that were removed or scrolled above the first
    // shown one; the loop below shows the rest again.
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
                // The button carries the line's serial as its id, which is how ChangeLine can find
                // the line from the last button pressed.
                b->buttonId = static_cast<int32_t>(made.serial);
                b->hasButtonId = 1;
                AttachGump(b, this);
            }
            m_lineButtons.push_back(made);
            // push_back may move the vector's storage, so the iterator is taken again.
            found = m_lineButtons.end() - 1;
        }
        const int32_t y = 76 + kBillLineHeight * static_cast<int32_t>(k);
        for (ButtonGump* b : {found->plus, found->minus}) {
            b->m_y = y;
            b->m_visible = y <= 154 ? 1 : 0;
            if (y <= 154) {
                int32_t w = 0, h = 0;
                GetGumpSize(b == found->plus ? kPlusArt : kMinusArt, &w, &h);
                // The height is cut at the list's lower edge, 154: a button at 150 is 4 pixels
                // high, and none is higher than 17.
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
    // With the child list detached, the base Draw paints only the bill's own image; the list must
    // be put back before the children are drawn below.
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
    // Children are drawn from last to first. The thumb gets the full clip, while the others are
    // cut to the list area and skipped when none of it is in the clip.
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
    // The bounds are checked first because the coordinates index the pixels directly. A pixel of 0
    // is see-through, so there only a visible child can be hit.
    if (x < 0 || y < 0 || x >= GumpBlockWidth(block) || y >= GumpBlockHeight(block))
        return false;
    if (GumpBlockPixels(block)[y * m_stride + x] != 0)
        return true;
    return HitsVisibleChild(x, y);
}

// Walks the rows from the same top, 68, and with the same height as Refresh, so the two must
// change together. Returns 0 when no line is there, which the callers take as nothing to show.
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
    // The destructor closes the shop as well, so nothing may use the bill after this.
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
    // Up to 4 pixels of movement on either axis still count as a click; the fifth makes it a drag.
    if (m_press.clickState == 1 && (std::abs(x - m_pressX) > 4 || std::abs(y - m_pressY) > 4)) {
        m_press.dragging = 1;
        m_press.clickState = 0;
    }
    if (x != m_pressX || y != m_pressY) {
        // The coordinates are relative to the bill, so the press point stays fixed and the
        // difference is the distance still to move.
        MoveGumpBy(this, x - m_pressX, y - m_pressY, 1, nullptr, 1);
        // The shop is placed from the bill's resulting position rather than moved by the same
        // amount, which keeps the gap between them constant.
        if (m_shop != nullptr && IsValidObject(m_shop))
            MoveGumpTo(m_shop, m_x - kBillDx, m_y - kBillDy, 1, nullptr, 0);
    }
}

void BillGump::OnMouseTick()
{
    if (!m_press.Tick() || m_press.held != 0)
        return;
    // Uses the press point, not the present mouse position, so the line clicked is the one shown.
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
    // Scales the thumb to a line: 50 of 100 with 8 lines gives 4. The far end would give 8, one
    // past the last, and is held at 7.
    firstShown = std::min(position * n / range, n - 1);
    Refresh();
}

// Each call uncovers 6 more pixel columns of the signature. One 40 wide shows 6, 12 and so on to
// 36, and the seventh call reaches 40 and sends the list.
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
    const int32_t w = std::min(tw + 2, 124);
    const int32_t wanted = signatureWidth + 6;
    signatureWidth = std::min(wanted, w);
    if (w > 0 && th > 0) {
        // The name is drawn whole into a scratch block, of which only the uncovered columns are
        // copied; pixels of 0 are skipped so the bill's paper shows through.
        PixelBlock scratch(static_cast<uint16_t>(w), static_cast<uint16_t>(th));
        ScreenRect clip{0, 0, w, th};
        DrawAsciiText(0, baseline, kSignatureFont, 902, name.c_str(), scratch.pixels.data(), w, clip);
        // The strokes go straight into the stored picture, so a Refresh, which stores a new one,
        // wipes them.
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
        // Cleared before the reply, so a later Update does not send the list again.
        signing = false;
        if (m_shop != nullptr && IsValidObject(m_shop))
            m_shop->SendReply();
    }
}
// --- The buttons

namespace {
BillGump* BillOf(Gump* gump) { return GumpCast<BillGump>(gump); }
} // namespace

void BillScrollUp(Gump* gump)
{
    BillGump* bill = BillOf(gump);
    if (bill == nullptr || bill->signing || bill->firstShown <= 0 || bill->Shop() == nullptr)
        return;
    --bill->firstShown;
    bill->Refresh();
    SetThumbPosition(bill->thumb, bill->firstShown, static_cast<int32_t>(bill->Shop()->Lines().size()));
}

void BillScrollDown(Gump* gump)
{
    BillGump* bill = BillOf(gump);
    // Scrolling stops when the last line is at the top, so 3 lines allow 0, 1 and 2.
    if (bill == nullptr || bill->signing || bill->Shop() == nullptr ||
        bill->firstShown + 1 >= static_cast<int32_t>(bill->Shop()->Lines().size()))
        return;
    ++bill->firstShown;
    bill->Refresh();
    SetThumbPosition(bill->thumb, bill->firstShown, static_cast<int32_t>(bill->Shop()->Lines().size()));
}

namespace {
// Shared by plus and minus, with sign giving the direction. The shop owns the amounts, so the
// change and the redraw both go through it.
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
    // The count grows with each repeat up to 100 and StepFor derives the step from it, so the step
    // can depend on how long the button is held.
    bill->m_repeatCount = std::min(bill->m_repeatCount + 1, 100);
    const int32_t step = sign * StepFor(bill->m_repeatCount);
    if (shop->sellMode)
        shop->AddSellAmount(line->entry, step);
    else
        shop->AddBuyAmount(line->layer, serial, step);
    shop->Refresh();
}
} // namespace

void BillLineIncrease(Gump* bill) { ChangeLine(bill, 1); }
void BillLineDecrease(Gump* bill) { ChangeLine(bill, -1); }

// Nothing is sent here: Update sends the list once the signature is complete. A second click while
// signing is ignored and does not restart it.
void BillAccept(Gump* gump)
{
    BillGump* bill = BillOf(gump);
    if (bill == nullptr || bill->signing)
        return;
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
        // A copy, because taking the whole amount away can remove the line from the list, and its
        // serial is still compared afterwards.
        const BillLine line = shop->Lines().front();
        if (shop->sellMode)
            shop->AddSellAmount(line.entry, -static_cast<int32_t>(line.amount));
        else
            shop->AddBuyAmount(line.layer, line.serial, -static_cast<int32_t>(line.amount));
        if (!shop->Lines().empty() && shop->Lines().front().serial == line.serial)
            break; // a line that would not go (its container went): stop rather than spin
    }
    shop->Refresh();
    // Position 0 in a range of 1 is the thumb's starting state, as the constructor sets it.
    SetThumbPosition(bill->thumb, 0, 1);
}
