// String tables: IFF files of texts with optional time ranges, positions, colours, fonts and
// key lists (gump texts, intro subtitles, chat and option texts).
//
// A table file is named by the table's name, "." and a language code, in the data folder or
// its "language" folder. Loaded tables stay in one list, newest first, until ShutdownLanguage.
// Counts and lengths in the file are checked against the file: a short chunk leaves the
// missing values 0 and the missing strings null.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class WString;

struct StringTableKeys {
    int32_t stringIndex = 0;
    std::vector<int32_t> keys; // at most 1000
};

class StringTable {
public:
    StringTable();
    ~StringTable();

    // Tries the table files in order (given language, then unless exact the current and the
    // default code, each alone and in "language\"); false when none is there.
    bool Load(std::string_view name, std::string_view language, std::string_view tableName, bool exact);
    // Reads one table file's bytes; false when they are not a string table.
    bool LoadBytes(std::span<const uint8_t> bytes, std::string_view fileName);

    int32_t GetCount() const { return m_count; }
    // By position, or by key when the table has key lists; null when there is none.
    const WString* GetString(int32_t index) const;
    // The first string whose time range holds the value, with its index; null and -1 when none.
    const WString* FindByRange(int32_t value, int32_t& index) const;

    bool IsLoaded() const { return m_loaded; }
    const std::string& GetName() const { return m_name; }
    const std::string& GetLanguage() const { return m_language; }
    const std::string& GetTableName() const { return m_tableName; }
    // tests only: lets a test read what the program keeps.
    const std::vector<int32_t>& GetPositionsY() const { return m_posY; }
    const std::string& LastDiagnostic() const { return m_diagnostic; }

private:
    friend class StringTableLoader;
    // The string at the index, or null when it is outside the table or was not read.
    const WString* StringAt(int32_t index) const;
    // tests only: tests reach this step alone; the program reaches it inside a larger one or through a sibling.
    friend StringTable* AddStringTable(std::string_view, std::span<const uint8_t>, std::string_view);

    bool m_loaded = false;
    std::string m_name;
    std::string m_language;
    std::string m_tableName;
    int32_t m_charSize = 0;
    int32_t m_info1 = 0;
    int32_t m_info2 = 0;
    int32_t m_count = 0;
    // The strings read, in order: those past the last one read are missing (null).
    std::vector<WString> m_strings;
    std::vector<int32_t> m_timeStarts, m_timeEnds, m_posX, m_posY, m_fonts;
    std::vector<uint32_t> m_colors;
    std::vector<StringTableKeys> m_keys;
    std::string m_diagnostic;
};

// A loaded table matching name, language (its first 3 letters) and table name, or a newly
// loaded one; null when there is no file (a fatal report instead when required).
StringTable* GetStringTable(std::string_view name, std::string_view language, std::string_view tableName,
                            bool reload, bool required, bool exact);
// The loaded table GetStringTable would answer with, without reading any file; null when none.
// tests only: lets a test read what the program keeps.
StringTable* FindLoadedStringTable(std::string_view name, std::string_view language, std::string_view tableName,
                                   bool exact);
// A table file's bytes already in memory (named fileName) loaded under name, as Load reads them from
// the file, and added to the loaded tables; null, and nothing added, when they are not a table.
StringTable* AddStringTable(std::string_view name, std::span<const uint8_t> bytes, std::string_view fileName);
// Frees every loaded table.
void FreeStringTables();
