/*
 * Reads string tables from IFF data and keeps them in one process-wide list that all lookups
 * share. GetStringTable searches that list first; on a miss Load picks a file and LoadBytes walks
 * its blocks through StringTableLoader. The INFO chunk must come first, since its string count and
 * character size decide how the later chunks are read. Table and string pointers handed out stay
 * valid only until a reload drops the table or FreeStringTables clears the list.
 */
#include "core/StringTable.h"

#include "core/DataFiles.h"
#include "core/Iff.h"
#include "core/Language.h"
#include "core/Report.h"
#include "core/WString.h"

#include <algorithm>
#include <list>
#include <strings.h>

namespace {

constexpr uint32_t kData = IffTag("DATA"), kLang = IffTag("LANG"), kInfo = IffTag("INFO"),
                   kText = IffTag("TEXT"), kTime = IffTag("TIME"), kPosn = IffTag("POSN"),
                   kColr = IffTag("COLR"), kFont = IffTag("FONT"), kTkey = IffTag("TKEY");
constexpr size_t kMaxInfoText = 512;
constexpr int32_t kMaxKeys = 1000;

// Built on first use. The list holds pointers, so a table keeps its address while others are added
// or removed.
std::list<std::unique_ptr<StringTable>>& Tables()
{
    static std::list<std::unique_ptr<StringTable>> tables;
    return tables;
}

// The sizes are compared first because a string_view need not end in a zero, and strncasecmp must
// not read past the shorter one.
bool EqualNoCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// Reads n values, or as many as the chunk holds: the rest stay 0.
std::vector<int32_t> ReadValues(IffReader& reader, size_t n)
{
    std::vector<int32_t> values(n, 0);
    // With n = 4 and 10 bytes left, 10 / 4 gives 2 values read, and the last two stay 0.
    size_t fit = std::min<size_t>(n, reader.GetBytesLeft() / 4);
    for (size_t i = 0; i < fit; ++i)
        values[i] = reader.ReadInt32(false);
    return values;
}

// Tries the language asked for, then unless exact the current and the default one. Each pass goes
// through the whole list, so an older table in the wanted language beats a newer one in a fallback
// language. The language and table name compared are those read from the file's INFO chunk, while
// the name is the one the caller loaded it under.
StringTable* FindStringTable(std::string_view name, std::string_view language, std::string_view tableName,
                             bool exact)
{
    auto matches = [&](std::string_view code) -> StringTable* {
        code = code.substr(0, 3);
        for (auto& table : Tables())
            if (EqualNoCase(table->GetName(), name) && EqualNoCase(table->GetLanguage(), code) &&
                EqualNoCase(table->GetTableName(), tableName))
                return table.get();
        return nullptr;
    };
    if (StringTable* found = matches(language))
        return found;
    if (exact)
        return nullptr;
    if (StringTable* found = matches(GetLanguageCode()))
        return found;
    return matches(GetDefaultLanguageCode());
}

} // namespace

// Fills one StringTable from one reader. It only borrows both, so it must not outlive the
// LoadBytes call that makes it.
class StringTableLoader {
public:
    StringTableLoader(StringTable& table, IffReader& reader) : m_table(table), m_reader(reader) {}

    void ReadInfo()
    {
        // The fields are read in file order: language, character size, a number, table name,
        // another number, string count. Swapping two reads would shift all that follow.
        char text[kMaxInfoText];
        m_reader.ReadString(text, sizeof text);
        m_table.m_language = text;
        m_table.m_charSize = m_reader.ReadInt32(false);
        m_table.m_info1 = m_reader.ReadInt32(false);
        m_reader.ReadString(text, sizeof text);
        m_table.m_tableName = text;
        m_table.m_info2 = m_reader.ReadInt32(false);
        int32_t count = m_reader.ReadInt32(false);
        if (!m_reader.AtEndOfBlock())
            Diagnose("Extra data in CHUNK INFO.");
        // Problems here are only reported and loading goes on. With a bad size ReadText later
        // reads nothing, so the table loads without strings.
        if (m_table.m_charSize != 1 && m_table.m_charSize != 2)
            Diagnose("Illegal character size.");
        if (count < 1)
            Diagnose("stringCount <= 0.");
        // Every string takes at least one byte of the file, so a larger count is a lie.
        m_table.m_count = std::clamp<int64_t>(count, 0, static_cast<int64_t>(m_reader.GetBytesToEndOfFile()));
        // Room for the full count is reserved at once, so ReadText can append without moving the
        // strings already stored.
        m_table.m_strings.clear();
        m_table.m_strings.reserve(static_cast<size_t>(m_table.m_count));
    }

