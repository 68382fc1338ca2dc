// Every text the demo's windows show can be read: each window is opened on the demo shard twice,
// once with fonts whose glyphs keep their sizes but carry no ink, and once with the real fonts;
// the pixels that differ are the text, the ink-less picture is what the text stands on. Each line
// of text must reach a contrast ratio of 4.5:1 (the web's rule for body text) against it.
#include "fixtures/DemoShardTest.h"

#include "core/CharacterData.h"
#include "core/Random.h"
#include "fixtures/ServerGumpWriters.h"
#include "graphics/ArtImages.h"
#include "graphics/AsciiFonts.h"
#include "graphics/BackBuffer.h"
#include "graphics/GumpArt.h"
#include "graphics/Spans.h"
#include "graphics/UnicodeFonts.h"
#include "core/Memory.h"
#include "core/WString.h"
#include "world/Items.h"
#include "world/Mobile.h"
#include "gumps/character/CharacterGumps.h"
#include "gumps/character/PartyGump.h"
#include "gumps/interaction/OverheadText.h"
#include "gumps/interaction/SystemMessages.h"
#include "gumps/interaction/Journal.h"
#include "platform/headless/FramePng.h"
#include "platform/headless/HeadlessBackend.h"
#include "services/Chat.h"
#include "services/Help.h"
#include "services/ServiceSocket.h"
#include "ui/Gump.h"
#include "ui/GumpManager.h"
#include "ui/GumpRegistry.h"
#include "ui/SpeechQueue.h"
#include "ui/TextEntry.h"
#include "world/ObjectUse.h"
#include "world/WorldLists.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <numeric>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// "fonts.mul" with every glyph pixel cleared: the same sizes, no ink.
std::string InklessAsciiFonts(std::string bytes)
{
    size_t at = 0;
    while (at < bytes.size()) {
        const bool present = bytes[at++] != 0;
        if (!present)
            continue;
        for (int32_t glyph = 0; glyph < kAsciiGlyphCount && at + 3 <= bytes.size(); ++glyph) {
            const size_t w = static_cast<uint8_t>(bytes[at]), h = static_cast<uint8_t>(bytes[at + 1]);
            at += 3;
            const size_t n = std::min(w * h * 2, bytes.size() - at);
            std::fill_n(bytes.begin() + static_cast<std::ptrdiff_t>(at), n, '\0');
            at += n;
        }
    }
    return bytes;
}

// A Unicode font with every glyph's bits cleared.
std::string InklessUnicodeFont(std::string bytes)
{
    auto u32 = [&bytes](size_t at) {
        uint32_t v = 0;
        for (size_t i = 0; i < 4; ++i)
            v |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + i])) << (8 * i);
        return v;
    };
    const std::string original = bytes;
    for (size_t ch = 0; ch < 65536 && ch * 4 + 4 <= original.size(); ++ch) {
        const size_t offset = u32(ch * 4);
        if (offset == 0 || offset + 4 > bytes.size())
            continue;
        const size_t w = static_cast<uint8_t>(bytes[offset + 2]), h = static_cast<uint8_t>(bytes[offset + 3]);
        const size_t n = std::min((w + 7) / 8 * h, bytes.size() - offset - 4);
        std::fill_n(bytes.begin() + static_cast<std::ptrdiff_t>(offset + 4), n, '\0');
    }
    return bytes;
}

double Luminance(uint16_t c)
{
    auto channel = [](int32_t v) {
        const double s = v * 255.0 / 31.0 / 255.0;
        return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c >> 10 & 31) + 0.7152 * channel(c >> 5 & 31) + 0.0722 * channel(c & 31);
}

