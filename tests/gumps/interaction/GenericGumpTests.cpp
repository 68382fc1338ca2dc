// Server-described gumps: the layout scanner's trees (including hostile layouts), the pages,
// groups, switches and entries as the player works them, the 0xB1 reply, the ways a gump closes,
// remembered positions, the virtue picture and the drawing of the element kinds.
#include "DialogFixture.h"

#include "core/LocalizedText.h"
#include "fixtures/ServerGumpWriters.h"
#include "fixtures/TextWriters.h"
#include "gumps/interaction/GenericGump.h"
#include "html/Html.h"
#include "net/Dispatcher.h"
#include "graphics/ColorTables.h"
#include "graphics/GumpArt.h"
#include "graphics/KeptArtBytes.h"
#include "graphics/GumpComposition.h"
#include "graphics/Spans.h"
#include "graphics/SurfacePrimitives.h"
#include "ui/KeptPictures.h"
#include "ui/NameBars.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>

namespace gumptest {
namespace {

const char* KindName(GumpItemKind kind)
{
    static const char* const names[] = {"group", "pic",  "tile",    "frame",   "text",  "button", "check",
                                        "radio", "entry", "crop", "html", "checker", "tiled", "tilebutton"};
    return names[static_cast<int32_t>(kind)];
}

std::string Describe(const std::vector<std::unique_ptr<GumpItem>>& list)
{
    std::string out;
    for (const auto& e : list) {
        if (!out.empty())
            out += " ";
        if (e->kind == GumpItemKind::Group) {
            out += "group" + std::to_string(e->group) + ":" + std::to_string(e->page) + "[" + Describe(e->members) + "]";
            continue;
        }
        out += std::string(KindName(e->kind)) + ":" + std::to_string(e->page) + "@" + std::to_string(e->x) + "," +
               std::to_string(e->y) + "," + std::to_string(e->width) + "x" + std::to_string(e->height);
        if (e->id != 0)
            out += "#" + std::to_string(e->id);
        if (e->hue != 0)
            out += "h" + std::to_string(e->hue);
        if (e->tooltip != kNoGumpTooltip)
            out += "t" + std::to_string(e->tooltip);
    }
    return out;
}

Bytes Utf16Be(const std::u16string& text)
{
    Bytes out;
    for (char16_t c : text)
        out = Be16(out, c);
    return out;
}

class GenericGumpTest : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        RegisterServerGumpHandlers();
        ResetGenericGumpHover();
        std::vector<std::pair<int32_t, std::string>> messages = fixtures::DemoHelpMessages();
        const std::string table = fixtures::MessageTableBytes(messages);
        GetMegaCliloc().LoadBytes(std::span(reinterpret_cast<const uint8_t*>(table.data()), table.size()));
    }
    void TearDown() override
    {
        GetMegaCliloc().Clear();
        ClearSavedGumpPositions();
        DialogTest::TearDown();
    }
    std::map<int32_t, fixtures::GumpArtSpec> ExtraGumpArt() override
    {
        auto art = DialogTest::ExtraGumpArt();
        art.merge(fixtures::DemoServerGumpArt());
        for (int32_t id : {105, 106, 107, 108, 111, 112})
            art[id] = fixtures::MakeSolidGump(12, 12, 0x2108);
        // A button whose pressed picture is larger than its normal one.
        art[7000] = fixtures::MakeSolidGump(8, 8, 0x1234);
        art[7001] = fixtures::MakeSolidGump(24, 16, 0x4321);
        // Frame pieces and a tile with clear pixels, through which what lies under them shows.
        for (int32_t id = 7100; id <= 7108; ++id) {
            const int32_t w = 7 + id % 3, h = 5 + id % 4;
            std::vector<uint16_t> pixels(static_cast<size_t>(w) * h);
            for (int32_t y = 0; y < h; ++y)
                for (int32_t x = 0; x < w; ++x)
                    pixels[static_cast<size_t>(y) * w + x] =
                        (x * 2 + y + id) % 3 == 0 ? uint16_t{0} : static_cast<uint16_t>(0x0400 * (id - 7099) + x * 33 + y);
            art[id] = fixtures::MakeGumpFromPixels(w, h, pixels);
        }
        art[7110] = fixtures::MakeGumpFrom(9, 6, [](int32_t x, int32_t y) {
            return (x + y) % 4 == 0 ? uint16_t{0} : static_cast<uint16_t>(0x5000 + x * 35 + y);
        });
        return art;
    }
    GenericGump* Open(const fixtures::GumpLayout& layout, uint32_t type = 77, int32_t x = 20, int32_t y = 20,
                      uint32_t serial = 0x1234)
    {
        HandleServerGump(layout.Packet(serial, type, x, y));
        return GumpCast<GenericGump>(GetTopGumpHead());
    }
    GenericGump* Open(const std::string& layout, const std::vector<std::u16string>& lines = {}, uint32_t type = 77)
    {
        HandleServerGump(fixtures::ServerGumpPacket(0x1234, type, 20, 20, layout, lines));
        return GumpCast<GenericGump>(GetTopGumpHead());
    }
    static void ClickAt(GenericGump* g, int32_t x, int32_t y)
    {
        g->OnLeftButtonDown(x, y);
        if (IsValidObject(g))
            g->OnLeftButtonUp(x, y);
    }
    // The reply's fixed head: serial, type and button.
    static Bytes ReplyHead(uint32_t serial, uint32_t type, uint32_t button)
    {
        return Be32(Be32(Be32({}, serial), type), button);
    }
    // As the recorder keeps it: the length field in host order.
    static Bytes Reply(const Bytes& body)
    {
        Bytes packet = Variable(0xB1, body);
        std::swap(packet[1], packet[2]);
        return packet;
    }
};

TEST_F(GenericGumpTest, LayoutsBecomeElementTrees)
{
    struct Case {
        std::string layout;
        std::string tree;
        const char* what;
    };
    const std::vector<Case> cases = {
        {"{ gumppic 1 2 2090 }{ page 0 }{ button 3 4 5200 5201 1 0 5 }{ page 1 }{ radio 0 0 5002 5003 1 9 }"
         "{ page 2 }{ checkertrans 1 1 2 3 }",
         "pic:0@1,2,80x20 button:0@3,4,60x22#5 radio:1@0,0,14x14#9 checker:2@1,1,2x3", "pages"},
        {"{ BUTTON 1 1 5200 5201 1 0 5 }{ GumpPic 0 0 2090 Hue=33 }{ gumppic 0 0 2090 hue=33 }",
         "button:0@1,1,60x22#5 pic:0@0,0,80x20 pic:0@0,0,80x20h33", "keywords in capitals, keys exact"},
        {"{ group 1 }{ radio 0 0 5002 5003 1 11 }{ radio 0 20 5002 5003 0 12 }{ endgroup }"
         "{ radio 0 40 5002 5003 0 13 }",
         "group1:0[radio:0@0,0,14x14#11 radio:0@0,20,14x14#12] radio:0@0,40,14x14#13", "a group"},
        {"{ page 1 }{ group 2 }{ button 0 0 2084 2084 0 3 0 }{ group 3 }{ checkertrans 0 0 1 1 }{ endgroup }",
         "group2:1[button:1@0,0,16x16 group3:1[checker:1@0,0,1x1]]", "nested groups"},
        {"{ group 5 }{ checkertrans 0 0 1 1 }{ page 2 }{ group 5 }{ checkertrans 1 1 1 1 }",
         "group5:0[checker:0@0,0,1x1 checker:2@1,1,1x1] group5:2[]", "a group number joins its first group"},
        {"{ tooltip 5 }{ gumppic 0 0 2090 }{ tooltip 7 }", "pic:0@0,0,80x20t7", "tooltip before and after"},
        {"{ button 10 }{ resizepic }{ gumppic 1 2 }", "button:0@10,0,0x0 frame:0@0,0,0x0", "missing numbers"},
        {"{ checkertrans 99999999999 -99999999999 5000 70000 }{ checkertrans 0 0 -5 10 }{ resizepic 1 1 5100 10 -1 }",
         "checker:0@4096,-4096,4096x4096", "huge and negative values"},
        {"text outside { checkertrans 1 2 3 4 } junk } { checkertrans 5 6 7 8", "checker:0@1,2,3x4 checker:0@5,6,7x8",
         "unclosed braces"},
        {"{ checkertrans 1 2 3 4" + std::string(3000, ' ') + "9 }", "checker:0@1,2,3x4", "an overlong command"},
        {"{ textentry 1 2 30 16 0 7 99 }{ frobnicate 1 2 3 }", "entry:0@1,2,32x18#7", "unknown keyword, bad index"},
    };
    for (const Case& c : cases) {
        GenericGump* g = Open(c.layout);
        ASSERT_NE(g, nullptr) << c.what;
        EXPECT_EQ(Describe(g->elements), c.tree) << c.what;
        delete g;
    }
}

