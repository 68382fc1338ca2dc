// The service channel's windows: the messenger frame (part placements, size limits, the
// minimised icon, its pixels), the popups' answers, the GM chat window (layout, lines, typed
// lines, the end of a chat) and the web page window with its history; then the whole channel
// against the loopback service peer: connecting on entering the world, the desktop's web page,
// a GM chat from the invitation to its end, and losing the peer with the minute's retry.
#include "ServiceShardFixture.h"

#include "core/Config.h"
#include "core/ConfigKeys.h"
#include "core/Memory.h"
#include "core/ProgramState.h"
#include "graphics/GumpArt.h"
#include "html/Html.h"
#include "peer/ServicePeer.h"
#include "services/GMChatGump.h"
#include "services/MessengerWindow.h"
#include "services/ServiceSocket.h"
#include "services/WebPageWindow.h"
#include "ui/Controls.h"
#include "ui/Desktop.h"
#include "ui/GumpManager.h"
#include "ui/SpeechQueue.h"
#include "world/WorldLists.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace {

using Records = std::vector<std::u16string>;

Records QueuedRecords()
{
    Records out;
    const CGMSSock* socket = GetServiceSocket();
    if (socket == nullptr)
        return out;
    std::u16string current;
    const uint8_t* bytes = socket->SendBytes();
    for (int32_t i = 0; i + 1 < socket->QueuedBytes(); i += 2) {
        char16_t unit = static_cast<char16_t>(bytes[i] | bytes[i + 1] << 8);
        if (unit == 0) {
            out.push_back(current);
            current.clear();
        } else {
            current.push_back(unit);
        }
    }
    return out;
}

template <class T>
T* FindTop()
{
    for (Gump* g = GetTopGumpHead(); g != nullptr; g = g->m_next)
        if (auto* t = dynamic_cast<T*>(g))
            return t;
    return nullptr;
}

int32_t Width(int32_t art)
{
    int32_t w = 0, h = 0;
    GetGumpSize(art, &w, &h);
    return w;
}
int32_t Height(int32_t art)
{
    int32_t w = 0, h = 0;
    GetGumpSize(art, &w, &h);
    return h;
}

// A window that notes the popups' answers.
class AnsweringWindow final : public MessengerWindow {
public:
    AnsweringWindow() : MessengerWindow(0) { SetSize(400, 300, 0); }
    bool PromptAnswered(int32_t type, std::u16string_view text, int32_t extra) override
    {
        answers.push_back({type, std::u16string(text), extra});
        return true;
    }
    struct Answer {
        int32_t type;
        std::u16string text;
        int32_t extra;
    };
    std::vector<Answer> answers;
};

class ServiceWindowTest : public fixtures::DemoShardTest {
protected:
    void TearDown() override
    {
        if (GMChatGump* chat = GetGMChatGump())
            delete chat;
        if (WebPageWindow* web = GetWebPageWindow())
            delete web;
        FreeWebHistory();
        DemoShardTest::TearDown();
    }
    static void Forget() { RecreateServiceSocket(); }
};

TEST(MessengerFrame, PartsStandWhereTheirPlacementsSay)
{
    struct Case {
        int32_t kind, placement, width, height, x, y;
    };
    // W 400, H 300, corner 10 x 12, parts 50 x 20 (kinds 0-2 count no height), close 14 wide.
    // Placements 1, 3, 4 and 5 stand evenly: 15, 121, 229, 335 (X4 = 170, X4 / 3 = 56).
    const Case cases[] = {
        {3, 1, 400, 300, 15, 268}, {4, 3, 400, 300, 121, 268}, {6, 4, 400, 300, 229, 268},
        {5, 5, 400, 300, 335, 268}, {7, 2, 400, 300, 175, 268}, {8, 6, 400, 300, 79, 268},
        {9, 9, 400, 300, 271, 268},
        {0, 0, 400, 300, 350, 280}, {1, 0, 400, 300, 326, 12}, {2, 0, 400, 300, 340, 12},
        {12, 0, 400, 300, 175, 288}, {3, 5, 60, 100, 0, 68},
    };
    for (const Case& c : cases) {
        int32_t x = -1, y = -1;
        MessengerWindow::PlacePart(c.kind, c.placement, c.width, c.height, 10, 12, 50, 20, 14, x, y);
        EXPECT_EQ(x, c.x) << c.kind << " at " << c.placement;
        EXPECT_EQ(y, c.y) << c.kind << " at " << c.placement;
    }
}

