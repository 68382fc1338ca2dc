// The command file, "verinfo", and the hand-off sequence.
#include "core/PendingPatch.h"

#include "core/DataFiles.h"
#include "core/FileManager.h"
#include "core/Report.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <string_view>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr int64_t kMaxCommandFileSize = 1048576;
constexpr size_t kMaxWordLength = 255;
constexpr size_t kMaxStarterPathLength = 260;
constexpr int kWaitTicks = 15;
constexpr uint32_t kWaitTickMs = 1000;
constexpr int kTerminateChecks = 99;
constexpr uint32_t kTerminateCheckMs = 100;
constexpr uint32_t kStarterMappingWaitMs = 5000;

std::string BaseName(const std::string& path)
{
    size_t cut = path.find_last_of("\\/");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

// The words of text, cut at white space as a stream reads them, in place in words (emptied
// first): a pass cuts every line of its command file and the whole of "verinfo" for each patch
// number it changes, and a copy of every word was most of the memory it asked for.
void SplitWords(std::string_view text, std::vector<std::string_view>& words)
{
    constexpr std::string_view kSpace = " \t\n\v\f\r";
    words.clear();
    for (size_t at = text.find_first_not_of(kSpace); at != std::string_view::npos;) {
        const size_t end = std::min(text.find_first_of(kSpace, at), text.size());
        words.push_back(text.substr(at, end - at));
        at = text.find_first_not_of(kSpace, end);
    }
}

bool ParseDecimal(std::string_view word, int32_t& out)
{
    const std::string text(word);
    char* end = nullptr;
    long value = std::strtol(text.c_str(), &end, 10);
    if (end == text.c_str())
        return false;
    out = static_cast<int32_t>(value);
    return true;
}

// Whether word, read as a C string (up to a nul byte in it), is command without case.
bool IsCommand(std::string_view word, std::string_view command)
{
    word = word.substr(0, word.find('\0'));
    return word.size() == command.size() && strncasecmp(word.data(), command.data(), word.size()) == 0;
}

bool IsRegularFile(const std::string& path)
{
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The target is replaced by one rename: there is never a moment without either file.
void MoveAndReplaceFile(const std::string& folderBase, const std::string& target, const std::string& source)
{
    std::optional<std::string> targetPath = ResolvePatchPathIn(folderBase, target);
    std::optional<std::string> sourcePath = ResolvePatchPathIn(folderBase, source);
    if (!targetPath || !sourcePath)
        return;
    if (!IsRegularFile(*sourcePath) || !IsRegularFile(*targetPath))
        return;
    std::rename(sourcePath->c_str(), targetPath->c_str());
}

void ChangePatchNumber(const std::string& folder, const std::string& name, int32_t number)
{
    std::string path = ResolveFilePath(folder + "/verinfo");
    std::optional<std::vector<VerInfoEntry>> entries = ReadVerInfoEntries(path);
    if (!entries)
        return;
    bool changed = false;
    for (VerInfoEntry& entry : *entries) {
        if (entry.name == name) {
            entry.number = number;
            changed = true;
        }
    }
    if (changed && !WriteVerInfoEntries(path, *entries))
        ReportError("verinfo could not be written; the patch number is unchanged");
}

void RunCommands(const std::string& folder, const std::string& text)
{
    // The folder's links are followed once for the pass, not again for every name it resolves.
    const std::string base = PatchFolderBase(folder).value_or(std::string());
    std::vector<std::string_view> words;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string::npos)
            end = text.size();
        const std::string_view line = std::string_view(text).substr(pos, end - pos);
        pos = end + 1;
        SplitWords(line, words);
        if (words.size() < 3)
            continue;
        bool tooLong = false;
        for (const std::string_view word : words)
            tooLong = tooLong || word.size() > kMaxWordLength;
        if (tooLong)
            continue;
        if (IsCommand(words[0], "moveandreplacefile")) {
            MoveAndReplaceFile(base, std::string(words[1]), std::string(words[2]));
        } else if (IsCommand(words[0], "changepatchnumber")) {
            int32_t number = 0;
            if (ParseDecimal(words[2], number))
                ChangePatchNumber(folder, std::string(words[1]), number);
        }
    }
}

