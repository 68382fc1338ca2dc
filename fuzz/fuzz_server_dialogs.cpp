// The server's questions and notices: an input is one packet body for the item menu (0x7C), the
// text query (0xAB) or the notice (0xA6), chosen by its first byte, then random presses,
// releases, drags, ticks and keys into the windows the packet opened. The windows are closed
// after every input. Notices of the tip and version types write the configuration file in the
// working directory, so the target turns them into plain notices (the tests cover those).
#include "FuzzPacketWorld.h"

#include "app/Startup.h"
#include "fixtures/ArtWriters.h"
#include "fixtures/ClientFolder.h"
#include "fixtures/DialogArt.h"
#include "fixtures/FontWriters.h"
#include "fixtures/WindowNotices.h"
#include "core/Memory.h"
#include "graphics/AsciiFonts.h"
#include "graphics/BackBuffer.h"
#include "graphics/UnicodeFonts.h"
#include "gumps/interaction/InteractionGumps.h"
#include "gumps/interaction/Journal.h"
#include "gumps/interaction/ServerDialogs.h"
#include "gumps/interaction/TextGumps.h"
#include "net/GameConnection.h"
#include "platform/Platform.h"
#include "platform/headless/HeadlessBackend.h"
#include "ui/Gump.h"
#include "ui/Cursor.h"
#include "ui/GumpManager.h"
#include "ui/GumpRegistry.h"
#include "ui/MouseInput.h"
#include "ui/UiHooks.h"
#include "world/WorldHooks.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

struct DialogWorld {
    fixtures::ClientFolder folder;
    std::unique_ptr<fixtures::OpenedDataFiles> files;
    std::string fonts;
    std::string unifont;
    uint32_t now = 1000;
};

DialogWorld& TheDialogWorld()
{
    static DialogWorld* world = [] {
        auto* w = new DialogWorld;
        auto backend = platform::CreateHeadlessBackend();
        backend->SetFrameHistory(0);
        backend->CreateMainWindow("Velmora Online", 640, 480);
        platform::SetBackend(std::move(backend));
        fixtures::WriteGumpArt(w->folder.Path(), fixtures::DemoDialogWindowGumpArt());
        w->files = std::make_unique<fixtures::OpenedDataFiles>(w->folder.Path());
        fixtures::StartWindowFramework(640, 480);
        RegisterWindowFolders();
        std::vector<std::optional<fixtures::AsciiFontSpec>> fonts(10, fixtures::PatternAsciiFont(0x7C00));
        w->fonts = fixtures::MakeFontsMul(fonts);
        (void)LoadAsciiFontsFromBytes(reinterpret_cast<const uint8_t*>(w->fonts.data()), w->fonts.size());
        w->unifont = fixtures::MakeUnicodeFont(fixtures::PatternUnicodeGlyphs());
        for (int32_t font = 0; font < kUnicodeFontCount; ++font)
            SetUnicodeFontData(font, reinterpret_cast<const uint8_t*>(w->unifont.data()), w->unifont.size());
        JournalInit();
        platform::SetTickSourceForTesting([w] { return w->now; });
        static struct : SentPacketSink {
            void OnPacketSent(std::span<const uint8_t>) override {}
        } dropSent;
        SetSentPacketSink(&dropSent);
        return w;
    }();
    return *world;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    DialogWorld& w = TheDialogWorld();
    size_t i = 0;
    auto next = [&]() -> uint8_t { return i < size ? data[i++] : 0; };
    const uint8_t choice = next();
    // Read in a statement of its own: the order of a call's arguments is up to the compiler, and
    // read together with "size - i" the body ran one byte past the input under g++.
    const uint8_t halfBody = next();
    const size_t bodySize = std::min<size_t>(halfBody * 2u, size - i);
    std::vector<uint8_t> packet(3 + bodySize);
    std::copy(data + i, data + i + bodySize, packet.begin() + 3);
    i += bodySize;
    packet[1] = static_cast<uint8_t>(packet.size() >> 8);
    packet[2] = static_cast<uint8_t>(packet.size());
    switch (choice % 4) {
    case 0: packet[0] = 0x7C; HandleMenu(packet); break;
    case 1: packet[0] = 0xAB; HandleTextQuery(packet); break;
    case 2:
        packet[0] = 0xA6;
        if (packet.size() > 3 && packet[3] < 2)
            packet[3] = 2;
        HandleTipNotice(packet);
        break;
    default: AddJournalLine(std::string(reinterpret_cast<const char*>(packet.data() + 3), bodySize), choice);
        OpenGump(nullptr, kJournalGumpKind, nullptr, false, false);
        break;
    }
    for (int32_t steps = 0; i < size && steps < 200; ++steps) {
        const uint8_t op = next();
        const int32_t x = next() * 640 / 256, y = next() * 480 / 256;
        switch (op % 8) {
        case 0: HandleLeftButtonDown(x, y); break;
        case 1: HandleLeftButtonUp(x, y); break;
        case 2: HandleRightButtonDown(x, y); break;
        case 3: HandleRightButtonUp(x, y); break;
        case 4: HandleMouseMove(x, y); UpdateMouseHover(); break;
        case 5: w.now += op; UpdateGumps(); UpdateMouseHover(); break;
        case 6:
            if (Gump* focus = GetKeyboardFocusGump(); focus != nullptr && IsValidObject(focus))
                focus->OnKeyDown(x % 3 == 0 ? (y % 2 == 0 ? 13 : 27) : 0x20 + y % 0x60);
            break;
        default: AddJournalLine(std::string(static_cast<size_t>(x % 90), 'w'), y); break;
        }
    }
    // One frame of what the input left open: the windows' area is drawn, not the whole screen
    // around them.
    fuzzworld::PresentGumps();
    DeleteAllGumps();
    HandleLeftButtonUp(0, 0);
    // The journal's lines go with the input that wrote them (one input can fill it): an input
    // that leaves more allocated than it found makes the fuzzer scan the whole heap for leaks.
    JournalInit();
    return 0;
}
