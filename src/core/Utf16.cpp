/*
 * Measures, copies, joins and compares zero-terminated UTF-16 text, and converts it to and from
 * bytes, UTF-8 and integers. Most functions write into memory supplied by the caller, and those
 * without a length argument need a destination that is large enough. Byte conversions map each
 * byte to the unit of the same value, and case folding covers the ASCII letters only. Utf16ToUtf8
 * alone joins surrogate pairs; the other conversions handle each unit by itself.
 */
#include "core/Utf16.h"

#include "core/Memory.h"

#include <cstring>

namespace {

const char16_t kEmpty[1] = {0};

// Lets the comparisons treat null as an empty text, so null and "" are equal.
const char16_t* OrEmpty(const char16_t* text) { return text != nullptr ? text : kEmpty; }

// Folds towards lower case, which also fixes the sort order: '_' (0x5F) comes before every letter,
// where folding to upper case would put it after them.
char16_t FoldAsciiUpper(char16_t unit) { return (unit >= u'A' && unit <= u'Z') ? unit + 0x20 : unit; }

// Meant for units already known to differ; equal ones would give 1.
int32_t Sign(char16_t a, char16_t b) { return a < b ? -1 : 1; }

// Reads digits up to the first character that is neither a digit of the base nor a sign. Signs are
// taken at any position and each minus flips the result, so "--5" gives 5. Text without digits
// gives 0.
int32_t ScanNumber(const char16_t* text, int32_t base)
{
    int64_t value = 0;
    int32_t sign = 1;
    for (; *text != 0; ++text) {
        char16_t c = *text;
        int32_t digit;
        if (c == u'-') {
            sign = -sign;
            continue;
        }
        if (c == u'+')
            continue;
        if (c >= u'0' && c <= u'9')
            digit = c - u'0';
        else if (base == 16 && c >= u'A' && c <= u'F')
            digit = c - u'A' + 10;
        else if (base == 16 && c >= u'a' && c <= u'f')
            digit = c - u'a' + 10;
        else
            break;
        // Wraps like the 32-bit arithmetic it stands for, without the undefined overflow.
        value = static_cast<int64_t>(static_cast<uint32_t>(value * base + digit));
    }
    // Multiplying as unsigned negates modulo 2^32, so "-2147483648" comes out right although its
    // positive value does not fit an int32_t.
    return static_cast<int32_t>(static_cast<uint32_t>(value) * static_cast<uint32_t>(sign));
}


// Picks the shortest form for the code point: U+20AC falls in the three-byte range and becomes E2
// 82 AC. Surrogates are not checked here; the caller replaces them first.
void AppendUtf8(std::string& out, uint32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

} // namespace

size_t WideLength(const char16_t* text)
{
    size_t length = 0;
    if (text != nullptr)
        while (text[length] != 0)
            ++length;
    return length;
}

void WideCopy(char16_t* destination, const char16_t* source)
{
    // The terminator is copied by the loop condition itself. Neither pointer may be null.
    while ((*destination++ = *source++) != 0) {
    }
}

// Here n counts text units without the terminator, so the destination needs room for n + 1.
void WideCopyN(char16_t* destination, const char16_t* source, size_t n)
{
    if (destination == nullptr || source == nullptr)
        return;
    size_t i = 0;
    for (; i < n && source[i] != 0; ++i)
        destination[i] = source[i];
    destination[i] = 0;
}

// The copy comes from MemAlloc and belongs to the caller. The result is null for a null text or
// when the allocation fails.
char16_t* WideDuplicate(const char16_t* text)
{
    if (text == nullptr)
        return nullptr;
    size_t length = WideLength(text);
    auto* copy = static_cast<char16_t*>(MemAlloc((length + 1) * sizeof(char16_t)));
    if (copy != nullptr)
        std::memcpy(copy, text, (length + 1) * sizeof(char16_t));
    return copy;
}

void WideConcat(char16_t* destination, const char16_t* source)
{
    WideCopy(destination + WideLength(destination), source);
}

// Unlike in WideCopyN, n is the size of the whole destination, terminator included. With n = 6,
// "abc" and "defg" give "abcde".
void WideConcatN(char16_t* destination, const char16_t* source, size_t n)
{
    if (n == 0)
        return;
    size_t used = 0;
    // The search for the old end stays inside n, so a destination with no terminator there is cut
    // at n - 1.
    while (used < n - 1 && destination[used] != 0)
        ++used;
    while (*source != 0 && used < n - 1)
        destination[used++] = *source++;
    destination[used] = 0;
}

void WideConcatAscii(char16_t* destination, const char* source)
{
    WideFromAscii(destination + WideLength(destination), source);
}

// The cast to unsigned keeps a byte such as 0xE9 as unit 0x00E9.
void WideFromAscii(char16_t* destination, const char* source)
{
    while (*source != 0)
        *destination++ = static_cast<uint8_t>(*source++);
    *destination = 0;
}

// As in WideCopyN, the terminator comes on top of the n units.
void WideFromAsciiN(char16_t* destination, const char* source, size_t n)
{
    if (destination == nullptr || source == nullptr)
        return;
    size_t i = 0;
    for (; i < n && source[i] != 0; ++i)
        destination[i] = static_cast<uint8_t>(source[i]);
    destination[i] = 0;
}

// Widens unsigned too: sign extension would turn Latin-1 letters into 0xFFxx units that no
// font or comparison knows.
void WideFromAsciiCopy(char16_t* destination, const char* source) { WideFromAscii(destination, source); }

char16_t WidenByte(uint8_t byte) { return byte; }

// Goes by the view's length, so zero bytes inside the text are kept. NarrowToBytes restores
// exactly the same bytes.
std::u16string WidenBytes(std::string_view text)
{
    std::u16string out;
    out.reserve(text.size());
    for (char c : text)
        out.push_back(WidenByte(static_cast<uint8_t>(c)));
    return out;
}

// Only the low byte of each unit survives: U+0141 becomes 0x41, the letter A.
std::string NarrowToBytes(std::u16string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char16_t c : text)
        out.push_back(static_cast<char>(c & 0xFF));
    return out;
}