double Contrast(uint16_t a, uint16_t b)
{
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// A window drawn alone on a black screen: its box and pixels.
struct Picture {
    ScreenRect box{};
    std::vector<uint16_t> pixels;
};

// With VELMORA_DEMO_PNG naming a folder, each window checked is written there as a picture to
// look at.
void WritePicture(const std::string& what, size_t index, const Picture& picture)
{
    const char* folder = std::getenv("VELMORA_DEMO_PNG");
    if (folder == nullptr)
        return;
    platform::PresentedFrame frame;
    frame.width = picture.box.right - picture.box.left;
    frame.height = picture.box.bottom - picture.box.top;
    frame.pixels = picture.pixels;
    std::string name = what + "-" + std::to_string(index);
    std::replace(name.begin(), name.end(), ' ', '-');
    EXPECT_TRUE(platform::WriteFramePng(frame, std::string(folder) + "/" + name + ".png"));
}

Picture DrawAlone(Gump* window, uint16_t ground = 0)
{
    const int32_t w = BackBuffer.width, h = BackBuffer.height;
    std::fill_n(BackBuffer.pixels, static_cast<size_t>(w) * static_cast<size_t>(h), ground);
    window->Draw(ScreenRect{0, 0, w, h});
    Picture picture;
    const ScreenRect b = window->ScreenBounds();
    picture.box = {std::max(b.left, 0), std::max(b.top, 0), std::min(b.right, w), std::min(b.bottom, h)};
    const int64_t n = int64_t{w} * h, start = RingStartOffset();
    for (int32_t y = picture.box.top; y < picture.box.bottom; ++y)
        for (int32_t x = picture.box.left; x < picture.box.right; ++x)
            picture.pixels.push_back(BackBuffer.pixels[(start + int64_t{y} * w + x) % n]);
    return picture;
}

// The lines of text in a window whose ink stands out less than 4.5:1, described.
std::vector<std::string> PoorTexts(const Picture& inked, const Picture& bare)
{
    std::vector<std::string> poor;
    const int32_t w = inked.box.right - inked.box.left, h = inked.box.bottom - inked.box.top;
    if (w <= 0 || h <= 0 || inked.pixels.size() != bare.pixels.size())
        return poor;
    std::vector<int32_t> parent(inked.pixels.size(), -1);
    std::function<int32_t(int32_t)> root = [&](int32_t i) { return parent[i] == i ? i : parent[i] = root(parent[i]); };
    for (int32_t i = 0; i < w * h; ++i)
        if (inked.pixels[i] != bare.pixels[i])
            parent[i] = i;
    // Letters of a line join their neighbours up to a letter's gap away.
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const int32_t i = y * w + x;
            if (parent[i] < 0)
                continue;
            for (int32_t dy = 0; dy <= 2 && y + dy < h; ++dy)
                for (int32_t dx = -3; dx <= 3; ++dx) {
                    const int32_t nx = x + dx, ny = y + dy;
                    if ((dy == 0 && dx <= 0) || nx < 0 || nx >= w)
                        continue;
                    const int32_t j = ny * w + nx;
                    if (parent[j] >= 0)
                        parent[root(j)] = root(i);
                }
        }
    std::map<int32_t, std::vector<int32_t>> lines;
    for (int32_t i = 0; i < w * h; ++i)
        if (parent[i] >= 0)
            lines[root(i)].push_back(i);
    for (const auto& [id, members] : lines) {
        if (members.size() < 6)
            continue;
        std::vector<double> ratios;
        for (int32_t i : members)
            ratios.push_back(Contrast(inked.pixels[i], bare.pixels[i]));
        std::nth_element(ratios.begin(), ratios.begin() + ratios.size() / 2, ratios.end());
        const double median = ratios[ratios.size() / 2];
        if (median >= 4.5)
            continue;
        int32_t left = w, top = h, right = 0, bottom = 0;
        for (int32_t i : members) {
            left = std::min(left, i % w), right = std::max(right, i % w);
            top = std::min(top, i / w), bottom = std::max(bottom, i / w);
        }
        std::ostringstream text;
        text << "ink 0x" << std::hex << inked.pixels[members[0]] << " on 0x" << bare.pixels[members[0]] << std::dec
             << ", contrast " << median << ", first at (" << left << ", " << top << ")-(" << right << ", " << bottom
             << ") of the window";
        const std::string key = text.str().substr(0, text.str().find(", first"));
        if (std::none_of(poor.begin(), poor.end(), [&key](const std::string& p) { return p.rfind(key, 0) == 0; }))
            poor.push_back(text.str());
    }
    return poor;
}

class DemoContrastTest : public fixtures::DemoShardTest {
protected:
    void SetUp() override
    {
        DemoShardTest::SetUp();
        const std::filesystem::path& data = fixtures::SharedDemoDataSet();
        m_ascii = ReadFile(data / "fonts.mul");
        m_inklessAscii = InklessAsciiFonts(m_ascii);
        const char* names[] = {"unifont.mul", "unifont1.mul", "unifont2.mul"};
        for (int32_t i = 0; i < kUnicodeFontCount; ++i) {
            m_unicode[i] = ReadFile(data / names[i]);
            m_inklessUnicode[i] = InklessUnicodeFont(m_unicode[i]);
        }
    }