TEST_F(ServiceWindowTest, FrameSizeIconAndPixels)
{
    auto* window = new MessengerWindow(0);
    window->SetSize(100, 100, 0);
    EXPECT_EQ(window->m_width, 320);
    EXPECT_EQ(window->m_height, 160);
    window->SetSize(0, 200, 0);
    EXPECT_EQ(window->m_width, 320);
    EXPECT_EQ(window->m_height, 200);

    // Style 0 is 2600-2608: corners, tiled edges and centre where the art puts them.
    window->SetSize(320, 160, 0);
    const uint16_t* pixels = window->GetPixels();
    const int32_t stride = window->m_stride;
    auto at = [&](int32_t x, int32_t y) { return pixels[static_cast<size_t>(y) * stride + x]; };
    const int32_t cw = Width(2602), topH = Height(2602), bottomH = Height(2606);
    EXPECT_EQ(at(0, 0), GetGumpPixel(2600, 0, 0));
    EXPECT_EQ(at(320 - cw + 3, 2), GetGumpPixel(2602, 3, 2));
    const int32_t ex = Width(2600) + Width(2601) + 5;
    EXPECT_EQ(at(ex, 1), GetGumpPixel(2601, 5, 1));
    EXPECT_EQ(at(2, 160 - bottomH + 4), GetGumpPixel(2606, 2, 4));
    EXPECT_EQ(at(319, 159), GetGumpPixel(2608, Width(2608) - 1, Height(2608) - 1));
    const int32_t cx = 100, cy = 70, left = Width(2603);
    EXPECT_EQ(at(cx, cy), GetGumpPixel(2604, (cx - left) % Width(2604), (cy - topH) % Height(2604)));
    EXPECT_EQ(at(1, topH + 3), GetGumpPixel(2603, 1, 3));

    // Minimised, it is hit on its icon's pixels only.
    window->m_x = window->m_y = 0;
    window->Minimize();
    EXPECT_TRUE(window->HitTest(13, 13));
    EXPECT_FALSE(window->HitTest(0, 0));
    EXPECT_FALSE(window->HitTest(200, 100));
    window->Restore();
    EXPECT_TRUE(window->HitTest(200, 100));
    delete window;
}

TEST_F(ServiceWindowTest, PopupsAnswerTheirWindowAndCannotBeDragged)
{
    auto* owner = new AnsweringWindow;
    AttachGump(owner, nullptr);
    auto* prompt = new MessengerPromptWindow(owner, 70, 55, 260, 190, 8, u"Are you sure?", 0);
    EXPECT_EQ(prompt->m_parent, owner);
    const int32_t cw = Width(2602), ch = Height(2602);
    ASSERT_NE(prompt->parts[MessengerWindow::kPartOk], nullptr);
    EXPECT_EQ(prompt->parts[MessengerWindow::kPartOk]->m_x, cw + 5);
    EXPECT_EQ(prompt->parts[MessengerWindow::kPartOk]->m_y, 190 - Height(4023) - ch);
    EXPECT_EQ(prompt->parts[MessengerWindow::kPartCancel]->m_x, 260 - cw - 5 - Width(4020));
    // No grip: the prompt stays where it is.
    prompt->OnLeftButtonDown(5, 5);
    prompt->OnMouseDrag(60, 60);
    EXPECT_EQ(prompt->m_x, 70);
    prompt->OnLeftButtonUp(60, 60);
    prompt->OnButton(MessengerWindow::kPartOk);
    ASSERT_EQ(owner->answers.size(), 1u);
    EXPECT_EQ(owner->answers[0].type, 8);
    EXPECT_EQ(owner->m_firstChild == nullptr || !dynamic_cast<MessengerPromptWindow*>(owner->m_firstChild), true);

    // The edit-description popup hands back its text, at most 255 units.
    auto* edit = new EditDescriptionWindow(owner, 75, 75, 250, 150, 11, u"Mira", std::u16string(300, u'd'));
    edit->OnButton(MessengerWindow::kPartOk);
    ASSERT_EQ(owner->answers.size(), 2u);
    EXPECT_EQ(owner->answers[1].type, 11);
    EXPECT_EQ(owner->answers[1].text, std::u16string(255, u'd'));

    // Cancel answers nothing; a notice without a window only closes.
    prompt = new MessengerPromptWindow(owner, 70, 55, 260, 190, 9, u"Really?", 0);
    prompt->OnButton(MessengerWindow::kPartCancel);
    EXPECT_EQ(owner->answers.size(), 2u);
    auto* notice = new MessengerNoticeWindow(nullptr, 10, 10, 150, 100, 0, u"Done.");
    EXPECT_EQ(FindTop<MessengerNoticeWindow>(), notice);
    notice->OnButton(MessengerWindow::kPartOk);
    EXPECT_EQ(FindTop<MessengerNoticeWindow>(), nullptr);
    delete owner;
}