std::optional<int32_t> FindProcessByName(PatchEnvironment& environment, const std::string& exeName)
{
    std::optional<int32_t> found;
    environment.EnumerateProcesses([&](int32_t pid, const std::string& name) {
        if (strcasecmp(BaseName(name).c_str(), exeName.c_str()) == 0) {
            found = pid;
            return false;
        }
        return true;
    });
    return found;
}

// The library's weakly_canonical, nothing when it fails, with the links of the part of the path
// that exists followed into a buffer on the stack: the library asks realpath to allocate one of
// 4 KB, filled afresh under the memory checker, at every pass and every absolute name. A path
// with a ".." step takes the library's own, which tidies the path before following its links.
std::optional<std::string> WeaklyCanonical(const std::string& text)
{
    std::error_code ec;
    bool plain = !text.empty() && text[0] == '/' && text.find('\0') == std::string::npos;
    for (size_t pos = 0; plain && pos <= text.size();) {
        size_t end = text.find('/', pos);
        if (end == std::string::npos)
            end = text.size();
        plain = std::string_view(text.data() + pos, end - pos) != "..";
        pos = end + 1;
    }
    if (!plain) {
        fs::path resolved = fs::weakly_canonical(text, ec);
        if (ec)
            return std::nullopt;
        return resolved.string();
    }
    char buffer[PATH_MAX];
    struct stat st {};
    if (stat(text.c_str(), &st) == 0) {
        if (realpath(text.c_str(), buffer) == nullptr)
            return std::nullopt;
        return std::string(buffer);
    }
    if (errno != ENOENT && errno != ENOTDIR)
        return std::nullopt;
    // The steps that exist are followed, the rest appended as written and the whole tidied.
    const fs::path path(text);
    fs::path result;
    fs::path next;
    auto step = path.begin();
    for (; step != path.end(); ++step) {
        next = result / *step;
        const fs::file_status status = fs::status(next, ec);
        if (!fs::exists(status)) {
            if (fs::status_known(status))
                ec.clear();
            break;
        }
        std::swap(result, next);
    }
    if (ec)
        return std::nullopt;
    if (!result.empty()) {
        if (realpath(result.c_str(), buffer) == nullptr)
            return std::nullopt;
        result = buffer;
    }
    for (; step != path.end(); ++step)
        result /= *step;
    return result.lexically_normal().string();
}

} // namespace

std::optional<std::string> PatchFolderBase(const std::string& folder)
{
    std::error_code ec;
    const fs::path absolute = fs::absolute(folder, ec);
    if (ec)
        return std::nullopt;
    std::optional<std::string> base = WeaklyCanonical(absolute.native());
    if (!base || base->empty())
        return std::nullopt;
    return base;
}

std::optional<std::string> ResolvePatchPath(const std::string& folder, const std::string& name)
{
    if (name.empty())
        return std::nullopt;
    std::optional<std::string> base = PatchFolderBase(folder);
    return base ? ResolvePatchPathIn(*base, name) : std::nullopt;
}