    void UseFonts(bool inked)
    {
        const std::string& ascii = inked ? m_ascii : m_inklessAscii;
        ASSERT_GT(LoadAsciiFontsFromBytes(reinterpret_cast<const uint8_t*>(ascii.data()), ascii.size()), 0);
        for (int32_t i = 0; i < kUnicodeFontCount; ++i) {
            const std::string& font = inked ? m_unicode[i] : m_inklessUnicode[i];
            if (!font.empty())
                SetUnicodeFontData(i, reinterpret_cast<const uint8_t*>(font.data()), font.size());
        }
    }

    static std::set<Gump*> TopLevel()
    {
        std::set<Gump*> out;
        for (Gump* g = GetTopGumpHead(); g != nullptr && IsValidObject(g); g = g->m_next)
            out.insert(g);
        return out;
    }

    // The windows the action opens (texts over the world aside), drawn alone, then closed.
    std::vector<Picture> OpenAndDraw(const std::function<void()>& open, int32_t settle)
    {
        const std::set<Gump*> before = TopLevel();
        // Frames scatter their ornaments by the random sequence: both openings scatter alike.
        RandomSeed(1);
        open();
        auto opened = [&before] {
            std::vector<Gump*> out;
            for (Gump* g : TopLevel())
                if (!before.count(g) && !g->IsInGameArea() && g->AnchorGump() == nullptr && g != GetMenuBar())
                    out.push_back(g);
            return out;
        };
        EXPECT_TRUE(RunUntil([&] { return !opened().empty(); }, 400));
        for (int32_t i = 0; i < settle; ++i)
            Pass();
        std::vector<Picture> pictures;
        std::vector<Gump*> windows = opened();
        std::sort(windows.begin(), windows.end(), [](Gump* a, Gump* b) { return a->m_debugName < b->m_debugName; });
        for (Gump* g : windows)
            pictures.push_back(DrawAlone(g));
        for (Gump* g : windows)
            if (IsValidObject(g))
                delete g;
        for (int32_t i = 0; i < 4; ++i)
            Pass();
        return pictures;
    }

    // Opens the windows of the action without ink and with it, and lists the texts hard to read.
    void ExpectReadable(const char* what, const std::function<void()>& open, int32_t settle = 10)
    {
        UseFonts(false);
        const std::vector<Picture> bare = OpenAndDraw(open, settle);
        UseFonts(true);
        const std::vector<Picture> inked = OpenAndDraw(open, settle);
        ASSERT_EQ(bare.size(), inked.size()) << what;
        bool anyText = false;
        for (size_t i = 0; i < inked.size(); ++i) {
            WritePicture(what, i, inked[i]);
            ASSERT_EQ(inked[i].pixels.size(), bare[i].pixels.size()) << what << ": the window moved between its openings";
            anyText = anyText || inked[i].pixels != bare[i].pixels;
            for (const std::string& text : PoorTexts(inked[i], bare[i]))
                ADD_FAILURE() << what << ", window " << i << " at (" << inked[i].box.left << ", " << inked[i].box.top
                              << "): " << text;
        }
        EXPECT_TRUE(anyText) << what << " shows no text";
    }

    Mobile* MobileNamed(const std::string& name)
    {
        for (const auto& [serial, named] : m_server.World().names)
            if (named == name)
                if (Item* object = FindObjectBySerial(serial); object != nullptr && object->IsMobile())
                    return static_cast<Mobile*>(object);
        return nullptr;
    }

    std::string m_ascii, m_inklessAscii;
    std::string m_unicode[kUnicodeFontCount], m_inklessUnicode[kUnicodeFontCount];
};