TEST_F(GenericGumpTest, HostilePacketsMakeNoGump)
{
    Bytes good = fixtures::ServerGumpPacket(1, 2, 0, 0, "{ gumppic 0 0 2090 }", {u"line"});
    for (size_t cut : {good.size() - 1, size_t{21}, size_t{24}}) {
        Bytes shortened(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(cut));
        shortened[1] = static_cast<uint8_t>(cut >> 8);
        shortened[2] = static_cast<uint8_t>(cut);
        HandleServerGump(shortened);
        EXPECT_EQ(GumpCast<GenericGump>(GetTopGumpHead()), nullptr) << cut;
    }
    HandleServerGump(good);
    EXPECT_NE(GumpCast<GenericGump>(GetTopGumpHead()), nullptr);
}

class GenericFormTest : public GenericGumpTest {
protected:
    GenericGump* OpenForm()
    {
        fixtures::GumpLayout l;
        l.Command("resizepic", {0, 0, 5100, 300, 200});
        l.Command("button", {230, 170, 5200, 5201, 1, 0, 5});
        l.Command("page", {1});
        l.Command("group", {1}).Command("radio", {10, 10, 5002, 5003, 1, 101}).Command("radio", {10, 30, 5002, 5003, 0, 102});
        l.Command("endgroup");
        l.Command("group", {2}).Command("radio", {60, 10, 5002, 5003, 1, 201}).Command("radio", {60, 30, 5002, 5003, 0, 202});
        l.Command("endgroup");
        l.Command("checkbox", {10, 60, 2510, 2511, 0, 301});
        l.Command("textentry", {10, 90, 100, 18, 0, 401, l.Line(u"Al")});
        l.Command("button", {200, 10, 2084, 2084, 0, 2, 0});
        l.Command("page", {2});
        l.Command("checkbox", {10, 60, 2510, 2511, 1, 302});
        l.Command("textentry", {10, 120, 100, 18, 0, 402, l.Line(std::u16string(300, u'x'))});
        l.Command("button", {200, 10, 2085, 2085, 0, 1, 0});
        return Open(l);
    }
    static std::u16string TextOf(GenericGump* g, int32_t id)
    {
        std::u16string text;
        g->ForEachElement([&](GumpItem& e) {
            if (e.id == id)
                text = e.text;
        });
        return text;
    }
    static int32_t StateOf(GenericGump* g, int32_t id)
    {
        int32_t state = -1;
        g->ForEachElement([&](GumpItem& e) {
            if (e.id == id)
                state = e.state;
        });
        return state;
    }
    // The picture of a gump of layout, and of the same layout opened again after a gump of
    // between was opened, drawn and closed: a gump taking what a closed one left must show the
    // same pixels as a fresh one.
    void ExpectSamePictureAfter(const fixtures::GumpLayout& layout, const fixtures::GumpLayout& between)
    {
        auto picture = [](GenericGump* g) {
            return std::vector<uint16_t>(g->Pixels(), g->Pixels() + static_cast<size_t>(g->m_width) * g->m_height);
        };
        GenericGump* g = Open(layout);
        ASSERT_NE(g, nullptr);
        const std::vector<uint16_t> first = picture(g);
        delete g;
        g = Open(between);
        ASSERT_NE(g, nullptr);
        (void)g->Pixels();
        delete g;
        g = Open(layout);
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(picture(g), first);
        delete g;
    }
};

TEST_F(GenericFormTest, TheFormIsFilledInAndAnswered)
{
    GenericGump* g = OpenForm();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(FocusGump, g) << "the first entry takes the keyboard";
    EXPECT_EQ(StateOf(g, 401), 1);

    ClickAt(g, 12, 32);
    EXPECT_EQ(StateOf(g, 101), 0);
    EXPECT_EQ(StateOf(g, 102), 1);
    EXPECT_EQ(StateOf(g, 201), 1) << "the other group's radios are a set of their own";
    ClickAt(g, 12, 32);
    EXPECT_EQ(StateOf(g, 102), 1) << "a radio that is on stays on";

    g->OnLeftButtonDown(12, 62);
    g->OnLeftButtonUp(150, 150);
    EXPECT_EQ(StateOf(g, 301), 0) << "released outside";
    ClickAt(g, 12, 62);
    EXPECT_EQ(StateOf(g, 301), 1);

    EXPECT_EQ(StateOf(g, 401), 0) << "a press elsewhere on the gump ends editing";
    ClickAt(g, 12, 92);
    EXPECT_EQ(FocusGump, g);
    for (int32_t key : {int32_t{'b'}, 8, 0x4E2D, int32_t{'y'}, 0xE02E, int32_t{'!'}})
        g->OnKeyDown(key);
    EXPECT_EQ(TextOf(g, 401), u"Al!") << "typed, removed, and a character without a glyph refused";
    g->OnKeyDown(13);
    EXPECT_EQ(FocusGump, nullptr);
    EXPECT_EQ(StateOf(g, 401), 0) << "Enter ends editing";

    g->OnLeftButtonDown(202, 12);
    g->OnLeftButtonUp(150, 150);
    EXPECT_EQ(g->currentPage, 1) << "a page button released outside";
    ClickAt(g, 202, 12);
    EXPECT_EQ(g->currentPage, 2);
    EXPECT_TRUE(sent.empty()) << "pages change without the server";

    ClickAt(g, 232, 172);
    EXPECT_FALSE(IsValidObject(g));
    Bytes body = ReplyHead(0x1234, 77, 5);
    body = Be32(body, 4);
    for (uint32_t id : {102u, 201u, 301u, 302u})
        body = Be32(body, id);
    body = Be32(body, 2);
    body = Be16(Be16(body, 401), 3) + Utf16Be(u"Al!");
    body = Be16(Be16(body, 402), 239) + Utf16Be(std::u16string(239, u'x'));
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], Reply(body));
}