namespace {

// The steps of rel (separators as '/') below a base that has its links followed already, resolved
// as weakly_canonical resolves base + "/" + rel, with one look at each step instead of one at each
// name of the whole path (and another to read each as a link): a pass resolves every name of its
// command file. Empty and "." steps are dropped as the resolution drops them, and a path ending in
// a separator or a "." step keeps one separator unless it names a folder that exists. caseBlind: a
// step that is missing is matched without case in its folder's kept listing, as the case-blind
// resolution of the whole path would match it. Nothing when rel holds a ".." step or nothing but
// separators and "." steps, when a step is a link, or when a step cannot be looked at: those take
// the full resolution.
std::optional<std::string> ResolveStepsBelow(const std::string& base, std::string_view rel, bool caseBlind)
{
    if (base.empty() || base.back() == '/')
        return std::nullopt;
    std::string at = base;
    bool missing = false;
    bool folder = false;       // the last step names a folder that exists
    bool endsInFolder = false; // rel ends in a separator or a "." step
    std::vector<std::string> matched;
    for (size_t pos = 0; pos <= rel.size();) {
        size_t end = rel.find('/', pos);
        if (end == std::string_view::npos)
            end = rel.size();
        const std::string_view step = rel.substr(pos, end - pos);
        pos = end + 1;
        if (step.empty() || step == ".") {
            endsInFolder = true;
            continue;
        }
        if (step == "..")
            return std::nullopt;
        endsInFolder = false;
        folder = false;
        const size_t stepAt = at.size() + 1;
        at += '/';
        at += step;
        if (missing)
            continue;
        struct stat st {};
        if (lstat(at.c_str(), &st) != 0) {
            if (errno != ENOENT && errno != ENOTDIR)
                return std::nullopt;
            // Nothing there as spelt (or a file where a folder would be): with caseBlind the
            // folder's first name equal to it without case, else the rest of the path is kept as
            // written, as no link can lie below it.
            if (!caseBlind) {
                missing = true;
                continue;
            }
            const std::string spelt(step);
            const char* names[] = {spelt.c_str()};
            if (!ResolveNamesInFolder(std::string_view(at.data(), stepAt), names, matched) || matched[0].empty()) {
                missing = true;
                continue;
            }
            at = matched[0];
            if (lstat(at.c_str(), &st) != 0) {
                if (errno != ENOENT && errno != ENOTDIR)
                    return std::nullopt;
                missing = true;
                continue;
            }
        }
        if (S_ISLNK(st.st_mode))
            return std::nullopt;
        folder = S_ISDIR(st.st_mode);
    }
    if (at.size() == base.size())
        return std::nullopt;
    if (endsInFolder && !folder)
        at += '/';
    return at;
}

// A path already resolved case-blind from the root that lies below the base: its steps below it.
std::optional<std::string> ResolveBelowFollowedBase(const std::string& base, const std::string& path)
{
    if (base.empty() || path.size() <= base.size() + 1 || path.compare(0, base.size(), base) != 0 || path[base.size()] != '/')
        return std::nullopt;
    return ResolveStepsBelow(base, std::string_view(path).substr(base.size() + 1), false);
}

// A relative name (no ".." step) below the base in one walk of its own steps, its missing steps
// matched without case. That resolution looked at the whole path again and at the folders above
// the base, and at every step once more for a link. A name with a nul byte takes it still.
std::optional<std::string> ResolveNameBelowBase(const std::string& base, const std::string& name)
{
    if (name.find('\0') != std::string::npos)
        return std::nullopt;
    return ResolveStepsBelow(base, name, true);
}

} // namespace

std::optional<std::string> ResolvePatchPathIn(const std::string& folderBase, const std::string& name)
{
    if (name.empty() || folderBase.empty())
        return std::nullopt;
    std::string unixName = name;
    for (char& c : unixName)
        if (c == '\\')
            c = '/';
    for (size_t pos = 0; pos <= unixName.size();) {
        size_t end = unixName.find('/', pos);
        if (end == std::string::npos)
            end = unixName.size();
        if (std::string_view(unixName.data() + pos, end - pos) == "..")
            return std::nullopt;
        pos = end + 1;
    }
    const bool absolute = unixName[0] == '/';
    if (!absolute)
        if (std::optional<std::string> below = ResolveNameBelowBase(folderBase, unixName))
            return below;
    const std::string full =
        ResolveFilePath(absolute ? unixName : folderBase + (folderBase.back() == '/' ? "" : "/") + unixName);
    if (!absolute)
        if (std::optional<std::string> below = ResolveBelowFollowedBase(folderBase, full))
            return below;
    const std::optional<std::string> followed = WeaklyCanonical(full);
    if (!followed)
        return std::nullopt;
    const fs::path base(folderBase);
    const fs::path resolved(*followed);
    // Inside the folder even after links are followed.
    auto [baseEnd, unused] = std::mismatch(base.begin(), base.end(), resolved.begin(), resolved.end());
    if (baseEnd != base.end() || resolved == base)
        return std::nullopt;
    return resolved.string();
}

