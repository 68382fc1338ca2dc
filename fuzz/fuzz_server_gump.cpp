// Server gumps and the help system on arbitrary bytes. Byte 0 picks: 0-3 a layout (the bytes up
// to the first 0 byte) with text lines (the rest, split at line feeds) made into 0xB0, then a
// press and release on every element, a hover, keys into the focused entry and the reply built;
// 4 the bytes as the body of 0xB0 itself; 5 a "helpindx.dat" (up to the first 0 byte) read,
// searched with the rest and every page built; 6 the bytes as the fields of 0xBF 0x17.
#include "FuzzChecks.h"
#include "app/Startup.h"
#include "fixtures/ArtWriters.h"
#include "fixtures/ClientFolder.h"
#include "fixtures/DialogArt.h"
#include "fixtures/FontWriters.h"
#include "fixtures/ServerGumpWriters.h"
#include "fixtures/WindowNotices.h"
#include "core/Memory.h"
#include "graphics/BackBuffer.h"
#include "graphics/UnicodeFonts.h"
#include "html/Html.h"
#include "gumps/interaction/GenericGump.h"
#include "gumps/interaction/InteractionGumps.h"
#include "net/GameConnection.h"
#include "platform/Platform.h"
#include "platform/headless/HeadlessBackend.h"
#include "services/Help.h"
#include "ui/GumpManager.h"
#include "ui/UiHooks.h"
#include "world/WorldHooks.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

fuzzchecks::Rule g_sentPacketFits("a sent packet fits its length field");
fuzzchecks::Rule g_gumpSizeBounded("gump picture within the limit");
fuzzchecks::Rule g_helpListsBounded("help lists within their limits");

struct GumpWorld {
    fixtures::ClientFolder folder;
    std::unique_ptr<fixtures::OpenedDataFiles> files;
    std::string unifont;
    uint32_t now = 1000;
};

GumpWorld& TheGumpWorld()
{
    static GumpWorld* world = [] {
        auto* w = new GumpWorld;
        auto backend = platform::CreateHeadlessBackend();
        backend->SetFrameHistory(0);
        backend->CreateMainWindow("Velmora Online", 640, 480);
        platform::SetBackend(std::move(backend));
        auto art = fixtures::DemoDialogWindowGumpArt();
        art.merge(fixtures::DemoServerGumpArt());
        art.merge(fixtures::MakeDemoTextControlGumpArt());
        // The help window's frame pieces at the size of real art: the text controls' 4x4 pieces
        // drew its frame in thousands of pieces at every page shown.
        for (int32_t id = 3000; id <= 3008; ++id)
            art[id] = id == 3004 ? fixtures::MakeSolidGump(24, 24, 0x6F7B)
                                 : fixtures::MakeGumpFrom(24, 24, [](int32_t x, int32_t y) {
                                       return static_cast<uint16_t>((x + y) % 3 == 0 ? 0 : 0x4210 + x);
                                   });
        fixtures::WriteGumpArt(w->folder.Path(), art);
        w->files = std::make_unique<fixtures::OpenedDataFiles>(w->folder.Path());
        fixtures::StartWindowFramework(640, 480);
        RegisterWindowFolders();
        w->unifont = fixtures::MakeUnicodeFont(fixtures::PatternUnicodeGlyphs());
        for (int32_t font = 0; font < kUnicodeFontCount; ++font)
            SetUnicodeFontData(font, reinterpret_cast<const uint8_t*>(w->unifont.data()), w->unifont.size());
        platform::SetTickSourceForTesting([w] { return w->now; });
        static struct : SentPacketSink {
            void OnPacketSent(std::span<const uint8_t> packet)
            {
                g_sentPacketFits.Require(packet.size() <= 0xFFFF);
            }
        } checkSent;
        SetSentPacketSink(&checkSent);
        return w;
    }();
    return *world;
}

// A frame as the screen draws it: the gump's picture, then the pictures of the HTML views it
// shows (a view's picture is drawn when read; hidden ones wait). The views are the gump's
// children, made with it: listed once, not looked for among all its elements at every frame.
void DrawFrame(GenericGump* gump, const std::vector<HtmlGump*>& views)
{
    gump->ComposeIfPending();
    for (HtmlGump* view : views)
        if (view->m_visible != 0)
            (void)view->GetPixels();
}

