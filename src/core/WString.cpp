/*
 * Owns the buffer of a growable zero-terminated UTF-16 string and does its assigning, joining,
 * comparing and parsing. Wide input goes through AssignWide or Append, which replace the buffer
 * when it is too small; 8-bit input is widened into a block of its own first. A null buffer goes
 * with length 0 and capacity 0, so the capacity tests send it down the growing path before
 * anything is written. Code that changes the length must leave m_length in step with the
 * terminator, mostly through Recount, because later appends write at m_length.
 */
#include "core/WString.h"

#include "core/Memory.h"
#include "core/Report.h"
#include "core/Utf16.h"

#include <cstdio>
#include <cstring>

namespace {

// CharAt hands out the address of this unit, so it has to outlive the call.
const char16_t kZeroUnit = 0;

// The count is in units, not bytes, and callers include the terminator in it.
char16_t* AllocUnits(int32_t count)
{
    auto* block = static_cast<char16_t*>(MemAlloc(static_cast<size_t>(count) * sizeof(char16_t)));
    if (block == nullptr)
        ReportBrokenAssumption();
    return block;
}

void CopyUnits(char16_t* destination, const char16_t* source, size_t count)
{
    // The ranges may overlap, as when a string is assigned a tail of its own buffer, so memcpy
    // would not do.
    std::memmove(destination, source, count * sizeof(char16_t));
}

// The caller owns the block: it either keeps it as its buffer or releases it with MemFree.
char16_t* WidenLatin1(const char* text)
{
    size_t length = std::strlen(text);
    char16_t* wide = AllocUnits(static_cast<int32_t>(length + 1));
    WideFromAscii(wide, text);
    return wide;
}

} // namespace

WString::WString() { AssignWide(u""); }

WString::WString(const WString& other)
{
    if (other.m_buffer == nullptr)
        return;
    // Sized to the other's text and not to its capacity, so spare room is not carried over.
    m_capacity = other.m_length + 1;
    m_buffer = AllocUnits(m_capacity);
    CopyUnits(m_buffer, other.m_buffer, m_capacity);
    Recount();
}

WString::WString(WString&& other) noexcept
    : m_buffer(other.m_buffer), m_length(other.m_length), m_capacity(other.m_capacity)
{
    // The source must let go of the block, or both destructors would free it. It can still be used
    // as an empty string.
    other.m_buffer = nullptr;
    other.m_length = 0;
    other.m_capacity = 0;
}

WString::WString(const char16_t* text)
{
    if (text != nullptr)
        AssignWide(text);
}

WString::WString(const char* text)
{
    if (text == nullptr)
        return;
    m_buffer = WidenLatin1(text);
    Recount();
}

WString::~WString()
{
    MemFree(m_buffer);
    m_buffer = nullptr;
}

WString& WString::operator=(WString&& other) noexcept
{
    if (this != &other) {
        MemFree(m_buffer);
        m_buffer = other.m_buffer;
        m_length = other.m_length;
        m_capacity = other.m_capacity;
        other.m_buffer = nullptr;
        other.m_length = 0;
        other.m_capacity = 0;
    }
    return *this;
}

void WString::Recount() { m_length = static_cast<int32_t>(WideLength(m_buffer)); }

bool WString::Regrow(int32_t capacity)
{
    char16_t* grown = AllocUnits(capacity);
    grown[0] = 0;
    // One more than the length brings the terminator along; with a null buffer the zero written
    // above stands as the empty text.
    if (m_buffer != nullptr)
        CopyUnits(grown, m_buffer, static_cast<size_t>(m_length) + 1);
    MemFree(m_buffer);
    m_buffer = grown;
    m_capacity = capacity;
    return true;
}

