// Tiledata, animation data and mobile-type parsing of arbitrary bytes. Tiledata's item half
// starts 428,032 bytes in: when the first byte is odd the input is the item half, placed after
// an all-zero land half in a buffer kept between inputs. The input ends right before a page
// that cannot be read, so a read past it still stops the run.
#include "world/AnimData.h"
#include "core/BodyConversion.h"
#include "world/BodyTables.h"
#include "world/Tiledata.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <sys/mman.h>
#include <unistd.h>

namespace {

constexpr size_t kMaxItemInput = 1u << 20;

// Zero bytes, then one unreadable page: inputs are copied to just before that page and
// cleared again after use, so everything before an input is always zero.
uint8_t* GuardedEnd()
{
    static uint8_t* end = [] {
        const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
        const size_t bytes = (kLandSectionSize + kMaxItemInput + page - 1) / page * page;
        void* region = mmap(nullptr, bytes + page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (region == MAP_FAILED)
            std::abort();
        uint8_t* guard = static_cast<uint8_t*>(region) + bytes;
        if (mprotect(guard, page, PROT_NONE) != 0)
            std::abort();
        return guard;
    }();
    return end;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const uint8_t* body = data + 1;
    const size_t length = size - 1;
    if ((data[0] & 1) != 0 && length <= kMaxItemInput) {
        uint8_t* at = GuardedEnd() - length;
        std::memcpy(at, body, length);
        (void)LoadTiledataFromBytes(at - kLandSectionSize, kLandSectionSize + length);
        std::memset(at, 0, length);
    } else {
        (void)LoadTiledataFromBytes(body, length);
    }
    for (int32_t graphic : {-1, 0, 1, 16383, 16384, static_cast<int32_t>(size)}) {
        (void)GetItemTiledata(graphic).flags;
        (void)GetLandTiledata(graphic).flags;
    }

    (void)LoadAnimDataFromBytes(data, size);
    std::string_view text(reinterpret_cast<const char*>(data), size);
    LoadMobTypesFromText(text);
    (void)MobTypesTable::GetType(static_cast<int32_t>(size));
    LoadBodyConversionFromText(text);
    return 0;
}
