// The server's questions: which picker an item menu opens and what it keeps of the packet, the
// picture strip's glide, the answers (0x7D) to a choice, a dismissal and a lost connection, the
// text list's radio rule, and the query's answers (0xAC) by button and key.
#include "DialogFixture.h"

#include "core/Options.h"
#include "graphics/ColorTables.h"
#include "gumps/interaction/ServerDialogs.h"
#include "net/PacketIds.h"
#include "peer/TestServer.h"
#include "ui/Controls.h"
#include "ui/Dialogs.h"
#include "ui/TextEntry.h"

namespace gumptest {
namespace {

// Builds menu and query packets by hand, passes them to HandleMenu and HandleTextQuery, and works
// the dialog that opens by method calls, mouse messages and keys. The new dialog is looked up as
// the topmost gump, so the lookup has to follow the packet before anything else opens on top.
// Replies collect in the fixture's sent list and are compared byte for byte with those built by
// MenuChoice and QueryReply. That list grows through a test, so the tests that loop over replies
// clear it before each case. Closing a dialog can itself send a reply, which is why the order of
// deletes and checks matters.
constexpr uint32_t kMenuSerial = 0x00000ABC;

// One menu line as the server sends it. In the first entry a graphic of 0 selects the text list,
// and an empty name on a picture asks for the tile's own name.
struct Entry {
    uint16_t graphic, hue;
    std::string name;
};

// Lays out the serial, menu id, counted title, entry count and then graphic, hue and counted name
// for each entry. The counts are single bytes, so a title, a name or the list itself must stay
// within 255. Variable puts three bytes in front, which places the title's length at index 9 and
// its text at index 10; tests that damage a packet rely on these positions.
Bytes MenuPacket(uint16_t menuId, const std::string& title, const std::vector<Entry>& entries)
{
    Bytes body = Be16(Be32({}, kMenuSerial), menuId);
    body.push_back(static_cast<uint8_t>(title.size()));
    body = Text(body, title);
    body.push_back(static_cast<uint8_t>(entries.size()));
    for (const Entry& e : entries) {
        body = Be16(Be16(body, e.graphic), e.hue);
        body.push_back(static_cast<uint8_t>(e.name.size()));
        body = Text(body, e.name);
    }
    return Variable(0x7C, body);
}

// The 13-byte answer. The entry counts from 1, so 0 with graphic 0 and hue 0 is the cancelled
// menu.
Bytes MenuChoice(uint16_t menuId, uint16_t entry, uint16_t graphic, uint16_t hue)
{
    return Be16(Be16(Be16(Be16(Be32({0x7D}, kMenuSerial), menuId), entry), graphic), hue);
}

// The serial 0x1234 and the 7 are what QueryReply expects back. The 5 and the 4 are the lengths of
// "Name?" and "desc", without a terminator, and must change along with those texts.
Bytes QueryPacket(uint8_t flags, uint8_t style, uint32_t limit)
{
    Bytes body = Text(Be16(Be16(Be32({}, 0x1234), 7), 5), "Name?");
    body.push_back(flags);
    body.push_back(style);
    body = Text(Be16(Be32(body, limit), 4), "desc");
    return Variable(0xAB, body);
}

// Unlike the query, the reply counts a closing zero in its text length: "Bob" is sent with length
// 4. The packet's own length is filled in last, when the size is known; for "Bob" that is 16, so
// the bytes are 0x10 and 0.
Bytes QueryReply(uint8_t button, const std::string& text)
{
    Bytes b = Be16(Be32({0xAC, 0, 0}, 0x1234), 7);
    b.push_back(button);
    b = Be16(b, text.size() + 1);
    b = Text(b, text);
    b.push_back(0);
    // The recorder sees the length field in host order.
    b[1] = static_cast<uint8_t>(b.size());
    b[2] = static_cast<uint8_t>(b.size() >> 8);
    return b;
}

class ServerDialogTest : public DialogTest {};

TEST_F(ServerDialogTest, TheFirstEntryDecidesThePickerAndUnnamedEntriesTakeTheirTileName)
{
    // Pictures: names filled in from the tiles with their articles; the strip at the top left.
    HandleMenu(MenuPacket(9, "Craft", {{kAxe, 0, ""}, {kBell, 5, ""}, {kBlank, 0, "thing"}}));
    auto* strip = GumpCast<ObjectPickerGump>(GetTopGumpHead());
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(strip->m_x, 0);
    EXPECT_EQ(ModalGump, nullptr);
    ASSERT_EQ(strip->entries.size(), 3u);
    EXPECT_EQ(strip->entries[0].name, "an axe");
    EXPECT_EQ(strip->entries[1].name, "a bell");
    EXPECT_EQ(strip->entries[2].name, "thing");
    EXPECT_EQ(strip->pictures[2].art, 0x4000) << "a missing picture shows the placeholder";
    delete strip;

    // Texts, even when later entries have graphics: they travel back as the values.
    HandleMenu(MenuPacket(9, "Road", {{0, 0, "coast"}, {kAxe, 0, "pass"}}));
    auto* list = GumpCast<StringPickerGump>(GetTopGumpHead());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(ModalGump, list);
    EXPECT_EQ(list->values, (std::vector<uint16_t>{0, kAxe}));
    delete list;

    // No entries: the text list, so that cancel still answers.
    HandleMenu(MenuPacket(9, "Empty", {}));
    list = GumpCast<StringPickerGump>(GetTopGumpHead());
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->options.empty());
    list->Cancel();
    // Only Cancel's reply may be here: the strip and the list deleted earlier in this test must
    // have sent nothing.
    EXPECT_EQ(SentWithId(PacketId::MenuChoice), (std::vector<Bytes>{MenuChoice(9, 0, 0, 0)}));