WString& WString::AssignWide(const char16_t* text)
{
    if (text == nullptr) {
        if (m_buffer != nullptr)
            m_buffer[0] = 0;
        m_length = 0;
        return *this;
    }
    int32_t length = static_cast<int32_t>(WideLength(text));
    // The terminator counts too: 5 units of text need a capacity of 6, and with a step of 1 the
    // new buffer holds exactly 6.
    if (m_capacity < length + 1) {
        // The new buffer is filled before the old one goes: the text may live in it.
        char16_t* grown = AllocUnits(length + m_step);
        CopyUnits(grown, text, static_cast<size_t>(length) + 1);
        MemFree(m_buffer);
        m_buffer = grown;
        m_capacity = length + m_step;
    } else {
        CopyUnits(m_buffer, text, static_cast<size_t>(length) + 1);
    }
    Recount();
    return *this;
}

WString& WString::AssignString(const WString& other)
{
    if (this == &other)
        return *this;
    return AssignWide(other.m_buffer);
}

WString& WString::AssignAscii(const char* text)
{
    char16_t* wide = WidenLatin1(text != nullptr ? text : "");
    AssignWide(wide);
    // AssignWide has copied the units, so the temporary block can go.
    MemFree(wide);
    return *this;
}

char16_t* WString::Append(const char16_t* text)
{
    if (text == nullptr || text[0] == 0)
        return m_buffer;
    int32_t added = static_cast<int32_t>(WideLength(text));
    int32_t total = m_length + added;
    // With 3 units held and 2 added, total is 5, so a capacity below 6 is replaced by one of 5 +
    // 1.
    if (m_capacity < total + 1) {
        char16_t* grown = AllocUnits(total + m_step);
        grown[0] = 0;
        if (m_buffer != nullptr)
            CopyUnits(grown, m_buffer, static_cast<size_t>(m_length));
        CopyUnits(grown + m_length, text, static_cast<size_t>(added) + 1);
        // Freed only after both copies, because the appended text may lie in the old buffer.
        MemFree(m_buffer);
        m_buffer = grown;
        m_capacity = total + m_step;
    } else {
        CopyUnits(m_buffer + m_length, text, static_cast<size_t>(added) + 1);
    }
    Recount();
    return m_buffer;
}

WString& WString::AppendWide(const char16_t* text)
{
    Append(text);
    return *this;
}

WString& WString::AppendString(const WString& other)
{
    Append(other.m_buffer);
    return *this;
}

WString& WString::AppendInt(int32_t value)
{
    // The longest result, -2147483648, takes 11 units and a terminator.
    char16_t digits[16];
    WideFromInt(value, digits, 10);
    Append(digits);
    return *this;
}

WString& WString::AppendChar(char16_t unit)
{
    // Two more than the length: one place for the new unit and one for the terminator.
    if (m_capacity < m_length + 2)
        Regrow(m_length + 2);
    m_buffer[m_length] = unit;
    m_buffer[m_length + 1] = 0;
    // Counting again means that appending a zero unit leaves the length as it was.
    Recount();
    return *this;
}

WString& WString::Prepend(const WString& other)
{
    int32_t front = other.m_buffer ? other.m_length : 0;
    int32_t capacity = front + m_length + 1;
    char16_t* joined = AllocUnits(capacity);
    if (front > 0)
        CopyUnits(joined, other.m_buffer, static_cast<size_t>(front));
    if (m_buffer != nullptr)
        CopyUnits(joined + front, m_buffer, static_cast<size_t>(m_length));
    joined[front + m_length] = 0;
    // Both parts are copied by now, so a string can be put in front of itself.
    MemFree(m_buffer);
    m_buffer = joined;
    m_capacity = capacity;
    Recount();
    return *this;
}

const WString& WString::Concat(const char16_t* text) const
{
    static WString result;
    // Called on the shared result itself, the text is already in place and is just extended, which
    // lets calls be chained.
    if (this != &result)
        result.AssignWide(m_buffer);
    result.Append(text);
    return result;
}

const char16_t* WString::CharAt(int32_t index) const
{
    // The unsigned comparison rejects negative indexes as well: -1 becomes 4294967295.
    if (m_buffer != nullptr && static_cast<uint32_t>(index) < static_cast<uint32_t>(m_length))
        return m_buffer + index;
    return &kZeroUnit;
}

