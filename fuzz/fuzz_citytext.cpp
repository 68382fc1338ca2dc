// Bytes as the town descriptions: either the "citytext" table file itself (the string-table
// reader's blocks and chunks) or, split at line feeds, its entries (any mix of ".END" marks,
// empty blocks and early ends). Every town 0-8 is read and shown on the town map.
#include "FuzzPacketWorld.h"

#include "core/Memory.h"
#include "core/StringTable.h"
#include "fixtures/TextWriters.h"
#include "login/CharacterCreation.h"
#include "login/TownMapGump.h"

#include <cstdint>
#include <fstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzworld::PacketWorld& w = fuzzworld::SharedQuietPacketWorld();
    if (size == 0)
        return 0;
    std::string bytes;
    if ((data[0] & 1) != 0) {
        bytes.assign(reinterpret_cast<const char*>(data + 1), size - 1);
    } else {
        fixtures::StringTableContent table;
        table.tableName = "citytext";
        std::u16string entry;
        for (size_t i = 1; i < size; ++i) {
            if (data[i] == '\n') {
                table.strings.push_back(entry);
                entry.clear();
            } else {
                entry.push_back(data[i]);
            }
        }
        table.strings.push_back(entry);
        bytes = fixtures::StringTableBytes(table);
    }
    {
        std::ofstream out(w.folder.Path() / "citytext.enu", std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    FreeStringTables();
    for (int32_t town = -1; town <= kTownCount; ++town)
        (void)ReadCityText(town);
    auto* map = new TownMapGump(nullptr, 5528);
    AttachGump(map, nullptr);
    for (int32_t town = 0; town < kTownCount; ++town) {
        map->describedTown = town;
        map->ShowCityText();
    }
    DeleteAllGumps();
    FreeStringTables();
    return 0;
}
