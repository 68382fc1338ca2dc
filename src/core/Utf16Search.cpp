// The search fold, the case-insensitive Boyer-Moore searches, the line-break rule and the
// settings of the Unicode text drawer.
#include "core/Utf16.h"

#include "platform/Platform.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace {

struct FoldPair {
    char16_t from, to;
};

// DOS code-page 437 letters as they arrive from old 8-bit texts, folded onto their Latin-1 forms.
constexpr FoldPair kFoldTable[20] = {
    {0x80, 0xC7}, {0x81, 0xFC}, {0x82, 0xE9}, {0x83, 0xE3}, {0x84, 0xE4}, {0x85, 0xE0}, {0x87, 0xE7},
    {0x88, 0xEA}, {0x89, 0xEB}, {0x8A, 0xE8}, {0x8B, 0xEF}, {0x8C, 0xEE}, {0x8E, 0xC4}, {0x90, 0xEB},
    {0x93, 0xF4}, {0x94, 0xF6}, {0x96, 0xFB}, {0x97, 0xF9}, {0x99, 0xD6}, {0x9A, 0xDC}};

// Patterns up to this length use tables on the stack; longer ones (no caller passes them) take
// the same algorithm with heap tables instead of overrunning fixed ones.
constexpr size_t kStackPattern = 100;

char16_t FoldByte(char16_t c) { return (c >= 'A' && c <= 'Z') ? c + 0x20 : c; }

// Bad-character shifts for one search. Entries hold shift + 1 so that the zeroed table means
// "not in the pattern"; only the pattern's entries are written and they are cleared again after,
// so each search costs O(pattern) here instead of a full table fill.
class BadCharTable {
public:
    explicit BadCharTable(size_t size) : m_size(size) {}
    int32_t* Get()
    {
        if (!m_entries)
            m_entries = std::make_unique<int32_t[]>(m_size);
        return m_entries.get();
    }

private:
    size_t m_size;
    std::unique_ptr<int32_t[]> m_entries;
};

template <typename Unit, typename Fold>
int32_t BoyerMooreFind(const Unit* pattern, size_t m, const Unit* text, size_t n, int32_t* bad, Fold fold)
{
    if (m == 0)
        return 0;
    if (m > n)
        return -1;
    int32_t stackSuffix[kStackPattern], stackShift[kStackPattern];
    std::vector<int32_t> heapSuffix, heapShift;
    int32_t* suffix = stackSuffix;
    int32_t* shift = stackShift;
    if (m > kStackPattern) {
        heapSuffix.resize(m);
        heapShift.resize(m);
        suffix = heapSuffix.data();
        shift = heapShift.data();
    }
    const int32_t im = static_cast<int32_t>(m);
    auto p = [&](int32_t i) { return fold(pattern[i]); };

    for (int32_t i = 0; i < im; ++i)
        bad[p(i)] = im - 1 - i + 1;

    // suffix[i]: length of the longest folded substring ending at i that is a suffix of the pattern.
    suffix[im - 1] = im;
    int32_t g = im - 1, f = 0;
    for (int32_t i = im - 2; i >= 0; --i) {
        if (i > g && suffix[i + im - 1 - f] < i - g) {
            suffix[i] = suffix[i + im - 1 - f];
        } else {
            if (i < g)
                g = i;
            f = i;
            while (g >= 0 && p(g) == p(g + im - 1 - f))
                --g;
            suffix[i] = f - g;
        }
    }
    // shift[i]: good-suffix shift after a mismatch at pattern position i.
    for (int32_t i = 0; i < im; ++i)
        shift[i] = im;
    for (int32_t i = im - 1, j = 0; i >= -1; --i) {
        if (i == -1 || suffix[i] == i + 1)
            for (; j < im - 1 - i; ++j)
                if (shift[j] == im)
                    shift[j] = im - 1 - i;
    }
    for (int32_t i = 0; i <= im - 2; ++i)
        shift[im - 1 - suffix[i]] = im - 1 - i;

    int32_t found = -1;
    const int64_t last = static_cast<int64_t>(n) - im;
    for (int64_t j = 0; j <= last;) {
        int32_t i = im - 1;
        while (i >= 0 && p(i) == fold(text[j + i]))
            --i;
        if (i < 0) {
            found = static_cast<int32_t>(j);
            break;
        }
        int32_t entry = bad[fold(text[j + i])];
        int32_t badShift = (entry == 0 ? im : entry - 1) - (im - 1 - i);
        j += std::max(shift[i], badShift);
    }
    for (int32_t i = 0; i < im; ++i)
        bad[p(i)] = 0;
    return found;
}