TEST_F(GenericFormTest, ClosingByRightClickDeathAndTheServer)
{
    GenericGump* kept = Open("{ noclose }{ nodispose }{ gumppic 0 0 2090 }", {}, 11);
    kept->OnRightButtonUp(1, 1);
    ASSERT_TRUE(IsValidObject(kept)) << "noclose";
    EXPECT_TRUE(sent.empty());

    GenericGump* closed = Open("{ gumppic 0 0 2090 }", {}, 12);
    closed->OnRightButtonUp(1, 1);
    EXPECT_FALSE(IsValidObject(closed));
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], Reply(Be32(Be32(ReplyHead(0x1234, 12, 0), 0), 0)));
    sent.clear();

    GenericGump* dies = Open("{ gumppic 0 0 2090 }", {}, 13);
    CloseGumpsOnDeath();
    EXPECT_FALSE(IsValidObject(dies));
    EXPECT_TRUE(IsValidObject(kept)) << "nodispose";
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], Reply(Be32(Be32(ReplyHead(0x1234, 13, 0), 0), 0)));
    sent.clear();

    GenericGump* other = Open("{ gumppic 0 0 2090 }", {}, 14);
    HandleGeneralInfo(Variable(0xBF, Be32(Be32(Be16({}, 0x04), 11), 0)));
    EXPECT_FALSE(IsValidObject(kept));
    EXPECT_TRUE(IsValidObject(other)) << "only the named type";
    EXPECT_TRUE(sent.empty()) << "the server's close is not answered";

    GenericGump* anonymous = nullptr;
    HandleServerGump(fixtures::ServerGumpPacket(0, 15, 0, 0, "{ button 0 0 5200 5201 1 0 1 }", {}));
    anonymous = GumpCast<GenericGump>(GetTopGumpHead());
    ASSERT_NE(anonymous, nullptr);
    ClickAt(anonymous, 2, 2);
    EXPECT_FALSE(IsValidObject(anonymous));
    EXPECT_TRUE(sent.empty()) << "serial 0: closed without a reply";
}

// A server that opens gump after gump at the size limit and closes none: the open ones hold no
// more than the bound of pictures, those open longest closing with the answer a right click
// gives; a gump whose views alone pass the bound is refused and answered, the others left open.
TEST_F(GenericFormTest, OpenServerGumpsKeepTheirPicturesWithinTheBound)
{
    std::vector<GenericGump*> opened;
    for (uint32_t type = 1; type <= 5; ++type) {
        HandleServerGump(fixtures::ServerGumpPacket(0x1234, type, 0, 0, "{ text 4000 4000 0 0 }", {u"x"}));
        opened.push_back(GumpCast<GenericGump>(GetTopGumpHead()));
        ASSERT_NE(opened.back(), nullptr);
        EXPECT_GT(opened.back()->PictureBytes(), size_t{30} << 20);
        EXPECT_LE(OpenServerGumpPictureBytes(), kServerGumpPictureBudget);
    }
    for (size_t i = 0; i < opened.size(); ++i)
        EXPECT_EQ(IsValidObject(opened[i]), i >= 3) << "type " << i + 1;
    std::vector<Bytes> expected;
    for (uint32_t type = 1; type <= 3; ++type)
        expected.push_back(Reply(Be32(Be32(ReplyHead(0x1234, type, 0), 0), 0)));
    EXPECT_EQ(sent, expected);
    sent.clear();

    fixtures::GumpLayout views;
    const int32_t line = views.Line(u"<p>page</p>");
    for (int32_t i = 0; i < 3; ++i)
        views.Command("htmlgump", {0, 0, 4096, 4096, line, 0, 0});
    HandleServerGump(views.Packet(0x1234, 9, 0, 0));
    for (Gump* g = GetTopGumpHead(); g != nullptr; g = g->m_next) {
        if (auto* generic = GumpCast<GenericGump>(g)) {
            EXPECT_NE(generic->typeId, 9u);
        }
    }
    EXPECT_EQ(sent, std::vector<Bytes>{Reply(Be32(Be32(ReplyHead(0x1234, 9, 0), 0), 0))});
    EXPECT_TRUE(IsValidObject(opened[3]));
    EXPECT_TRUE(IsValidObject(opened[4]));
}

// The pictures closed windows leave for the next ones stay within their bound, however many
// sizes a server's window frees at once: here views filling the kept sizes up to a screen past
// the bound (some 19 MB).
TEST_F(GenericFormTest, ClosedGumpsLeaveNoMoreKeptPicturesThanTheBound)
{
    ReleaseKeptGumpBlocks();
    fixtures::GumpLayout views;
    const int32_t line = views.Line(u"<p>view</p>");
    for (auto [side, count] : {std::pair{880, 4}, {700, 4}, {500, 4}, {300, 4}, {250, 32}, {120, 64}})
        for (int32_t i = 0; i < count; ++i)
            views.Command("htmlgump", {0, 0, side, side, line, 0, 0});
    for (uint32_t round = 0; round < 3; ++round) {
        HandleServerGump(views.Packet(0x1234, 40 + round, 0, 0));
        ASSERT_NE(GumpCast<GenericGump>(GetTopGumpHead()), nullptr);
        HandleGeneralInfo(Variable(0xBF, Be32(Be32(Be16({}, 0x04), 40 + round), 0)));
        EXPECT_EQ(GumpCast<GenericGump>(GetTopGumpHead()), nullptr);
        EXPECT_GT(KeptGumpBlockBytes(), size_t{12} << 20);
        EXPECT_LE(KeptGumpBlockBytes(), kKeptGumpBlockBudget);
    }
    ReleaseKeptGumpBlocks();
    EXPECT_EQ(KeptGumpBlockBytes(), 0u);
}

// A server window of many large frames, each of another size: the composed frames kept for the
// next windows hold no more than their bound (beside the two asked for last).
TEST_F(GenericFormTest, KeptFramesOfManySizesStayWithinTheirBound)
{
    fixtures::GumpLayout layout;
    for (int32_t i = 0; i < 30; ++i)
        layout.Command("resizepic", {0, 0, 7100, 1000 - i, 760});
    GenericGump* g = Open(layout);
    ASSERT_NE(g, nullptr);
    ASSERT_NE(g->GetPixels(), nullptr);
    const size_t frame = size_t{1000} * 760 * sizeof(uint16_t);
    EXPECT_GT(KeptArtPixelBytes(), size_t{16} << 20);
    EXPECT_LE(KeptArtPixelBytes(), (size_t{24} << 20) + 2 * frame);
}

TEST_F(GenericFormTest, ADraggedTypeReopensWhereItWasLeft)
{
    fixtures::GumpLayout l;
    l.Command("gumppic", {0, 0, 2090});
    GenericGump* g = Open(l, 55, 100, 100);
    g->OnLeftButtonDown(5, 5);
    g->OnMouseDrag(25, 15);
    g->OnLeftButtonUp(25, 15);
    EXPECT_EQ(g->m_x, 120);
    EXPECT_EQ(g->m_y, 110);
    delete g;
    GenericGump* again = Open(l, 55, 0, 0);
    EXPECT_EQ(again->m_x, 120);
    EXPECT_EQ(again->m_y, 110);
    fixtures::GumpLayout shared;
    shared.Command("gumppic", {0, 0, 2090}).Command("mastergump", {55});
    GenericGump* follower = Open(shared, 56, 0, 0);
    EXPECT_EQ(follower->m_x, 120) << "a master type shares the position";

    fixtures::GumpLayout pinned;
    pinned.Command("nomove").Command("button", {0, 0, 5200, 5201, 0, 0, 0});
    GenericGump* fixed = Open(pinned, 57, 10, 10);
    fixed->OnLeftButtonDown(5, 5);
    fixed->OnMouseDrag(50, 50);
    EXPECT_EQ(fixed->m_x, 10);
}