    void ReadText()
    {
        // Walks the raw bytes without moving the reader, which is why ReadBlocks marks this chunk
        // as inPlace.
        const uint8_t* at = m_reader.GetCursor();
        const uint8_t* end = at + m_reader.GetBytesLeft();
        int32_t unitSize = m_table.m_charSize;
        if (unitSize != 1 && unitSize != 2)
            return;
        // One buffer for every string's units: each string is copied out of it once whole.
        std::u16string text;
        for (int32_t i = 0; i < m_table.m_count; ++i) {
            text.clear();
            bool terminated = false;
            // A lone last byte in a two-byte table is not enough for a unit and is left unread.
            while (at + unitSize <= end) {
                // Two-byte units have the low byte first: 0x41 0x04 becomes 0x0441. Single bytes
                // are widened unchanged.
                char16_t unit = unitSize == 1 ? at[0] : static_cast<char16_t>(at[0] | at[1] << 8);
                at += unitSize;
                if (unit == 0) {
                    terminated = true;
                    break;
                }
                text += unit;
            }
            // A string cut off by the end of the chunk is dropped, while those before it are kept.
            // The count stays as INFO gave it, so StringAt also has to check the size of
            // m_strings.
            if (!terminated) {
                Diagnose("NOT ENOUGH DATA! Check string count.");
                return;
            }
            // The strings live in the table's array itself rather than each in an allocation of
            // its own; a second text chunk reads over the first one's strings.
            if (static_cast<size_t>(i) < m_table.m_strings.size())
                m_table.m_strings[static_cast<size_t>(i)].AssignWide(text.c_str());
            else
                m_table.m_strings.emplace_back(text.c_str());
        }
        if (at != end)
            Diagnose("TOO MUCH DATA! Check string count.");
    }

    void ReadKeys()
    {
        // Each entry needs 8 bytes for its string index and key count before any key. Entries are
        // appended, so a second key chunk adds to the first.
        for (int32_t i = 0; i < m_table.m_count && m_reader.GetBytesLeft() >= 8; ++i) {
            StringTableKeys entry;
            entry.stringIndex = m_reader.ReadInt32(false);
            int32_t keyCount = m_reader.ReadInt32(false);
            // A negative count becomes 0, and a count of 5000 with 2000 bytes left becomes 500.
            int64_t fit = std::min<int64_t>(std::max(keyCount, 0), m_reader.GetBytesLeft() / 4);
            entry.keys = ReadValues(m_reader, static_cast<size_t>(fit));
            // Cut only after all the keys are read: stopping the read at 1000 would make the next
            // entry start in the middle of this one's keys.
            if (entry.keys.size() > static_cast<size_t>(kMaxKeys))
                entry.keys.resize(kMaxKeys);
            m_table.m_keys.push_back(std::move(entry));
        }
    }

    // Handles the chunks after INFO in whatever order they come. Each array gets one slot per
    // string whatever the chunk's length, so the slot number is the string's index.
    void ReadBlocks()
    {
        const size_t count = static_cast<size_t>(m_table.m_count);
        while (m_reader.GetBytesLeft() > 0) {
            uint32_t tag = m_reader.PeekTag();
            if (tag == 0) {
                Diagnose("Unexpected End of File");
                break;
            }
            if (m_reader.IsForm(0) || !m_reader.EnterChunk(tag)) {
                Diagnose("Ignoring Unexpected FORM or CHUNK.");
                // If the block cannot be skipped the reader makes no progress, and going on would
                // loop forever.
                if (!m_reader.SkipBlock())
                    break;
                continue;
            }
            // True for a chunk whose data was not taken through the reader: text, which is read
            // from the cursor, and unknown chunks, which are not read at all. ExitChunk gets the
            // opposite.
            bool inPlace = false;
            if (tag == kColr) {
                std::vector<int32_t> rgb = ReadValues(m_reader, count * 3);
                m_table.m_colors.resize(count);
                // Red, green and blue are packed into one number: 255, 128, 0 gives 0xFF8000.
                for (size_t i = 0; i < count; ++i)
                    m_table.m_colors[i] = (uint32_t(rgb[3 * i]) << 16) + (uint32_t(rgb[3 * i + 1]) << 8) +
                                          uint32_t(rgb[3 * i + 2]);
            } else if (tag == kFont) {
                m_table.m_fonts = ReadValues(m_reader, count);
            } else if (tag == kPosn || tag == kTime) {
                // The values alternate, first and second for each string. Both arrays get the same
                // size, which FindByRange relies on when it indexes the end times by the start
                // times.
                std::vector<int32_t> pairs = ReadValues(m_reader, count * 2);
                auto& first = tag == kPosn ? m_table.m_posX : m_table.m_timeStarts;
                auto& second = tag == kPosn ? m_table.m_posY : m_table.m_timeEnds;
                first.resize(count);
                second.resize(count);
                for (size_t i = 0; i < count; ++i) {
                    first[i] = pairs[2 * i];
                    second[i] = pairs[2 * i + 1];
                }
            } else if (tag == kTkey) {
                ReadKeys();
            } else if (tag == kText) {
                ReadText();
                inPlace = true;
            } else {
                Diagnose("Ignoring Unexpected FORM or CHUNK.");
                inPlace = true;
            }
            m_reader.ExitChunk(tag, !inPlace);
        }
    }

    // Copies the message into the table, since the reader is gone once LoadBytes returns. A later
    // message replaces an earlier one.
    void Diagnose(const char* text)
    {
        m_reader.ReportIffError(text, true);
        m_table.m_diagnostic = m_reader.LastDiagnostic();
    }

private:
    StringTable& m_table;
    IffReader& m_reader;
};

