/*
 * Keeps a list of obscene words and a list of ignored names with serials, and masks the listed
 * words in text. Both lists live in the one object behind Lists(), which the loaders fill from
 * data files and the ToBytes functions turn back into the same layouts for saving. Masking
 * overwrites characters in place and never changes the length of a text. The 8-bit filter widens
 * its text, runs the wide search and narrows the result; FilterObscenityWide runs that path on an
 * ASCII copy first and then searches the wide text itself.
 */
#include "core/WordFilters.h"

#include "core/DataFiles.h"
#include "core/Utf16.h"

#include <cstring>

namespace {

constexpr const char* kObsceneFile = "qvbscene.lst";
constexpr const char* kIgnoreFile = "ignore.lst";
// The stored units are shifted by this much, so the file is not plain text.
constexpr char16_t kShift = 13;
// A line end as stored: 10 + 13 = 23.
constexpr char16_t kWordEnd = 10 + kShift;
constexpr char kReplacements[7] = {33, 64, 35, 36, 37, 38, 42};

// Only the first wordCount rows of the table count; rows beyond may still hold earlier words.
struct WordLists {
    char16_t words[kMaxObsceneWords][kObsceneWordUnits] = {};
    int32_t wordCount = 0;
    std::vector<IgnoreEntry> ignore;
};

WordLists& Lists()
{
    static WordLists lists;
    return lists;
}

// Reads 16-bit units, low byte first. Next does not check the bounds, so AtEnd must be asked
// before it; an odd last byte counts as the end.
class UnitReader {
public:
    explicit UnitReader(std::span<const uint8_t> bytes) : m_bytes(bytes) {}
    bool AtEnd() const { return m_at + 2 > m_bytes.size(); }
    char16_t Next()
    {
        char16_t unit = static_cast<char16_t>(m_bytes[m_at] | m_bytes[m_at + 1] << 8);
        m_at += 2;
        return unit;
    }
    // Undoes one Next, so it may only follow one.
    void Back() { m_at -= 2; }

private:
    std::span<const uint8_t> m_bytes;
    size_t m_at = 0;
};

// One word: units minus 13 up to a line end (10 or 13) or the end of the file.
std::u16string ReadWord(UnitReader& reader)
{
    std::u16string word;
    while (!reader.AtEnd()) {
        char16_t unit = static_cast<char16_t>(reader.Next() - kShift);
        if (unit == 10 || unit == 13) {
            if (!reader.AtEnd()) {
                char16_t following = reader.Next();
                if (following == unit || (following != 10 && following != 13))
                    reader.Back();
            }
            break;
        }
        // Units past the limit are still read but dropped, so the rest of a long word does not
        // turn up as a word of its own.
        if (word.size() < static_cast<size_t>(kObsceneWordUnits - 1))
            word += unit;
    }
    return word;
}

void PutUnit(std::vector<uint8_t>& out, char16_t unit)
{
    out.push_back(static_cast<uint8_t>(unit & 0xFF));
    out.push_back(static_cast<uint8_t>(unit >> 8));
}

} // namespace

void LoadObsceneWordsFromBytes(std::span<const uint8_t> bytes)
{
    ClearObsceneWords();
    UnitReader reader(bytes);
    while (!reader.AtEnd()) {
        std::u16string word = ReadWord(reader);
        // Blank lines give empty words. So does the second half of a stored 26, 23 pair (13 and 10
        // once shifted back), because the first half has already ended the word.
        if (!word.empty())
            AddObsceneWord(word.c_str());
    }
}

void LoadIgnoreListFromBytes(std::span<const uint8_t> bytes)
{
    ClearIgnoreList();
    // Each record is a fixed-size name and a 4-byte serial. The last one needs its whole name to
    // be taken.
    for (size_t at = 0; at + kIgnoreNameBytes <= bytes.size(); at += kIgnoreNameBytes + 4) {
        IgnoreEntry entry;
        std::memcpy(entry.name, bytes.data() + at, kIgnoreNameBytes);
        // The name comes from the file as it is, so its end is forced here.
        entry.name[kIgnoreNameBytes - 1] = 0;
        // A short last serial reads its missing bytes as 0.
        for (size_t i = 0; i < 4 && at + kIgnoreNameBytes + i < bytes.size(); ++i)
            entry.serial |= uint32_t(bytes[at + kIgnoreNameBytes + i]) << (8 * i);
        if (static_cast<int32_t>(Lists().ignore.size()) < kMaxIgnoreEntries)
            Lists().ignore.push_back(entry);
    }
}

bool LoadObsceneWords()
{
    // Cleared before reading, so a file that cannot be read leaves an empty list and not the
    // previous one.
    ClearObsceneWords();
    auto bytes = ReadDataFile(kObsceneFile);
    if (bytes)
        LoadObsceneWordsFromBytes(*bytes);
    return bytes.has_value();
}

bool LoadIgnoreList()
{
    ClearIgnoreList();
    auto bytes = ReadDataFile(kIgnoreFile);
    if (bytes)
        LoadIgnoreListFromBytes(*bytes);
    return bytes.has_value();
}

void LoadWordLists()
{
    LoadObsceneWords();
    LoadIgnoreList();
}