void WideToAscii(char* destination, const char16_t* source)
{
    while (*source != 0)
        *destination++ = static_cast<char>(*source++ & 0xFF);
    *destination = 0;
}

// Units from 128 up are left out instead of cut to a byte, so the result can be shorter than the
// source.
void WideToAsciiOnly(char* destination, const char16_t* source)
{
    for (; *source != 0; ++source)
        if (*source < 128)
            *destination++ = static_cast<char>(*source);
    *destination = 0;
}

int32_t WideCompare(const char16_t* a, const char16_t* b)
{
    a = OrEmpty(a);
    b = OrEmpty(b);
    for (;; ++a, ++b) {
        if (*a != *b)
            return Sign(*a, *b);
        if (*a == 0)
            return 0;
    }
}

// Only A to Z are folded; accented letters that differ in case stay different.
int32_t WideCompareNoCase(const char16_t* a, const char16_t* b)
{
    a = OrEmpty(a);
    b = OrEmpty(b);
    for (;; ++a, ++b) {
        char16_t x = FoldAsciiUpper(*a), y = FoldAsciiUpper(*b);
        if (x != y)
            return Sign(x, y);
        if (x == 0)
            return 0;
    }
}

// Compares at most n units and ends early when both texts end. With n = 0 any two texts are equal.
int32_t WideCompareNoCaseN(const char16_t* a, const char16_t* b, size_t n)
{
    a = OrEmpty(a);
    b = OrEmpty(b);
    for (size_t i = 0; i < n; ++i) {
        char16_t x = FoldAsciiUpper(a[i]), y = FoldAsciiUpper(b[i]);
        if (x != y)
            return Sign(x, y);
        if (x == 0)
            return 0;
    }
    return 0;
}

char16_t WideCharToUpperAscii(char16_t unit) { return (unit >= u'a' && unit <= u'z') ? unit - 0x20 : unit; }

// Only the plain space counts; a tab, a line break or a no-break space does not.
bool IsWideSpace(char16_t unit) { return unit == 32; }
bool IsWideDigit(char16_t unit) { return unit >= u'0' && unit <= u'9'; }

int32_t WideToInt(const char16_t* text) { return text == nullptr ? 0 : ScanNumber(text, 10); }
int32_t WideHexToInt(const char16_t* text) { return text == nullptr ? 0 : ScanNumber(text, 16); }

