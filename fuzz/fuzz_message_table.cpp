// The language files as the client reads them at start-up: the language list "langcode.iff",
// the English and the chosen language's message files and a string table, from arbitrary
// bytes in a private data folder; then message lookup and formatting with server arguments,
// the language list and the string-table lookups.
//
// Input: "<control>#--#<langcode.iff>#--#<cliloc.enu>#--#<cliloc.xxx>#--#<intro.xxx>#--#
// <UTF-16 arguments>". Control: the language code (3 bytes), then 32-bit message numbers.
#include "FuzzInput.h"

#include "core/DataFiles.h"
#include "core/Iff.h"
#include "core/Language.h"
#include "core/LittleEndian.h"
#include "core/LocalizedText.h"
#include "core/StringTable.h"
#include "core/WString.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct State {
    std::string folder;
    std::vector<std::span<const uint8_t>> parts;
    std::u16string arguments;
    WString out;
};

State& Setup()
{
    static State* state = [] {
        auto* s = new State;
        s->folder = fuzzinput::PrivateFolder() + "/data";
        std::filesystem::create_directories(s->folder);
        SetDataDirectory(s->folder);
        return s;
    }();
    return *state;
}

std::string LanguageCode(std::span<const uint8_t> control)
{
    std::string code;
    for (size_t i = 0; i < 3 && i < control.size(); ++i)
        code += static_cast<char>('a' + control[i] % 26);
    return code.size() == 3 ? code : "deu";
}

void Format(State& s, int32_t number)
{
    GetLocalizedString(s.out, number, (number & 1) != 0);
    GetLocalizedString(s.out, number, false);
    FormatLocalizedArgs(s.out, s.arguments.c_str(), number, false);
    FormatLocalizedArgs(s.out, s.arguments.c_str(), number, true);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    State& s = Setup();
    fuzzinput::SplitParts(data, size, 6, s.parts);
    const std::span<const uint8_t> control = s.parts[0];
    const std::string code = LanguageCode(control);
    fuzzinput::WriteBytes(s.folder + "/langcode.iff", s.parts[1]);
    fuzzinput::WriteBytes(s.folder + "/cliloc.enu", s.parts[2]);
    fuzzinput::WriteBytes(s.folder + "/cliloc." + code, s.parts[3]);
    fuzzinput::WriteBytes(s.folder + "/intro." + code, s.parts[4]);
    fuzzinput::Utf16Text(s.parts[5], s.arguments);

    SetUserLanguageCodeString(code);
    InitLanguage();

    for (const LanguageRecord& record : GetLanguageList())
        GetLanguageMark(record.code);
    GetLanguageMark(code.c_str());
    GetCurrentLanguageName();

    for (size_t at = 3; at + 4 <= control.size() && at < 3 + 4 * 32; at += 4)
        Format(s, static_cast<int32_t>(ReadLe32(control.data() + at)));
    // The numbers each message file holds (a 6-byte header, then number, flag, length, text).
    for (std::span<const uint8_t> file : {s.parts[2], s.parts[3]}) {
        size_t at = 6;
        for (int32_t record = 0; record < 64 && at + 7 <= file.size(); ++record) {
            Format(s, static_cast<int32_t>(ReadLe32(file.data() + at)));
            at += 7 + ReadLe16(file.data() + at + 5);
        }
    }

    if (StringTable* table = GetStringTable("intro", code, "intro", false, false, false)) {
        for (int32_t i = -1; i <= table->GetCount() && i < 256; ++i)
            table->GetString(i);
        int32_t index = 0;
        for (int32_t value : {-1, 0, 1, 100, 1000, 100000})
            table->FindByRange(value, index);
    }

    // The IFF walk on its own, over the whole language list.
    IffReader reader(s.parts[1].data(), s.parts[1].size());
    for (int32_t step = 0; step < 4096 && reader.SkipBlock(); ++step) {
    }

    ShutdownLanguage();
    SetUserLanguageCodeString("");
    // One language's files at a time: left behind, every code an input named stayed in the
    // folder (thousands of files), and each lookup, which lists the folder to match names
    // without regard to case, read them all.
    std::remove((s.folder + "/cliloc." + code).c_str());
    std::remove((s.folder + "/intro." + code).c_str());
    return 0;
}
