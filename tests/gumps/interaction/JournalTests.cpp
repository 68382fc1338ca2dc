// The journal's lines once it is full: each new line writes over the oldest entry in place, so
// an entry that held one kind of line must come back holding only the new one.
#include "gumps/interaction/InteractionGumps.h"
#include "gumps/interaction/Journal.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Line i: 8-bit "line i" in hue i, or every third one UTF-16 u"wide i" in hue i.
void AddLine(int32_t i)
{
    if (i % 3 == 1) {
        const std::string n = std::to_string(i);
        AddJournalLineW(u"wide " + std::u16string(n.begin(), n.end()), i);
    } else {
        AddJournalLine("line " + std::to_string(i), i);
    }
}

TEST(JournalLinesTest, AFullJournalKeepsTheNewestLinesOldestFirstEachWithOnlyItsOwnFields)
{
    JournalInit();
    // Two and a half times round, so every entry is rewritten with the other kind of line too.
    constexpr int32_t kLines = kJournalMaxEntries * 5 / 2;
    for (int32_t i = 0; i < kLines; ++i) {
        AddLine(i);
        // A view measured the line: the next line written over it must not inherit that.
        const JournalEntry& newest = GetJournal().back();
        newest.measuredWidth = 100;
        newest.measuredFont = 1;
        newest.measuredHeight = 42;
    }
    // Measured once more, to tell the reset of a reused entry from a fresh one's defaults.
    AddLine(kLines);
    const JournalLines& journal = GetJournal();
    ASSERT_EQ(journal.size(), static_cast<size_t>(kJournalMaxEntries));
    const int32_t first = kLines + 1 - kJournalMaxEntries;
    std::vector<int32_t> hues;
    for (const JournalEntry& e : journal)
        hues.push_back(e.hue);
    for (size_t k = 0; k < journal.size(); ++k) {
        const int32_t i = first + static_cast<int32_t>(k);
        const JournalEntry& e = journal[k];
        SCOPED_TRACE(i);
        EXPECT_EQ(hues[k], i) << "walking the lines gives them in the order indexing does";
        EXPECT_EQ(e.unicode, i % 3 == 1);
        if (i % 3 == 1) {
            EXPECT_TRUE(e.text.empty());
            EXPECT_EQ(e.wide.size(), 5 + std::to_string(i).size());
        } else {
            EXPECT_EQ(e.text, "line " + std::to_string(i));
            EXPECT_TRUE(e.wide.empty());
        }
    }
    EXPECT_EQ(&journal.front(), &journal[0]);
    EXPECT_EQ(journal.back().measuredWidth, -1) << "the newest line was written over a measured entry";
    EXPECT_EQ(journal.back().measuredFont, -1);
    EXPECT_EQ(journal.back().measuredHeight, 0);
    JournalShutdown();
    EXPECT_TRUE(GetJournal().empty());
    EXPECT_EQ(GetJournal().begin(), GetJournal().end());
}

} // namespace
