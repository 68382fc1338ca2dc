// The shop and its bill over a vendor with both buy containers, on a headless screen with the
// demo overlay art: the listing texts, what the shopping list takes and refuses, the growing
// steps, the stock changing under the bill, the signature and the pictures of the list.
#include "OverheadFixture.h"

#include "core/Config.h"
#include "core/LocalizedText.h"
#include "fixtures/ArtWriters.h"
#include "fixtures/FontWriters.h"
#include "fixtures/GraphicsWriters.h"
#include "fixtures/OverlayArt.h"
#include "fixtures/SentPackets.h"
#include "fixtures/TextWriters.h"
#include "graphics/AsciiFonts.h"
#include "graphics/Hues.h"
#include "graphics/KeptArt.h"
#include "gumps/interaction/ShopGump.h"
#include "net/GameConnection.h"
#include "ui/WindowServices.h"
#include "world/Mobile.h"

#include <optional>

namespace gumptest {
namespace {

using Bytes = std::vector<uint8_t>;

constexpr uint32_t kVendor = 0x00000300;
constexpr uint32_t kCloth = 0x40000312, kBag = 0x40000313, kEmpty = 0x40000315, kBook = 0x40000314;
constexpr uint16_t kBackground = 0x0042;

class Properties final : public ObjectProperties {
public:
    std::u16string FormatPropertyList(uint32_t serial) override { return serial == kBag ? u"a sturdy bag" : u""; }
};

class ShopGumpTest : public OverheadTextTest {
protected:
    void SetUp() override
    {
        OverheadTextTest::SetUp();
        SetSentPacketSink(&m_recorder);
        const std::string table = fixtures::MessageTableBytes({{1023000, "a bolt of cloth"}});
        GetMegaCliloc().LoadBytes(std::span(reinterpret_cast<const uint8_t*>(table.data()), table.size()));
        std::vector<std::optional<fixtures::AsciiFontSpec>> fonts(10, fixtures::UniformAsciiFont(5, 9, 0, 0x7FFF));
        m_fonts = fixtures::MakeFontsMul(fonts);
        ASSERT_GT(LoadAsciiFontsFromBytes(reinterpret_cast<const uint8_t*>(m_fonts.data()), m_fonts.size()), 0);
        const std::string hues = fixtures::MakeHuesMul({fixtures::GradientHue(0x44, 0x001F, "blue")});
        LoadHuesFromBytes(std::span(reinterpret_cast<const uint8_t*>(hues.data()), hues.size()));
        SetObjectProperties(&m_properties);

        m_vendor = new Mobile(kVendor, 400, 0);
        m_vendor->m_screenRect = {100, 100, 140, 160};
        m_restocked = new ContainerItem(0x40000310, fixtures::kDemoVendorStock, 0, false);
        m_oneOff = new ContainerItem(0x40000311, fixtures::kDemoVendorStock, 0, false);
        ASSERT_TRUE(m_vendor->SetLayerItem(kRestockedLayer, m_restocked));
        ASSERT_TRUE(m_vendor->SetLayerItem(kOneOffLayer, m_oneOff));
        FillStock();
        std::fill(BackBuffer.pixels, BackBuffer.end, kBackground);
    }
    // The goods; a closing buy shop empties both containers, so each new shop needs them again.
    void FillStock()
    {
        Stock(m_restocked, kCloth, 20, "1023000", 12, 10);
        Stock(m_restocked, kBag, 5, "bag", 30, 20);
        Stock(m_restocked, kEmpty, 0, "nothing", 1, 30);
        Stock(m_oneOff, kBook, 1, "an old book", 150, 10)->m_hue = 0x45;
    }
    void TearDown() override
    {
        DeleteAllGumps();
        SetObjectProperties(nullptr);
        LoadHuesFromBytes({});
        FreeAsciiFonts();
        GetMegaCliloc().Clear();
        SetSentPacketSink(nullptr);
        OverheadTextTest::TearDown();
    }
    std::map<int32_t, fixtures::GumpArtSpec> ExtraGumpArt() override { return fixtures::DemoOverlayGumpArt(); }