TEST_F(ServiceWindowTest, AFramedPromptsTextTakesTheFramesInkOverItsClearView)
{
    // The framed styles show the text in a frameless view, whose ground is clear: the frame's
    // centre shows through it, so the text takes the frame's ink as the unframed body does (it
    // was white, and the mahjong table's leave question white on parchment).
    auto* prompt = new MessengerPromptWindow(nullptr, 70, 55, 240, 140, 0, u"Do you really want to leave?", 3);
    ASSERT_NE(prompt->bodyView, nullptr);
    const uint16_t* pixels = prompt->bodyView->GetPixels();
    ASSERT_NE(pixels, nullptr);
    const uint16_t* block = prompt->bodyView->ImageBlock(0);
    std::map<uint16_t, int32_t> colours;
    for (int32_t i = 0; i < GumpBlockWidth(block) * GumpBlockHeight(block); ++i)
        ++colours[pixels[i]];
    EXPECT_GT(colours[0], 0) << "the view's ground is clear";
    EXPECT_GT(colours[1], 20) << "the text is in the frame's ink";
    EXPECT_EQ(colours.size(), 2u) << "only the ground and the ink";
    delete prompt;
}

TEST_F(ServiceWindowTest, GMChatLaysOutLogsSendsAndEnds)
{
    Forget();
    auto* chat = new GMChatGump(0, 0, 640, 480, 7, u"Ayla");
    EXPECT_EQ(QueuedRecords(), (Records{u"/i 7 Ayla\r\n"}));

    const int32_t h = Height(2700), v = Width(2701), t = Height(252), s = Width(252);
    struct Size {
        int32_t width, height, divider;
    };
    for (const Size& size : {Size{640, 480, 360}, Size{300, 200, 90}, Size{400, 300, 180}}) {
        chat->SetSize(size.width, size.height, 0);
        EXPECT_EQ(chat->entryBar->m_y, size.divider) << size.height;
        EXPECT_EQ(chat->entry->m_y, size.divider + h);
        EXPECT_EQ(chat->entry->m_height, size.height - 2 * h - size.divider);
        EXPECT_EQ(chat->log->m_x, v + s + 2);
        EXPECT_EQ(chat->log->m_height, size.divider - 2 * h - t);
        EXPECT_EQ(chat->closeButton->m_x + chat->closeButton->m_width, size.width - v);
        EXPECT_EQ(chat->minimiseButton->m_x + chat->minimiseButton->m_width, chat->closeButton->m_x);
        EXPECT_EQ(chat->resizeGrip->m_y + chat->resizeGrip->m_height, size.height - h);
    }

    // "/m": the game master's line under his name; a typed line goes out as "/m ".
    HandleServiceRecord(u"/m  7 Ayla Hello there");
    ASSERT_NE(chat->log->lastLine, nullptr);
    EXPECT_EQ(chat->log->lastLine->text, u"Ayla: Hello there");
    for (int32_t key : {int32_t{'h'}, int32_t{'i'}, 13})
        chat->OnKeyDown(key);
    EXPECT_EQ(QueuedRecords().back(), u"/m 7 Ayla hi\r\n");

    // The log keeps 256 lines: the 257th drops the first.
    for (int32_t n = 1; n <= 256; ++n)
        AddGMChatLine(u"line " + std::u16string(1, static_cast<char16_t>(u'0' + n % 10)), 0, -1, -1, nullptr);
    EXPECT_EQ(chat->log->lineCount, 256);
    EXPECT_EQ(chat->log->firstLine->text, u"line 1"); // the welcome line went

    // "/e": a notice centred on the chat, the chat gone, "/e " queued.
    chat->m_x = 100;
    chat->m_y = 50;
    chat->SetSize(400, 300, 0);
    HandleServiceRecord(u"/e");
    EXPECT_EQ(GetGMChatGump(), nullptr);
    auto* notice = FindTop<MessengerNoticeWindow>();
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->m_x, 100 + 200 - 75);
    EXPECT_EQ(notice->m_y, 50 + 150 - 50);
    EXPECT_EQ(QueuedRecords().back(), u"/e 7 Ayla\r\n");
    delete notice;
    // "/m" without a chat is ignored.
    HandleServiceRecord(u"/m  7 Ayla late");
}