TEST_F(GenericFormTest, TheVirtuePictureNamesItselfAndAnswersADoublePress)
{
    GenericGump* g = Open("{ gumppic 0 0 105 hue=2215 class=virtuegumpitem }{ gumppic 20 0 106 class=VirtueGumpItem }");
    ASSERT_EQ(g->elements.size(), 2u);
    g->OnMouseOver(2, 2);
    ASSERT_EQ(g->elements.size(), 3u);
    GumpItem* tip = g->elements.back().get();
    EXPECT_EQ(tip->text, u" Follower of Kindness") << "row 2, hue B";
    EXPECT_TRUE(tip->boxed);
    EXPECT_EQ(tip->x + tip->width / 2, 155);
    g->OnMouseOver(-1, -1);
    EXPECT_TRUE(tip->text.empty());
    g->OnMouseOver(22, 2);
    EXPECT_EQ(tip->text, u" Truth") << "row 7 without a level hue";

    g->OnLeftButtonDown(2, 2);
    now += 100;
    g->OnLeftButtonDown(2, 2);
    EXPECT_TRUE(sent.empty()) << "no player, no reply";
    ASSERT_TRUE(IsValidObject(g));

    CreatePlayerObject(0x00000ABC);
    now += 600;
    g->OnLeftButtonDown(2, 2);
    now += 600;
    g->OnLeftButtonDown(2, 2);
    EXPECT_TRUE(sent.empty()) << "presses too far apart";
    now += 100;
    g->OnLeftButtonDown(2, 2);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], Reply(Be32(Be32(Be32({}, 0xABC), 461), 105)));
    // The short reply leaves the window up: only its own reply buttons or a right click close
    // it. The press that sent starts no new pair.
    ASSERT_TRUE(IsValidObject(g));
    now += 100;
    g->OnLeftButtonDown(2, 2);
    EXPECT_EQ(sent.size(), 1u);
}

TEST_F(GenericFormTest, TheElementKindsDrawIntoOneImageInBothFormats)
{
    fixtures::GumpLayout l;
    l.Command("resizepic", {0, 0, 5100, 40, 40});
    l.Command("checkertrans", {0, 0, 4, 4});
    l.Command("gumppic", {50, 0, 2510}, "hue=7");
    l.Command("gumppic", {70, 0, 2510});
    l.Command("tilepic", {0, 50, kAxe});
    l.Command("croppedtext", {0, 100, 20, 18, kHueBlue, l.Line(u"ABCDEFGH")});
    l.Command("text", {40, 100, kHueBlue, l.Line(u"AB...")});
    l.Command("text", {0, 130, kHueBlue, l.Line(u"Hi")});
    l.Command("gumppic", {0, 160, 105}, "class=VirtueGumpItem");
    for (bool is565 : {false, true}) {
        SCOPED_TRACE(is565 ? "5-6-5" : "5-5-5");
        SetBoolOption(u"Use565$", is565);
        RefreshDrawingOptions();
        auto convert = [is565](uint16_t p) { return is565 ? Convert555To565(p) : p; };
        const uint16_t colour = convert(GetHueColors(kHueBlue)[30]);
        GenericGump* g = Open(l);
        ASSERT_NE(g, nullptr);
        auto at = [g](int32_t x, int32_t y) { return g->Pixels()[static_cast<size_t>(y) * g->m_width + x]; };
        EXPECT_EQ(at(0, 0), 0) << "the checker clears every other pixel";
        EXPECT_NE(at(1, 0), 0);
        EXPECT_NE(at(5, 0), 0) << "outside the checker";
        EXPECT_EQ(at(51, 1), convert(HueColor(7, 0x6F7B >> 10))) << "a hued picture";
        EXPECT_EQ(at(71, 1), convert(0x6F7B));
        EXPECT_EQ(at(10, 60), convert(0x7FFF)) << "the item tile";
        for (int32_t y = 100; y < 118; ++y)
            for (int32_t x = 0; x < 22; ++x)
                ASSERT_EQ(at(x, y), at(x + 40, y)) << "cropped text is its prefix and dots at " << x << "," << y;
        int32_t glyphs = 0, outline = 0;
        for (int32_t y = 130; y < 150; ++y)
            for (int32_t x = 0; x < 12; ++x) {
                glyphs += at(x, y) == colour;
                outline += at(x, y) == 1;
            }
        EXPECT_GT(glyphs, 0);
        EXPECT_GT(outline, 0) << "the glyphs get a one-pixel outline";
        g->OnMouseOver(2, 162);
        const GumpItem& tip = *g->elements.back();
        ASSERT_TRUE(tip.boxed);
        if (!is565) {
            EXPECT_EQ(at(tip.x, tip.y), (0x7FC0 >> 1) & 0x7DEF) << "the tooltip's box, darkened like its ground";
        }
        delete g;
        ResetGenericGumpHover();
    }
    SetBoolOption(u"Use565$", false);
    RefreshDrawingOptions();
}

// Regression: each element that reached past the image grew it by a copy of the whole image, so
// forty ever larger elements took seconds to open; and every press and release made the image
// anew, so a gump at the size limit took seconds to work.
TEST_F(GenericFormTest, AGumpAtTheSizeLimitOpensAndIsWorkedQuickly)
{
    using Clock = std::chrono::steady_clock;
    auto milliseconds = [](Clock::duration d) { return std::chrono::duration_cast<std::chrono::milliseconds>(d).count(); };
    std::string growing;
    for (int32_t i = 1; i <= 40; ++i)
        growing += "{ gumppictiled 0 0 " + std::to_string(i * 100) + " 1 2510 }{ gumppictiled 0 0 1 " +
                   std::to_string(i * 100) + " 2510 }";
    auto start = Clock::now();
    GenericGump* g = Open(growing);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->m_width, 4000);
    EXPECT_EQ(g->m_height, 4000);
    EXPECT_LT(milliseconds(Clock::now() - start), 1000) << "opening";
    delete g;

    std::string buttons = "{ checkertrans 4090 4090 90 90 }";
    for (int32_t i = 0; i < 40; ++i)
        buttons += "{ button " + std::to_string(i * 20) + " 10 5200 5201 0 0 " + std::to_string(i) + " }";
    g = Open(buttons);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->m_width, kGenericImageLimit);
    start = Clock::now();
    for (int32_t i = 0; i < 40 && IsValidObject(g); ++i)
        ClickAt(g, i * 20 + 2, 12);
    EXPECT_LT(milliseconds(Clock::now() - start), 3000) << "pressing forty buttons";
    ASSERT_TRUE(IsValidObject(g)) << "page buttons keep the gump open";
    EXPECT_NE(g->Pixels()[12 * g->m_width + 2], 0) << "the buttons are drawn";
    delete g;
}