bool WString::EqualsNoCase(const WString& other) const { return WideCompareNoCase(m_buffer, other.m_buffer) == 0; }
bool WString::DiffersNoCase(const WString& other) const { return WideCompareNoCase(m_buffer, other.m_buffer) != 0; }

bool WString::IsPrefixOfAscii(const char* text) const
{
    if (m_buffer == nullptr || text == nullptr)
        return false;
    // If the 8-bit text ends first, its terminator differs from the unit here, so the loop returns
    // before reading past it.
    for (int32_t i = 0; m_buffer[i] != 0; ++i)
        if (m_buffer[i] != static_cast<uint8_t>(text[i]))
            return false;
    return true;
}

bool WString::StartsWithAscii(const char* text) const
{
    if (m_buffer == nullptr || text == nullptr)
        return false;
    // Here the zero unit of a shorter buffer causes the mismatch. The cast makes bytes from 128 up
    // match their Latin-1 units even where char is signed.
    for (int32_t i = 0; text[i] != 0; ++i)
        if (m_buffer[i] != static_cast<uint8_t>(text[i]))
            return false;
    return true;
}

void WString::ToUpper()
{
    for (int32_t i = 0; i < m_length; ++i)
        m_buffer[i] = WideCharToUpperAscii(m_buffer[i]);
}

void WString::ToLower()
{
    for (int32_t i = 0; i < m_length; ++i)
        if (m_buffer[i] >= u'A' && m_buffer[i] <= u'Z')
            m_buffer[i] += 0x20;
}

void WString::CapitalizeWords()
{
    for (int32_t i = 0; i < m_length; ++i) {
        // For example, "north-east gate" becomes "North-East Gate"; letters inside a word keep
        // their case.
        bool starts = i == 0 || m_buffer[i - 1] == 10 || m_buffer[i - 1] == 32 || m_buffer[i - 1] == 45;
        if (starts)
            m_buffer[i] = WideCharToUpperAscii(m_buffer[i]);
    }
}

void WString::GetTextAfter(WString& target, char16_t key) const
{
    if (m_buffer != nullptr)
        for (int32_t i = 0; i < m_length; ++i)
            if (m_buffer[i] == key) {
                // The target may be this very string, since AssignWide accepts text from its own
                // buffer. A key in last place gives the empty text.
                target.AssignWide(m_buffer + i + 1);
                return;
            }
    target.AssignWide(u"");
}

void WString::ParseRange(int32_t& first, int32_t& second) const
{
    first = 0;
    second = 0;
    if (m_buffer == nullptr)
        return;
    const char16_t* p = m_buffer;
    while (*p != 0 && *p != u'[')
        ++p;
    if (*p == 0)
        return;
    // Digits are taken unchecked, as the stored texts are written by hand; unsigned arithmetic
    // keeps a runaway value defined.
    uint32_t value = 0;
    // For "[12-34]" the value goes 1, then 1 * 10 + 2 = 12, and the scan stops at the hyphen.
    for (++p; *p != 0 && *p != u'-'; ++p)
        value = value * 10 + (static_cast<uint32_t>(*p) - 48);
    first = static_cast<int32_t>(value);
    if (*p == 0)
        return;
    value = 0;
    // Without a closing bracket the terminator ends the number, so "[3-7" still gives 3 and 7.
    for (++p; *p != 0 && *p != u']'; ++p)
        value = value * 10 + (static_cast<uint32_t>(*p) - 48);
    second = static_cast<int32_t>(value);
}

int32_t WString::RemoveTrailingChar(char16_t unit)
{
    if (m_buffer == nullptr || m_length == 0 || m_buffer[m_length - 1] != unit)
        return 0;
    // Shortening the length and placing the terminator happen together, so no recount is needed.
    m_buffer[--m_length] = 0;
    return 1;
}
