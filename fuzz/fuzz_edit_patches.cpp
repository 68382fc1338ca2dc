// The edit server's packets (0x41, 0x42, 0x92, 0x94 and the ones read and dropped) with the
// "EditServer" address set, on data files written into a private folder: each input is a list of
// packets, an id chooser and a length, then the packet's bytes.
#include "core/DataFiles.h"
#include "fixtures/ArtWriters.h"
#include "fixtures/ClientFolder.h"
#include "fixtures/EditPacketWriters.h"
#include "fixtures/MacroWriters.h"
#include "fixtures/SceneWriters.h"
#include "fixtures/TerrainWriters.h"
#include "net/Dispatcher.h"
#include "net/Packet.h"
#include "net/Socket.h"
#include "world/WorldLists.h"
#include "world/WorldPackets.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace {

struct EditWorld {
    fixtures::ClientFolder folder;
    std::unique_ptr<fixtures::OpenedDataFiles> files;
};

EditWorld& TheEditWorld()
{
    static EditWorld* world = [] {
        auto* w = new EditWorld;
        fixtures::WriteSceneData(w->folder.Path());
        fixtures::WriteMultis(w->folder.Path(), {{3, {{0x80, 0, 0, 0, 1}}}});
        fixtures::WriteSkills(w->folder.Path(), fixtures::DemoSkills());
        SetDataDirectory(w->folder.Path());
        w->files = std::make_unique<fixtures::OpenedDataFiles>(w->folder.Path());
        WorldModelStartup();
        RegisterWorldPacketHandlers();
        SetEditServerMode(true);
        return w;
    }();
    return *world;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TheEditWorld();
    size_t i = 0;
    for (int32_t steps = 0; i + 2 <= size && steps < 20; ++steps) {
        const uint8_t id = fixtures::kEditFamilyIds[data[i] % std::size(fixtures::kEditFamilyIds)];
        const size_t wanted = static_cast<size_t>(data[i + 1]) * 11;
        i += 2;
        std::vector<uint8_t> packet = fixtures::EditFamilyPacket(id, 3 + wanted);
        for (size_t k = 3; k < packet.size() && i < size; ++k)
            packet[k] = data[i++];
        if (PacketHandler handler = GetPacketHandler(id))
            handler(packet);
    }
    return 0;
}
