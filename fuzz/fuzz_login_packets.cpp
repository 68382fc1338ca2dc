// The login packets' handlers on arbitrary bytes: the server list (0xA8), the combined list
// (0x81), the character list (0xA9), the denial (0x82), the relay (0x8C), the deletion
// answers (0x85, 0x86) and the login error (0x53), with the screens they open. Byte 0 picks the packet; the rest is the
// packet after its header. Between inputs the login state and every gump are dropped. The probe's
// clock stands still, so no datagram ever leaves; the server list's probe is polled once by the
// input instead of on a thread of its own.
#include "app/Startup.h"
#include "core/Config.h"
#include "fixtures/ClientFolder.h"
#include "fixtures/FontWriters.h"
#include "fixtures/TempDir.h"
#include "fixtures/WindowNotices.h"
#include "graphics/BackBuffer.h"
#include "graphics/UnicodeFonts.h"
#include "login/LoginFlow.h"
#include "login/ServerList.h"
#include "platform/Platform.h"
#include "platform/headless/HeadlessBackend.h"
#include "ui/GumpManager.h"
#include "ui/UiHooks.h"
#include "world/WorldHooks.h"
#include "world/WorldLists.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace {

// The probe's clock stands still: no datagram leaves for the listed servers' addresses.
struct StillProbeClock final : LatencyProbe::Clock {
    uint32_t NowMs() override { return 1000; }
};

// Late enough that a probe's first poll calls its callback.
struct LateProbeClock final : LatencyProbe::Clock {
    uint32_t NowMs() override { return 10000; }
};

// A thread per listed input, started, woken and joined within it, cost more than the input itself,
// and its page-table changes were waited on by every core: the probes are made without one. At
// the first input that lists servers, one threaded probe runs until it has polled, so the
// thread's loop is still reached.
void RunProbeThreadOnce(LatencyProbe::Clock& stillClock)
{
    static LateProbeClock lateClock;
    static std::atomic<bool> polled{false};
    LatencyProbe::SetClock(&lateClock);
    {
        LatencyProbe probe(true);
        probe.AddTarget(0x7F000001); // due only 5 s after it was added: nothing is sent
        probe.SetCallback([](int32_t) { polled.store(true); });
        while (!polled.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    LatencyProbe::SetClock(&stillClock);
}

StillProbeClock& TheStillClock()
{
    static StillProbeClock clock;
    return clock;
}

struct LoginWorld {
    // The file manager runs on it (the screens read "verinfo"), and the settings go there.
    fixtures::ClientFolder folder;
    fixtures::ScopedWorkingDirectory cwd{folder.Path()};
    std::string unifont;
};

LoginWorld& TheLogin()
{
    static LoginWorld* login = [] {
        auto* l = new LoginWorld;
        auto backend = platform::CreateHeadlessBackend();
        // Nobody looks at past frames; keeping eight copied a whole frame per present.
        backend->SetFrameHistory(0);
        backend->CreateMainWindow("Velmora Online", 640, 480);
        // The screens' notes ("Missing Font!" for every label without a font) are kept, not
        // written to stderr: several writes an input that nobody reads.
        backend->SetEchoMessageBoxes(false);
        platform::SetBackend(std::move(backend));
        LatencyProbe::SetClock(&TheStillClock());
        LatencyProbe::SetThreadedForTesting(false);
        RegisterWorldHooks();
        RegisterUiHooks();
        SetBackBufferSize(640, 480);
        SetGameAreaSize(640, 480);
        l->unifont = fixtures::MakeUnicodeFont(fixtures::PatternUnicodeGlyphs());
        for (int32_t font = 0; font < kUnicodeFontCount; ++font)
            SetUnicodeFontData(font, reinterpret_cast<const uint8_t*>(l->unifont.data()), l->unifont.size());
        WorldModelStartup();
        InitGumpManager();
        fixtures::RegisterWindowNotices();
        RegisterWindowFolders();
        return l;
    }();
    return *login;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TheLogin();
    if (size == 0)
        return 0;
    static const struct {
        uint8_t id;
        bool variable;
        void (*handler)(std::span<const uint8_t>);
    } kPackets[] = {{0xA8, true, HandleServerList},   {0x81, true, HandleCharacterServerList},
                    {0xA9, true, HandleCharacterList}, {0x82, false, HandleLoginDenied},
                    {0x8C, false, HandleRelay},        {0x85, false, HandleDeleteResult},
                    {0x86, true, HandleCharacterListUpdate}, {0x53, false, HandleLoginError}};
    const auto& packet = kPackets[data[0] % std::size(kPackets)];
    // Deletion answers and the login error act on a character list: their selectors with the
    // high bit come after one.
    if ((packet.id == 0x85 || packet.id == 0x86 || packet.id == 0x53) && (data[0] & 0x80) != 0) {
        const std::vector<uint8_t> list = {0xA9, 0, 0, 1, 'A', 'n', 'n'};
        HandleCharacterList(list);
    }
    std::vector<uint8_t> bytes = {packet.id};
    if (packet.variable) {
        const size_t length = std::min<size_t>(size - 1 + 3, 0xFFFF);
        bytes.push_back(static_cast<uint8_t>(length >> 8));
        bytes.push_back(static_cast<uint8_t>(length));
    }
    bytes.insert(bytes.end(), data + 1, data + std::min<size_t>(size, 0xFFFF - 3));
    packet.handler(bytes);
    if (LatencyProbe* probe = GetLatencyProbe()) {
        static bool threadRan = false;
        if (!threadRan) {
            threadRan = true;
            RunProbeThreadOnce(TheStillClock());
        }
        probe->Poll();
    }
    ResetLoginStateForTesting();
    DeleteAllGumps();
    ResetConfigSettings();
    // The backend keeps every box it showed: over a long run that list grew without end.
    static_cast<platform::HeadlessBackend&>(platform::GetBackend()).ClearMessageBoxes();
    return 0;
}
