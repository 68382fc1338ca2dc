// Writes the synthetic demo data set that scripts/run starts the client on.
#include "fixtures/DemoData.h"

#include <cstdio>
#include <cstring>
#include <exception>

namespace {

constexpr char kUsage[] =
    "usage: mkdata FOLDER\n"
    "Writes the synthetic demo data set (every file the client reads at start-up, small and valid)\n"
    "into FOLDER, creating it when missing. Start the client on it with: velmora -r FOLDER\n";

} // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    // A folder name that starts with a dash is far more likely a mistyped option.
    if (argc != 2 || argv[1][0] == '-' || argv[1][0] == '\0') {
        std::fputs(kUsage, stderr);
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
