// The speech line's label: the window closes keep it, and a label deleted all the same is never
// found again through its old address.
#include "core/Memory.h"
#include "gumps/interaction/SpeechLabel.h"
#include "ui/GumpKind.h"
#include "ui/GumpManager.h"

#include <gtest/gtest.h>

namespace {

class SpeechLabelTest : public testing::Test {
protected:
    void SetUp() override { ShowSpeechLabel(u"hello", false, 0, 0); }
    void TearDown() override { DeleteAllGumps(); }
};

TEST_F(SpeechLabelTest, ClosingTheClosableWindowsOrDyingKeepsTheLabel)
{
    DebugTextGump* label = GetSpeechLabel();
    ASSERT_NE(label, nullptr);
    CloseAllClosableGumps();
    CloseGumpsOnDeath();
    EXPECT_EQ(GetSpeechLabel(), label);
    EXPECT_TRUE(IsValidObject(label));
}

// The memory of a deleted label may go to any gump or world object, which is then registered as
// live at the label's old address. In the release build it went to an effect's world object, and
// the next refresh of the label freed the effect while the effect list still held it.
TEST_F(SpeechLabelTest, ADeletedLabelIsMadeAnewEvenWhenItsAddressIsLiveAgain)
{
    const void* old = GetSpeechLabel();
    ASSERT_NE(old, nullptr);
    DeleteAllGumps();
    RegisterLiveObject(old); // what a new object at the same address does
    EXPECT_EQ(GetSpeechLabel(), nullptr);
    UnregisterLiveObject(old);

    ShowSpeechLabel(u"again", false, 0, 0);
    ASSERT_NE(GetSpeechLabel(), nullptr);
    EXPECT_TRUE(GetSpeechLabel()->IsKind(GumpKind::DebugText));
}

} // namespace