// Defined here because the header only declares WString, and a vector of it needs the full type to
// be built and destroyed.
StringTable::StringTable() = default;
StringTable::~StringTable() = default;

bool StringTable::LoadBytes(std::span<const uint8_t> bytes, std::string_view fileName)
{
    IffReader reader(bytes.data(), bytes.size());
    reader.SetName(std::string(fileName).c_str());
    StringTableLoader loader(*this, reader);
    // The blocks are nested, so they are entered from the outside in and left in reverse below.
    // Only these three are required: a table without a text chunk still counts as loaded.
    if (!reader.EnterForm(kData) || !reader.EnterForm(kLang) || !reader.EnterChunk(kInfo)) {
        m_diagnostic = reader.LastDiagnostic();
        return false;
    }
    loader.ReadInfo();
    reader.ExitChunk(kInfo, false);
    loader.ReadBlocks();
    reader.ExitForm(kLang);
    reader.ExitForm(kData);
    m_loaded = true;
    return true;
}

bool StringTable::Load(std::string_view name, std::string_view language, std::string_view tableName, bool exact)
{
    m_name = name;
    std::vector<std::string> codes{std::string(language.substr(0, 3))};
    if (!exact) {
        // The language asked for, the chosen one and the default are usually one code: a file
        // missing under it is looked for once, not three times through the whole search path.
        for (const char* more : {GetLanguageCode(), GetDefaultLanguageCode()})
            if (more != nullptr && std::find(codes.begin(), codes.end(), more) == codes.end())
                codes.emplace_back(more);
    }
    // For "gump" with codes "kor" and "enu" the order is gump.kor, language\gump.kor, gump.enu,
    // language\gump.enu. Only the first file found is parsed; if it is not a table, Load fails
    // without trying the rest.
    std::vector<std::string> candidates;
    for (const std::string& code : codes) {
        const std::string fileName = std::string(name) + "." + code;
        candidates.push_back(fileName);
        candidates.push_back("language\\" + fileName);
    }
    size_t which = 0;
    if (auto bytes = ReadFirstDataFile(candidates, which))
        return LoadBytes(*bytes, candidates[which]);
    return false;
}

const WString* StringTable::StringAt(int32_t index) const
{
    return index >= 0 && index < m_count && static_cast<size_t>(index) < m_strings.size()
               ? &m_strings[static_cast<size_t>(index)]
               : nullptr;
}

// With key lists the argument is a key, not a position: an entry for string 4 with keys 10 and 11
// answers GetString(11) with string 4, while GetString(4) is null unless 4 is also a key. The
// first entry holding the key decides.
const WString* StringTable::GetString(int32_t index) const
{
    if (m_keys.empty())
        return StringAt(index);
    for (const StringTableKeys& entry : m_keys) {
        if (std::find(entry.keys.begin(), entry.keys.end(), index) != entry.keys.end())
            return StringAt(entry.stringIndex);
    }
    return nullptr;
}

const WString* StringTable::FindByRange(int32_t value, int32_t& index) const
{
    for (size_t i = 0; i < m_timeStarts.size(); ++i) {
        // Both ends count, and the first match wins: with ranges 0 to 100 and 100 to 200, the
        // value 100 gives index 0.
        if (m_timeStarts[i] <= value && value <= m_timeEnds[i]) {
            index = static_cast<int32_t>(i);
            // The index is set even if this string was not read, so a null result can come with a
            // valid index.
            return StringAt(static_cast<int32_t>(i));
        }
    }
    index = -1;
    return nullptr;
}

StringTable* GetStringTable(std::string_view name, std::string_view language, std::string_view tableName,
                            bool reload, bool required, bool exact)
{
    if (reload) {
        // Searched without exact, so a table that served as a language fallback is dropped too.
        // Pointers to it held elsewhere become invalid.
        if (StringTable* old = FindStringTable(name, language, tableName, false))
            Tables().remove_if([old](const auto& table) { return table.get() == old; });
    }
    if (StringTable* found = FindStringTable(name, language, tableName, exact))
        return found;
    auto table = std::make_unique<StringTable>();
    if (!table->Load(name, language, tableName, exact)) {
        if (required)
            ReportBrokenAssumption();
        return nullptr;
    }
    // Added only after a successful load, so a failed request is not remembered and the next one
    // looks for the files again.
    Tables().push_front(std::move(table));
    return Tables().front().get();
}

StringTable* FindLoadedStringTable(std::string_view name, std::string_view language, std::string_view tableName,
                                   bool exact)
{
    return FindStringTable(name, language, tableName, exact);
}

// Does not look for a table already loaded under the same name: the new one goes in front and is
// found before the older one.
StringTable* AddStringTable(std::string_view name, std::span<const uint8_t> bytes, std::string_view fileName)
{
    auto table = std::make_unique<StringTable>();
    table->m_name = name;
    if (!table->LoadBytes(bytes, fileName))
        return nullptr;
    Tables().push_front(std::move(table));
    return Tables().front().get();
}

void FreeStringTables() { Tables().clear(); }
