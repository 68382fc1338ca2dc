// Received speech on arbitrary bytes: 0xAE through its handler into ShowIncomingSpeech (overhead
// texts over an item in the world, labels, guild and game-master lines, system texts), and the
// body of 0xBF 0x10 through the localized-description worker (an item on the ground, an item in
// a container no gump shows, unknown serials). Byte 0 picks the packet: even 0xAE, odd 0xBF 0x10;
// the rest is the packet after its header. After the packet the clock moves, texts expire and
// the item's texts are re-placed; then the input's texts and journal lines are dropped.
#include "app/Startup.h"
#include "core/DataFiles.h"
#include "core/LocalizedText.h"
#include "core/Options.h"
#include "fixtures/ClientFolder.h"
#include "fixtures/FontWriters.h"
#include "fixtures/TextWriters.h"
#include "fixtures/WorldWriters.h"
#include "fixtures/WindowNotices.h"
#include "graphics/BackBuffer.h"
#include "graphics/UnicodeFonts.h"
#include "gumps/interaction/InteractionGumps.h"
#include "gumps/interaction/LocalizedBark.h"
#include "gumps/interaction/OverheadText.h"
#include "gumps/interaction/SystemMessages.h"
#include "platform/Platform.h"
#include "platform/headless/HeadlessBackend.h"
#include "ui/GumpManager.h"
#include "ui/UiHooks.h"
#include "world/Items.h"
#include "world/WorldHooks.h"
#include "world/WorldLists.h"

#include <cstdint>
#include <string>
#include <vector>

namespace {

struct SpeechWorld {
    fixtures::ClientFolder folder;
    std::string unifont;
    Item* stone = nullptr;
    Item* gem = nullptr;
    uint32_t now = 1000;
};

SpeechWorld& TheWorld()
{
    static SpeechWorld* world = [] {
        auto* w = new SpeechWorld;
        auto backend = platform::CreateHeadlessBackend();
        // Nobody looks at past frames; keeping eight copied a whole frame per present.
        backend->SetFrameHistory(0);
        backend->CreateMainWindow("Velmora Online", 640, 480);
        platform::SetBackend(std::move(backend));
        platform::SetTickSourceForTesting([w] { return w->now; });
        w->folder.WriteFile("tiledata.mul",
                            fixtures::MakeTiledata({{3, 0, 3, "grass"}}, {{0x80, 0, 1, 0, 0, 0, 0, 0, 1, "stone"}}));
        SetDataDirectory(w->folder.Path());
        RegisterWorldHooks();
        RegisterUiHooks();
        SetBackBufferSize(640, 480);
        SetGameAreaSize(640, 480);
        std::map<char16_t, fixtures::UnicodeGlyphSpec> glyphs = fixtures::PatternUnicodeGlyphs();
        w->unifont = fixtures::MakeUnicodeFont(glyphs);
        for (int32_t font = 0; font < kUnicodeFontCount; ++font)
            SetUnicodeFontData(font, reinterpret_cast<const uint8_t*>(w->unifont.data()), w->unifont.size());
        std::string table = fixtures::MessageTableBytes({{1037009, "crafted by"}, {1038000, "Unidentified"},
                                                         {1050000, "sword"}, {1060000, "fire ~1_VAL~"}});
        GetMegaCliloc().LoadBytes({reinterpret_cast<const uint8_t*>(table.data()), table.size()});
        SetOption(BoolOpt::ObscenityFilter, true);
        WorldModelStartup();
        InitGumpManager();
        fixtures::RegisterWindowNotices();
        RegisterWindowFolders();
        w->stone = CreateItem(0x40000001, 0x80, 0);
        w->stone->m_screenRect = {300, 200, 340, 260};
        auto* bag = new ContainerItem(0x40000002, 0x80, 0, true);
        w->gem = CreateItem(0x40000003, 0x80, 0);
        w->gem->MoveIntoContainer(bag, 0, 0);
        return w;
    }();
    return *world;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SpeechWorld& world = TheWorld();
    if (size == 0)
        return 0;
    std::span<const uint8_t> rest(data + 1, size - 1);
    if ((data[0] & 1) == 0) {
        size_t length = std::min<size_t>(rest.size() + 3, 0xFFFF);
        std::vector<uint8_t> packet = {0xAE, static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length)};
        packet.insert(packet.end(), rest.begin(), rest.begin() + static_cast<long>(length - 3));
        HandleUnicodeSpeechPacket(packet);
    } else {
        ShowLocalizedItemText(rest);
    }
    world.now += 50u * (data[0] >> 1);
    ExpireOverheadTexts();
    world.stone->m_screenRect.left = data[0];
    RepositionOverheadTexts(world.stone);
    // The texts and journal lines the input made go with it: an input that leaves more
    // allocated than it found makes the fuzzer scan the whole heap for leaks.
    ClearOverheadTexts(world.stone);
    ClearOverheadTexts(world.gem);
    DeleteOwnerlessBarks();
    JournalInit();
    return 0;
}
