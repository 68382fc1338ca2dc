// The client's two growable strings.
//
// `WString` holds UTF-16 text shown to players; `StringBuilder` holds 8-bit text (file names,
// configuration lines, older packet texts). Both own a zero-terminated buffer that may be null
// (which reads as empty), keep the length of the text and the capacity recorded at the last
// growth, and never shrink. A buffer that is too small is replaced by one of exactly the needed
// size plus the growth step: 1 character for `WString` (so repeated appends reallocate every
// time; the texts are short), 64 bytes for `StringBuilder`. Copying copies the text.
//
// 8-bit text widens as Latin-1: every byte is its own code unit.
#pragma once

#include <cstdint>
#include <string_view>

class WString {
public:
    // The empty text in a one-unit buffer.
    WString();
    WString(const WString& other);
    WString(WString&& other) noexcept;
    // Null text gives a null buffer.
    explicit WString(const char16_t* text);
    // Each byte widened; the capacity is recorded as 0, so the next change reallocates.
    explicit WString(const char* text);
    ~WString();

    WString& operator=(const WString& other) { return AssignString(other); }
    WString& operator=(WString&& other) noexcept;

    // Null empties the string (an existing buffer stays, holding the empty text).
    WString& AssignWide(const char16_t* text);
    WString& AssignString(const WString& other);
    WString& AssignAscii(const char* text);

    // Returns the buffer. Null or empty text changes nothing.
    char16_t* Append(const char16_t* text);
    // tests only: tests reach this step alone; the program reaches it inside a larger one or through a sibling.
    WString& AppendWide(const char16_t* text);
    // tests only: tests reach this step alone; the program reaches it inside a larger one or through a sibling.
    WString& AppendString(const WString& other);
    WString& AppendInt(int32_t value);
    // tests only: tests reach this step alone; the program reaches it inside a larger one or through a sibling.
    WString& AppendChar(char16_t unit);
    // Puts the other string's text in front of this one.
    // tests only: tests reach this step alone; the program reaches it inside a larger one or through a sibling.
    WString& Prepend(const WString& other);
    // This text followed by the given text, in one shared result that the next call overwrites.
    // tests only: tests reach this step alone; the program reaches it inside a larger one or through a sibling.
    const WString& Concat(const char16_t* text) const;

    const char16_t* GetText() const { return m_buffer; }
    int32_t GetLength() const { return m_length; }
    // tests only: lets a test read what the program keeps.
    int32_t GetCapacity() const { return m_capacity; }
    // The text as a view; empty for a null buffer.
    std::u16string_view View() const { return m_buffer ? std::u16string_view(m_buffer, m_length) : u""; }
    bool IsEmpty() const { return m_buffer == nullptr || m_buffer[0] == 0; }
    // The unit at the index, or a shared zero unit when the index is outside the text.
    // tests only: tests reach this step alone; the program reaches it inside a larger one or through a sibling.
    const char16_t* CharAt(int32_t index) const;
    bool EqualsNoCase(const WString& other) const;
    // tests only: tests reach this step alone; the program reaches it inside a larger one or through a sibling.
    bool DiffersNoCase(const WString& other) const;
    // True when this text is a prefix of the 8-bit text (false for a null buffer).
    bool IsPrefixOfAscii(const char* text) const;
    // True when the 8-bit text is a prefix of this text (false for a null buffer).
    // tests only: tests reach this step alone; the program reaches it inside a larger one or through a sibling.
    bool StartsWithAscii(const char* text) const;

    void ToUpper();
    void ToLower();
    // Upper-cases a-z at the start and after a newline, blank or hyphen.
    void CapitalizeWords();
    // The target receives the text after the first key, or the empty text.
    // tests only: lets a test read what the program keeps.
    void GetTextAfter(WString& target, char16_t key) const;
    // Reads "[first-second]"; both 0 when there is no opening bracket.
    // tests only: tests reach this step alone; the program reaches it inside a larger one or through a sibling.
    void ParseRange(int32_t& first, int32_t& second) const;
    // Removes the last unit when it equals the given one: 1, otherwise 0.
    // tests only: tests reach this step alone; the program reaches it inside a larger one or through a sibling.
    int32_t RemoveTrailingChar(char16_t unit);

private:
    void Recount();
    // Replaces the buffer by one of the given capacity holding the current text.
    bool Regrow(int32_t capacity);

    char16_t* m_buffer = nullptr;
    int32_t m_length = 0;
    int32_t m_step = 1;
    int32_t m_capacity = 0;
};

class StringBuilder {
public:
    StringBuilder() = default;
    // Null text gives a null buffer.
    explicit StringBuilder(const char* text);
    StringBuilder(const StringBuilder& other);
    StringBuilder& operator=(const StringBuilder& other);
    ~StringBuilder();

    // Returns the buffer. Null or empty text changes nothing.
    char* Append(const char* text);
    // tests only: tests reach this step alone; the program reaches it inside a larger one or through a sibling.
    StringBuilder& AppendText(const char* text) { Append(text); return *this; }
    StringBuilder& AppendInt(int32_t value);
    // Null empties it (an existing buffer stays, holding the empty text).
    StringBuilder& AssignText(const char* text);

    const char* GetText() const { return m_buffer; }
    int32_t GetLength() const { return m_length; }
    int32_t GetCapacity() const { return m_capacity; }
    std::string_view View() const { return m_buffer ? std::string_view(m_buffer, m_length) : ""; }

private:
    char* m_buffer = nullptr;
    int32_t m_length = 0;
    int32_t m_step = 64;
    int32_t m_capacity = 0;
};
