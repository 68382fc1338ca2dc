// Buying from and selling to a vendor: the shop window lists the goods (buy: the items of the
// vendor's two buy containers, layer 0x1A restocked and layer 0x1B sold once, priced by 0x74;
// sell: the entries of 0x9E), and the bill beside it holds the shopping list the player builds
// with double clicks and the plus and minus buttons. The bill's accept button signs the bill with
// the player's name, frame by frame, and then sends the buy reply 0x3B or the sell reply 0x9F.
// Shop and bill move together; the shop owns the list. Main thread only.
#pragma once

#include "ui/Gump.h"
#include "ui/WindowPress.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

class BillGump;
class ButtonGump;
class ContainerItem;
class HtmlGump;
class Item;
class ThumbGump;

inline constexpr uint8_t kRestockedLayer = 0x1A;
inline constexpr uint8_t kOneOffLayer = 0x1B;
inline constexpr int32_t kMaxBillAmount = 999;

struct ShopListEntry {
    uint32_t serial = 0;
    uint16_t graphic = 0;
    uint16_t hue = 0;
    uint16_t amount = 0;
    uint16_t price = 0;
    std::string name;
};

struct BillLine {
    uint8_t layer = 0;
    uint32_t serial = 0;
    uint16_t entry = 0; // sell mode: the index into the entries
    uint16_t amount = 0;
};

// A good of the list: a buy item with the container it lies in, or a sell entry.
struct ShopGood {
    Item* item = nullptr;
    uint8_t layer = 0;
    int32_t entry = -1;
};

// The background art a window's picture was last set back to, and its size.
struct ShopCanvas {
    int32_t art = -1;
    int32_t width = 0;
    int32_t height = 0;
};

class ShopGump : public Gump {
public:
    // Buy mode over the vendor's two buy containers.
    ShopGump(int32_t x, int32_t y, WorldObject* vendor);
    // Sell mode over the entries (copied).
    ShopGump(int32_t x, int32_t y, WorldObject* vendor, std::vector<ShopListEntry> entries);
    ~ShopGump() override;

    void BringToFront(int32_t keepFocus) override;
    void Draw(const ScreenRect& clip) override;
    bool HitTest(int32_t x, int32_t y) override;
    void OnLeftButtonDown(int32_t x, int32_t y) override;
    void OnLeftButtonUp(int32_t x, int32_t y) override;
    void OnRightButtonUp(int32_t x, int32_t y) override;
    void OnMouseOver(int32_t x, int32_t y) override;
    void OnMouseDrag(int32_t x, int32_t y) override;
    void OnMouseTick() override;
    void OnScroll(int32_t position, int32_t range, Gump* source) override;
    bool AcceptsDrop() override { return true; }
    static constexpr GumpKind kKind = GumpKind::Shop;
    GumpKind Kind() const override { return kKind; }
    bool ClosesForHouseDesign() const override { return true; }
    OwnerView ShowsOwnerAs() const override { return OwnerView::Shop; }

    void Refresh();
    void OnStockChanged(uint32_t serial);
    int32_t ListedAmount(uint32_t serial) const;
    int32_t BillAmount(uint32_t serial) const;
    void AddBuyAmount(uint8_t layer, uint32_t serial, int32_t delta);
    void AddSellAmount(int32_t entry, int32_t delta);
    void AddSelected(bool shift);
    void SendReply();
    // The player's gold the buy bill shows (the status packet passes it on).
    void SetPlayerGold(uint16_t gold);