TEST_F(ServiceWindowTest, WebPageWindowShowsPagesAndWalksItsHistory)
{
    FreeWebHistory();
    Forget();
    SetRememberedLayout(RememberedWindow::WebPage, RememberedLayout{}); // none remembered: 640 x 480
    OpenWebPageWindow();
    WebPageWindow* window = GetWebPageWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->title, u"LOADING");
    EXPECT_EQ(QueuedRecords(), (Records{u"/g http://www.velmora.test/default.htm\r\n"}));
    EXPECT_EQ(GetWebHistory().count, 1);
    EXPECT_EQ(GetWebHistory().index, 0);
    EXPECT_EQ(window->m_width, 640);
    EXPECT_NE(window->bodyField->flags & kHtmlReadOnly, 0);

    // Back with only the start page: asks for it again, then is disabled.
    window->OnButton(MessengerWindow::kPartBack);
    EXPECT_EQ(QueuedRecords().back(), u"/g http://www.velmora.test/default.htm\r\n");
    window->RefreshButtons();
    EXPECT_NE(window->parts[MessengerWindow::kPartBack]->disabled, 0);

    // A page, its title; "/f"; an in-game link followed by a click.
    HandleServiceRecord(u"/h  <TITLE>News</TITLE><BODY><A INT HREF=\"http://w/n.htm\">read</A></BODY>");
    EXPECT_EQ(window->title, u"News");
    HtmlGump* body = window->bodyField;
    ASSERT_EQ(body->document->links.size(), 1u);
    (void)body->GetPixels(); // the page on screen: its links are where it is drawn
    ASSERT_FALSE(body->document->links[0].rects.empty());
    const HtmlLinkRect r = body->document->links[0].rects[0];
    body->OnLeftButtonDown(r.left + 1, r.top + 1);
    body->OnLeftButtonUp(r.left + 1, r.top + 1);
    EXPECT_EQ(QueuedRecords().back(), u"/g http://w/n.htm\r\n");
    EXPECT_EQ(GetWebHistory().count, 2);
    EXPECT_EQ(GetWebHistory().slots[1], u"http://w/n.htm");
    HandleServiceRecord(u"/f");
    std::u16string shown;
    for (const HtmlRun& run : body->document->runs)
        shown += run.text;
    EXPECT_EQ(shown, u"Cannot load the requested page.");

    // Two links after opening (count 3, index 1): back asks for slot 1, then 2, then 1 again.
    delete window;
    FreeWebHistory();
    OpenWebPageWindow();
    window = GetWebPageWindow();
    FollowInGameLink(u"a");
    FollowInGameLink(u"b");
    EXPECT_EQ(GetWebHistory().count, 3);
    EXPECT_EQ(GetWebHistory().index, 1);
    Forget();
    for (int i = 0; i < 3; ++i)
        window->OnButton(MessengerWindow::kPartBack);
    EXPECT_EQ(QueuedRecords(), (Records{u"/g a\r\n", u"/g b\r\n", u"/g a\r\n"}));

    // The ring: after 501 stored addresses slot 0 holds the 501st.
    FreeWebHistory();
    for (int32_t n = 1; n <= 501; ++n)
        FollowInGameLink(u"p" + std::u16string(1, static_cast<char16_t>(u'0' + n % 10)) + (n == 501 ? u"!" : u""));
    EXPECT_EQ(GetWebHistory().slots[0], u"p1!");
    EXPECT_EQ(GetWebHistory().count, 501);

    // "leaving" is said only while in the world.
    Forget();
    SetInWorld(false);
    delete window;
    EXPECT_TRUE(QueuedRecords().empty());
    OpenWebPageWindow();
    SetInWorld(true);
    delete GetWebPageWindow();
    SetInWorld(false);
    EXPECT_EQ(QueuedRecords().back(), u"ECHO: leaving\r\n");
    // "/h" without a window is ignored.
    HandleServiceRecord(u"/h  <TITLE>X</TITLE>");
    EXPECT_EQ(GetWebPageWindow(), nullptr);
}