// Checkers laid over one another are drawn once per run: the picture is the one every checker
// drawn in order gives (both phases, nested, repeated, one sticking out, one after a picture), and a
// hostile thousand screen-sized checkers open at once rather than after minutes.
TEST_F(GenericFormTest, CheckersOverOneAnotherDrawOnce)
{
    const std::vector<std::array<int32_t, 4>> checkers = {
        {0, 0, 40, 40}, {1, 1, 30, 30}, {0, 1, 20, 20}, {2, 1, 10, 10}, {0, 0, 40, 40}, {5, 5, 36, 3}, {3, 4, 9, 9}};
    const std::array<int32_t, 4> afterPicture{44, 1, 6, 6};
    std::string base = "{ resizepic 0 0 5100 80 80 }";
    std::string layout = base;
    for (const auto& c : checkers)
        layout += "{ checkertrans " + std::to_string(c[0]) + " " + std::to_string(c[1]) + " " + std::to_string(c[2]) +
                  " " + std::to_string(c[3]) + " }";
    base += "{ gumppic 44 0 2510 }";
    layout += "{ gumppic 44 0 2510 }{ checkertrans 44 1 6 6 }";

    GenericGump* plain = Open(base);
    ASSERT_NE(plain, nullptr);
    const int32_t w = plain->m_width, h = plain->m_height;
    std::vector<uint16_t> expected(plain->Pixels(), plain->Pixels() + static_cast<size_t>(w) * h);
    delete plain;
    for (const auto& c : checkers)
        CheckerPixels(expected.data(), w, h, c[0], c[1], c[2], c[3]);
    CheckerPixels(expected.data(), w, h, afterPicture[0], afterPicture[1], afterPicture[2], afterPicture[3]);

    GenericGump* g = Open(layout);
    ASSERT_NE(g, nullptr);
    ASSERT_EQ(g->m_width, w);
    ASSERT_EQ(g->m_height, h);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), g->Pixels()));
    delete g;
    // The same checkers as the members of a group.
    const size_t firstChecker = std::string("{ resizepic 0 0 5100 80 80 }").size();
    std::string grouped = layout;
    grouped.insert(firstChecker, "{ group 1 }");
    grouped.insert(grouped.find("{ gumppic 44"), "{ endgroup }");
    g = Open(grouped);
    ASSERT_NE(g, nullptr);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), g->Pixels()));
    delete g;

    std::string hostile;
    for (int32_t i = 0; i < 1000; ++i)
        hostile += i % 2 == 0 ? "{ checkertrans 0 0 4096 4096 }" : "{ checkertrans 1 0 " + std::to_string(4095 - i) + " 4096 }";
    for (const std::string& open : {std::string(), std::string("{ group 1 }")}) {
        const auto start = std::chrono::steady_clock::now();
        g = Open(open + hostile);
        ASSERT_NE(g, nullptr);
        EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count(),
                  2000)
            << open;
        EXPECT_EQ(g->Pixels()[0], 0);
        EXPECT_EQ(g->Pixels()[1], 0) << "both phases cleared";
        delete g;
    }
}

// A render clears and checkers only the part of the picture drawn on: a checker starting outside
// it keeps its phase, and a button pressed with a larger picture and released leaves nothing
// behind.
TEST_F(GenericFormTest, RedrawsClearAndCheckerOnlyWhatWasDrawn)
{
    const std::string base = "{ gumppic 5 5 2510 }{ button 30 5 7000 7001 0 0 0 }";
    GenericGump* plain = Open(base);
    ASSERT_NE(plain, nullptr);
    const int32_t w = plain->m_width, h = plain->m_height;
    std::vector<uint16_t> expected(plain->Pixels(), plain->Pixels() + static_cast<size_t>(w) * h);
    delete plain;
    CheckerPixels(expected.data(), w, h, 3, 2, 30, 15);

    GenericGump* g = Open(base + "{ checkertrans 3 2 30 15 }");
    ASSERT_NE(g, nullptr);
    ASSERT_EQ(g->m_width, w);
    ASSERT_EQ(g->m_height, h);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), g->Pixels())) << "opened";
    g->OnLeftButtonDown(32, 7);
    ASSERT_TRUE(IsValidObject(g));
    EXPECT_EQ(g->Pixels()[15 * w + 36], 0x4321) << "the pressed picture reaches past the normal one";
    g->OnLeftButtonUp(32, 7);
    ASSERT_TRUE(IsValidObject(g));
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), g->Pixels())) << "pressed and released";
    delete g;
}

// A press, toggle or key redraws only where the element draws, yet leaves the picture a whole
// render gives: elements drawn before and after it there (a frame under it, a checker and a text
// over it, a pressed picture larger than the normal one, radios of one group switching each other
// off, an entry losing the keyboard to another, an entry's words growing onto a second line of
// its tall box and shrinking back off it) are all drawn again in order. A button with one picture
// for both states changes nothing.
TEST_F(GenericFormTest, PartialRedrawsGiveTheWholeRendersPicture)
{
    fixtures::GumpLayout l;
    l.Command("resizepic", {0, 0, 5100, 200, 200});
    l.Command("button", {30, 5, 7000, 7001, 0, 0, 0});
    l.Command("checkertrans", {25, 3, 31, 17});
    l.Command("text", {36, 8, kHueBlue, l.Line(u"Over")});
    l.Command("group", {1}).Command("radio", {10, 40, 5002, 5003, 1, 101}).Command("radio", {10, 60, 5002, 5003, 0, 102});
    l.Command("endgroup");
    l.Command("checkbox", {60, 40, 2510, 2511, 0, 301});
    l.Command("checkertrans", {59, 41, 8, 9});
    l.Command("textentry", {10, 90, 100, 18, kHueBlue, 401, l.Line(u"Al")});
    l.Command("textentry", {40, 100, 120, 30, kHueBlue, 402, l.Line(u"Bo")});
    l.Command("gumppic", {100, 95, 2510});
    l.Command("button", {150, 10, 2084, 2084, 0, 1, 1}); // a page button for the page shown
    l.Command("buttontileart", {120, 40, 5016, 5017, 0, 0, 3, kAxe, 0, 2, 2});
    l.Command("gumppic", {20, 165, 2510});
    l.Command("textentry", {10, 135, 150, 55, kHueBlue, 403, l.Line(u"Cy")});
    l.Command("checkertrans", {12, 136, 40, 30});
    GenericGump* g = Open(l);
    ASSERT_NE(g, nullptr);
    (void)g->Pixels();
    const size_t count = static_cast<size_t>(g->m_width) * g->m_height;
    auto expectWhole = [&](const char* step, bool changed = true) {
        SCOPED_TRACE(step);
        ASSERT_EQ(g->ComposePending(), changed) << "a change waits for the next frame";
        const std::vector<uint16_t> partial(g->Pixels(), g->Pixels() + count);
        g->Render();
        const std::vector<uint16_t> whole(g->Pixels(), g->Pixels() + count);
        EXPECT_EQ(partial, whole);
    };
    g->OnLeftButtonDown(32, 7);
    expectWhole("button pressed");
    g->OnLeftButtonUp(32, 7);
    expectWhole("button released");
    ClickAt(g, 12, 62);
    expectWhole("second radio chosen");
    ClickAt(g, 62, 42);
    expectWhole("checkbox ticked");
    ClickAt(g, 42, 120);
    expectWhole("the lower entry takes the keyboard");
    for (int32_t key : {int32_t{'x'}, int32_t{'y'}, 8})
        g->OnKeyDown(key);
    expectWhole("keys typed");
    ClickAt(g, 12, 92);
    expectWhole("the upper entry takes it back");
    g->OnKeyDown(13);
    expectWhole("the upper entry gives up the keyboard");
    ClickAt(g, 152, 12);
    ASSERT_EQ(g->currentPage, 1);
    expectWhole("page button for the shown page", false);
    ClickAt(g, 150, 185);
    expectWhole("the tall entry takes the keyboard");
    for (int32_t i = 0; i < 40; ++i)
        g->OnKeyDown('W');
    expectWhole("the words wrap onto a second line");
    for (int32_t i = 0; i < 41; ++i)
        g->OnKeyDown(8);
    expectWhole("the words shrink back to one letter");
    g->OnLeftButtonDown(122, 42);
    expectWhole("tile button pressed");
    g->OnLeftButtonUp(122, 42);
    expectWhole("tile button released");
    delete g;
}

// A closed gump's picture is handed to the next gump it can hold: the next one shows only its own
// elements, whatever the one before drew and however wide it was.
TEST_F(GenericFormTest, AGumpTakingAClosedOnesPictureShowsOnlyItsOwnElements)
{
    // Mostly clear: a picture in two corners.
    fixtures::GumpLayout small;
    small.Command("gumppic", {0, 0, 2510});
    small.Command("gumppictiled", {320, 200, 10, 10, 2510});
    fixtures::GumpLayout large;
    large.Command("resizepic", {0, 0, 5100, 500, 400});
    large.Command("gumppictiled", {0, 0, 500, 400, 2510});
    ExpectSamePictureAfter(small, large);
}