void WorkTheGump(GumpWorld& w, const uint8_t* keys, size_t keyCount)
{
    auto* gump = GumpCast<GenericGump>(GetTopGumpHead());
    if (gump == nullptr)
        return;
    g_gumpSizeBounded.Require(gump->m_width <= kGenericImageLimit && gump->m_height <= kGenericImageLimit);
    // A frame after the gump opens, after each press (the pressed look) and after each element's
    // release and keys: the picture is drawn when read, as the screen reads it.
    std::vector<HtmlGump*> views;
    gump->ForEachElement([&](GumpItem& e) {
        if (e.IsHtml())
            if (HtmlGump* view = static_cast<HtmlGumpItem&>(e).view; view != nullptr)
                views.push_back(view);
    });
    DrawFrame(gump, views);
    std::vector<std::pair<int32_t, int32_t>> points;
    size_t elementCount = 0;
    gump->ForEachElement([&](GumpItem&) { ++elementCount; });
    points.reserve(elementCount);
    gump->ForEachElement([&](GumpItem& e) { points.emplace_back(e.x + e.width / 2, e.y + e.height / 2); });
    size_t key = 0;
    for (const auto& [x, y] : points) {
        if (!IsValidObject(gump))
            return;
        gump->OnMouseOver(x, y);
        gump->OnLeftButtonDown(x, y);
        w.now += 100;
        if (!IsValidObject(gump))
            return;
        DrawFrame(gump, views);
        gump->OnMouseDrag(x + 1, y);
        gump->OnLeftButtonUp(x, y);
        if (!IsValidObject(gump))
            return;
        for (int32_t i = 0; i < 3 && key < keyCount; ++i, ++key)
            gump->OnKeyDown(keys[key] < 0x10 ? 0xE020 + keys[key] : keys[key]);
        if (IsValidObject(gump))
            DrawFrame(gump, views);
    }
    if (IsValidObject(gump)) {
        gump->OnMouseOver(-1, -1);
        (void)gump->BuildReply(0);
        DrawFrame(gump, views);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    GumpWorld& w = TheGumpWorld();
    if (size < 1)
        return 0;
    // Each input starts at the clock set-up left, as the packet-world targets do: a clock carried
    // over from the inputs before made timed paths (double presses, tooltips) depend on their order.
    w.now = 1000;
    const uint8_t branch = data[0] % 7;
    // The input's parts are looked at in place, and each line made at its length: copies and
    // lines grown character by character were a dozen allocations an input.
    const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
    const size_t zero = rest.find('\0');
    const std::string_view first = rest.substr(0, zero);
    const std::string_view second = zero == std::string_view::npos ? std::string_view() : rest.substr(zero + 1);
    if (branch <= 3) {
        std::vector<std::u16string> lines;
        const auto* text = reinterpret_cast<const unsigned char*>(second.data());
        for (size_t start = 0;;) {
            const size_t end = std::min(second.find('\n', start), second.size());
            lines.emplace_back(text + start, text + end);
            if (end == second.size())
                break;
            start = end + 1;
        }
        HandleServerGump(fixtures::ServerGumpPacket(0x1234, branch, 10, 10, std::string(first), lines));
        WorkTheGump(w, reinterpret_cast<const uint8_t*>(second.data()), second.size());
    } else if (branch == 4) {
        std::vector<uint8_t> packet{0xB0, 0, 0};
        packet.insert(packet.end(), data + 1, data + size);
        if (packet.size() > 0xFFFF)
            return 0;
        packet[1] = static_cast<uint8_t>(packet.size());
        packet[2] = static_cast<uint8_t>(packet.size() >> 8);
        HandleServerGump(packet);
        WorkTheGump(w, data, 0);
    } else if (branch == 5) {
        const std::filesystem::path index = w.folder.Path() / "helpindx.dat";
        std::ofstream(index, std::ios::binary | std::ios::trunc) << first;
        ResetHelpForTesting();
        LoadHelpIndexFile(index.string().c_str());
        std::u16string words(second.begin(), second.end());
        SearchHelp(words);
        std::u16string page;
        for (const auto& [id, topic] : HelpTopics()) {
            BuildTopicPage(id, page);
            BuildRelatedTopicsPage(id, page);
            OpenHelpTopic(id, id % 2 == 0);
        }
        BuildHelpIndexPage(page);
        BuildRecentTopicsPage(page);
        BuildSearchResultsPage(page);
        HelpBack(page);
        g_helpListsBounded.Require(RecentHelpTopics().size() <= 16 && HelpHistory().size() <= 31);
    } else {
        HandleHelpRequest(std::span<const uint8_t>(data + 1, size - 1));
        if (Gump* window = GetContextHelpGump()) {
            window->OnButton(data[size - 1] % 4);
            window->OnButton(3);
        }
    }
    ResetHelpForTesting();
    DeleteAllGumps();
    return 0;
}
