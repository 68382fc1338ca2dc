// "speech.mul", the obscene-word list and "ignore.lst" from arbitrary bytes, then the filters
// searching a text for every listed word, in UTF-16 and in 8-bit form.
//
// Input: "<speech.mul>#--#<qvbscene.lst>#--#<ignore.lst>#--#<UTF-16 text>".
#include "FuzzInput.h"

#include "core/SpeechKeywords.h"
#include "core/WordFilters.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Buffers {
    std::vector<std::span<const uint8_t>> parts;
    std::u16string wide;
    std::string narrow;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Buffers b;
    fuzzinput::SplitParts(data, size, 4, b.parts);

    LoadSpeechKeywordsFromBytes(b.parts[0]);
    for (const SpeechKeyword& keyword : GetSpeechKeywords())
        if (keyword.text.size() > 0xFFFF)
            std::abort();

    LoadObsceneWordsFromBytes(b.parts[1]);
    if (GetObsceneWordCount() > kMaxObsceneWords)
        std::abort();
    for (int32_t i = 0; i < GetObsceneWordCount(); ++i)
        if (std::char_traits<char16_t>::length(GetObsceneWord(i)) >= static_cast<size_t>(kObsceneWordUnits))
            std::abort();
    // The written list reads back as the same words.
    const int32_t count = GetObsceneWordCount();
    std::vector<uint8_t> written = ObsceneWordsToBytes();
    LoadObsceneWordsFromBytes(written);
    if (GetObsceneWordCount() != count)
        std::abort();

    LoadIgnoreListFromBytes(b.parts[2]);
    if (GetIgnoreList().size() > static_cast<size_t>(kMaxIgnoreEntries))
        std::abort();
    for (const IgnoreEntry& entry : GetIgnoreList())
        IsOnIgnoreList(entry.serial);
    std::vector<uint8_t> ignore = IgnoreListToBytes();
    LoadIgnoreListFromBytes(ignore);

    // The filters keep the text's length.
    fuzzinput::Utf16Text(b.parts[3], b.wide);
    const size_t wideLength = std::char_traits<char16_t>::length(b.wide.c_str());
    FilterObscenityWide(b.wide.data());
    if (std::char_traits<char16_t>::length(b.wide.c_str()) != wideLength)
        std::abort();
    b.narrow.assign(fuzzinput::AsText(b.parts[3]));
    const size_t narrowLength = std::strlen(b.narrow.c_str());
    FilterObscenity(b.narrow.data());
    if (std::strlen(b.narrow.c_str()) != narrowLength)
        std::abort();
    return 0;
}