// --- Against the loopback service peer.

using ServiceLoopbackTest = ServiceShardTest;

TEST_F(ServiceLoopbackTest, EnteringTheWorldConnectsShowsTheWebPageAndRunsAGMChat)
{
    EnterWorldWithDesktop();
    ASSERT_TRUE(Run([] { return IsServiceSocketOpen(); }));
    EXPECT_EQ(static_cast<uint32_t>(GetMessengerUserNumber()), StoredPlayerSerial & 0x7FFFFFFF);
    // The default desktop had the web page window open: it opens once connected and asks for the
    // start page, which the peer answers.
    ASSERT_TRUE(ServiceGot(u"/g http://www.velmora.test/default.htm\r\n"));
    ASSERT_TRUE(Run([] { return GetWebPageWindow() != nullptr && GetWebPageWindow()->title == u"Velmora Web"; }));

    // A popup's text (the frame's ink, colour 1) ends above its OK button on the demo's tall corners.
    auto textEndsAboveItsButton = [](MessengerWindow* popup) {
        const uint16_t* pixels = GumpBlockPixels(popup->ImageBlock(0));
        int32_t lowest = -1, leftmost = popup->m_width, rightmost = -1;
        for (int32_t y = 0; y < popup->m_height; ++y)
            for (int32_t x = 0; x < popup->m_width; ++x)
                if (pixels[static_cast<size_t>(y) * static_cast<size_t>(popup->m_stride) + static_cast<size_t>(x)] == 1) {
                    lowest = y;
                    leftmost = std::min(leftmost, x);
                    rightmost = std::max(rightmost, x);
                }
        ASSERT_GE(lowest, 0) << "no text drawn";
        EXPECT_LT(lowest, popup->parts[MessengerWindow::kPartOk]->m_y) << "the text runs under the button";
        // Nor onto the frame's sides.
        EXPECT_GE(leftmost, GumpArtWidth(2603)) << "the text starts on the left side of the frame";
        EXPECT_LT(rightmost, popup->m_width - GumpArtWidth(2605)) << "the text runs onto the right side of the frame";
    };

    // "demo gm": the invitation, OK, the chat (both "/i "), a line and its echo, the end.
    SendUnicodeSpeechPacket(u"demo gm", 0);
    ASSERT_TRUE(Run([] { return FindTop<MessengerPromptWindow>() != nullptr; }));
    textEndsAboveItsButton(FindTop<MessengerPromptWindow>());
    FindTop<MessengerPromptWindow>()->OnButton(MessengerWindow::kPartOk);
    GMChatGump* chat = GetGMChatGump();
    ASSERT_NE(chat, nullptr);
    EXPECT_EQ(chat->name, u"Ayla");
    // The minimise button is one a player can hit (it was an 11 x 6 triangle).
    EXPECT_GE(chat->minimiseButton->m_width, 12);
    EXPECT_GE(chat->minimiseButton->m_height, 12);
    ASSERT_TRUE(ServiceGot(u"/i 7 Ayla\r\n", 2));
    chat->OnTextSubmitted(u"hello", chat->entry);
    ASSERT_TRUE(ServiceGot(u"/m 7 Ayla hello\r\n"));
    ASSERT_TRUE(Run([&] { return chat->log->lastLine->text == u"Ayla: You said: hello"; }));
    SendUnicodeSpeechPacket(u"demo gm end", 0);
    ASSERT_TRUE(Run([] { return GetGMChatGump() == nullptr; }));
    ASSERT_NE(FindTop<MessengerNoticeWindow>(), nullptr);
    textEndsAboveItsButton(FindTop<MessengerNoticeWindow>());
    EXPECT_TRUE(ServiceGot(u"/e 7 Ayla\r\n"));
}

