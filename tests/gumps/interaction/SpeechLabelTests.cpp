// The speech line's label: the window closes keep it, and a label deleted all the same is never
// found again through its old address.
#include "core/Memory.h"
#include "fixtures/FontWriters.h"
#include "graphics/BackBuffer.h"
#include "graphics/UnicodeFonts.h"
#include "platform/headless/HeadlessBackend.h"
#include "gumps/interaction/SpeechLabel.h"
#include "ui/GumpKind.h"
#include "ui/GumpManager.h"

#include <gtest/gtest.h>

#include <memory>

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

// The label stands at the game area's bottom, also after the game area changed size with the
// label up (it stayed at 480 in an 800x600 game); it is lifted 25 pixels only when the game area
// reaches the desktop's bottom, not whenever the window's image is as tall as the game.
TEST_F(SpeechLabelTest, TheLabelStandsAtTheGameAreasBottom)
{
    struct Case {
        int32_t desktopHeight;
        int32_t gameWidth, gameHeight;
        int32_t lift; // pixels between the label's bottom and the game area's
    } cases[] = {{768, 640, 480, 0}, {768, 800, 600, 0}, {600, 800, 600, 25}, {1024, 800, 600, 0}};
    // The UTF-16 label measures its text in the bark font.
    static const std::string font = fixtures::MakeUnicodeFont(fixtures::PatternUnicodeGlyphs());
    for (int32_t i = 0; i < kUnicodeFontCount; ++i)
        SetUnicodeFontData(i, reinterpret_cast<const uint8_t*>(font.data()), font.size());
    for (const Case& c : cases) {
        auto backend = platform::CreateHeadlessBackend();
        backend->SetDesktop({1280, c.desktopHeight, 32});
        platform::SetBackend(std::move(backend));
        SetGameAreaSize(640, 480);
        ShowSpeechLabel(u"hello", true, 0, 0);
        SetGameAreaSize(c.gameWidth, c.gameHeight);
        DebugTextGump* label = GetSpeechLabel();
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->m_x, 0);
        EXPECT_EQ(label->m_y + label->m_height, c.gameHeight - c.lift)
            << "game " << c.gameWidth << "x" << c.gameHeight << " on a desktop " << c.desktopHeight << " tall";
    }
    SetGameAreaSize(640, 480);
    platform::SetBackend(platform::CreateHeadlessBackend());
    UnloadUnicodeFonts();
}

} // namespace
