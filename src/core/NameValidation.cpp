/*
 * Judges a character name by a chain of checks that ends at the first failure, and also rotates
 * stored text and draws bounded random numbers. The name check goes from cheap to costly: the
 * characters one by one, then titles at the start, then the reserved word lists. Matching ignores
 * case, and the same separator test serves both the character rules and the word boundaries. The
 * two rotations are inverses on printable text and work in place.
 */
#include "core/NameValidation.h"

#include "core/Random.h"
#include "core/Utf16.h"

#include <cstring>

namespace {

// Titles a name may not begin with; the blank keeps "Lordan" or "Siri" acceptable.
constexpr const char* kTitles[5] = {"lord ", "lady ", "sir ", "seer ", "counselor "};

// Words that may not stand as a word of their own in a name.
constexpr const char* kStaffWords[32] = {
    "admin",   "administrator", "gm",      "gamemaster", "counselor", "seer",    "moderator", "velmora",
    "staff",   "support",       "system",  "server",     "developer", "dev",     "owner",     "operator",
    "shard",   "helper",        "guide",   "official",   "root",      "sysop",   "host",      "tester",
    "qa",      "builder",       "scripter", "event",     "announcer", "guardian", "publisher", "lead"};
constexpr const char* kRankWords[6] = {"lord", "lady", "king", "queen", "prince", "princess"};
constexpr const char* kRudeWords[23] = {
    "fuck",   "fucker",  "shit",   "cunt",   "bitch",  "cock",    "dick",  "pussy",
    "whore",  "slut",    "bastard", "asshole", "penis", "vagina", "twat",  "wanker",
    "prick",  "tits",    "piss",   "crap",   "fag",   "rape",    "nazi"};
constexpr const char* kGameWords[22] = {
    "guard",   "guards",    "vendor",    "banker",  "healer",  "townsperson", "nobody", "unknown",
    "player",  "character", "someone",   "anonymous", "null",  "none",        "test",   "you",
    "me",      "self",      "help",      "account", "password", "name"};

template <size_t N>
bool HoldsWordOf(const char* name, const char* const (&words)[N])
{
    for (const char* word : words) {
        int32_t at = FindNoCase(word, name);
        if (at < 0)
            continue;
        // For "Tom Guide" and the word "guide", at is 4 and end is 9, where the terminator counts
        // as a word end. In "Guidera" the letter after "guide" rules the match out.
        size_t end = static_cast<size_t>(at) + std::strlen(word);
        bool starts = at == 0 || IsNameSeparator(name[at - 1]);
        bool ends = name[end] == 0 || IsNameSeparator(name[end]);
        if (starts && ends)
            return true;
    }
    return false;
}

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

} // namespace

bool IsNameSeparator(char c) { return c == ' ' || c == '\'' || c == '-' || c == '.'; }
bool IsInvalidNameChar(char c) { return !IsLetter(c) && !IsNameSeparator(c); }

int32_t ValidateCharacterName(const char* name)
{
    // An empty name fails here too, since its terminator is no letter.
    if (name == nullptr || !IsLetter(name[0]))
        return 1;
    for (size_t i = 0; name[i] != 0; ++i) {
        if (IsInvalidNameChar(name[i]))
            return 1;
        // Reading one character ahead stays inside the string, because the terminator is no
        // separator.
        if (IsNameSeparator(name[i]) && IsNameSeparator(name[i + 1]))
            return 1;
    }
    // Only a match at position 0 counts; a title further in is left to the word lists.
    for (const char* title : kTitles)
        if (FindNoCase(title, name) == 0)
            return 1;
    if (HoldsWordOf(name, kStaffWords) || HoldsWordOf(name, kRankWords) || HoldsWordOf(name, kRudeWords) ||
        HoldsWordOf(name, kGameWords))
        return 1;
    return 0;
}

void RotateText13(char* text)
{
    for (; text != nullptr && *text != 0; ++text) {
        auto byte = static_cast<uint8_t>(*text);
        // Codes 32 to 114 move up to 45 to 127. From 115 on the sum reaches 128, so 82 is taken
        // off instead: 115 gives 33 and 126 gives 44.
        auto rotated = static_cast<uint8_t>(byte + 13);
        *text = static_cast<char>((rotated & 0x80) != 0 ? static_cast<uint8_t>(byte - 82) : rotated);
    }
}

void UnrotateText13(char* text)
{
    for (; text != nullptr && *text != 0; ++text) {
        auto byte = static_cast<uint8_t>(*text);
        // Codes 33 to 44 fall below 32 here, which marks them as wrapped: 33 gives 20 and so
        // becomes 115.
        auto rotated = static_cast<uint8_t>(byte - 13);
        *text = static_cast<char>(rotated < 32 ? static_cast<uint8_t>(byte + 82) : rotated);
    }
}

// The test on n also prevents a division by zero, and no number is drawn when it fails.
int32_t RandomBelow(int32_t n) { return n > 0 ? RandomNext() % n : 0; }