    // A count larger than the entries sent keeps the whole entries; a cut title opens nothing.
    Bytes cut = MenuPacket(9, "Cut", {{kAxe, 0, "a"}, {kBell, 0, "b"}});
    cut[13] = 5; // the entry count, after the 3-byte title
    HandleMenu(cut);
    strip = GumpCast<ObjectPickerGump>(GetTopGumpHead());
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(strip->entries.size(), 2u);
    delete strip;
    Bytes shortTitle = MenuPacket(9, "Title", {});
    // Ten bytes lead up to the title, so 12 leave just "Ti" of the five characters promised.
    shortTitle.resize(12);
    HandleMenu(shortTitle);
    EXPECT_EQ(GetTopGumpHead(), nullptr);
}

// The four glides form one chain on a single strip, 0 to 1 to 2 and back, so each row must start
// where the one before it ended. A right glide takes its speed from the picture leaving, a left
// glide from the picture coming in.
TEST_F(ServerDialogTest, TheStripGlidesOnePictureAtItsSpeedThenSlowsToTheEnd)
{
    HandleMenu(MenuPacket(1, "T", {{kAxe, 0, ""}, {kBell, 0, ""}, {kAxe, 0, ""}}));
    auto* strip = GumpCast<ObjectPickerGump>(GetTopGumpHead());
    ASSERT_NE(strip, nullptr);
    struct Glide {
        bool right;
        int32_t firstBefore;
        std::vector<int32_t> offsets; // after each frame until the glide ends
        int32_t firstAfter;
    };
    // The axe is 44 wide: right at (44 - 6) / 4 = 9 a frame up to 38, then 3; left from 43 at
    // -9 while above 6, then -3. The bell (20) glides left at (20 - 6) / -4 = -3 from 19.
    const Glide glides[] = {
        {true, 0, {10, 19, 28, 37, 46}, 1},
        {true, 1, {4, 7, 10, 13, 16, 19}, 2},
        {false, 2, {16, 13, 10, 7, 4, 1, -2}, 1},
        {false, 1, {34, 25, 16, 7, -2}, 0},
    };
    for (const Glide& g : glides) {
        SCOPED_TRACE(testing::Message() << (g.right ? "right from " : "left from ") << g.firstBefore);
        ASSERT_EQ(strip->firstShown, g.firstBefore);
        ASSERT_TRUE(g.right ? strip->GlideRight() : strip->GlideLeft());
        EXPECT_FALSE(strip->GlideRight()) << "no second glide while one runs";
        EXPECT_EQ(strip->EntryAt(60, 60, true), -1) << "nothing is chosen while the strip moves";
        std::vector<int32_t> seen;
        // The cap of 20 frames keeps a glide that never ends from hanging the test; the longest
        // one listed takes 7.
        while (strip->scrolling != 0 && seen.size() < 20) {
            strip->Update();
            // Subtracting 999 marks the frame that ended the glide, so it cannot pass for a moving
            // frame at offset 0.
            seen.push_back(strip->scrolling != 0 ? strip->scrollOffset : strip->scrollOffset - 999);
        }
        // The last frame ends the glide: its offset is recorded before the reset.
        std::vector<int32_t> expected = g.offsets;
        // The last offset in each row is replaced, so it is not compared itself; it only adds its
        // frame to the count. The expected -999 also demands that scrollOffset is back at 0.
        expected.back() = 0 - 999;
        EXPECT_EQ(seen, expected);
        EXPECT_EQ(strip->firstShown, g.firstAfter);
    }
    EXPECT_FALSE(strip->GlideLeft()) << "the first picture is the left end";
    strip->firstShown = 2;
    EXPECT_FALSE(strip->GlideRight()) << "the last picture shown first is the right end";
}

TEST_F(ServerDialogTest, HoverNamesTheEntryAndTheStripIsPaintedOnceInTheScreenFormat)
{
    HandleMenu(MenuPacket(1, "T", {{kBell, 0, ""}, {kAxe, 0, "big axe"}}));
    auto* strip = GumpCast<ObjectPickerGump>(GetTopGumpHead());
    ASSERT_NE(strip, nullptr);
    // A plain 218 x 16 box, not a field drawn on gump art 218.
    EXPECT_EQ(strip->nameField->m_width, 218);
    EXPECT_EQ(strip->nameField->m_height, 16);
    EXPECT_EQ(strip->nameField->m_artId, 0);
    // One pixel past the bell's width falls on the axe, the second picture.
    strip->OnMouseOver(ObjectPickerGump::kStripLeft + kBellWidth + 1, 60);
    EXPECT_STREQ(strip->nameField->text, "big axe");
    strip->OnMouseOver(ObjectPickerGump::kStripLeft + kBellWidth + kAxeWidth + 5, 60);
    EXPECT_STREQ(strip->nameField->text, "") << "past the last picture";

    // Fetches the image block again on every call, so the same lambda reads the picture both
    // before and after the repaint.
    auto pixel = [&](int32_t x, int32_t y) { return GumpBlockPixels(strip->ImageBlock(0))[y * strip->m_stride + x]; };
    // The bell (green, 20 high) sits centred in the 44-row strip; the fill beside it.
    EXPECT_EQ(pixel(ObjectPickerGump::kStripLeft + 1, ObjectPickerGump::kStripTop + 12), 0x03E0);
    EXPECT_EQ(pixel(ObjectPickerGump::kStripLeft + 1, ObjectPickerGump::kStripTop + 1), RgbTo16(8, 8, 8));
    SetBoolOption(u"Use565$", true);
    RefreshDrawingOptions();
    strip->Paint();
    EXPECT_EQ(pixel(ObjectPickerGump::kStripLeft + 1, ObjectPickerGump::kStripTop + 12), Convert555To565(0x03E0))
        << "converted once";
    EXPECT_EQ(pixel(ObjectPickerGump::kStripLeft + 1, ObjectPickerGump::kStripTop + 1),
              Convert555To565(RgbTo16(8, 8, 8)));
    // Switched back so that the 565 format does not outlast this test.
    SetBoolOption(u"Use565$", false);
    RefreshDrawingOptions();
}

// The strip also answers when it is merely deleted, so a choice that closes it could easily send a
// cancel as well. Comparing with a list of exactly one reply catches that.
TEST_F(ServerDialogTest, ThePictureStripAnswersOnceAndOnlyWhileConnected)
{
    peer::TestServer server;
    EnsureConnection();
    ASSERT_TRUE(ConnectMainConnection(0x7F000001, server.LoginPort()));
    struct Case {
        const char* how;
        Bytes expected; // empty: nothing sent
    };
    // The disconnected case has to stay last, since nothing connects again after it. The bell is
    // the second entry, hence 2 in its reply, and its hue 7 comes back from the packet.
    const Case cases[] = {
        {"double click on the bell", MenuChoice(4, 2, kBell, 7)},
        {"right click", MenuChoice(4, 0, 0, 0)},
        {"deleted by the client", MenuChoice(4, 0, 0, 0)},
        {"disconnected", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        sent.clear();
        if (std::string(c.how) == "disconnected")
            Disconnect();
        HandleMenu(MenuPacket(4, "T", {{kAxe, 0, ""}, {kBell, 7, ""}}));
        auto* strip = GumpCast<ObjectPickerGump>(GetTopGumpHead());
        ASSERT_NE(strip, nullptr);
        std::string how = c.how;
        if (how == "double click on the bell")
            DoubleClick(ObjectPickerGump::kStripLeft + kAxeWidth + 3, 60);
        else if (how == "right click")
        {
            Mouse(platform::MessageType::RightButtonDown, 100, 60);
            Mouse(platform::MessageType::RightButtonUp, 100, 60);
        }
        else
            delete strip;
        // The pointer may be dangling by now and is only asked about, not followed.
        EXPECT_FALSE(IsValidObject(strip));
        if (c.expected.empty())
            EXPECT_TRUE(SentWithId(PacketId::MenuChoice).empty());
        else
            EXPECT_EQ(SentWithId(PacketId::MenuChoice), std::vector<Bytes>{c.expected});
    }
    ShutdownConnections();
}

TEST_F(ServerDialogTest, TheTextListKeepsOneOptionAndWillNotContinueWithoutOne)
{
    HandleMenu(MenuPacket(3, "Which road?", {{0, 0, "coast"}, {0x21, 0, "pass"}, {0, 0, "stay"}}));
    auto* list = GumpCast<StringPickerGump>(GetTopGumpHead());
    ASSERT_NE(list, nullptr);
    // Centred on a screen 640 wide, which gives 120.
    EXPECT_EQ(list->m_x, (640 - 400) / 2);

    list->Continue();
    EXPECT_TRUE(sent.empty());
    auto* box = GumpCast<WaitingGump>(GetTopGumpHead());
    ASSERT_NE(box, nullptr);
    EXPECT_STREQ(box->Text(), "Must choose one to continue.");
    EXPECT_TRUE(IsValidObject(list));
    delete box;
    EXPECT_EQ(ModalGump, list) << "the list is modal again once the message goes";

    // Presses and releases inside the toggle itself, passing by the list's own mouse handling.
    auto click = [&](int32_t option) {
        ToggleControlGump* t = list->options[static_cast<size_t>(option)];
        t->OnLeftButtonDown(2, 2);
        t->OnLeftButtonUp(2, 2);
    };
    auto states = [&] {
        std::vector<int> on;
        for (ToggleControlGump* t : list->options)
            on.push_back(t->isOn);
        return on;
    };
    // Option 1 is clicked twice in a row to show that a second click does not turn it off. The
    // last click leaves option 1 on, so Continue must send entry 2 with that entry's graphic,
    // 0x21.
    const struct {
        int32_t option;
        std::vector<int> states;
    } clicks[] = {{0, {1, 0, 0}}, {1, {0, 1, 0}}, {1, {0, 1, 0}}, {2, {0, 0, 1}}, {1, {0, 1, 0}}};
    for (const auto& c : clicks) {
        click(c.option);
        EXPECT_EQ(states(), c.states) << "after option " << c.option;
    }
    list->Continue();
    EXPECT_FALSE(IsValidObject(list));
    EXPECT_EQ(SentWithId(PacketId::MenuChoice), std::vector<Bytes>{MenuChoice(3, 2, 0x21, 0)});
    EXPECT_EQ(ModalGump, nullptr);
}

// Bit 0 of the flags allows cancelling: without it, Escape and a right click leave the query open.
// Style 1 takes text, style 2 takes digits, and style 0 has no field and answers with empty text.
TEST_F(ServerDialogTest, QueriesAnswerByButtonAndKeyWithTheFieldsText)
{
    enum Action { Ok, CancelButton, Enter, Escape, RightClick };
    struct Case {
        uint8_t flags, style;
        const char* keys;
        Action action;
        std::optional<Bytes> reply; // nullopt: still open, nothing sent
    };
    // In the number style "9x9" drops the x and answers "99", and an empty field answers "0" even
    // when cancelled. Cancelling still returns what was typed; only the button byte differs.
    const Case cases[] = {
        {1, 1, "Bob", Ok, QueryReply(1, "Bob")},
        {1, 1, "Bob", CancelButton, QueryReply(0, "Bob")},
        {1, 1, "Al", Enter, QueryReply(1, "Al")},
        {1, 1, "Al", Escape, QueryReply(0, "Al")},
        {0, 1, "Al", Escape, std::nullopt},
        {0, 1, "Al", RightClick, std::nullopt},
        {0, 1, "Al", Enter, QueryReply(1, "Al")},
        {0, 1, "Alexander", Ok, QueryReply(1, "Alexa")}, // the limit is 5 characters
        {0, 2, "42", Ok, QueryReply(1, "42")},
        {1, 2, "", Escape, QueryReply(0, "0")},
        {0, 2, "9x9", Enter, QueryReply(1, "99")},
        {1, 0, "", Ok, QueryReply(1, "")},
        {1, 0, "", CancelButton, QueryReply(0, "")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "flags " << int(c.flags) << " style " << int(c.style) << " keys " << c.keys
                                        << " action " << c.action);
        sent.clear();
        HandleTextQuery(QueryPacket(c.flags, c.style, c.style == 2 ? 100 : 5));
        auto* query = GumpCast<StringQueryGump>(GetTopGumpHead());
        ASSERT_NE(query, nullptr);
        EXPECT_EQ(CurrentServerQueryGump(), query);
        EXPECT_EQ(query->field != nullptr, c.style == 1 || c.style == 2);
        // Style 0 has no field to type into, so its keys are skipped.
        for (const char* k = c.keys; *k != 0; ++k)
            if (query->field != nullptr)
                query->field->OnKeyDown(*k);
        switch (c.action) {
        case Ok:
        case CancelButton: {
            // The buttons stand where the screen positions put them (OK alone in the middle).
            int32_t x = c.action == Ok ? ((c.flags & 1) != 0 ? 238 : 282) : 325;
            Click(x + 5, 292 + 5);
            break;
        }
        // Keys go to the entry field when there is one, otherwise to the query itself. The cast
        // gives both branches the same pointer type.
        case Enter: (query->field != nullptr ? static_cast<Gump*>(query->field) : query)->OnKeyDown(13); break;
        case Escape: (query->field != nullptr ? static_cast<Gump*>(query->field) : query)->OnKeyDown(27); break;
        case RightClick:
            Mouse(platform::MessageType::RightButtonDown, 200, 150);
            Mouse(platform::MessageType::RightButtonUp, 200, 150);
            break;
        }
        if (c.reply) {
            EXPECT_FALSE(IsValidObject(query));
            // Compares everything sent, not just packets with the query's id, so an extra packet
            // of another kind fails too.
            EXPECT_EQ(sent, std::vector<Bytes>{*c.reply});
            EXPECT_EQ(CurrentServerQueryGump(), nullptr);
        } else {
            EXPECT_TRUE(IsValidObject(query));
            EXPECT_TRUE(sent.empty());
            // An unanswered query would otherwise remain open into the next case.
            delete query;
        }
    }
}

// Draws the query once without a description and once with one, then finds the lowest row where
// the two pictures differ. All else in the two packets is the same, apart from the lengths, so a
// difference comes from the description.
TEST_F(ServerDialogTest, TheQueryDescriptionStandsAboveTheEntryField)
{
    // The entry field is drawn over the picture from row 130 down: every row the description
    // changes must lie above it, or the field hides the text.
    auto picture = [this](const std::string& description) {
        Bytes body = Text(Be16(Be16(Be32({}, 0x1234), 7), 5), "Name?");
        body.push_back(0);
        body.push_back(2);
        body = Text(Be16(Be32(body, 500), description.size()), description);
        HandleTextQuery(Variable(0xAB, body));
        auto* query = GumpCast<StringQueryGump>(GetTopGumpHead());
        std::vector<uint16_t> pixels;
        if (query != nullptr && query->ImageBlock(0) != nullptr) {
            const uint16_t* p = GumpBlockPixels(query->ImageBlock(0));
            pixels.assign(p, p + static_cast<size_t>(query->m_stride) * query->m_height);
        }
        int32_t stride = query != nullptr ? query->m_stride : 0;
        delete query;
        return std::make_pair(pixels, stride);
    };
    auto [plain, stride] = picture("");
    std::vector<uint16_t> described = picture("1 to 500").first;
    ASSERT_FALSE(plain.empty());
    ASSERT_EQ(plain.size(), described.size());
    // Stays at -1 if the pictures are identical, so a description that is not drawn at all fails
    // instead of passing as "above the field".
    int32_t lowest = -1;
    for (size_t i = 0; i < plain.size(); ++i)
        if (plain[i] != described[i])
            lowest = std::max(lowest, static_cast<int32_t>(i) / stride);
    EXPECT_GE(lowest, 0) << "the description is drawn";
    EXPECT_LT(lowest, 130);
}

// Two queries are open at once and the newer is the current one. Deleting the older must not clear
// it, so a closing gump has to check that it is the one named.
TEST_F(ServerDialogTest, OnlyTheNamedGumpClearsTheCurrentQuery)
{
    HandleTextQuery(QueryPacket(1, 1, 10));
    auto* first = GumpCast<StringQueryGump>(GetTopGumpHead());
    HandleTextQuery(QueryPacket(1, 1, 10));
    auto* second = GumpCast<StringQueryGump>(GetTopGumpHead());
    ASSERT_NE(first, second);
    EXPECT_EQ(CurrentServerQueryGump(), second);
    delete first;
    EXPECT_EQ(CurrentServerQueryGump(), second);
    HandleMenu(MenuPacket(1, "T", {{0, 0, "x"}}));
    delete GetTopGumpHead();
    EXPECT_EQ(CurrentServerQueryGump(), second) << "a text list closing leaves the query alone";
    CloseAllClosableGumps();
    EXPECT_TRUE(IsValidObject(second)) << "the close-all commands leave a query";
}

} // namespace
} // namespace gumptest