TEST_F(DemoContrastTest, TheDemoWindowsTextsStandOutFromWhatTheyAreDrawnOn)
{
    EnterDemoWorld();
    for (int32_t i = 0; i < 10; ++i)
        Pass();
    // The journal with a line in the player's speech hue, a party line and a system line.
    AddJournalLineW(u"Tester: hello", GetSpeechStyle().currentSpeechHue);
    AddJournalLineW(u"[Party] Mira: hello to you", GetSpeechStyle().partySpeechHue);
    ExpectReadable("the journal", [] { OpenGump(nullptr, 7, nullptr, false, false); });
    ExpectReadable("the options", [] { OpenGump(nullptr, 5000, nullptr, false, false); });
    ExpectReadable("the party manifest", [] { OpenPartyGump(); });
    ExpectReadable("the paperdoll", [] { RequestOwnPaperdoll(); });
    // A status window shows what the shard's status (0x11) says, asked for as its button does.
    auto status = [](Mobile* mobile) {
        OpenStatusGump(mobile, 100, 100, false);
        SendPacket(BuildStatusRequest(4, mobile->Serial()));
    };
    ExpectReadable("the status window", [&status] { status(ThePlayer); }, 40);
    ExpectReadable("the skills", [] { OpenSkillsButton(nullptr); });
    ExpectReadable("the help window", [] { OpenContextHelpButton(nullptr); });
    ExpectReadable("the tip", [] { SendUnicodeSpeech(u"tip", 0); });
    ExpectReadable("the notice", [] { SendUnicodeSpeech(u"notice", 0); });
    ExpectReadable("the picture menu", [] { SendUnicodeSpeech(u"menu", 0); });
    ExpectReadable("the text menu", [] { SendUnicodeSpeech(u"choose", 0); });
    ExpectReadable("the server gump", [] { SendUnicodeSpeech(u"demo gump", 0); });
    const uint32_t board = m_server.World().board;
    ExpectReadable("the notice board", [board] { UseObject(FindObjectBySerial(board)); });
    Mobile* ogre = MobileNamed("an ogre");
    ASSERT_NE(ogre, nullptr);
    // Another mobile's status is the bar a player drags out of the world (the full window is the
    // player's own): its slab takes the mobile's notoriety hue, the name stays in its fixed ink.
    ExpectReadable("the ogre's bar", [ogre] {
        OpenGump(ogre, kStatusGumpKind, nullptr, false, true);
        SendPacket(BuildStatusRequest(4, ogre->Serial()));
    }, 40);
    const uint32_t vendor = m_server.World().vendor;
    for (uint16_t tag : {3, 4})
        ExpectReadable(tag == 3 ? "the buy list and bill" : "the sell list and bill", [vendor, tag] {
            SendPacket(BeginGeneralInfo(GeneralInfoCommand::PopupMenuChoice).U32(vendor).U16(tag).Finish());
        });
}

// The hues of the player's speech and of party lines are dark for the journal's parchment; the
// same hues over the world and in the party chat's black window were dark magenta and dark blue.
TEST_F(DemoContrastTest, TheSpeechOverTheWorldAndThePartyChatStandOut)
{
    EnterDemoWorld();
    for (int32_t i = 0; i < 10; ++i)
        Pass();
    // A text over the world stands on its own dark outline wherever it is; here over grass.
    const uint16_t grass = 3 << 10 | 16 << 5 | 4, outline = 1;
    ShowIncomingSpeech(ThePlayer->Serial(), 0, GetSpeechStyle().currentSpeechHue, 3, "ENU", "Tester",
                       u"hello there");
    BarkGump* speech = NewestBark(ThePlayer);
    ASSERT_NE(speech, nullptr);
    const Picture inked = DrawAlone(speech, grass);
    Picture bare = inked;
    for (uint16_t& p : bare.pixels)
        if (p != grass)
            p = outline;
    EXPECT_NE(inked.pixels, bare.pixels) << "the speech shows no text";
    for (const std::string& text : PoorTexts(inked, bare))
        ADD_FAILURE() << "the player's speech over the world: " << text;
    ExpectReadable("the party chat", [] {
        auto* chat = new PartyChatGump(1, 1, 200, 100, u"Party Chat");
        chat->AddLine(u"[Mira]: hello to you");
    });
}

// The chat's users stand on its black list in the colours of their kind: the moderator's name
// was dark purple. The round table's question to leave was white on the parchment of its frame.
TEST_F(DemoContrastTest, TheChatsUsersAndTheRoundTablesQuestionStandOut)
{
    EnterDemoWorld();
    for (int32_t i = 0; i < 10; ++i)
        Pass();
    ExpectReadable("the chat", [] { SendChatOpen(u"Tom"); });
    ExpectReadable("the question to leave the table",
                   [] { OpenMessengerPrompt(nullptr, 215, 260, 240, 140, 3, 1062694, nullptr, nullptr); });
}

