// Tiledata, animation data and mobile-type parsing of arbitrary bytes.
#include "world/AnimData.h"
#include "world/BodyTables.h"
#include "world/Tiledata.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    LoadTiledataFromBytes(data, size);
    (void)GetItemTiledata(static_cast<int32_t>(size % 16384)).flags;
    LoadAnimDataFromBytes(data, size);
    std::string_view text(reinterpret_cast<const char*>(data), size);
    LoadMobTypesFromText(text);
    (void)MobTypesTable::GetType(static_cast<int32_t>(size));
    LoadBodyConversionFromText(text);
    return 0;
}
