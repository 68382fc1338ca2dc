// The definition tables on arbitrary ".def" files: the plain, sound and art tables load the
// same file through their own inserts (the art table with its tiledata fix-up), and every id
// they list is translated with the client's own rule, with the body conversions the control
// bytes give and a tiledata whose even items carry the art-remap flag.
//
// Input: "<control>#--#<.def file>" (control: groups of four bytes, a body and its bodies in the
// three alternate animation sets).
#include "FuzzChecks.h"
#include "FuzzInput.h"

#include "core/DefTables.h"
#include "fixtures/WorldWriters.h"
#include "core/BodyConversion.h"
#include "world/Tiledata.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

fuzzchecks::Rule g_translatesToListed("an id translates to itself or one its entry lists");

struct State {
    std::string path;
    std::vector<std::span<const uint8_t>> parts;
    std::vector<uint8_t> control;
    DefTable plain;
};

State& Setup()
{
    static State* state = [] {
        auto* s = new State;
        s->path = fuzzinput::PrivateFolder() + "/table.def";
        // Items 0-255 in tiledata, every other one carrying the art-remap flag, so the art
        // table's fix-up has flags to clear.
        std::vector<fixtures::ItemTileDef> items;
        for (int32_t item = 0; item < 256; item += 2)
            items.push_back({item, 0x40000, 0, 0, 0, 0, 0, 0, 0, "remap"});
        const std::string tiledata = fixtures::MakeTiledata({}, items);
        if (!LoadTiledataFromBytes(reinterpret_cast<const uint8_t*>(tiledata.data()), tiledata.size()))
            std::abort();
        return s;
    }();
    return *state;
}

// Body conversions from the control bytes: each triple of bytes gives a body below 256 its
// bodies in the three alternate sets (0xFF: none).
void LoadConversions(const State& s)
{
    std::string text;
    for (size_t at = 0; at + 3 < s.control.size() && at < 3 * 64; at += 4) {
        auto body = [&](size_t i) { return s.control[i] == 0xFF ? -1 : static_cast<int32_t>(s.control[i]); };
        text += std::to_string(s.control[at]) + " " + std::to_string(body(at + 1)) + " " +
                std::to_string(body(at + 2)) + " " + std::to_string(body(at + 3)) + "\r\n";
    }
    LoadBodyConversionFromText(text);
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
        g_translatesToListed.Require(to == id ||
                                     (entry != nullptr && std::find(entry->ids.begin(), entry->ids.end(), to) != entry->ids.end()));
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
    LoadConversions(s);

    DefTable plain;
    plain.Load(s.path.c_str());
    TranslateAll(plain, s.parts[1]);
    SoundDefTable sound;
    sound.Load(s.path.c_str());
    TranslateAll(sound, s.parts[1]);
    ArtDefTable art;
    art.Load(s.path.c_str());
    ApplyArtDefinitionsToTiledata(&art);
    TranslateAll(art, s.parts[1]);
    return 0;
}