    Item* Stock(ContainerItem* container, uint32_t serial, uint16_t amount, const char* name, uint32_t price, int32_t x)
    {
        Item* item = CreateItem(serial, 0x80, 0);
        item->m_amount = amount;
        item->MoveIntoContainer(container, PackXY(x, 10), 0);
        item->m_shopName = name;
        item->m_shopPrice = price;
        return item;
    }
    ShopGump* OpenShop()
    {
        auto* shop = new ShopGump(150, 5, m_vendor);
        AttachGump(shop, nullptr);
        return shop;
    }

    Mobile* m_vendor = nullptr;
    ContainerItem* m_restocked = nullptr;
    ContainerItem* m_oneOff = nullptr;
    std::string m_fonts;
    Properties m_properties;
    std::vector<Bytes> m_sent;
    fixtures::SentPacketRecorder m_recorder{m_sent};
};

TEST_F(ShopGumpTest, ListingTextsTakeThePropertyTextTheNumberedMessageOrTheName)
{
    ShopGump* shop = OpenShop();
    std::vector<ShopGood> goods = shop->Goods();
    ASSERT_EQ(goods.size(), 4u);
    EXPECT_EQ(goods[3].layer, kOneOffLayer);
    EXPECT_EQ(shop->ListingText(goods[0]), u"a bolt of cloth at 12gp");
    EXPECT_EQ(shop->ListingText(goods[1]), u"a sturdy bag at 30gp");
    EXPECT_EQ(shop->ListingText(goods[3]), u"an old book at 150gp");
    // A number with a leading zero is a name, not a message.
    goods[0].item->m_shopName = "01023000";
    EXPECT_EQ(shop->ListingText(goods[0]), u"01023000 at 12gp");
}

TEST_F(ShopGumpTest, TheShoppingListKeepsToTheListedAmountsAndAdditionsTo999)
{
    struct Step {
        uint8_t layer;
        uint32_t serial;
        int32_t delta;
        int32_t want; // the line's amount afterwards (0: no line)
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
    } cases[] = {
        {"stops at the listed amount", {{kRestockedLayer, kCloth, 15, 15}, {kRestockedLayer, kCloth, 15, 20}}},
        {"a one-off good stays at 1", {{kOneOffLayer, kBook, 5, 1}, {kOneOffLayer, kBook, 1, 1}}},
        {"an empty pile cannot be added", {{kRestockedLayer, kEmpty, 1, 0}}},
        {"nothing to take away", {{kRestockedLayer, kBag, -1, 0}}},
        {"down to nothing removes the line", {{kRestockedLayer, kBag, 3, 3}, {kRestockedLayer, kBag, -3, 0}}},
    };
    for (const Case& c : cases) {
        if (FindObjectBySerial(kCloth) == nullptr)
            FillStock();
        ShopGump* shop = OpenShop();
        for (const Step& s : c.steps) {
            shop->AddBuyAmount(s.layer, s.serial, s.delta);
            EXPECT_EQ(shop->BillAmount(s.serial), s.want) << c.what;
        }
        delete shop;
    }
    // Shift puts a whole pile of 5000 on a new line; additions to a line stop at 999.
    FillStock();
    FindObjectBySerial(kCloth)->m_amount = 5000;
    ShopGump* shop = OpenShop();
    shop->AddBuyAmount(kRestockedLayer, kCloth, 5000);
    EXPECT_EQ(shop->BillAmount(kCloth), 5000);
    shop->AddBuyAmount(kRestockedLayer, kCloth, -4500);
    shop->AddBuyAmount(kRestockedLayer, kCloth, 600);
    EXPECT_EQ(shop->BillAmount(kCloth), 999);
}

TEST_F(ShopGumpTest, RepeatsGrowTheStepUntilAButtonIsPressed)
{
    FindObjectBySerial(kCloth)->m_amount = 900;
    ShopGump* shop = OpenShop();
    struct Case {
        int32_t repeats, amount;
    } cases[] = {{9, 9}, {1, 11}, {9, 29}, {1, 34}, {29, 179}, {1, 189}};
    for (const Case& c : cases) {
        for (int32_t i = 0; i < c.repeats; ++i)
            shop->AddSelected(false);
        EXPECT_EQ(shop->BillAmount(kCloth), c.amount) << c.repeats;
    }
    // The bill's plus button on the line: its press starts the count again.
    BillGump* bill = shop->Bill();
    bill->m_lastButtonId = static_cast<int32_t>(kCloth);
    bill->m_repeatCount = 0;
    BillLineIncrease(bill);
    EXPECT_EQ(shop->BillAmount(kCloth), 190);
    BillLineDecrease(bill); // the second repeat of the same count: one less
    EXPECT_EQ(shop->BillAmount(kCloth), 189);
    // Shift puts the whole pile on at once.
    shop->AddSelected(true);
    EXPECT_EQ(shop->BillAmount(kCloth), 900);
}

TEST_F(ShopGumpTest, TheBillFollowsTheStockUnderIt)
{
    ShopGump* shop = OpenShop();
    shop->AddBuyAmount(kRestockedLayer, kCloth, 10);
    shop->AddBuyAmount(kRestockedLayer, kBag, 4);
    EXPECT_EQ(shop->Bill()->total, 10 * 12 + 4 * 30);
    Item* cloth = FindObjectBySerial(kCloth);
    cloth->m_amount = 6;
    shop->OnStockChanged(kCloth);
    EXPECT_EQ(shop->BillAmount(kCloth), 6);
    EXPECT_NE(LastJournal().find("dropped to quantity (6)."), std::string::npos);
    FindObjectBySerial(kBag)->Release();
    shop->OnStockChanged(kBag);
    EXPECT_EQ(shop->BillAmount(kBag), 0);
    EXPECT_EQ(LastJournal(), "Item removed from shopping list.");
    EXPECT_EQ(shop->Bill()->total, 6 * 12);
}

TEST_F(ShopGumpTest, EachRedrawShowsOnlyWhatIsListedNow)
{
    ShopGump* shop = OpenShop();
    BillGump* bill = shop->Bill();
    auto picture = [](Gump* window) {
        const uint16_t* block = window->ImageBlock(0);
        const uint16_t* pixels = GumpBlockPixels(block);
        return std::vector<uint16_t>(pixels, pixels + static_cast<size_t>(window->m_stride) * GumpBlockHeight(block));
    };
    const std::vector<uint16_t> shopOpened = picture(shop), billOpened = picture(bill);
    // The list scrolled by a row and back, a line put on the bill and taken off.
    ShopScrollDown(shop);
    EXPECT_NE(picture(shop), shopOpened);
    ShopScrollUp(shop);
    EXPECT_EQ(picture(shop), shopOpened);
    shop->AddBuyAmount(kRestockedLayer, kBag, 3);
    EXPECT_NE(picture(bill), billOpened);
    shop->AddBuyAmount(kRestockedLayer, kBag, -3);
    EXPECT_EQ(picture(bill), billOpened);
}

TEST_F(ShopGumpTest, RowsArePartedByABarOfItsThreePieces)
{
    // Between two goods: art 57 at the list's left, art 58 repeated, art 59 closing the width
    // (it overlaps the last repeat), the sheet right of the list. Drawn again after a scroll.
    ShopGump* shop = OpenShop();
    for (int32_t pass = 0; pass < 2; ++pass) {
        const uint16_t* pixels = GumpBlockPixels(shop->ImageBlock(0));
        int32_t bars = 0;
        for (int32_t y = 60; y < 234; ++y) {
            const uint16_t* row = pixels + static_cast<size_t>(y) * shop->m_stride;
            if (row[32] != 0x4208)
                continue;
            ++bars;
            for (int32_t x = 32; x < 227; ++x) {
                const uint16_t expected = x < 38 ? 0x4208 : x < 220 ? 0x318C : x < 226 ? 0x4208 : 0x6F7B;
                ASSERT_EQ(row[x], expected) << "pass " << pass << " row " << y << " x " << x;
            }
        }
        EXPECT_EQ(bars % 3, 0) << pass; // whole bars, three rows each
        EXPECT_GE(bars, 3) << pass;
        ShopScrollDown(shop);
    }
}

TEST_F(ShopGumpTest, OutsideTheListTheShopsPictureIsItsSheet)
{
    // The picture is made uncleared and the sheet copied over all of it: nothing else shows
    // outside the list's rows.
    ShopGump* shop = OpenShop();
    const KeptArt& sheet = KeptDecodedArt(2160);
    const uint16_t* block = shop->ImageBlock(0);
    ASSERT_EQ(GumpBlockWidth(block), sheet.width);
    ASSERT_EQ(GumpBlockHeight(block), sheet.height);
    const uint16_t* pixels = GumpBlockPixels(block);
    int32_t differ = 0;
    for (int32_t y = 0; y < sheet.height; ++y)
        for (int32_t x = 0; x < sheet.width; ++x)
            if ((x < 30 || x >= 228 || y < 58 || y >= 236) &&
                pixels[static_cast<size_t>(y) * shop->m_stride + x] !=
                    sheet.pixels[static_cast<size_t>(y) * sheet.width + x])
                ++differ;
    EXPECT_EQ(differ, 0);
}

TEST_F(ShopGumpTest, AShopOpenedOverOtherArtShowsThatArt)
{
    // The first shop decodes the demo sheet; a later data folder holds another sheet under the same
    // number, of the same size, and the next shop must show it, not the sheet decoded before.
    ShopGump* shop = OpenShop();
    const int32_t w = shop->m_width, h = shop->m_height;
    const uint16_t before = GumpBlockPixels(shop->ImageBlock(0))[5 * shop->m_stride + 5];
    delete shop;
    constexpr uint16_t kOther = 0x1234;
    ASSERT_NE(before, kOther);
    std::map<int32_t, fixtures::GumpArtSpec> gumps = fixtures::MakeDemoDialogGumpArt();
    gumps.merge(ExtraGumpArt());
    gumps[2160] = fixtures::MakeGumpFromPixels(w, h, std::vector<uint16_t>(static_cast<size_t>(w) * h, kOther));
    m_files.reset();
    fixtures::WriteGumpArt(m_folder.Path(), gumps);
    m_files = std::make_unique<fixtures::OpenedDataFiles>(m_folder.Path());
    FillStock();
    shop = OpenShop();
    EXPECT_EQ(GumpBlockPixels(shop->ImageBlock(0))[5 * shop->m_stride + 5], kOther);
}

TEST_F(ShopGumpTest, TheListShowsItsPicturesAndTheBillSignsInSteps)
{
    std::map<int32_t, std::vector<uint8_t>> art;
    art[0x4080] = fixtures::MakeArtRecordFrom(20, 30, [](int32_t, int32_t) -> uint16_t { return 0x7FFF; });
    art.merge(CursorArt());
    m_files.reset();
    fixtures::WriteArt(m_folder.Path(), art);
    m_files = std::make_unique<fixtures::OpenedDataFiles>(m_folder.Path());
    ShopGump* shop = OpenShop();
    // The first good's picture, unhued, is drawn at (32, 66 + 7), centred in its 44-pixel row.
    Present();
    EXPECT_EQ(Shown(150 + 32 + 5, 5 + 66 + 7 + 5), 0x7FFF);

    SetCharacterName("Tester");
    BillGump* bill = shop->Bill();
    BillAccept(bill);
    bill->Update();
    bill->Update();
    EXPECT_EQ(bill->signatureWidth, 12);
    EXPECT_TRUE(m_sent.empty());
    const uint16_t* pixels = GumpBlockPixels(bill->ImageBlock(0));
    // Signed so far: the first 12 columns of the name; past them the paper.
    const uint16_t signedPixel = pixels[(194 + 2) * bill->m_stride + 72 + 1];
    const uint16_t paper = pixels[(194 + 2) * bill->m_stride + 72 + 14];
    EXPECT_NE(signedPixel, paper);
    while (bill->signing)
        bill->Update();
    ASSERT_EQ(m_sent.size(), 1u);
    EXPECT_EQ(m_sent[0], (Bytes{0x3B, 0x08, 0x00, 0x00, 0x00, 0x03, 0x00, 0x02}));
}

} // namespace
} // namespace gumptest
