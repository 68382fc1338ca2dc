// Writes the synthetic demo data set that scripts/run starts the client on.
#include "fixtures/FontWriters.h"
#include "fixtures/GraphicsWriters.h"
#include "fixtures/MulWriters.h"

#include <cstdio>
#include <exception>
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
    try {
        // Specific writers first: the data-file writer only fills in files still missing.
        fixtures::WriteDemoGraphicsData(argv[1]);
        fixtures::WriteDemoArtAndFonts(argv[1]);
        fixtures::WriteDemoDataFiles(argv[1]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "mkdata: %s\n", e.what());
        return 1;
    }
    return 0;
}