TEST_F(ServiceLoopbackTest, ALostPeerIsRetriedAtMostOnceAMinute)
{
    EnterWorldWithDesktop();
    ASSERT_TRUE(Run([] { return IsServiceSocketOpen(); }));
    ASSERT_TRUE(Run([&] { return m_service.HasClient(); }));
    EXPECT_EQ(m_service.Connections(), 1);

    // The first loss retries at once (no retry ran before).
    m_service.CloseNow();
    ASSERT_TRUE(Run([&] { return m_service.Connections() == 2; }));
    ASSERT_TRUE(Run([] { return IsServiceSocketOpen(); }));
    EXPECT_EQ(GetMessengerState(), 0);

    // A second loss within the minute waits; past it, one more connect.
    m_service.CloseNow();
    EXPECT_FALSE(Run([&] { return m_service.Connections() == 3; }, 100));
    EXPECT_FALSE(IsServiceSocketOpen());
    m_client.clockMs += 61000;
    ASSERT_TRUE(Run([&] { return m_service.Connections() == 3; }));

    // With the user number at -1 nothing is retried.
    ASSERT_TRUE(Run([] { return IsServiceSocketOpen(); }));
    SetMessengerUserNumber(-1);
    m_service.CloseNow();
    m_client.clockMs += 61000;
    EXPECT_FALSE(Run([&] { return m_service.Connections() == 4; }, 100));
}

// A window opened over the page hides only what it covers: the rest of the page keeps its pixels
// while the window is up, and the whole page is back when it goes.
TEST_F(ServiceLoopbackTest, AServerGumpOverThePageLeavesTheRestOfThePageShown)
{
    EnterWorldWithDesktop();
    ASSERT_TRUE(Run([] { return GetWebPageWindow() != nullptr && GetWebPageWindow()->title == u"Velmora Web"; }));
    // Texts over the world are drawn over every window: each capture waits until they have gone.
    const auto textsGone = [this] {
        for (int32_t tries = 0; tries < 20; ++tries) {
            bool any = false;
            for (Gump* g = GetTopGumpHead(); g != nullptr; g = g->m_next)
                any = any || g->IsKind(GumpKind::Bark);
            if (!any)
                return true;
            m_client.clockMs += 10000;
            Run([] { return false; }, 5);
        }
        return false;
    };
    const ScreenRect page = GetWebPageWindow()->ScreenBounds();
    // The page's pixels as last shown.
    const auto capture = [&] {
        const platform::PresentedFrame& frame = m_client.Backend().Frames().back();
        std::vector<uint16_t> out;
        for (int32_t y = page.top; y < page.bottom; ++y)
            for (int32_t x = page.left; x < page.right; ++x)
                out.push_back(frame.pixels[static_cast<size_t>(y) * frame.width + x]);
        return out;
    };
    // The same pixels with those under another window zeroed.
    const auto outside = [&](std::vector<uint16_t> pixels, const ScreenRect& hidden) {
        size_t i = 0;
        for (int32_t y = page.top; y < page.bottom; ++y)
            for (int32_t x = page.left; x < page.right; ++x, ++i)
                if (x >= hidden.left && x < hidden.right && y >= hidden.top && y < hidden.bottom)
                    pixels[i] = 0;
        return pixels;
    };
    const auto serverGump = [] {
        for (Gump* g = GetTopGumpHead(); g != nullptr; g = g->m_next)
            if (g->IsKind(GumpKind::Generic))
                return g;
        return static_cast<Gump*>(nullptr);
    };

    ASSERT_TRUE(textsGone());
    const std::vector<uint16_t> alone = capture();
    // The page shows its text: far from one colour.
    EXPECT_GT(std::count_if(alone.begin(), alone.end(), [&](uint16_t p) { return p != alone[alone.size() / 2]; }), 500);

    SendUnicodeSpeechPacket(u"demo gump", 0);
    ASSERT_TRUE(Run([&] { return serverGump() != nullptr; }, 2000));
    ASSERT_TRUE(textsGone());
    const ScreenRect over = serverGump()->ScreenBounds();
    ASSERT_LT(over.right, page.right - 100); // a good part of the page stays uncovered
    EXPECT_TRUE(outside(capture(), over) == outside(alone, over));

    delete serverGump();
    Run([] { return false; }, 20);
    ASSERT_TRUE(textsGone());
    EXPECT_TRUE(capture() == alone);
}

} // namespace
