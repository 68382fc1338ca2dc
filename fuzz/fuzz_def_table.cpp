// Definition-file parsing of arbitrary bytes: whole-file loading through a stream, line by line.
#include "core/DefTables.h"

#include <cstdint>
#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    FILE* stream = fmemopen(const_cast<uint8_t*>(data), size, "r");
    if (stream == nullptr)
        return 0;
    DefTable table;
    table.LoadDefStream(stream);
    std::fclose(stream);
    return 0;
}
