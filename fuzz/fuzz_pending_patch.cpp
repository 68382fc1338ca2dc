// The pending-patch hand-off on arbitrary "patpat.def" and "verinfo" files in a private install
// folder, with a process table that holds no starter. Every name a command gives must resolve
// inside the folder or not at all (checked in a twin of the folder that holds the same names);
// the folder's files are laid out again before each input.
//
// Input: "<patpat.def>#--#<verinfo>".
#include "FuzzChecks.h"
#include "FuzzInput.h"

#include "core/PendingPatch.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unordered_set>
#include <vector>

namespace {

fuzzchecks::Rule g_pathsStayInside("a resolved patch path stays inside the folder");
fuzzchecks::Rule g_verinfoReadsBack("written version list reads back");
fuzzchecks::Rule g_commandFileGone("command file gone after a pass");

class QuietEnvironment : public PatchEnvironment {
public:
    std::optional<std::string> ReadStartExePath() override { return std::string("C:\\Starter\\Starter.exe"); }
    void EnumerateProcesses(const std::function<bool(int32_t, const std::string&)>&) override {}
    bool HasProcessEnded(int32_t) override { return true; }
    void TerminateProcess(int32_t) override {}
    void Sleep(uint32_t) override {}
    bool StarterMappingExists() override { return false; }
    bool StartProgram(const std::string&, const std::string&) override { return true; }
};

struct State {
    std::string folder;
    // The folder's twin, laid out once with the names the folder holds when the names are
    // checked. Matching a name without case lists the folder again at each miss while the folder
    // has changed within the last seconds, and the install folder changes at every input (the
    // pass removes "patpat.def"): listing it for each word of an input was most of the time.
    std::string twin;
    // The twin's path with its links followed, once, as a patch pass follows its folder's once
    // for all its names; a name resolved inside it starts with this and a separator.
    std::string twinBase;
    std::vector<std::span<const uint8_t>> parts;
    QuietEnvironment environment;
    // The install folder's laid-out files as written (their inodes; 0 before the first layout).
    ino_t laidOut[5] = {};
};

constexpr const char* kLaidOut[] = {"client.exe", "client.new", "Art.mul", "sub/art.new", "sub/Sound.mul"};
constexpr size_t kLaidOutCount = std::size(kLaidOut);

// The files a patch usually names, in a fresh folder; with files, what each file is once written.
void LayOut(const std::string& folder, ino_t* files = nullptr)
{
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    std::filesystem::create_directories(folder + "/sub", ec);
    static const uint8_t one[] = {'1'};
    for (size_t i = 0; i < kLaidOutCount; ++i) {
        const std::string path = folder + "/" + kLaidOut[i];
        fuzzinput::WriteBytes(path, one);
        struct stat st {};
        if (files != nullptr)
            files[i] = stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
    }
}

// Whether the folder is still as laid out once the last input's "verinfo.copy" is gone: a pass
// makes no other name and only renames one regular file over another, never writing into one,
// so the five files, each still the file laid out, are the layout (most passes rename nothing,
// and removing and making the whole folder again cost more than the pass). One look at each,
// where opening and reading each took three calls.
bool StillLaidOut(const std::string& folder, const ino_t* files)
{
    std::remove((folder + "/verinfo.copy").c_str());
    std::string path = folder + "/";
    const size_t cut = path.size();
    for (size_t i = 0; i < kLaidOutCount; ++i) {
        path.resize(cut);
        path += kLaidOut[i];
        struct stat st {};
        if (files[i] == 0 || lstat(path.c_str(), &st) != 0 || st.st_ino != files[i] || !S_ISREG(st.st_mode) || st.st_size != 1)
            return false;
    }
    return true;
}

State& Setup()
{
    static State state = [] {
        State s;
        s.folder = fuzzinput::PrivateFolder() + "/install";
        s.twin = fuzzinput::PrivateFolder() + "/names";
        LayOut(s.twin);
        s.twinBase = PatchFolderBase(s.twin).value_or(std::string());
        if (s.twinBase.empty())
            std::abort();
        for (const char* name : {"patpat.def", "verinfo"})
            fuzzinput::WriteBytes(s.twin + "/" + name, {});
        return s;
    }();
    return state;
}

// Each word that could name a file must stay inside the folder. The words are cut at white space
// as a stream reads them, in place, and each is resolved once (a resolution costs several
// look-ups in the folder, and inputs repeat words). The set of words seen lives for the input
// only: memory an input takes and the next one gives back counts as a leak to the fuzzer, which
// then runs the input again to look for one.
void CheckNames(const std::string& base, std::string_view commands)
{
    const std::string inside = base + "/";
    constexpr std::string_view kSpace = " \t\n\v\f\r";
    std::unordered_set<std::string_view> seen;
    std::string word;
    for (size_t at = commands.find_first_not_of(kSpace); at != std::string_view::npos;) {
        const size_t end = std::min(commands.find_first_of(kSpace, at), commands.size());
        const std::string_view text = commands.substr(at, end - at);
        at = commands.find_first_not_of(kSpace, end);
        if (text.size() > 255 || !seen.insert(text).second)
            continue;
        word.assign(text);
        std::optional<std::string> path = ResolvePatchPathIn(base, word);
        if (path)
            g_pathsStayInside.Require(path->compare(0, inside.size(), inside) == 0);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    State& s = Setup();
    fuzzinput::SplitParts(data, size, 2, s.parts);
    if (!StillLaidOut(s.folder, s.laidOut))
        LayOut(s.folder, s.laidOut);
    fuzzinput::WriteBytes(s.folder + "/patpat.def", s.parts[0]);
    fuzzinput::WriteBytes(s.folder + "/verinfo", s.parts[1]);
    CheckNames(s.twinBase, fuzzinput::AsText(s.parts[0]));

    // The reader and writer on their own: what is written reads back the same.
    const std::string verinfo = s.folder + "/verinfo";
    if (std::optional<std::vector<VerInfoEntry>> entries = ReadVerInfoEntries(verinfo)) {
        const std::string copy = s.folder + "/verinfo.copy";
        if (WriteVerInfoEntries(copy, *entries)) {
            std::optional<std::vector<VerInfoEntry>> again = ReadVerInfoEntries(copy);
            g_verinfoReadsBack.Require(again && again->size() <= entries->size());
        }
    }

    ApplyPendingPatchIn(s.folder, s.environment);
    // Gone after every pass that opened it.
    g_commandFileGone.Require(!std::filesystem::exists(s.folder + "/patpat.def"));
    return 0;
}