    // The goods in list order (buy: the restocked container's items, then the one-off ones).
    std::vector<ShopGood> Goods() const;
    ContainerItem* BuyContainer(uint8_t layer) const;
    // The listing text of a good: its property text, its numbered message or its name, with the
    // price ("at ... gp" in English, ": ..." otherwise).
    std::u16string ListingText(const ShopGood& good) const;
    uint16_t Price(const ShopGood& good) const;
    // The good under a point of the list, or none (its entry -1 and item null).
    ShopGood GoodAt(int32_t x, int32_t y) const;
    // The line of a serial, or null.
    BillLine* FindLine(uint32_t serial);
    const std::vector<BillLine>& Lines() const { return m_lines; }
    BillGump* Bill() const { return m_bill; }
    void ForgetBill() { m_bill = nullptr; }
    void ClearReplySent() { m_replySent = false; }

    bool sellMode = false;
    uint16_t playerGold = 0;
    std::vector<ShopListEntry> entries;
    int32_t firstVisible = 0; // index into Goods()

private:
    void Build();
    void Select(const ShopGood& good);
    void RemoveLineAt(size_t index);
    void AfterListChange();
    void SingleClick();
    int32_t NextStep();

    std::vector<BillLine> m_lines;
    BillGump* m_bill = nullptr;
    ThumbGump* m_thumb = nullptr;
    HtmlGump* m_texts[10] = {};
    uint32_t m_selectedSerial = 0;
    uint8_t m_selectedLayer = kRestockedLayer;
    int32_t m_selectedEntry = 0;
    bool m_pressedOnGood = false;
    bool m_replySent = false;
    WindowPress m_press;
    ShopCanvas m_canvas;
    friend class BillGump;
};

class BillGump : public Gump {
public:
    BillGump(int32_t x, int32_t y, ShopGump* shop, bool sell);
    ~BillGump() override;

    void Draw(const ScreenRect& clip) override;
    bool HitTest(int32_t x, int32_t y) override;
    void OnLeftButtonDown(int32_t x, int32_t y) override;
    void OnLeftButtonUp(int32_t x, int32_t y) override;
    void OnRightButtonUp(int32_t x, int32_t y) override;
    void OnMouseOver(int32_t x, int32_t y) override;
    void OnMouseDrag(int32_t x, int32_t y) override;
    void OnMouseTick() override;
    void OnScroll(int32_t position, int32_t range, Gump* source) override;
    // One step of the signature while signing.
    void Update() override;
    bool AcceptsDrop() override { return true; }
    static constexpr GumpKind kKind = GumpKind::Bill;
    GumpKind Kind() const override { return kKind; }
    bool ClosesForHouseDesign() const override { return true; }

    void Refresh();
    void RecomputeTotal();
    // The serial of the line under a point, or 0.
    uint32_t LineAt(int32_t x, int32_t y) const;
    ShopGump* Shop() const { return m_shop; }
    void ForgetShop() { m_shop = nullptr; }

    bool sellMode = false;
    bool signing = false;
    int32_t total = 0;
    int32_t signatureWidth = 0;
    int32_t firstShown = 0; // index into the shop's lines
    ThumbGump* thumb = nullptr;

private:
    void PlaceLineButtons();

    ShopGump* m_shop = nullptr;
    HtmlGump* m_texts[10] = {};
    struct LineButtons {
        uint32_t serial = 0;
        ButtonGump* plus = nullptr;
        ButtonGump* minus = nullptr;
    };
    std::vector<LineButtons> m_lineButtons;
    WindowPress m_press;
    ShopCanvas m_canvas;
};

// The buttons of the shop and the bill.
void ShopScrollUp(Gump* shop);
void ShopScrollDown(Gump* shop);
void BillScrollUp(Gump* bill);
void BillScrollDown(Gump* bill);
void BillLineIncrease(Gump* bill);
void BillLineDecrease(Gump* bill);
void BillAccept(Gump* bill);
void BillClear(Gump* bill);

// The shop of a vendor, or null.
ShopGump* FindShopOf(const WorldObject* vendor);
// 0x9E: the sell list of a vendor.
void HandleSellList(std::span<const uint8_t> packet);
// 0x3B: flag 1 refreshes the vendor's shops, flag 0 closes them with their bills.
void HandleShopDone(std::span<const uint8_t> packet);