// A tooltip's words are outlined in black and stand on a checker of its pattern through which what
// lies below shows. On the character list the pale row with the name showed through every other
// pixel unchanged: half of the white words stood on light grey. Over a dark world, over the pale
// row and over white, nine in ten of the words' pixels must stand out 4.5:1 from what is drawn
// there without them (their dark outline counts as ground, not as words).
TEST_F(DemoContrastTest, TheTooltipsWordsStandOutWhateverLiesBelow)
{
    const uint16_t pattern = [] {
        int32_t w = 0, h = 0;
        EXPECT_NE(GetGumpSize(9274, &w, &h), 0);
        std::vector<uint16_t> pixels(static_cast<size_t>(std::max(w, 1)) * static_cast<size_t>(std::max(h, 1)), 0);
        DrawGump(SpanCopy, 9274, 0, 0, pixels.data(), w, h);
        return pixels[0];
    }();
    auto draw = [this](bool inked, uint16_t under) {
        UseFonts(inked);
        // The tooltip keeps the picture of its last text: another text first makes it anew.
        delete CreateTooltipGump(WString(u"-"));
        Gump* tip = CreateTooltipGump(WString(u"Double click to play this character"));
        EXPECT_NE(tip, nullptr);
        Picture picture = tip != nullptr ? DrawAlone(tip, under) : Picture{};
        delete tip;
        return picture;
    };
    const struct {
        const char* what;
        uint16_t under;
    } grounds[] = {{"its pattern's own colour", pattern}, {"the character list's pale row", 0x6F7B}, {"white", 0x7FFF}};
    for (const auto& ground : grounds) {
        const Picture inked = draw(true, ground.under);
        const Picture bare = draw(false, ground.under);
        WritePicture(std::string("the tooltip over ") + ground.what, 0, inked);
        ASSERT_EQ(inked.pixels.size(), bare.pixels.size());
        int32_t words = 0, poor = 0;
        for (size_t i = 0; i < inked.pixels.size(); ++i) {
            if (inked.pixels[i] == bare.pixels[i] || Luminance(inked.pixels[i]) < Luminance(bare.pixels[i]))
                continue;
            ++words;
            poor += Contrast(inked.pixels[i], bare.pixels[i]) < 4.5 ? 1 : 0;
        }
        EXPECT_GT(words, 20) << "the tooltip over " << ground.what << " shows no words";
        EXPECT_LE(poor * 10, words) << "the tooltip over " << ground.what << ": " << poor << " of " << words
                                    << " pixels of its words stand out less than 4.5:1";
    }
}

// The login screens' chosen ink (hue 35) shares its record with the murderer's bar slab above:
// the chosen character's row and a chosen field of the profession screen stay readable on their
// light fields, in the large font of the rows and the small one of the profession fields.
TEST_F(DemoContrastTest, TheLoginsChosenInkStandsOutFromItsField)
{
    for (uint16_t font : {5, 1}) {
        auto draw = [this, font](bool inked) {
            UseFonts(inked);
            auto* row = new StyledInputControlGump(0, 0, 280, 30, 0, 30, font, 902, 0, 1, 0);
            row->highlightTextColor = 35;
            row->SetText("Tester");
            row->highlighted = 1;
            row->Redraw();
            Picture picture = DrawAlone(row);
            delete row;
            return picture;
        };
        const Picture bare = draw(false), inked = draw(true);
        EXPECT_NE(inked.pixels, bare.pixels) << "font " << font << " shows no text";
        for (const std::string& text : PoorTexts(inked, bare))
            ADD_FAILURE() << "the chosen row in font " << font << ": " << text;
    }
}

} // namespace