void WideFromInt(int32_t value, char16_t* destination, int32_t base)
{
    static const char kAlphabet[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    if (base < 2 || base > 36)
        base = 10;
    uint32_t magnitude = static_cast<uint32_t>(value);
    if (value < 0) {
        *destination++ = u'-';
        // Negating as unsigned also works for the smallest int32_t, whose magnitude 2147483648 has
        // no signed form.
        magnitude = 0u - magnitude;
    }
    // Digits are produced lowest first and written out backwards below. Ten are enough for every
    // 32-bit value in base 10.
    char16_t digits[10];
    int count = 0;
    // The do loop runs at least once, so 0 is written as "0".
    do {
        digits[count++] = kAlphabet[magnitude % static_cast<uint32_t>(base)];
        magnitude /= static_cast<uint32_t>(base);
    } while (magnitude != 0 && count < 10);
    while (count > 0)
        *destination++ = digits[--count];
    *destination = 0;
}

// Here n counts units including the terminator. When the source's own terminator fits, the
// returned pointer is just past it.
char16_t* Utf8ToWide(char16_t* destination, const char* source, size_t n)
{
    if (n == 0 || destination == nullptr)
        return destination;
    destination[0] = 0;
    if (source == nullptr)
        return destination;
    auto* in = reinterpret_cast<const uint8_t*>(source);
    size_t written = 0;
    while (written < n) {
        uint8_t lead = *in;
        char16_t unit;
        if (lead < 0x80) {
            unit = lead;
            ++in;
        } else if (lead < 0xE0) {
            // A byte is checked before the one after it is read, so a form cut short never leads
            // past the terminator.
            if (in[1] == 0)
                break;
            // C3 A9 gives 3 * 64 + 41 = 233, the letter U+00E9.
            unit = static_cast<char16_t>((lead - 0xC0) * 64 + (in[1] - 0x80));
            in += 2;
        } else {
            if (in[1] == 0 || in[2] == 0)
                break;
            // E2 82 AC gives 2 * 4096 + 2 * 64 + 44 = 0x20AC.
            unit = static_cast<char16_t>((lead & 0x0F) * 4096 + (in[1] - 0x80) * 64 + (in[2] - 0x80));
            in += 3;
        }
        destination[written++] = unit;
        if (unit == 0)
            return destination + written;
    }
    // A form cut short by the terminator, or a full destination: the text still ends in 0.
    if (written == n)
        destination[n - 1] = 0;
    else
        destination[written] = 0;
    return destination + written;
}

size_t WideToUtf8(char* destination, const char16_t* source, size_t n)
{
    // With n = 0 nothing is written and the destination may be null; the result is the number of
    // bytes the text takes, terminator included.
    if (n == 0) {
        size_t needed = 1;
        for (const char16_t* p = OrEmpty(source); *p != 0; ++p)
            needed += *p < 0x80 ? 1 : *p < 0x800 ? 2 : 3;
        return needed;
    }
    destination[0] = 0;
    if (source == nullptr)
        return 0;
    auto* out = reinterpret_cast<uint8_t*>(destination);
    // The fit rules keep spare room beyond the terminator, as the stored texts expect.
    int64_t limit = static_cast<int64_t>(n);
    int64_t i = 0;
    for (; *source != 0; ++source) {
        char16_t u = *source;
        if (u < 0x80) {
            // With n = 10 this admits positions 0 to 7: eight letters, then the terminator at 8,
            // and a result of 9. The longer forms subtract one more for each extra byte, so a
            // character is written whole or not at all.
            if (!(i < limit - 2))
                break;
            out[i++] = static_cast<uint8_t>(u);
        } else if (u < 0x800) {
            if (!(i < limit - 3))
                break;
            out[i++] = static_cast<uint8_t>(0xC0 | (u >> 6));
            out[i++] = static_cast<uint8_t>(0x80 | (u & 0x3F));
        } else {
            if (!(i < limit - 4))
                break;
            out[i++] = static_cast<uint8_t>(0xE0 | (u >> 12));
            out[i++] = static_cast<uint8_t>(0x80 | ((u >> 6) & 0x3F));
            out[i++] = static_cast<uint8_t>(0x80 | (u & 0x3F));
        }
    }
    out[i] = 0;
    // The count includes the terminator, so an empty text gives 1, while a null source gave 0
    // above.
    return static_cast<size_t>(i + 1);
}

std::string Utf16ToUtf8(std::u16string_view text, size_t maxBytes)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        uint32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The extra step of i skips
            // the second half.
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00u);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            // A half without its partner has no valid UTF-8 form, so the replacement character
            // stands in for it.
            c = 0xFFFD;
        }
        const size_t before = out.size();
        AppendUtf8(out, c);
        // The character that crosses the limit is taken back whole: two U+20AC with a limit of 4
        // leave three bytes. The limit counts text bytes only, without a terminator.
        if (out.size() > maxBytes) {
            out.resize(before);
            break;
        }
    }
    return out;
}
