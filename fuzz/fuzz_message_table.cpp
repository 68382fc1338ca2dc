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
#include <filesystem>
#include <list>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// Data folders kept between inputs, one per language code, holding the same four names each
// time (only their bytes change). A data folder whose names changed within the last seconds
// is listed again at every missing name, and start-up looks up some forty missing tables: with
// one folder whose per-code files came and went at every input, that listing was most of the
// time of an input. A code's folder keeps its names, so from its second use on its listing is
// the kept one, as in a client whose data folder is not being patched.
constexpr size_t kKeptFolders = 512;

struct State {
    std::vector<std::span<const uint8_t>> parts;
    std::u16string arguments;
    WString out;
    // Most recently used first.
    std::list<std::string> codes;
    std::unordered_map<std::string, std::list<std::string>::iterator> folders;
    // The code of the input before and the bytes it wrote to its folder's four files: an input of
    // the same code writes only the files it changed (most inputs change one part).
    std::string lastCode;
    std::optional<std::vector<uint8_t>> written[4];
};

State& Setup()
{
    static State* state = new State;
    return *state;
}

std::string FolderOf(const std::string& code) { return fuzzinput::PrivateFolder() + "/data-" + code; }

// The code's data folder, made when new; the least recently used goes when too many are kept.
std::string UseFolder(State& s, const std::string& code)
{
    const std::string folder = FolderOf(code);
    if (auto found = s.folders.find(code); found != s.folders.end()) {
        s.codes.splice(s.codes.begin(), s.codes, found->second);
        return folder;
    }
    std::filesystem::create_directories(folder);
    s.codes.push_front(code);
    s.folders[code] = s.codes.begin();
    if (s.codes.size() > kKeptFolders) {
        std::error_code ec;
        std::filesystem::remove_all(FolderOf(s.codes.back()), ec);
        s.folders.erase(s.codes.back());
        s.codes.pop_back();
    }
    return folder;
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
    const std::string folder = UseFolder(s, code);
    SetDataDirectory(folder);
    if (code != s.lastCode) {
        for (auto& last : s.written)
            last.reset();
        s.lastCode = code;
    }
    const std::string names[4] = {"langcode.iff", "cliloc.enu", "cliloc." + code, "intro." + code};
    for (size_t i = 0; i < 4; ++i) {
        // For English the chosen language's message file is the English one, written last.
        if (i == 1 && names[2] == names[1])
            continue;
        fuzzinput::WriteBytesIfChanged(folder + "/" + names[i], s.parts[i + 1], s.written[i]);
    }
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
    // The next start-up clears the messages before it loads them; held until then, they counted
    // as memory an input left behind, and each input paid for a search of the whole heap.
    GetMegaCliloc().Clear();
    return 0;
}
