// The whole client against the demo shard on the loopback: the shard's words open the picture
// menu, the text query and the tip; the answers reach the shard, which tells them back on the
// system line; Alt+J opens the journal window, which follows what is said.
#include "fixtures/DemoShardTest.h"

#include "core/Config.h"
#include "core/Memory.h"
#include "core/ProgramState.h"
#include "gumps/interaction/Journal.h"
#include "gumps/interaction/CourseMap.h"
#include "gumps/interaction/JournalScroll.h"
#include "gumps/interaction/Mahjong.h"
#include "gumps/interaction/MahjongBoard.h"
#include "gumps/interaction/ServerDialogs.h"
#include "gumps/interaction/TextGumps.h"
#include "net/PacketIds.h"
#include "graphics/AsciiFonts.h"
#include "graphics/GumpArt.h"
#include "graphics/Spans.h"
#include "ui/Controls.h"
#include "ui/Dialogs.h"
#include "ui/Gump.h"
#include "ui/GumpManager.h"
#include "ui/Macros.h"
#include "ui/SpeechQueue.h"
#include "ui/TextEntry.h"
#include "world/Items.h"
#include "world/ObjectUse.h"
#include "world/WorldLists.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

class DialogLoopbackTest : public fixtures::DemoShardTest {
protected:
    // Presses Alt+key as the macros have it, in the world.
    void RunAltMacro(char key)
    {
        const int32_t macro = FindMacroForKey(key, false, true, false);
        ASSERT_GE(macro, 0);
        SetInWorld(true); // what the login-complete handler, played by the test, would set
        StartMacro(macro);
    }
    template <class T>
    T* WaitForTop()
    {
        T* found = nullptr;
        RunUntil([&] { return (found = GumpCast<T>(GetTopGumpHead())) != nullptr; });
        return found;
    }
    bool JournalEndsWith(const std::string& text)
    {
        return RunUntil([&] {
            const auto& journal = GetJournal();
            return !journal.empty() && journal.back().text.find(text) != std::string::npos;
        });
    }
};

TEST_F(DialogLoopbackTest, TheShardsQuestionsAreAnsweredAndToldBack)
{
    EnterDemoWorld();

    SendUnicodeSpeech(u"menu", 0);
    ObjectPickerGump* strip = WaitForTop<ObjectPickerGump>();
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(strip->title, "What shall be made?");
    for (int press = 0; press < 2; ++press) {
        strip->OnLeftButtonDown(ObjectPickerGump::kStripLeft + 2, 70);
        strip->OnLeftButtonUp(ObjectPickerGump::kStripLeft + 2, 70);
    }
    EXPECT_FALSE(IsValidObject(strip));
    ASSERT_TRUE(JournalEndsWith("You make a bag."));

    SendUnicodeSpeech(u"query", 0);
    StringQueryGump* query = WaitForTop<StringQueryGump>();
    ASSERT_NE(query, nullptr);
    for (char c : std::string("Bob"))
        query->field->OnKeyDown(c);
    // The typed text stands out from the field's ground (dark text on a dark field did not).
    {
        InputControlGump* field = query->field;
        const uint16_t* pixels = field->GetPixels();
        auto luminance = [](uint16_t c) { return ((c >> 10) & 31) * 3 + ((c >> 5) & 31) * 6 + (c & 31); };
        const int32_t ground = luminance(pixels[(field->m_height / 2) * field->m_stride + field->m_width - 8]);
        int32_t contrast = 0;
        for (int32_t y = 0; y < field->m_height; ++y)
            for (int32_t x = 0; x < 40; ++x)
                contrast = std::max(contrast, std::abs(luminance(pixels[y * field->m_stride + x]) - ground));
        EXPECT_GT(contrast, 100);
    }
    query->field->OnKeyDown(13);
    ASSERT_TRUE(JournalEndsWith("Your horse is now called Bob."));

    SendUnicodeSpeech(u"tip", 0);
    TipsGump* tip = WaitForTop<TipsGump>();
    ASSERT_NE(tip, nullptr);
    ASSERT_TRUE(tip->tipMode);
    // The lines are cut at 214 pixels: the text area holds them whole.
    EXPECT_GE(tip->area.right - tip->area.left + 1, 214);
    // "Don't show again", its box and label, stands on the paper, not on the bottom roll (its
    // dark bands and hatching).
    {
        const uint16_t* pixels = GumpBlockPixels(tip->ImageBlock(0));
        const ToggleControlGump* box = tip->dontShow;
        ASSERT_TRUE(pixels != nullptr && box != nullptr);
        int32_t onRoll = 0;
        for (int32_t y = box->m_y; y < box->m_y + box->m_height && y < tip->m_height; ++y)
            for (int32_t x = std::max(box->m_x, 0); x < box->m_x + box->m_width && x < tip->m_width; ++x) {
                const uint16_t p = pixels[static_cast<size_t>(y) * tip->m_stride + x];
                onRoll += p == 0x2D28 || p == 0x4A0E ? 1 : 0;
            }
        EXPECT_EQ(onRoll, 0) << "the box and its label stand on the roll";
    }
    TipNextButton(tip);
    ASSERT_TRUE(RunUntil([] { return GumpCast<TipsGump>(GetTopGumpHead()) != nullptr; }));
    EXPECT_EQ(GetConfigSettings().lastTip, 1) << "the shard sent the next tip";
    ASSERT_EQ(GameReceived(PacketId::TipRequest).size(), 1u);
}

