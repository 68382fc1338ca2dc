// The demo shard's server gump and help requests through the whole client on the loopback: the
// form is filled in, its reply is told back on the system line, the second button brings a second
// gump; "demo help" opens the help window on the demo index.
#include "fixtures/DemoShardTest.h"

#include "core/Memory.h"
#include "gumps/interaction/GenericGump.h"
#include "gumps/interaction/Journal.h"
#include "html/Html.h"
#include "services/Help.h"
#include "ui/GumpManager.h"
#include "ui/SpeechQueue.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class ServerGumpLoopbackTest : public fixtures::DemoShardTest {
protected:
    GenericGump* WaitForGump(uint32_t type)
    {
        GenericGump* found = nullptr;
        RunUntil([&] {
            for (Gump* g = GetTopGumpHead(); g != nullptr; g = g->m_next)
                if (auto* generic = GumpCast<GenericGump>(g); generic != nullptr && generic->typeId == type)
                    found = generic;
            return found != nullptr;
        });
        return found;
    }
    bool JournalEndsWith(const std::string& text)
    {
        return RunUntil([&] {
            const auto& journal = GetJournal();
            return !journal.empty() && journal.back().text.find(text) != std::string::npos;
        });
    }
    static void Click(GenericGump* g, int32_t x, int32_t y)
    {
        g->OnLeftButtonDown(x, y);
        if (IsValidObject(g))
            g->OnLeftButtonUp(x, y);
    }
};

TEST_F(ServerGumpLoopbackTest, TheDemoGumpIsAnsweredAndHelpOpens)
{
    EnterDemoWorld();

    SendUnicodeSpeech(u"demo gump", 0);
    GenericGump* gump = WaitForGump(7001);
    ASSERT_NE(gump, nullptr);
    Click(gump, 22, 82);   // the second radio of the first group
    Click(gump, 22, 112);  // the check box
    Click(gump, 22, 137);  // the entry
    for (int32_t i = 0; i < 9; ++i)
        gump->OnKeyDown(8);
    for (char c : std::string("Bob"))
        gump->OnKeyDown(c);
    Click(gump, 322, 264); // to page two
    EXPECT_EQ(gump->currentPage, 2);
    int32_t shownViews = 0;
    for (Gump* child = gump->m_firstChild; child != nullptr; child = child->m_next)
        shownViews += child->m_visible;
    EXPECT_EQ(shownViews, 3) << "page two's HTML views show";
    // Page two's arrow back stood over the right end of OK: no two buttons shown on a page meet.
    for (const int32_t page : {2, 1}) {
        std::vector<const GumpItem*> buttons;
        gump->ForEachElement([&](GumpItem& e) {
            if ((e.kind == GumpItemKind::Button || e.kind == GumpItemKind::TileButton) &&
                (e.page == 0 || e.page == gump->currentPage))
                buttons.push_back(&e);
        });
        for (size_t i = 0; i < buttons.size(); ++i)
            for (size_t j = i + 1; j < buttons.size(); ++j) {
                const GumpItem& a = *buttons[i];
                const GumpItem& b = *buttons[j];
                EXPECT_FALSE(a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height)
                    << "page " << page << ": buttons " << a.art << " and " << b.art << " overlap";
            }
        Click(gump, 322, 264); // back to page one, then on to page two again
        EXPECT_EQ(gump->currentPage, page == 2 ? 1 : 2);
    }

    Click(gump, 182, 264); // the second button
    EXPECT_FALSE(IsValidObject(gump));
    // The shard reads the reply whole (radios, check box and entry) and tells it in words.
    ASSERT_TRUE(JournalEndsWith("Noted, Bob: the second of the left pair, the second of the right pair and a torch."));
    GenericGump* second = WaitForGump(7002);
    ASSERT_NE(second, nullptr);
    second->OnRightButtonUp(5, 5);
    ASSERT_TRUE(RunUntil([this] { return GameReceived(PacketId::GumpMenuReply).size() == 2; }));
    const std::vector<uint8_t> closed = GameReceived(PacketId::GumpMenuReply).back();
    ASSERT_GE(closed.size(), 15u);
    EXPECT_EQ(closed[10], 0x5A) << "the second gump's type, 7002";
    EXPECT_EQ(closed[14], 0) << "closed without a button";

    SendUnicodeSpeech(u"demo help 2", 0);
    ASSERT_TRUE(RunUntil([] { return GetContextHelpGump() != nullptr; }));
    Gump* help = GetContextHelpGump();
    ASSERT_TRUE(RunUntil([help] { return help->m_x == 120 && help->m_y == 90; })) << "centred by the shard";
    EXPECT_EQ(HelpHistory().front().topic, 2);
    EXPECT_GE(HelpTopics().size(), 5u) << "the demo index was read at start-up";
}

} // namespace