bool InRanges(char16_t c)
{
    return (c >= 0x3000 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF);
}

constexpr char16_t kNoLineEnd[] = {0x0022, 0x0024, 0x0027, 0x0028, 0x005B, 0x005C, 0x007B, 0x00A3,
                                   0x00A5, 0x3008, 0x300A, 0x300C, 0x300E, 0x3010, 0x3014, 0xFF04,
                                   0xFF08, 0xFF3B, 0xFF5B, 0xFF62, 0xFFE1, 0xFFE5};

constexpr char16_t kNoLineStart[] = {
    0x0021, 0x0022, 0x0025, 0x0027, 0x0029, 0x002C, 0x002E, 0x003A, 0x003B, 0x003F, 0x005D, 0x007D,
    0x00A2, 0x00B0, 0x2030, 0x2032, 0x2033, 0x2103, 0x3001, 0x3002, 0x3005, 0x3009, 0x300B, 0x300D,
    0x300F, 0x3011, 0x3015, 0x309B, 0x309C, 0x309D, 0x309E, 0x30FB, 0x30FD, 0x30FE, 0xFF01, 0xFF05,
    0xFF09, 0xFF0C, 0xFF0E, 0xFF1A, 0xFF1B, 0xFF1F, 0xFF3D, 0xFF5D, 0xFF61, 0xFF63, 0xFF64, 0xFF65,
    0xFF9E, 0xFF9F, 0xFFE0};

template <size_t N>
bool Contains(const char16_t (&list)[N], char16_t c)
{
    return std::find(std::begin(list), std::end(list), c) != std::end(list);
}

int32_t g_spaceWidth = 8;
bool g_antiAlias = false;

} // namespace

char16_t FoldWideChar(char16_t unit)
{
    if (unit < 0x80)
        return (unit >= 0x41 && unit <= 0x5A) ? unit + 0x20 : unit;
    for (const FoldPair& pair : kFoldTable) {
        if (pair.from == unit) {
            unit = pair.to;
            break;
        }
    }
    if ((unit >= 0x41 && unit <= 0x5A) || (unit >= 0xC0 && unit <= 0xDD))
        return unit + 0x20;
    if (unit >= 0x100 && unit <= 0x176)
        return unit | 1;
    if (unit >= 0x179 && unit <= 0x17D)
        return (unit + 1) & ~1;
    return unit;
}

int32_t WideFindNoCase(const char16_t* pattern, const char16_t* text)
{
    thread_local BadCharTable table(65536);
    if (pattern == nullptr || text == nullptr)
        return pattern == nullptr || *pattern == 0 ? 0 : -1;
    return BoyerMooreFind(pattern, WideLength(pattern), text, WideLength(text), table.Get(), FoldWideChar);
}

int32_t FindNoCase(const char* pattern, const char* text)
{
    thread_local BadCharTable table(256);
    if (pattern == nullptr || text == nullptr)
        return pattern == nullptr || *pattern == 0 ? 0 : -1;
    auto* up = reinterpret_cast<const uint8_t*>(pattern);
    auto* ut = reinterpret_cast<const uint8_t*>(text);
    return BoyerMooreFind(up, std::strlen(pattern), ut, std::strlen(text), table.Get(),
                          [](uint8_t c) { return static_cast<uint8_t>(FoldByte(c)); });
}

bool CanBreakLineBetween(char16_t first, char16_t second)
{
    if (first == 32)
        return true;
    if (!InRanges(first) && !InRanges(second))
        return false;
    if (first == 0 || second == 0)
        return true;
    if (Contains(kNoLineEnd, first))
        return false;
    if (Contains(kNoLineStart, second))
        return false;
    return true;
}

int32_t GetSpaceWidth() { return g_spaceWidth; }

void SetSpaceWidth(int32_t pixels)
{
    if (pixels < 1 || pixels > 20)
        platform::GetBackend().ShowMessageBox("Unreasonable width of space character.", "",
                                              platform::MessageBoxIcon::None);
    g_spaceWidth = pixels;
}

bool GetTextAntiAlias() { return g_antiAlias; }
void SetTextAntiAlias(bool antiAlias) { g_antiAlias = antiAlias; }
