// "speech.mul", the obscene-word list and "ignore.lst" from arbitrary bytes, then the filters
// searching a text for every listed word, in UTF-16 and in 8-bit form.
//
// Input: "<speech.mul>#--#<qvbscene.lst>#--#<ignore.lst>#--#<UTF-16 text>".
#include "FuzzChecks.h"
#include "FuzzInput.h"

#include "core/SpeechKeywords.h"
#include "core/WordFilters.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

fuzzchecks::Rule g_keywordLength("keyword within its length");
fuzzchecks::Rule g_wordCountBounded("obscene words within the limit");
fuzzchecks::Rule g_wordLength("obscene word within its length");
fuzzchecks::Rule g_wordsReadBack("written word list reads back as many");
fuzzchecks::Rule g_ignoreBounded("ignore list within the limit");
fuzzchecks::Rule g_filterKeepsLength("filters keep the text's length");

// Kept between inputs so that the vector and strings can reuse their storage. The spans own no
// bytes, so they must be filled anew for each input before use.
struct Buffers {
    std::vector<std::span<const uint8_t>> parts;
    std::u16string wide;
    std::string narrow;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Buffers b;
    // Parts 0 to 3 are indexed below without a check, so the split has to leave four entries.
    fuzzinput::SplitParts(data, size, 4, b.parts);

    LoadSpeechKeywordsFromBytes(b.parts[0]);
    for (const SpeechKeyword& keyword : GetSpeechKeywords())
        g_keywordLength.Require(keyword.text.size() <= 0xFFFF);

    LoadObsceneWordsFromBytes(b.parts[1]);
    g_wordCountBounded.Require(GetObsceneWordCount() <= kMaxObsceneWords);
    // The length leaves out the terminating zero, so the strict comparison reserves one unit for
    // it: a word may have at most kObsceneWordUnits - 1 units.
    for (int32_t i = 0; i < GetObsceneWordCount(); ++i)
        g_wordLength.Require(std::char_traits<char16_t>::length(GetObsceneWord(i)) < static_cast<size_t>(kObsceneWordUnits));
    // The written list reads back as the same words.
    const int32_t count = GetObsceneWordCount();
    // The count is taken before this point because the reload below replaces the list it
    // describes.
    std::vector<uint8_t> written = ObsceneWordsToBytes();
    LoadObsceneWordsFromBytes(written);
    g_wordsReadBack.Require(GetObsceneWordCount() == count);

    LoadIgnoreListFromBytes(b.parts[2]);
    g_ignoreBounded.Require(GetIgnoreList().size() <= static_cast<size_t>(kMaxIgnoreEntries));
    for (const IgnoreEntry& entry : GetIgnoreList())
        IsOnIgnoreList(entry.serial);
    // No rule compares this round trip; it only runs the writer's output through the loader.
    std::vector<uint8_t> ignore = IgnoreListToBytes();
    LoadIgnoreListFromBytes(ignore);

    // The filters keep the text's length.
    fuzzinput::Utf16Text(b.parts[3], b.wide);
    // Measured up to the first zero unit, not by size(): units 'a', 'b', 0, 'c' count as 2. The
    // filter gets only a pointer, so a zero written too early or a terminator overwritten changes
    // this length.
    const size_t wideLength = std::char_traits<char16_t>::length(b.wide.c_str());
    FilterObscenityWide(b.wide.data());
    g_filterKeepsLength.Require(std::char_traits<char16_t>::length(b.wide.c_str()) == wideLength);
    // Copied because the filter writes in place and the input is const.
    b.narrow.assign(fuzzinput::AsText(b.parts[3]));
    const size_t narrowLength = std::strlen(b.narrow.c_str());
    FilterObscenity(b.narrow.data());
    g_filterKeepsLength.Require(std::strlen(b.narrow.c_str()) == narrowLength);
    return 0;
}
