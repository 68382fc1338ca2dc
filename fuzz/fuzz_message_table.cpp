// Message tables, language lists and string tables from arbitrary bytes: every read must stay
// inside the input.
#include "core/Iff.h"
#include "core/LocalizedText.h"
#include "core/StringTable.h"

#include <cstdint>
#include <cstddef>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    MegaCliloc messages;
    messages.LoadBytes({data, size});
    StringTable table;
    table.LoadBytes({data, size}, "fuzz");
    for (int32_t i = -1; i <= table.GetCount() && i < 64; ++i)
        table.GetString(i);
    IffReader reader(data, size);
    while (reader.SkipBlock()) {
    }
    return 0;
}
