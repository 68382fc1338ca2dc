// The obscene-word list, the ignore list and the filters that censor speech.
//
// Both lists are files the player edits through the options gump, kept in the data folder:
// "qvbscene.lst" (each word's UTF-16 units stored as code + 13, little-endian, each word ended
// by the unit 23, a line feed + 13) and "ignore.lst" (entries of a 30-byte name and a
// little-endian 32-bit serial). At most 80 words of 29 units and 20 ignore entries are kept;
// longer words are cut and further entries dropped.
//
// A filter replaces each character of every listed word found in the text (without case) by
// one of "!@#$%&*" chosen by the character's code modulo 7. The text keeps its length, and the
// search moves on past each replaced occurrence, so a word whose replacement spells itself
// again ("@") is replaced once and not forever.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

inline constexpr int32_t kMaxObsceneWords = 80;
inline constexpr int32_t kObsceneWordUnits = 30; // 29 characters and the terminator
inline constexpr int32_t kMaxIgnoreEntries = 20;
inline constexpr int32_t kIgnoreNameBytes = 30;

struct IgnoreEntry {
    char name[kIgnoreNameBytes] = {}; // always terminated
    uint32_t serial = 0;
};

// Reads both list files of the data folder (start-up). Missing files leave the lists empty.
void LoadWordLists();
// Each reads its own list file; false when it is missing.
bool LoadObsceneWords();
bool LoadIgnoreList();
void LoadObsceneWordsFromBytes(std::span<const uint8_t> bytes);
void LoadIgnoreListFromBytes(std::span<const uint8_t> bytes);
// 0 writes the obscene-word list, 1 the ignore list; other values do nothing. False on failure.
[[nodiscard]] bool SaveWordList(int32_t which);
std::vector<uint8_t> ObsceneWordsToBytes();
std::vector<uint8_t> IgnoreListToBytes();

int32_t GetObsceneWordCount();
// Null outside 0..count-1.
const char16_t* GetObsceneWord(int32_t index);
// Adds a non-empty word (cut to 29 units); false when the list is full.
bool AddObsceneWord(const char16_t* word);
void ClearObsceneWords();

const std::vector<IgnoreEntry>& GetIgnoreList();
// Adds an entry (the name cut to 29 bytes); false when the list is full.
bool AddIgnoreEntry(const char* name, uint32_t serial);
void ClearIgnoreList();
bool IsOnIgnoreList(uint32_t serial);

// The UTF-16 filter, in place.
void FilterObscenityWideText(char16_t* text);
// The 8-bit filter, in place (bytes widen as Latin-1); any length.
void FilterObscenity(char* text);
// Both filters: first over the text's ASCII part, then over the whole UTF-16 text.
void FilterObscenityWide(char16_t* text);
