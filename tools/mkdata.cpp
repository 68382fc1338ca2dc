// Writes the synthetic demo data set that scripts/run starts the client on.
#include "fixtures/DemoData.h"

#include <cstdio>
#include <exception>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: mkdata <folder>\n");
        return 2;
    }
    try {
        fixtures::WriteDemoDataSet(argv[1]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "mkdata: %s\n", e.what());
        return 1;
    }
    return 0;
}
