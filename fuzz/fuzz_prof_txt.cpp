// Bytes as "prof.txt": the parse, the parent links, and the profession screen showing every
// record (categories with children that may be missing, professions with any values).
#include "FuzzPacketWorld.h"

#include "core/Memory.h"
#include "login/ProfessionGump.h"
#include "login/Professions.h"
#include "ui/Dialogs.h"
#include "ui/GumpManager.h"
#include "ui/Macros.h"

#include <cstdint>
#include <fstream>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzworld::PacketWorld& w = fuzzworld::SharedQuietPacketWorld();
    {
        std::ofstream out(w.folder.Path() / "prof.txt", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    ResetProfessions();
    auto* screen = new ProfessionGump;
    AttachGump(screen, nullptr);
    size_t shown = 0;
    for (const ProfessionEntry& record : ProfessionList()) {
        if (++shown > 20)
            break;
        screen->ShowCategory(&record);
        for (ProfessionButton* b : std::vector<ProfessionButton*>(screen->buttons))
            if (IsValidObject(b) && GetProfessionGump() == screen) {
                b->OnLeftButtonDown(1, 1);
                b->OnLeftButtonUp(1, 1);
                break;
            }
        if (GetProfessionGump() != screen)
            break;
        // A box the choice raised is modal: the player answers it before choosing again.
        if (ModalGump != nullptr && IsValidObject(ModalGump))
            OnWaitingBoxButton(ModalGump);
        screen->m_visible = 1;
        screen->StoreChoices();
    }
    DeleteAllGumps();
    ResetProfessions();
    // The boxes the input raised go with it: an input that leaves more allocated than it found
    // makes the fuzzer scan the whole heap for leaks.
    static_cast<platform::HeadlessBackend&>(platform::GetBackend()).ClearMessageBoxes();
    return 0;
}