namespace {

using DemoArtTest = fixtures::DemoShardTest;

// The demo art's controls said nothing: the status window's values had no names, the tip's
// Previous and Next, the text menu's and the demo gump's answers, the board's Reply and post
// picture and the house designer's tools were bare plates. Each now carries its words.
TEST_F(DemoArtTest, ControlsCarryTheirWords)
{
    struct Case {
        int32_t art;
        uint16_t ink;
        int32_t least; // pixels of the ink the words leave at the least
    };
    const Case cases[] = {
        {10860, 0x1882, 17 * 12}, // 17 value names
        {2508, 0x7FFF, 20},       {2509, 0x7FFF, 20},  {5200, 0x7FFF, 20}, {5042, 0x7FFF, 20},
        {2179, 0x7FDA, 20},       {2180, 0x7FDA, 20},  {2182, 0x7FDA, 20}, {2170, 0x1882, 20},
        {22100, 0x7FFF, 20},      {22103, 0x7FFF, 20}, {22106, 0x7FFF, 10}, {22109, 0x7FFF, 20},
        {22115, 0x7FFF, 20},      {22118, 0x7FFF, 10}, {22121, 0x7FFF, 20}, {22124, 0x7FFF, 10},
        {22408, 0x7FFF, 20},      {22250, 0x7FFF, 20}, {22300, 0x7FFF, 20}, {22050, 0x7FFF, 20},
    };
    for (const Case& c : cases) {
        int32_t w = 0, h = 0;
        ASSERT_NE(GetGumpSize(c.art, &w, &h), 0) << c.art;
        std::vector<uint16_t> pixels(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
        DrawGump(SpanCopy, c.art, 0, 0, pixels.data(), w, h);
        EXPECT_GE(std::count(pixels.begin(), pixels.end(), c.ink), c.least) << "art " << c.art << " carries no words";
    }
    // The chat windows' minimise control is as large as their close cross.
    int32_t w = 0, h = 0;
    GetGumpSize(2710, &w, &h);
    EXPECT_GE(std::min(w, h), 12);
}

} // namespace

namespace {

using DemoButtonArtTest = fixtures::DemoShardTest;

std::vector<uint16_t> GumpPixels(int32_t art, int32_t* width = nullptr, int32_t* height = nullptr)
{
    int32_t w = 0, h = 0;
    if (GetGumpSize(art, &w, &h) == 0)
        return {};
    std::vector<uint16_t> pixels(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
    DrawGump(SpanCopy, art, 0, 0, pixels.data(), w, h);
    if (width != nullptr)
        *width = w;
    if (height != nullptr)
        *height = h;
    return pixels;
}

// The pixels of a picture beyond its two commonest colours (a plate's face and rim): a word or a
// mark drawn on it.
int64_t DrawnPixels(const std::vector<uint16_t>& pixels)
{
    std::map<uint16_t, int64_t> counts;
    for (uint16_t p : pixels)
        ++counts[p];
    std::vector<int64_t> sizes;
    for (const auto& [colour, count] : counts)
        sizes.push_back(count);
    std::sort(sizes.rbegin(), sizes.rend());
    return std::accumulate(sizes.begin() + std::min<ptrdiff_t>(2, std::ssize(sizes)), sizes.end(), int64_t{0});
}

// Plain plates read as broken buttons: every button the demo's windows show carries a word or a
// picture, and no two buttons of one window look alike (the messenger's six bottom parts, the
// house toolbar's view and floor buttons were copies of one plate).
TEST_F(DemoButtonArtTest, EveryButtonOfAWindowShowsItsOwnPicture)
{
    const struct {
        const char* window;
        std::vector<int32_t> arts; // the normal forms
    } windows[] = {
        {"the message list", {4011, 4014, 4002, 4005, 4017, 4008}},
        {"the address book", {4029, 4002, 4026}},
        {"the prompts and notices", {4023, 4020}},
        {"the other styles' prompts", {249, 243}},
        {"the fighting style", {2111, 2114, 2119, 2122, 2125, 2128}},
        {"the hue picker", {2311}},
        {"the course map", {5016, 5017, 5018}},
        {"the amount box", {2141}},
        {"the appearance screen", {1808, 1805}},
        {"the skills window", {2100}},
        {"the house toolbar's views",
         {22300, 22303, 22306, 22309, 22312, 22315, 22318, 22321, 22324, 22302, 22311, 22320}},
        {"the house toolbar's floors", {22250, 22256, 22262, 22253, 22259, 22265, 22221, 22222, 22224}},
        {"the house toolbar's tools", {22100, 22103, 22106, 22109, 22408, 22115, 22118, 22121, 22124}},
    };
    for (const auto& w : windows) {
        std::vector<std::vector<uint16_t>> seen;
        for (int32_t art : w.arts) {
            const std::vector<uint16_t> pixels = GumpPixels(art);
            ASSERT_FALSE(pixels.empty()) << w.window << ": art " << art << " is missing";
            EXPECT_GE(DrawnPixels(pixels), 8) << w.window << ": art " << art << " is a blank plate";
            EXPECT_EQ(std::count(seen.begin(), seen.end(), pixels), 0)
                << w.window << ": art " << art << " looks like another button of the window";
            seen.push_back(pixels);
        }
    }
    // The fighting style's window carries its title above the mode buttons (at y 64).
    int32_t width = 0;
    const std::vector<uint16_t> style = GumpPixels(2110, &width);
    ASSERT_FALSE(style.empty());
    EXPECT_GE(DrawnPixels(std::vector<uint16_t>(style.begin(), style.begin() + 60 * width)), 40)
        << "the fighting style has no title";
    // Each slider's thumb (at y 107 and 150) travels along a track drawn from x 92 to 197.
    for (const int32_t top : {107, 150}) {
        const uint16_t ground = style[static_cast<size_t>((top + 7) * width + 60)];
        int32_t track = 0;
        for (int32_t x = 92; x <= 197; ++x)
            track += style[static_cast<size_t>((top + 7) * width + x)] != ground ? 1 : 0;
        EXPECT_GE(track, 100) << "the slider at y " << top << " has no track";
    }
    // The demo gump's tile button: its tile hides no word of its plate.
    {
        const std::string layout = fixtures::DemoServerGump().Layout();
        const size_t at = layout.find("{ buttontileart ");
        ASSERT_NE(at, std::string::npos);
        int32_t v[11] = {};
        ASSERT_EQ(std::sscanf(layout.c_str() + at, "{ buttontileart %d %d %d %d %d %d %d %d %d %d %d", &v[0], &v[1],
                              &v[2], &v[3], &v[4], &v[5], &v[6], &v[7], &v[8], &v[9], &v[10]),
                  11);
        int32_t plateWidth = 0, plateHeight = 0;
        const std::vector<uint16_t> plate = GumpPixels(v[2], &plateWidth, &plateHeight);
        ASSERT_FALSE(plate.empty());
        std::map<uint16_t, int32_t> counts;
        for (uint16_t p : plate)
            ++counts[p];
        const ArtRecord tile = GetArtImage(0x4000 + v[7]);
        int32_t hidden = 0, shown = 0;
        for (int32_t y = 0; y < plateHeight; ++y)
            for (int32_t x = 0; x < plateWidth; ++x) {
                if (GetArtPixel(tile, x - v[9], y - v[10]) == 0)
                    continue;
                ++shown;
                // A word is ink beyond the plate's face and rim, its two commonest colours.
                const uint16_t p = plate[static_cast<size_t>(y * plateWidth + x)];
                hidden += counts[p] < plateWidth * plateHeight / 10 ? 1 : 0;
            }
        EXPECT_GT(shown, 0) << "the tile falls outside its button";
        EXPECT_EQ(hidden, 0) << "the tile covers the word of its button";
    }
    // 1417 stands around the server list's last-server button (5608, 10 pixels in) and the
    // profession screen's emblem (5546, 9 in): its middle is clear. It was a dark plaque as wide
    // as the server's name, an empty panel over the profession screen's frame.
    int32_t ringWidth = 0, ringHeight = 0;
    const std::vector<uint16_t> ring = GumpPixels(1417, &ringWidth, &ringHeight);
    ASSERT_FALSE(ring.empty());
    for (const auto& [inside, at] : {std::pair{5608, 10}, std::pair{5546, 9}}) {
        int32_t w = 0, h = 0;
        ASSERT_NE(GetGumpSize(inside, &w, &h), 0);
        EXPECT_LE(at + w, ringWidth) << inside;
        EXPECT_LE(at + h, ringHeight) << inside;
        int32_t covered = 0;
        for (int32_t y = at; y < std::min(at + h, ringHeight); ++y)
            for (int32_t x = at; x < std::min(at + w, ringWidth); ++x)
                covered += ring[static_cast<size_t>(y * ringWidth + x)] != 0;
        EXPECT_LT(covered, w * h / 10) << "1417 covers art " << inside;
    }
    // The bill's accept spot, (34, 196)-(54, 218), which is no button of its own, shows what it
    // does in both bills.
    for (int32_t art : {2161, 2163}) {
        const std::vector<uint16_t> bill = GumpPixels(art, &width);
        ASSERT_FALSE(bill.empty());
        std::set<uint16_t> colours;
        for (int32_t y = 196; y <= 218; ++y)
            for (int32_t x = 34; x <= 54; ++x)
                colours.insert(bill[static_cast<size_t>(y * width + x)]);
        EXPECT_GE(colours.size(), 3u) << "bill " << art << " draws nothing at its accept spot";
    }
}

} // namespace

namespace {

using DemoFontTest = fixtures::DemoShardTest;

// The lowest row a text sets in a 40 x 40 picture, -1 for none.
int32_t LowestInk(const std::function<void(uint16_t*, const ScreenRect&)>& draw)
{
    std::vector<uint16_t> pixels(40 * 40, 0);
    draw(pixels.data(), ScreenRect{0, 0, 40, 40});
    for (int32_t y = 39; y >= 0; --y)
        for (int32_t x = 0; x < 40; ++x)
            if (pixels[static_cast<size_t>(y * 40 + x)] != 0)
                return y;
    return -1;
}

// The shop's "12gp" read as "129p": a "g" standing on the line was a "9" with a flat top. In
// the Unicode fonts (the shop's lists) and the large 8-bit font, whose cells have room below
// the line, the small letters with tails hang them below it, where the digits and the other
// small letters stand.
TEST_F(DemoFontTest, TheTailsOfGPQAndYHangBelowTheLine)
{
    LoadUnicodeFontsOnce();
    for (int32_t font : {5}) {
        auto ascii = [font](const char* text) {
            return LowestInk([&](uint16_t* pixels, const ScreenRect& clip) {
                DrawAsciiText(2, 2, font, 0, text, pixels, 40, clip);
            });
        };
        for (const char* tailed : {"g", "p", "q", "y"}) {
            EXPECT_GT(ascii(tailed), ascii("9")) << "ASCII font " << font << ": " << tailed;
            EXPECT_GT(ascii(tailed), ascii("a")) << "ASCII font " << font << ": " << tailed;
        }
    }
    auto unicode = [](const char16_t* text) {
        return LowestInk([&](uint16_t* pixels, const ScreenRect& clip) { DrawUnicodeText(pixels, 40, text, 2, 2, 0x7FFF, clip); });
    };
    for (const char16_t* tailed : {u"g", u"p", u"q", u"y"}) {
        EXPECT_GE(unicode(tailed), unicode(u"9") + 2) << "Unicode " << static_cast<int>(tailed[0]);
        EXPECT_GE(unicode(tailed), unicode(u"a") + 2) << "Unicode " << static_cast<int>(tailed[0]);
    }
}

} // namespace

namespace {

using DemoShopTest = fixtures::DemoShardTest;

Gump* TopNamed(const char* name)
{
    for (Gump* g = GetTopGumpHead(); g != nullptr; g = g->m_next)
        if (std::strcmp(GetDebugName(g), name) == 0)
            return g;
    return nullptr;
}

// The bill stands 170 right of and 214 below its shop, where the shop's list still runs down to
// 236: the bill's picture covered the right of the list's third row, and clicks there went to
// the bill. The list is the shop's to the last pixel, and the bill's accept spot is the bill's.
TEST_F(DemoShopTest, TheBillLeavesTheShopsListInSight)
{
    EnterDemoWorld();
    for (int32_t i = 0; i < 10; ++i)
        Pass();
    SendPacket(BeginGeneralInfo(GeneralInfoCommand::PopupMenuChoice).U32(m_server.World().vendor).U16(3).Finish());
    ASSERT_TRUE(RunUntil([] { return TopNamed("shop gump") != nullptr && TopNamed("bill gump") != nullptr; }, 400));
    Gump* shop = TopNamed("shop gump");
    Gump* bill = TopNamed("bill gump");
    auto ownerAt = [](int32_t x, int32_t y) {
        Gump* g = FindGumpAt(x, y, nullptr, 0);
        while (g != nullptr && g->m_parent != nullptr)
            g = g->m_parent;
        return g;
    };
    int32_t sx = 0, sy = 0, bx = 0, by = 0;
    GumpToScreen(shop, sx, sy);
    GumpToScreen(bill, bx, by);
    ASSERT_EQ(std::make_pair(bx - sx, by - sy), std::make_pair(170, 214));
    for (int32_t y = 190; y <= 236; ++y)
        for (int32_t x = 30; x <= 228; ++x)
            if (ownerAt(sx + x, sy + y) != shop) {
                ADD_FAILURE() << "the shop's list at (" << x << ", " << y << ") is under another window";
                return;
            }
    EXPECT_EQ(ownerAt(bx + 44, by + 207), bill) << "the accept spot";
}

} // namespace