TEST_F(DialogLoopbackTest, AltJOpensTheJournalWindowWhichFollowsWhatIsSaid)
{
    EnterDemoWorld();
    ASSERT_NO_FATAL_FAILURE(RunAltMacro('J'));
    TextGump* window = nullptr;
    ASSERT_TRUE(RunUntil([&] { return (window = GumpCast<TextGump>(FindTopGumpOfKind(GumpKind::Text))) != nullptr; }));
    SendUnicodeSpeech(u"hello there", 0);
    ASSERT_TRUE(RunUntil([] { return !GetJournal().empty() && GetJournal().back().wide == u"Tester: hello there"; }));
    int32_t below = 0;
    for (int32_t i = window->scroll.first; i < JournalScroll::Count(); ++i)
        below += window->scroll.Height(i);
    EXPECT_LE(below - window->scroll.offset, window->scroll.bottom - window->scroll.top - 4)
        << "the newest line is inside the window";
}

// Alt+X asks "Quit" on one line and "Velmora Online?" on the next: the blanks after "Quit" fill
// the first line, as the question is written for.
TEST_F(DialogLoopbackTest, AltXAsksToQuitWithTheGamesNameOnTheSecondLine)
{
    EnterDemoWorld();
    ASSERT_NO_FATAL_FAILURE(RunAltMacro('X'));
    YesNoGump* box = nullptr;
    ASSERT_TRUE(RunUntil([&] { return (box = dynamic_cast<YesNoGump*>(ModalGump)) != nullptr; }));
    // The ink is what differs from the box's art alone.
    int32_t w = 0, h = 0;
    ASSERT_NE(GetGumpSize(2070, &w, &h), 0);
    std::vector<uint16_t> art(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
    DrawGump(SpanCopyOpaque, 2070, 0, 0, art.data(), w, h);
    const uint16_t* pixels = GumpBlockPixels(box->ImageBlock(0));
    ASSERT_NE(pixels, nullptr);
    int32_t lineHeight = 0, quitWidth = 0, nameWidth = 0;
    ASSERT_NE(GetAsciiTextExtent(1, "Quit", &quitWidth, &lineHeight, nullptr), 0);
    GetAsciiTextExtent(1, "Velmora Online?", &nameWidth, nullptr, nullptr);
    auto inkRight = [&](int32_t top) {
        int32_t right = -1;
        for (int32_t y = top; y < std::min(top + lineHeight, h); ++y)
            for (int32_t x = 0; x < w; ++x)
                if (pixels[static_cast<size_t>(y) * box->m_stride + x] != art[static_cast<size_t>(y) * w + x])
                    right = std::max(right, x);
        return right;
    };
    EXPECT_GT(inkRight(30), 33);
    EXPECT_LE(inkRight(30), 33 + quitWidth) << "the first line holds more than \"Quit\"";
    EXPECT_GE(inkRight(30 + lineHeight), 33 + nameWidth - 8) << "the second line is not \"Velmora Online?\"";
    delete box;
}

TEST_F(DialogLoopbackTest, TheDemoTableSeatsThePlayerAndKeepsTheMovesItConfirms)
{
    EnterDemoWorld();
    Item* table = FindObjectBySerial(m_server.World().mahjongTable);
    ASSERT_NE(table, nullptr);
    UseObject(table);
    ASSERT_TRUE(RunUntil([] {
        MahjongGame* game = GetMahjongGame();
        return game != nullptr && game->Controls() && game->FindTile(135)->pos.x == 520;
    }));
    MahjongGame* game = GetMahjongGame();
    EXPECT_EQ(game->players.size(), 4u);
    ASSERT_NE(GetMahjongBoard()->panel, nullptr);
    EXPECT_EQ(GetMahjongBoard()->panel->m_visible, 1);

    // The top tile of the first pair moves off the wall; the table confirms it where it lies.
    MahjongTile* tile = game->FindTile(1);
    ASSERT_EQ(tile->pos.z, 1);
    game->DropTile(*tile, {300, 300, 0});
    ASSERT_TRUE(RunUntil([this] { return !GameReceived(PacketId::Mahjong).empty(); }));
    for (int32_t pass = 0; pass < 20; ++pass)
        Pass();
    EXPECT_EQ(game->FindTile(1)->pos, (MahjongPos{300, 300, 0}));

    game->SendRollRequest();
    ASSERT_TRUE(RunUntil([game] { return game->die1 != 1 || game->die2 != 1; }));

    CloseMahjongBoard(true);
    ASSERT_TRUE(RunUntil([this] {
        for (const auto& p : GameReceived(PacketId::Mahjong))
            if (p.size() >= 9 && p[8] == 6)
                return true;
        return false;
    }));
}

TEST_F(DialogLoopbackTest, TheDemoChartShowsItsCourseAndTakesPinsOnceGranted)
{
    EnterDemoWorld();
    auto* map = static_cast<MapItem*>(FindObjectBySerial(m_server.World().chart));
    ASSERT_NE(map, nullptr);
    ASSERT_TRUE(map->IsMapItem());
    UseObject(map);
    ASSERT_TRUE(RunUntil([map] { return map->m_mapGump != nullptr && map->m_pinCount == 3; }));
    auto* chart = GumpCast<CourseGump>(map->m_mapGump);
    ASSERT_NE(chart, nullptr);
    EXPECT_FALSE(chart->overview.empty()) << "the demo set's world overview";

    CoursePlotToggleButton(chart);
    ASSERT_TRUE(RunUntil([chart] { return chart->editable; }));
    chart->AddPin(100, 100);
    EXPECT_EQ(map->m_pinCount, 4);
    ASSERT_TRUE(RunUntil([this] {
        for (const auto& p : GameReceived(PacketId::CourseMap))
            if (p.size() >= 6 && p[5] == 1)
                return true;
        return false;
    }));
}

} // namespace