// Pages of different reaches shown in turn: each shows what it showed first, with nothing left of
// the other page's picture (the larger picture drawn in its far corner, the smaller in its own).
TEST_F(GenericFormTest, PagesOfOtherSizesShownInTurnShowOnlyTheirOwnElements)
{
    fixtures::GumpLayout l;
    l.Command("page", {1});
    l.Command("button", {0, 0, 7000, 7001, 0, 2, 0});
    l.Command("gumppictiled", {280, 180, 40, 30, 2510});
    l.Command("gumppic", {560, 400, 2510});
    l.Command("page", {2});
    l.Command("button", {0, 0, 7000, 7001, 0, 1, 0});
    l.Command("gumppictiled", {20, 30, 300, 20, 2510});
    GenericGump* g = Open(l);
    ASSERT_NE(g, nullptr);
    const auto picture = [&] {
        const uint16_t* pixels = g->Pixels();
        return std::vector<uint16_t>(pixels, pixels + static_cast<size_t>(g->m_width) * g->m_height);
    };
    const std::vector<uint16_t> large = picture();
    ClickAt(g, 2, 2);
    const std::vector<uint16_t> small = picture();
    ASSERT_LT(small.size(), large.size());
    for (int32_t turn = 0; turn < 3; ++turn) {
        ClickAt(g, 2, 2);
        EXPECT_EQ(picture(), large) << "turn " << turn;
        ClickAt(g, 2, 2);
        EXPECT_EQ(picture(), small) << "turn " << turn;
    }
    delete g;
    // The next gump takes what the pages left and shows only its own elements.
    g = Open(l);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(picture(), large);
    delete g;
}

// A closed gump's picture is handed on only as far as it is known to be clear: one made from a
// block another window left (never cleared past the part the gump used) is not handed to a
// larger gump, which would show what that window drew.
TEST_F(GenericFormTest, AClosedGumpsPictureIsHandedOnOnlyAsFarAsItIsClear)
{
    // A small gump holds whatever picture earlier gumps left, so the next ones make their own.
    fixtures::GumpLayout tiny;
    tiny.Command("gumppic", {0, 0, 2510});
    GenericGump* holder = Open(tiny);
    ASSERT_NE(holder, nullptr);
    (void)holder->Pixels();
    // A window's picture, drawn over whole, kept by the framework for the next picture of about
    // its size.
    auto* window = new Gump();
    window->m_width = window->m_stride = 400;
    window->m_height = 300;
    uint16_t* block = window->EnsureImageBlock(0, 400, 300);
    ASSERT_NE(block, nullptr);
    FillPixels(GumpBlockPixels(block), 400 * 300, 0x7C00);
    delete window;
    fixtures::GumpLayout small; // 330 x 230: about two thirds of the window's picture
    small.Command("gumppic", {0, 0, 2510});
    small.Command("gumppic", {316, 216, 2510});
    fixtures::GumpLayout large; // 390 x 300: within the window's picture
    large.Command("gumppic", {0, 0, 2510});
    large.Command("gumppic", {376, 286, 2510});
    GenericGump* g = Open(small);
    ASSERT_NE(g, nullptr);
    (void)g->Pixels();
    delete g;
    g = Open(large);
    ASSERT_NE(g, nullptr);
    const uint16_t* pixels = g->Pixels();
    const size_t count = static_cast<size_t>(g->m_width) * g->m_height;
    EXPECT_EQ(std::count(pixels, pixels + count, uint16_t{0x7C00}), 0);
    delete g;
    delete holder;
}

// A frame or a tiled picture shows its pieces as they compose over a clear picture, whether it is
// small enough to be composed once and kept (and opened again at that size) or not.
TEST_F(GenericFormTest, FramesAndTilingsShowTheirComposedPieces)
{
    for (const bool tiled : {false, true})
        for (const auto& [width, height] : {std::pair{200, 160}, std::pair{200, 160}, std::pair{1100, 800}}) {
            SCOPED_TRACE(testing::Message() << (tiled ? "tiled " : "frame ") << width);
            fixtures::GumpLayout l;
            if (tiled)
                l.Command("gumppictiled", {0, 0, width, height, 2510});
            else
                l.Command("resizepic", {0, 0, 5100, width, height});
            GenericGump* g = Open(l);
            ASSERT_NE(g, nullptr);
            ASSERT_EQ(g->m_width, width);
            ASSERT_EQ(g->m_height, height);
            PixelBlock expected(static_cast<uint16_t>(width), static_cast<uint16_t>(height));
            if (tiled)
                DrawTiledGumpRect(0, 0, width, height, 2510, expected, false);
            else
                DrawGumpFrameOrnamented(0, 0, width, height, 5100, expected, true);
            EXPECT_TRUE(std::equal(expected.pixels.begin(), expected.pixels.end(), g->Pixels()));
            delete g;
        }
}

// A frame or tiling too large to keep, laid over other pictures and partly off the window, lets
// them show through its clear pixels as its composed picture laid over them does; a press redraws
// the part under a button the same way.
TEST_F(GenericFormTest, LargeFramesAndTilingsShowWhatLiesUnderTheirClearPixels)
{
    constexpr int32_t kWidth = 1300, kHeight = 900;
    for (const bool tiled : {false, true}) {
        SCOPED_TRACE(tiled ? "tiled" : "frame");
        const int32_t x = -30, y = -20, width = 1250, height = 880;
        fixtures::GumpLayout l;
        l.Command("gumppictiled", {0, 0, kWidth, kHeight, 2510});
        if (tiled)
            l.Command("gumppictiled", {x, y, width, height, 7110});
        else
            l.Command("resizepic", {x, y, 7100, width, height});
        l.Command("button", {600, 400, 1144, 1145, 1, 0, 9});
        GenericGump* g = Open(l);
        ASSERT_NE(g, nullptr);
        ASSERT_EQ(g->m_width, kWidth);
        ASSERT_EQ(g->m_height, kHeight);
        PixelBlock expected(kWidth, kHeight);
        DrawTiledGumpRect(0, 0, kWidth, kHeight, 2510, expected, false);
        PixelBlock over(static_cast<uint16_t>(width), static_cast<uint16_t>(height));
        if (tiled)
            DrawTiledGumpRect(0, 0, width, height, 7110, over, false);
        else
            DrawGumpFrameOrnamented(0, 0, width, height, 7100, over, true);
        size_t clear = 0;
        for (int32_t row = -y; row < height && row + y < kHeight; ++row)
            for (int32_t col = -x; col < width && col + x < kWidth; ++col)
                if (const uint16_t p = over.At(col, row); p != 0)
                    expected.At(col + x, row + y) = p;
                else
                    ++clear;
        ASSERT_GT(clear, 1000u) << "the pieces' clear pixels show what lies under";
        DrawGump(SpanCopyOpaque, 1144, 600, 400, expected.pixels.data(), kWidth, kHeight);
        EXPECT_TRUE(std::equal(expected.pixels.begin(), expected.pixels.end(), g->Pixels())) << "opened";
        g->OnLeftButtonDown(610, 405);
        (void)g->Pixels();
        g->OnMouseDrag(900, 800); // off the button: released there, nothing is pressed
        g->OnLeftButtonUp(900, 800);
        ASSERT_TRUE(IsValidObject(g));
        EXPECT_TRUE(std::equal(expected.pixels.begin(), expected.pixels.end(), g->Pixels())) << "pressed and let go";
        delete g;
    }
}

