// A fuzz target's own rules, each counted every time an input tests it. A rule that no input
// reaches proves nothing and still reads as a pass, so scripts/fuzz prints how often each rule ran
// beside its target and fails a run in which one never ran; the corpus replay does the same over
// the seed corpus.
//
// A rule is an object at namespace scope in the target's source (in its unnamed namespace), known
// with its count before any input reaches it:
//     fuzzchecks::Rule g_scrollInRange("scroll within the content");
//     ...
//     g_scrollInRange.Require(area->scroll <= std::max(0, area->maxScroll));
// With VELMORA_FUZZ_CHECKS naming a file, the process appends a line per rule to it when it exits:
// "<source file name> TAB <runs> TAB <rule name>".
//
// Every target is also linked into one replay program, so everything here is inline.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace fuzzchecks {

class Rule;

// The rules of the process, newest first.
inline Rule*& FirstRule()
{
    static Rule* first = nullptr;
    return first;
}

// The source file's name without its folders.
inline std::string_view FileName(const char* path)
{
    const char* slash = std::strrchr(path, '/');
    return slash != nullptr ? slash + 1 : path;
}

inline void WriteRuleCounts();

class Rule {
public:
    // file: the target's source, where the rule is declared.
    explicit Rule(const char* name, const char* file = __builtin_FILE()) : m_name(name), m_file(file)
    {
        m_next = FirstRule();
        FirstRule() = this;
        // Once per process: libFuzzer ends a run with exit(), which runs it.
        static const bool registered = std::atexit(WriteRuleCounts) == 0;
        (void)registered;
    }
    Rule(const Rule&) = delete;
    Rule& operator=(const Rule&) = delete;

    // Counts the test, and ends the process when the rule does not hold (libFuzzer keeps the
    // input as a finding).
    void Require(bool holds)
    {
        ++m_runs;
        if (!holds)
            std::abort();
    }

    const char* Name() const { return m_name; }
    std::string_view File() const { return FileName(m_file); }
    uint64_t Runs() const { return m_runs; }
    const Rule* Next() const { return m_next; }

private:
    const char* m_name;
    const char* m_file;
    uint64_t m_runs = 0;
    Rule* m_next = nullptr;
};

// Appends every rule's count to the file VELMORA_FUZZ_CHECKS names (nothing when it is unset).
inline void WriteRuleCounts()
{
    const char* path = std::getenv("VELMORA_FUZZ_CHECKS");
    if (path == nullptr || *path == '\0')
        return;
    std::FILE* out = std::fopen(path, "a");
    if (out == nullptr)
        return;
    for (const Rule* rule = FirstRule(); rule != nullptr; rule = rule->Next()) {
        const std::string_view file = rule->File();
        std::fprintf(out, "%.*s\t%llu\t%s\n", static_cast<int>(file.size()), file.data(),
                     static_cast<unsigned long long>(rule->Runs()), rule->Name());
    }
    std::fclose(out);
}

} // namespace fuzzchecks