std::optional<std::vector<VerInfoEntry>> ReadVerInfoEntries(const std::string& path)
{
    std::optional<std::string> text = ReadTextFile(path);
    if (!text)
        return std::nullopt;

    std::vector<std::string_view> words;
    SplitWords(*text, words);
    std::vector<VerInfoEntry> entries;
    size_t i = 0;
    while (i < words.size()) {
        VerInfoEntry entry;
        if (words[i] == "0") {
            // Two words and five numbers precede the name; they are not ours to change.
            if (i + 8 > words.size())
                break;
            for (size_t k = 0; k < 8; ++k) {
                entry.skipped += words[i + k];
                entry.skipped += ' ';
            }
            i += 8;
        }
        if (i + 2 > words.size() || !ParseDecimal(words[i + 1], entry.number))
            break;
        entry.name.assign(words[i]);
        i += 2;
        entries.push_back(std::move(entry));
    }
    return entries;
}

bool WriteVerInfoEntries(const std::string& path, const std::vector<VerInfoEntry>& entries)
{
    std::string text;
    for (const VerInfoEntry& entry : entries)
        text += entry.skipped + entry.name + " " + std::to_string(entry.number) + "\r\n";
    return WriteFileAtomically(path, text);
}

bool HasPendingPatch()
{
    FILE* file = OpenFileNoCase("patpat.def", "rb");
    if (file == nullptr)
        return false;
    std::fclose(file);
    return true;
}

bool WaitForStarterExit(PatchEnvironment& environment)
{
    std::optional<std::string> starter = environment.ReadStartExePath();
    if (!starter || starter->size() > kMaxStarterPathLength)
        return false;
    std::string exeName = BaseName(*starter);

    std::optional<int32_t> pid = FindProcessByName(environment, exeName);
    if (!pid)
        return true;
    bool ended = false;
    for (int tick = 0; tick < kWaitTicks && !ended; ++tick) {
        environment.Sleep(kWaitTickMs);
        ended = environment.HasProcessEnded(*pid);
    }
    if (!ended) {
        environment.TerminateProcess(*pid);
        for (int check = 0; check < kTerminateChecks && !environment.HasProcessEnded(*pid); ++check)
            environment.Sleep(kTerminateCheckMs);
    }
    if (environment.StarterMappingExists())
        environment.Sleep(kStarterMappingWaitMs);
    return !FindProcessByName(environment, exeName);
}

bool ApplyPendingPatchIn(const std::string& folder, PatchEnvironment& environment)
{
    std::string commandPath = ResolveFilePath(folder + "/patpat.def");
    // Read without a stream, whose buffer was one more allocation of a page for every pass.
    const int file = open(commandPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (file < 0)
        return false;
    if (!WaitForStarterExit(environment)) {
        // The command file goes before the program ends: left behind, it would stop every
        // later start in the same place.
        close(file);
        std::remove(commandPath.c_str());
        ReportFatal("A patch could not be finished because the patch program is not installed or is still "
                    "running. Run the patch program again.");
    }

    const off_t size = lseek(file, 0, SEEK_END);
    if (size <= 0 || size >= kMaxCommandFileSize || lseek(file, 0, SEEK_SET) != 0) {
        close(file);
        std::remove(commandPath.c_str());
        return false;
    }
    std::string text(static_cast<size_t>(size), '\0');
    size_t used = 0;
    while (used < text.size()) {
        const ssize_t got = read(file, text.data() + used, text.size() - used);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        used += static_cast<size_t>(got);
    }
    close(file);
    if (used != text.size()) {
        std::remove(commandPath.c_str());
        return false;
    }
    RunCommands(folder, text);
    // Removed once its commands ran, so a crash halfway leaves them to be run again; each
    // command is harmless to repeat.
    std::remove(commandPath.c_str());

    std::optional<std::string> starter = environment.ReadStartExePath();
    if (starter && !starter->empty() && starter->size() <= kMaxStarterPathLength) {
        size_t cut = starter->find_last_of("\\/");
        std::string starterFolder = cut == std::string::npos ? std::string(".") : starter->substr(0, cut);
        if (starterFolder.empty())
            starterFolder.assign(1, '/');
        environment.StartProgram(*starter, starterFolder);
    }
    return true;
}

bool ApplyPendingPatch() { return ApplyPendingPatchIn(".", DefaultPatchEnvironment()); }