// A text in an element far taller than its lines draws the same pixels as in a short element:
// the rows below the text are left out of the work, never out of the picture.
TEST_F(GenericFormTest, TallTextElementsDrawTheirWholeText)
{
    const std::u16string wrapped = u"AB CD EF GH IJ KL MN OP QR ST UV WX YZ AB CD EF GH IJ KL MN OP QR ST UV WX YZ";
    const struct {
        const char* kind;
        int32_t width;
        std::u16string text;
    } cases[] = {{"textentry", 40, wrapped}, {"croppedtext", 30, u"ABCDEFGHIJKL"}, {"croppedtext", 300, wrapped}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        std::vector<uint16_t> rows[2];
        for (int32_t tall = 0; tall < 2; ++tall) {
            const int32_t height = tall != 0 ? 3000 : 400;
            fixtures::GumpLayout l;
            if (std::string(c.kind) == "textentry")
                l.Command(c.kind, {0, 0, c.width, height, kHueBlue, 1, l.Line(c.text)});
            else
                l.Command(c.kind, {0, 0, c.width, height, kHueBlue, l.Line(c.text)});
            GenericGump* g = Open(l);
            ASSERT_NE(g, nullptr);
            if (std::string(c.kind) == "textentry")
                ClickAt(g, 2, 2); // the caret's mark too
            rows[tall].assign(g->Pixels(), g->Pixels() + static_cast<size_t>(g->m_width) * 400);
            EXPECT_TRUE(std::all_of(g->Pixels() + static_cast<size_t>(g->m_width) * 400,
                                    g->Pixels() + static_cast<size_t>(g->m_width) * g->m_height,
                                    [](uint16_t p) { return p == 0; }));
            delete g;
        }
        EXPECT_GT(std::count_if(rows[0].begin(), rows[0].end(), [](uint16_t p) { return p != 0; }), 20);
        EXPECT_EQ(rows[0], rows[1]);
    }
}

// The rows a text is drawn in come from its glyphs: one that hangs far below its line is drawn
// whole in an entry and a cropped text taller than it.
TEST_F(GenericFormTest, GlyphsHangingFarBelowTheirLineAreDrawnWhole)
{
    std::map<char16_t, fixtures::UnicodeGlyphSpec> glyphs;
    for (char16_t c = 0x21; c < 0x80; ++c)
        glyphs[c] = fixtures::SolidUnicodeGlyph(3, 8);
    glyphs[u'Q'] = fixtures::SolidUnicodeGlyph(3, 8, 0, 60);
    const std::string font = fixtures::MakeUnicodeFont(glyphs);
    for (int32_t f = 0; f < kUnicodeFontCount; ++f)
        SetUnicodeFontData(f, reinterpret_cast<const uint8_t*>(font.data()), font.size());
    for (const char* kind : {"textentry", "croppedtext"}) {
        SCOPED_TRACE(kind);
        fixtures::GumpLayout l;
        if (std::string(kind) == "textentry")
            l.Command(kind, {0, 0, 40, 300, kHueBlue, 1, l.Line(u"AQ")});
        else
            l.Command(kind, {0, 0, 40, 300, kHueBlue, l.Line(u"AQ")});
        GenericGump* g = Open(l);
        ASSERT_NE(g, nullptr);
        auto rowInked = [g](int32_t row) {
            const uint16_t* p = g->Pixels() + static_cast<size_t>(row) * g->m_width;
            return std::any_of(p, p + g->m_width, [](uint16_t v) { return v != 0; });
        };
        // The line's top is row 1: the glyph's rows are 61-68.
        for (int32_t row : {61, 68})
            EXPECT_TRUE(rowInked(row)) << "row " << row;
        EXPECT_FALSE(rowInked(70));
        delete g;
    }
}

// A text drawn again shows what it was drawn from now: the focus moved on and back, the words
// typed, the font's data set anew. The gump shows what one opened in that state shows.
TEST_F(GenericFormTest, TextsDrawnAgainShowTheirWordsAsTheyAreNow)
{
    auto layout = [](const std::u16string& first) {
        fixtures::GumpLayout l;
        l.Command("textentry", {10, 10, 100, 18, kHueBlue, 401, l.Line(first)});
        l.Command("textentry", {10, 40, 100, 18, kHueBlue, 402, l.Line(u"Bo")});
        l.Command("croppedtext", {10, 70, 30, 18, kHueBlue, l.Line(u"ABCDEFGH")});
        l.Command("button", {150, 10, 7000, 7001, 0, 0, 0});
        return l;
    };
    auto picture = [](GenericGump* g) {
        return std::vector<uint16_t>(g->Pixels(), g->Pixels() + static_cast<size_t>(g->m_width) * g->m_height);
    };
    auto fresh = [&](const std::u16string& first) {
        GenericGump* other = Open(layout(first));
        other->OnKeyDown(13); // its entry took the keyboard as it opened
        std::vector<uint16_t> pixels = picture(other);
        delete other;
        return pixels;
    };
    GenericGump* g = Open(layout(u"Al"));
    ASSERT_NE(g, nullptr);
    (void)g->Pixels();
    ClickAt(g, 12, 42);
    (void)g->Pixels();
    ClickAt(g, 12, 12);
    (void)g->Pixels();
    g->OnKeyDown('x');
    (void)g->Pixels();
    g->OnKeyDown(13);
    ClickAt(g, 152, 12); // a press over none of the texts
    const std::vector<uint16_t> typed = picture(g);
    EXPECT_EQ(typed, fresh(u"Alx"));

    std::map<char16_t, fixtures::UnicodeGlyphSpec> glyphs;
    for (char16_t c = 0x21; c < 0x80; ++c)
        glyphs[c] = fixtures::SolidUnicodeGlyph(5, 9);
    const std::string font = fixtures::MakeUnicodeFont(glyphs);
    for (int32_t f = 0; f < kUnicodeFontCount; ++f)
        SetUnicodeFontData(f, reinterpret_cast<const uint8_t*>(font.data()), font.size());
    g->Render();
    const std::vector<uint16_t> refont = picture(g);
    EXPECT_NE(refont, typed);
    EXPECT_EQ(refont, fresh(u"Alx"));
    delete g;
}

// Texts drawn into the pictures a closed gump's texts left show only their own words, as the same
// gump opened before it did.
TEST_F(GenericFormTest, TextsOnAClosedGumpsTextPicturesShowOnlyTheirOwnWords)
{
    fixtures::GumpLayout few;
    few.Command("croppedtext", {10, 10, 120, 18, kHueBlue, few.Line(u"Al")});
    few.Command("textentry", {10, 40, 150, 40, kHueBlue, 401, few.Line(u"Bo")});
    fixtures::GumpLayout many;
    std::u16string words;
    for (int32_t i = 0; i < 60; ++i)
        words += u"MMMM WWWW ";
    many.Command("textentry", {0, 0, 300, 200, kHueBlue, 401, many.Line(words)});
    many.Command("croppedtext", {0, 0, 160, 90, kHueBlue, many.Line(words)});
    many.Command("textentry", {5, 30, 200, 120, kHueBlue, 402, many.Line(words)});
    ExpectSamePictureAfter(few, many);
}

