// The definition tables on arbitrary ".def" files: the plain, sound and art tables load the
// same file through their own inserts (the art table with its tiledata fix-up), and every id
// they list is translated with the client's own rule, with the animation sets enabled, bodies
// converted and art images present as the control bytes say.
//
// Input: "<control>#--#<.def file>" (control: enabled sets, then bytes that say which art ids
// have an image and which items carry the remap flag).
#include "FuzzInput.h"

#include "core/DefTables.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct State {
    std::string path;
    std::vector<std::span<const uint8_t>> parts;
    std::vector<uint8_t> control;
    DefTable plain;
};

uint8_t ControlByte(const State& s, size_t at) { return s.control.empty() ? 0 : s.control[at % s.control.size()]; }

State& Setup()
{
    static State* state = [] {
        auto* s = new State;
        s->path = fuzzinput::PrivateFolder() + "/table.def";
        DefTableHooks hooks;
        hooks.isAnimSetEnabled = [s](int32_t set) { return (ControlByte(*s, 0) >> (set & 7) & 1) != 0; };
        hooks.bodyConversion = [s](uint16_t body, int32_t set) {
            const uint8_t b = ControlByte(*s, 1 + body + static_cast<size_t>(set));
            return (b & 0x80) != 0 ? -1 : static_cast<int32_t>(body ^ b);
        };
        hooks.hasArtImage = [s](uint16_t id) { return (ControlByte(*s, 2 + id) & 1) != 0; };
        hooks.getItemFlags = [s](int32_t item) { return (ControlByte(*s, 3 + static_cast<size_t>(item)) & 2) != 0 ? 0x40000u : 0u; };
        hooks.clearItemFlag = [](int32_t item, uint32_t) {
            if (item < 0 || item >= 0x4000)
                std::abort();
        };
        SetDefTableHooks(std::move(hooks));
        return s;
    }();
    return *state;
}

void TranslateAll(const DefTable& table, std::span<const uint8_t> file)
{
    // Every id the file could name: the first number of each line, and a few fixed ones.
    for (uint16_t id : {uint16_t{0}, uint16_t{1}, uint16_t{0x4000}, uint16_t{0xFFFF}})
        TranslateId(&table, id, id);
    std::string_view text = fuzzinput::AsText(file);
    for (size_t at = 0; at < text.size();) {
        const size_t end = text.find('\n', at);
        const std::string line(text.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at));
        const uint16_t id = static_cast<uint16_t>(std::strtoul(line.c_str(), nullptr, 10));
        const uint16_t to = TranslateId(&table, id, static_cast<uint32_t>(at));
        const DefEntry* entry = table.Find(id);
        // The result is the id itself or one of the ids its entry lists.
        if (to != id && (entry == nullptr || std::find(entry->ids.begin(), entry->ids.end(), to) == entry->ids.end()))
            std::abort();
        table.GetValue(id);
        if (end == std::string_view::npos)
            break;
        at = end + 1;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    State& s = Setup();
    fuzzinput::SplitParts(data, size, 2, s.parts);
    s.control.assign(s.parts[0].begin(), s.parts[0].end());
    fuzzinput::WriteBytes(s.path, s.parts[1]);

    DefTable plain;
    plain.Load(s.path.c_str());
    TranslateAll(plain, s.parts[1]);
    SoundDefTable sound;
    sound.Load(s.path.c_str());
    TranslateAll(sound, s.parts[1]);
    ArtDefTable art;
    art.Load(s.path.c_str());
    TranslateAll(art, s.parts[1]);
    return 0;
}
