/*
 * Checks that loading the speech table keeps complete records in file order, duplicates included,
 * and that a missing file leaves it empty.
 */
#include "core/SpeechKeywords.h"

#include "core/DataFiles.h"

#include "fixtures/TempDir.h"
#include "fixtures/TextWriters.h"

#include <gtest/gtest.h>

namespace {

TEST(SpeechKeywords, RecordsLoadInFileOrderAndACutRecordEndsTheTable)
{
    fixtures::TempDir dir;
    std::string bytes = fixtures::SpeechMulBytes({{0x0001, "*bank*"}, {0x0123, "guards"}, {0x0001, "*bank*"},
                                                  {0x0200, "a long last record"}});
    // Three bytes are cut from the end, so the fourth record is incomplete and three remain.
    dir.WriteFile("Speech.MUL", bytes.substr(0, bytes.size() - 3));
    SetDataDirectory(dir.Path());
    ASSERT_TRUE(LoadSpeechKeywords());
    SetDataDirectory({});
    const auto& keywords = GetSpeechKeywords();
    ASSERT_EQ(keywords.size(), 3u);
    EXPECT_EQ(keywords[1].text, "guards");
    EXPECT_EQ(keywords[1].id, 0x0123);
    EXPECT_EQ(keywords[2].text, "*bank*");
}

TEST(SpeechKeywords, MissingFileLeavesTheTableEmpty)
{
    fixtures::TempDir dir;
    // An earlier test may have filled the table, so the failed load has to clear it.
    SetDataDirectory(dir.Path());
    EXPECT_FALSE(LoadSpeechKeywords());
    SetDataDirectory({});
    EXPECT_TRUE(GetSpeechKeywords().empty());
}

} // namespace