// The changes of an event are drawn when the picture is next read, as the gump they leave would
// be drawn afresh; the views of a new page show and hide at once, for the pointer.
TEST_F(GenericFormTest, ChangesAreDrawnWhenThePictureIsRead)
{
    auto layout = [](const std::u16string& entry) {
        fixtures::GumpLayout l;
        l.Command("resizepic", {0, 0, 5100, 300, 200});
        l.Command("textentry", {10, 90, 100, 18, 0, 401, l.Line(entry)});
        l.Command("button", {200, 10, 2084, 2084, 0, 2, 0});
        l.Command("page", {1});
        l.Command("htmlgump", {10, 120, 80, 40, l.Line(u"one"), 1, 0});
        l.Command("page", {2});
        l.Command("htmlgump", {100, 120, 80, 40, l.Line(u"two"), 1, 0});
        return l;
    };
    GenericGump* g = Open(layout(u"Al"));
    ASSERT_NE(g, nullptr);
    EXPECT_TRUE(g->ComposePending());
    std::vector<HtmlGumpItem*> views;
    g->ForEachElement([&](GumpItem& e) {
        if (e.IsHtml())
            views.push_back(static_cast<HtmlGumpItem*>(&e));
    });
    ASSERT_EQ(views.size(), 2u);
    EXPECT_EQ((std::vector<int32_t>{views[0]->view->m_visible, views[1]->view->m_visible}), (std::vector<int32_t>{1, 0}));
    (void)g->GetPixels();
    EXPECT_FALSE(g->ComposePending());

    ClickAt(g, 12, 92);
    for (int32_t key : {int32_t{'b'}, 8, int32_t{'y'}})
        g->OnKeyDown(key);
    g->OnKeyDown(13);
    EXPECT_TRUE(g->ComposePending());
    const std::vector<uint16_t> drawn(g->Pixels(), g->Pixels() + static_cast<size_t>(g->m_width) * g->m_height);
    delete g;
    GenericGump* fresh = Open(layout(u"Aly"));
    ASSERT_NE(fresh, nullptr);
    fresh->OnKeyDown(13); // its entry took the keyboard as it opened
    EXPECT_EQ(drawn, std::vector<uint16_t>(fresh->Pixels(), fresh->Pixels() + drawn.size()));

    ClickAt(fresh, 202, 12);
    ASSERT_EQ(fresh->currentPage, 2);
    views.clear();
    fresh->ForEachElement([&](GumpItem& e) {
        if (e.IsHtml())
            views.push_back(static_cast<HtmlGumpItem*>(&e));
    });
    EXPECT_EQ((std::vector<int32_t>{views[0]->view->m_visible, views[1]->view->m_visible}), (std::vector<int32_t>{0, 1}));
    EXPECT_TRUE(fresh->ComposePending());
    delete fresh;
}

TEST_F(GenericFormTest, TheReplyStaysWithinThePacketLimit)
{
    std::string layout;
    for (int32_t i = 0; i < 300; ++i)
        layout += "{ textentry 0 0 10 10 0 " + std::to_string(i) + " 0 }";
    GenericGump* g = Open(layout, {std::u16string(239, u'z')});
    Packet reply = g->BuildReply(1);
    ASSERT_FALSE(reply.Bytes().empty());
    EXPECT_LE(reply.Bytes().size(), 0xFFFFu);
    const auto& b = reply.Bytes();
    const uint32_t entries = uint32_t{b[19]} << 24 | uint32_t{b[20]} << 16 | uint32_t{b[21]} << 8 | b[22];
    EXPECT_EQ(entries, (0xFFFFu - 23) / (4 + 478)) << "the entries that fit";
}

// A server may put any 32-bit number in any field of any command. Regression: an art id of
// 2147483647 in "tilepic" overflowed the item-art offset, one of 2147483640 in "resizepic" the
// frame's piece ids; both stopped the sanitizer build.
TEST_F(GenericFormTest, ExtremeNumbersInEveryFieldOpenDrawAndAnswer)
{
    struct Command {
        std::string keyword;
        std::vector<int64_t> fields;
        std::string tail = {};
    };
    const std::vector<Command> commands = {
        {"page", {1}},
        {"group", {1}},
        {"gumppic", {0, 0, 2510}, "hue=7"},
        {"tilepic", {0, 50, kAxe}},
        {"tilepichue", {0, 50, kAxe, 33}},
        {"text", {0, 0, kHueBlue, 0}},
        {"croppedtext", {0, 0, 20, 18, kHueBlue, 0}},
        {"textentry", {0, 0, 100, 18, 0, 401, 0}},
        {"radio", {0, 0, 5002, 5003, 1, 101}},
        {"checkbox", {0, 0, 2510, 2511, 0, 301}},
        {"button", {0, 0, 5200, 5201, 1, 2, 5}},
        {"buttontileart", {0, 0, 5200, 5201, 1, 0, 3, kAxe, 33, 5, 0}},
        {"resizepic", {0, 0, 5100, 40, 40}},
        {"htmlgump", {0, 0, 100, 50, 0, 1, 1}},
        {"xmfhtmlgump", {0, 0, 100, 50, 3010000, 1, 1}},
        {"xmfhtmlgumpcolor", {0, 0, 100, 50, 3010000, 1, 1, 0x7FFF}},
        {"checkertrans", {0, 0, 4, 4}},
        {"gumppictiled", {0, 0, 40, 40, 2510}},
        {"tooltip", {3010000}},
        {"mastergump", {7000}},
    };
    const int64_t extremes[] = {0, -1, INT32_MAX, INT32_MIN, UINT32_MAX};
    auto work = [](GenericGump* g) {
        std::vector<std::pair<int32_t, int32_t>> points;
        g->ForEachElement([&](GumpItem& e) { points.emplace_back(e.x + e.width / 2, e.y + e.height / 2); });
        for (const auto& [x, y] : points) {
            if (!IsValidObject(g))
                return;
            g->OnMouseOver(x, y);
            ClickAt(g, x, y);
        }
        if (IsValidObject(g)) {
            g->OnKeyDown('a');
            (void)g->BuildReply(1);
            delete g;
        }
    };
    for (const Command& c : commands) {
        for (size_t field = 0; field < c.fields.size(); ++field) {
            for (int64_t extreme : extremes) {
                SCOPED_TRACE(c.keyword + " field " + std::to_string(field) + " = " + std::to_string(extreme));
                fixtures::GumpLayout l;
                l.Line(u"Hi");
                l.Command("resizepic", {0, 0, 5100, 40, 40});
                std::vector<int64_t> fields = c.fields;
                fields[field] = extreme;
                l.Command(c.keyword, fields, c.tail);
                l.Command("button", {10, 10, 5200, 5201, 0, 1, 0});
                if (GenericGump* g = Open(l))
                    work(g);
                ResetGenericGumpHover();
            }
        }
    }
    // The words that are not fields of their own: a picture's hue and the hue after a tile's id.
    for (int64_t extreme : extremes) {
        const std::string n = std::to_string(extreme);
        for (const std::string& layout : {"{ gumppic 0 0 2510 hue=" + n + " }", "{ tilepic 0 0 " + n + "," + n + " }",
                                          "{ tilepic 0 0 3913," + n + " }"}) {
            SCOPED_TRACE(layout);
            if (GenericGump* g = Open(layout, {u"Hi"}))
                work(g);
            ResetGenericGumpHover();
        }
    }
    // The packet's own numbers: the place, the serial and the type.
    for (int64_t extreme : extremes) {
        const auto v = static_cast<int32_t>(extreme);
        HandleServerGump(fixtures::ServerGumpPacket(static_cast<uint32_t>(v), static_cast<uint32_t>(v), v, v,
                                                    "{ resizepic 0 0 5100 40 40 }", {}));
        if (auto* g = GumpCast<GenericGump>(GetTopGumpHead()))
            work(g);
    }
}

} // namespace
} // namespace gumptest
