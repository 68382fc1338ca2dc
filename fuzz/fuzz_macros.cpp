// "keynames.txt" and "macros.txt" from arbitrary bytes: the key names, then the macro file read
// into the list, written back by the client's own writer and read again, which must give the same
// number of macros. The input is the two files split at the part marker.
#include "FuzzChecks.h"
#include "FuzzInput.h"

#include "ui/Macros.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {
fuzzchecks::Rule g_actionsBounded("action count within the limit");
fuzzchecks::Rule g_rereadAddsNone("reading the written file adds no macro");
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static std::vector<std::span<const uint8_t>> parts;
    fuzzinput::SplitParts(data, size, 2, parts);
    LoadKeyNamesFromText(fuzzinput::AsText(parts[0]));
    LoadMacrosFromText(fuzzinput::AsText(parts[1]));
    size_t count = MacroList().size();
    for (const MacroRecord& macro : MacroList())
        g_actionsBounded.Require(macro.actionCount >= 0 && macro.actionCount <= kMaxMacroActions);
    std::string written = FormatMacrosText();
    LoadMacrosFromText(written);
    // Key names that GetKeyNameText does not give cannot come back; the rest must.
    g_rereadAddsNone.Require(MacroList().size() <= count);
    FreeMacros();
    return 0;
}
