// The journal: the last 100 lines shown as speech, labels and system text, 8-bit or UTF-16, and
// the optional journal file ("JournalSaveFile", while "SaveJournal" is on) that every line is
// appended to: 8-bit lines end in CR LF; with "JournalSaveUnicode" the file is UTF-16LE without a
// byte-order mark and every line ends in 0x000D 0x000A, as the 8-bit lines do.
//
// The journal prefix state (a mode and a speaker name) is set by callers just before they create
// an overhead text and consumed by the text: mode 2 prefixes the name and ": ", mode 3
// "You see: ". Main thread only.
#pragma once

#include <cstdint>
#include <deque>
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
const std::deque<JournalEntry>& GetJournal();
// What shows the journal (the journal window) follows it through this: told after every line,
// and before the oldest entry drops off the front.
struct JournalView {
    virtual ~JournalView() = default;
    virtual void OnJournalRefreshed() {}
    virtual void OnDroppingOldest() {}
};
// Null when nothing shows the journal. The view must outlive its setting.
void SetJournalView(JournalView* view);
