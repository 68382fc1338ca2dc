// The journal: the last 100 lines shown as speech, labels and system text, 8-bit or UTF-16, and
// the optional journal file ("JournalSaveFile", while "SaveJournal" is on) that every line is
// appended to: 8-bit lines end in CR LF; with "JournalSaveUnicode" the file is UTF-16LE without a
// byte-order mark and every line ends in 0x000D 0x000A, as the 8-bit lines do.
//
// The journal prefix state (a mode and a speaker name) is set by callers just before they create
// an overhead text and consumed by the text: mode 2 prefixes the name and ": ", mode 3
// "You see: ". Main thread only.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>

inline constexpr int32_t kJournalMaxEntries = 100;

struct JournalEntry {
    std::string text;     // 8-bit lines
    std::u16string wide;  // UTF-16 lines
    int32_t hue = 0;
    bool unicode = false;
    // The wrapped height the journal views last measured, for the width and Unicode font they
    // measured it at: scrolling sums heights on every move, so each is measured once.
    mutable int32_t measuredWidth = -1;
    mutable int32_t measuredFont = -1;
    mutable int32_t measuredHeight = 0;
};

// The journal's lines oldest first, in a ring of kJournalMaxEntries entries: a full journal
// writes its next line over the oldest entry, reusing that entry's strings, so a busy place
// (a line for every text said) moves no entries and allocates nothing once the strings are grown.
class JournalLines {
public:
    class const_iterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = JournalEntry;
        using difference_type = std::ptrdiff_t;
        using pointer = const JournalEntry*;
        using reference = const JournalEntry&;

        const_iterator() = default;
        const_iterator(const JournalLines* lines, size_t index) : m_lines(lines), m_index(index) {}
        reference operator*() const { return (*m_lines)[m_index]; }
        pointer operator->() const { return &(*m_lines)[m_index]; }
        reference operator[](difference_type n) const { return (*m_lines)[m_index + n]; }
        const_iterator& operator++() { ++m_index; return *this; }
        const_iterator operator++(int) { const_iterator old = *this; ++m_index; return old; }
        const_iterator& operator--() { --m_index; return *this; }
        const_iterator operator--(int) { const_iterator old = *this; --m_index; return old; }
        const_iterator& operator+=(difference_type n) { m_index += n; return *this; }
        const_iterator& operator-=(difference_type n) { m_index -= n; return *this; }
        friend const_iterator operator+(const_iterator i, difference_type n) { return i += n; }
        friend const_iterator operator+(difference_type n, const_iterator i) { return i += n; }
        friend const_iterator operator-(const_iterator i, difference_type n) { return i -= n; }
        friend difference_type operator-(const const_iterator& a, const const_iterator& b)
        {
            return static_cast<difference_type>(a.m_index) - static_cast<difference_type>(b.m_index);
        }
        friend bool operator==(const const_iterator& a, const const_iterator& b) { return a.m_index == b.m_index; }
        friend auto operator<=>(const const_iterator& a, const const_iterator& b) { return a.m_index <=> b.m_index; }

    private:
        const JournalLines* m_lines = nullptr;
        size_t m_index = 0;
    };

    size_t size() const { return m_count; }
    bool empty() const { return m_count == 0; }
    // i counts from the oldest line; i < size().
    const JournalEntry& operator[](size_t i) const { return m_slots[(m_first + i) % kJournalMaxEntries]; }
    const JournalEntry& front() const { return (*this)[0]; }
    const JournalEntry& back() const { return (*this)[m_count - 1]; }
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, m_count}; }

    // The entry after the newest, its old strings kept for their room; the oldest entry when full
    // (it leaves the front). The caller resets its fields.
    JournalEntry& PushNewest()
    {
        if (m_count < m_slots.size())
            return m_slots[(m_first + m_count++) % kJournalMaxEntries];
        JournalEntry& reused = m_slots[m_first];
        m_first = (m_first + 1) % kJournalMaxEntries;
        return reused;
    }
    // Empties the journal and lets go of the strings' memory.
    void Clear()
    {
        m_slots.fill(JournalEntry{});
        m_first = m_count = 0;
    }

private:
    std::array<JournalEntry, kJournalMaxEntries> m_slots;
    size_t m_first = 0;
    size_t m_count = 0;
};

// Prefix state.
extern uint8_t JournalMode;
extern std::string JournalName; // at most 30 characters
void SetJournalSpeaker(std::string_view name, uint8_t mode);
void ResetJournalPrefix();
// Set while the world re-creates saved texts, so that they are not recorded twice.
extern uint8_t JournalSuppressed;

void AddJournalLine(std::string_view text, int32_t hue);
void AddJournalLineW(std::u16string_view text, int32_t hue);
// Oldest first.
const JournalLines& GetJournal();
// What shows the journal (the journal window) follows it through this: told after every line,
// and before the oldest entry drops off the front.
struct JournalView {
    virtual ~JournalView() = default;
    virtual void OnJournalRefreshed() {}
    virtual void OnDroppingOldest() {}
};
// Null when nothing shows the journal. The view must outlive its setting.
void SetJournalView(JournalView* view);
