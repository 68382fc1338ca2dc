// Replays every file of the given folders (or files) once through one of the fuzz targets built
// into this driver, so the seed corpora run as plain tests where libFuzzer is not available.
// Prints how often each of the target's own rules was tested, and fails when the corpus left one
// untested: such a rule would pass whatever the code did.
// Usage: fuzz_replay <target> [folder or file]...
#include "FuzzChecks.h"
#include "fixtures/TempDir.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#define VELMORA_FUZZ_TARGET(name) extern "C" int VelmoraFuzzEntry_##name(const uint8_t* data, size_t size);
#include "FuzzTargets.inc"
#undef VELMORA_FUZZ_TARGET

namespace {

using FuzzEntry = int (*)(const uint8_t* data, size_t size);

// The targets keep their data folders for the whole process (and never free them): they go with
// this folder when the replay ends.
const fixtures::ProcessScratchFolder g_scratchFolder;

struct FuzzTarget {
    const char* name;
    FuzzEntry entry;
};

#define VELMORA_FUZZ_TARGET(name) FuzzTarget{#name, VelmoraFuzzEntry_##name},
constexpr FuzzTarget kTargets[] = {
#include "FuzzTargets.inc"
};
#undef VELMORA_FUZZ_TARGET

void RunOne(FuzzEntry entry, const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    entry(bytes.data(), bytes.size());
}

} // namespace

int main(int argc, char** argv)
{
    FuzzEntry entry = nullptr;
    for (const FuzzTarget& target : kTargets) {
        if (argc > 1 && std::strcmp(argv[1], target.name) == 0)
            entry = target.entry;
    }
    if (entry == nullptr) {
        std::fprintf(stderr, "usage: %s <target> [folder or file]...\ntargets:", argv[0]);
        for (const FuzzTarget& target : kTargets)
            std::fprintf(stderr, " %s", target.name);
        std::fprintf(stderr, "\n");
        return 2;
    }
    int count = 0;
    entry(nullptr, 0);
    for (int i = 2; i < argc; ++i) {
        std::filesystem::path root(argv[i]);
        if (std::filesystem::is_directory(root)) {
            for (const auto& entryPath : std::filesystem::recursive_directory_iterator(root)) {
                if (entryPath.is_regular_file()) {
                    RunOne(entry, entryPath.path());
                    ++count;
                }
            }
        } else if (std::filesystem::exists(root)) {
            RunOne(entry, root);
            ++count;
        } else {
            std::fprintf(stderr, "no such corpus: %s\n", argv[i]);
            return 1;
        }
    }
    std::printf("%s: replayed %d inputs\n", argv[1], count);
    const std::string source = std::string(argv[1]) + ".cpp";
    // In the order the target declares them (the list holds the newest first).
    std::vector<const fuzzchecks::Rule*> rules;
    for (const fuzzchecks::Rule* rule = fuzzchecks::FirstRule(); rule != nullptr; rule = rule->Next())
        if (rule->File() == source)
            rules.insert(rules.begin(), rule);
    int untested = 0;
    for (const fuzzchecks::Rule* rule : rules) {
        std::printf("  %10llu  %s\n", static_cast<unsigned long long>(rule->Runs()), rule->Name());
        if (rule->Runs() == 0) {
            std::fprintf(stderr, "%s: no input tested \"%s\"\n", argv[1], rule->Name());
            ++untested;
        }
    }
    return untested == 0 ? 0 : 1;
}
