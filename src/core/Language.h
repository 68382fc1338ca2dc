// The language of the client's texts and the loading of its tables.
//
// Languages are named by three-letter codes ("enu", "deu", "fra"...). The known languages come
// from "language\langcode.iff" (or "langcode.iff"), plus English, which is built in and stays
// the default. The current language is the user's configured code when there is one, else the
// system's (from the locale: LC_ALL, LC_MESSAGES, LANG), else English; an unknown code falls
// back to English. InitLanguage then loads the message tables and the string tables; they are
// freed by ShutdownLanguage.
#pragma once

#include <cstdint>
#include <list>
#include <string>
#include <string_view>

struct LanguageRecord {
    char code[4] = {};  // 3 letters, lower case
    uint8_t mark = 0;   // "?" in the file is stored as 0
    std::string name;   // "English"
    std::string region; // "United States"
};

// Builds the language state and loads the tables; later calls do nothing until ShutdownLanguage.
void InitLanguage();
// Frees the tables and the language list.
void ShutdownLanguage();

const char* GetLanguageCode();
// tests only: lets a test read what the program keeps.
const LanguageRecord* GetCurrentLanguage();
// The current language's name, or the default's when the current code is not in the list.
const char* GetCurrentLanguageName();
// The mark of the first record with the code (any case); the default's mark (or 101) when none
// has it; for null, the current language's mark (or 0).
uint8_t GetLanguageMark(const char* code);
const char* GetDefaultLanguageCode();
// The known languages, newest first.
// tests only: lets a test read what the program keeps.
const std::list<LanguageRecord>& GetLanguageList();

// InitLanguage reads the configuration value "UserLanguageCodeString"; when not empty, its first
// 3 letters choose the language. A code set here (tests) takes its place; empty gives it back.
// tests only: a test sets up the state directly.
void SetUserLanguageCodeString(std::string_view code);
// The three-letter code of a POSIX locale name ("de_DE.UTF-8" gives "deu"); empty when unknown.
std::string LanguageCodeFromLocale(std::string_view locale);
// The code of the process locale, or empty.
std::string GetSystemLanguageCode();
