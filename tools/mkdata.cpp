// Writes the synthetic demo data set that scripts/run starts the client on.
#include "fixtures/WorldWriters.h"

#include <cstdio>
#include <filesystem>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: mkdata <folder>\n");
        return 2;
    }
    std::error_code ec;
    std::filesystem::create_directories(argv[1], ec);
    if (ec) {
        std::fprintf(stderr, "mkdata: cannot create %s: %s\n", argv[1], ec.message().c_str());
        return 1;
    }
    fixtures::WriteDemoWorldData(argv[1]);
    return 0;
}
