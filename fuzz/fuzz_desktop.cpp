// The desktop reader over arbitrary bytes (a common desktop can come from the server): every
// record is applied to a world with a player and a carried backpack, then the desktop the result
// gives is built and read again. Nothing is written to disk.
//
// The first byte's bit 0 applies the bytes as the default desktop (the serial check passes).
#include "fixtures/WindowNotices.h"
#include "app/Startup.h"
#include "graphics/BackBuffer.h"
#include "platform/Platform.h"
#include "platform/headless/HeadlessBackend.h"
#include "ui/Desktop.h"
#include "ui/GumpManager.h"
#include "ui/UiHooks.h"
#include "world/ItemOperations.h"
#include "world/Items.h"
#include "world/Mobile.h"
#include "world/WorldHooks.h"
#include "world/WorldLists.h"

#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = [] {
        auto backend = platform::CreateHeadlessBackend();
        backend->SetFrameHistory(0); // nobody looks at past frames
        platform::SetBackend(std::move(backend));
        platform::GetBackend().CreateMainWindow("fuzz", 640, 480);
        fixtures::StartWindowFramework(640, 480);
        RegisterWindowFolders();
        WorldModelStartup();
        PlayerMobile* player = CreatePlayerObject(0x00000ABC);
        auto* backpack = new ContainerItem(0x40000010, 0x0E75, 0, true);
        EquipOnLayer(backpack, player, 21);
        return true;
    }();
    (void)ready;
    if (size == 0)
        return 0;
    DeleteAllGumps();
    ResetDesktopState();
    SetDefaultDesktopInUse((data[0] & 1) != 0);
    ApplyDesktopBytes({data + 1, size - 1});
    ProcessPendingContainerOpens();
    std::vector<uint8_t> built = BuildDesktopBytes();
    ResetDesktopState();
    ApplyDesktopBytes(built);
    // The windows and message boxes the input opened go with it: an input that leaves more
    // allocated than it found makes the fuzzer scan the whole heap for leaks.
    DeleteAllGumps();
    ResetDesktopState();
    static_cast<platform::HeadlessBackend&>(platform::GetBackend()).ClearMessageBoxes();
    return 0;
}
