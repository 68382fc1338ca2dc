// Numbered messages and the filling of their arguments.
//
// `MegaCliloc` maps a message number to its UTF-8 text. It is filled from the English message
// file and then from the message file of the current language, whose texts replace the English
// ones number by number, so English stays for numbers the language lacks.
//
// A message text may hold tokens: "~1_NAME~" is argument 1, "~#500000~" the text of message
// 500000; an argument "#1234567" stands for the text of that message unless raw is set.
// "\~" is not a token. Any error (a bad number, a missing argument) makes the whole result an
// error text, so a broken message shows as such instead of half filled.
#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>

class WString;

class MegaCliloc {
public:
    // Reads a message file of the data folder ("cliloc.enu"); false when it is missing.
    bool Load(std::string_view fileName);
    // Reads the records of a message file's bytes; records cut short by the end are dropped.
    void LoadBytes(std::span<const uint8_t> bytes);
    // The UTF-8 text of the number, or null.
    const std::string* Find(int32_t number) const;
    size_t GetCount() const { return m_texts.size(); }
    void Clear() { m_texts.clear(); }

private:
    std::map<int32_t, std::string> m_texts;
};

// The one message table of the process.
MegaCliloc& GetMegaCliloc();

// The message's text into out; a missing number gives the empty text when quiet, else an
// error text naming the number.
void GetLocalizedString(WString& out, int32_t number, bool quiet);
// out holds the text of message number; arguments are TAB-separated (a trailing TAB starts no
// argument, at most 32 are taken). Null or empty arguments leave out as it is.
void FormatLocalizedArgs(WString& out, const char16_t* arguments, int32_t number, bool raw);
// The same with the arguments already split; a null argument is a missing value.
void FormatLocalizedTokens(WString& out, const char16_t* const* arguments, int32_t count, int32_t number,
                           bool raw);