std::vector<uint8_t> ObsceneWordsToBytes()
{
    std::vector<uint8_t> out;
    for (int32_t i = 0; i < Lists().wordCount; ++i) {
        // The reverse of ReadWord: 'a' (97) is stored as 110.
        for (const char16_t* p = Lists().words[i]; *p != 0; ++p)
            PutUnit(out, static_cast<char16_t>(*p + kShift));
        PutUnit(out, kWordEnd);
    }
    return out;
}

std::vector<uint8_t> IgnoreListToBytes()
{
    std::vector<uint8_t> out;
    for (const IgnoreEntry& entry : Lists().ignore) {
        out.insert(out.end(), entry.name, entry.name + kIgnoreNameBytes);
        // Low byte first, as the loader expects: 0x01020304 is written as 04 03 02 01.
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<uint8_t>(entry.serial >> (8 * i)));
    }
    return out;
}

bool SaveWordList(int32_t which)
{
    // 0 picks the obscene words and 1 the ignore list; with another number nothing is written.
    if (which != 0 && which != 1)
        return false;
    const char* name = which == 0 ? kObsceneFile : kIgnoreFile;
    std::vector<uint8_t> bytes = which == 0 ? ObsceneWordsToBytes() : IgnoreListToBytes();
    return WriteFileAtomically(FindDataFile(name),
                               std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

int32_t GetObsceneWordCount() { return Lists().wordCount; }

const char16_t* GetObsceneWord(int32_t index)
{
    // The pointer leads into the table itself, so its text changes when the row is filled again
    // after a clear.
    return index >= 0 && index < Lists().wordCount ? Lists().words[index] : nullptr;
}

bool AddObsceneWord(const char16_t* word)
{
    WordLists& lists = Lists();
    if (word == nullptr || word[0] == 0 || lists.wordCount >= kMaxObsceneWords)
        return false;
    // WideCopyN adds a terminator after the units it copies, hence the limit of one less than the
    // row. Longer words are cut.
    WideCopyN(lists.words[lists.wordCount++], word, kObsceneWordUnits - 1);
    return true;
}

void ClearObsceneWords() { Lists().wordCount = 0; }

const std::vector<IgnoreEntry>& GetIgnoreList() { return Lists().ignore; }

bool AddIgnoreEntry(const char* name, uint32_t serial)
{
    // A serial that is already listed is not looked for, so it can be entered twice.
    if (name == nullptr || static_cast<int32_t>(Lists().ignore.size()) >= kMaxIgnoreEntries)
        return false;
    IgnoreEntry entry;
    std::strncpy(entry.name, name, kIgnoreNameBytes - 1);
    entry.serial = serial;
    Lists().ignore.push_back(entry);
    return true;
}

void ClearIgnoreList() { Lists().ignore.clear(); }

bool IsOnIgnoreList(uint32_t serial)
{
    for (const IgnoreEntry& entry : Lists().ignore)
        if (entry.serial == serial)
            return true;
    return false;
}

void FilterObscenityWideText(char16_t* text)
{
    if (text == nullptr)
        return;
    const WordLists& lists = Lists();
    for (int32_t w = 0; w < lists.wordCount; ++w) {
        const char16_t* word = lists.words[w];
        size_t length = WideLength(word);
        // An empty pattern is found at position 0 every time, which would carry the search past
        // the terminator.
        if (length == 0)
            continue;
        // Searching on after each occurrence rather than from the start again: a replacement
        // that spells the word anew would otherwise be found and replaced forever.
        for (char16_t* from = text;;) {
            // Matches ignore case and may lie inside a longer word.
            int32_t found = WideFindNoCase(word, from);
            if (found < 0)
                break;
            char16_t* hit = from + found;
            // The character picks its own replacement: 'a' is 97, 97 % 7 = 6, which gives 42.
            // Words later in the list search the text as already masked.
            for (size_t i = 0; i < length; ++i)
                hit[i] = static_cast<char16_t>(kReplacements[hit[i] % 7]);
            from = hit + 1;
        }
    }
}

void FilterObscenity(char* text)
{
    // Every speech line passes here: without words to look for there is nothing to widen.
    if (text == nullptr || Lists().wordCount == 0)
        return;
    size_t length = std::strlen(text);
    std::vector<char16_t> wide(length + 1);
    WideFromAscii(wide.data(), text);
    FilterObscenityWideText(wide.data());
    // The length has not changed, so each unit goes back to the byte it came from, and untouched
    // bytes get their old value.
    for (size_t i = 0; i < length; ++i)
        text[i] = static_cast<char>(wide[i] & 0xFF);
}

void FilterObscenityWide(char16_t* text)
{
    if (text == nullptr)
        return;
    size_t length = WideLength(text);
    std::string copy(length, ' ');
    // Units from 128 up become blanks, which keeps every position the same in the copy and the
    // text.
    for (size_t i = 0; i < length; ++i)
        copy[i] = text[i] < 128 ? static_cast<char>(text[i]) : ' ';
    std::string filtered = copy;
    FilterObscenity(filtered.data());
    for (size_t i = 0; i < length; ++i)
        if (text[i] < 128 && filtered[i] != copy[i])
            text[i] = static_cast<uint8_t>(filtered[i]);
    // The second pass finds words containing units from 128 up, which the copy could not show.
    FilterObscenityWideText(text);
}
