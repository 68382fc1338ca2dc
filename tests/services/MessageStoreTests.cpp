// The messenger's stores: message lists into ordered records (dates, read flags, notices, the cap),
// bodies, address lists, and the commands the parsers queue.
#include "services/MessageStore.h"
#include "services/MessengerLinks.h"

#include "core/Utf16.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <utility>
#include <vector>

namespace {

// The tests feed list, body and address texts to the parsers, then read the shared stores back by
// index or id. Commands that the store functions queue go through a sink to a recorder, which
// keeps them as type and text pairs in order, so a test can compare the whole sequence. The
// stores, the sink and the time zone are process-wide: the fixture empties or sets them before
// each test and puts them back afterwards.
struct QueuedCommand {
    int32_t type;
    std::u16string text;
    bool operator==(const QueuedCommand&) const = default;
};

class CommandRecorder final : public MessengerCommandSink {
public:
    // The view is copied into a string of its own, since the text behind it may be gone once the
    // call returns.
    void Queued(int32_t type, std::u16string_view text) override { commands.push_back({type, std::u16string(text)}); }
    std::vector<QueuedCommand> commands;
};

// One list entry: the id line and its headers, CR LF lines.
std::u16string Entry(int32_t id, std::u16string_view to, std::u16string_view from, std::u16string_view date,
                     std::u16string_view subject, std::u16string_view read)
{
    // The sender is inserted as given, so a case can supply a notice's odd From value, and an
    // empty read value leaves that header out.
    std::u16string text = WidenBytes(std::to_string(id)) + u"\r\n";
    text += u"To: <" + std::u16string(to) + u"@mail> \"" + std::u16string(to) + u"\"\r\n";
    text += u"From: " + std::u16string(from) + u"\r\n";
    text += u"Date: " + std::u16string(date) + u"\r\n";
    text += u"Subject: " + std::u16string(subject) + u"\r\n";
    if (!read.empty())
        text += u"Read: " + std::u16string(read) + u"\r\n";
    return text;
}

class MessageStoreTest : public testing::Test {
protected:
    void SetUp() override
    {
        const char* tz = std::getenv("TZ");
        // Copied before setenv, which may invalidate the pointer from getenv. The flag below tells
        // an unset TZ from an empty one, so TearDown can restore either.
        m_savedTz = tz != nullptr ? tz : "";
        m_hadTz = tz != nullptr;
        setenv("TZ", "UTC", 1);
        tzset();
        FreeMessageStore();
        FreeAddressStore();
        SetMessengerCommandSink(&recorder);
    }
    void TearDown() override
    {
        // The recorder is a member of the fixture and dies with it, so the sink must let go of it
        // first.
        SetMessengerCommandSink(nullptr);
        FreeMessageStore();
        FreeAddressStore();
        if (m_hadTz)
            setenv("TZ", m_savedTz.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    std::vector<int32_t> Ids()
    {
        std::vector<int32_t> ids;
        for (int32_t i = 0; i < MessageCount(); ++i)
            ids.push_back(MessageAt(i)->id);
        return ids;
    }

    CommandRecorder recorder;

private:
    std::string m_savedTz;
    bool m_hadTz = false;
};

constexpr std::u16string_view kBob = u"\"Bob\"<bob@mail>";

TEST_F(MessageStoreTest, ListOrdersByRecipientThenTimeAndKeepsHeaders)
{
    // Alf sorts before Mia whatever the dates. The year 2040 is past the range of a signed 32-bit
    // time: there it would wrap to a negative value and sort 13 ahead of 15 and 14.
    std::u16string list = Entry(11, u"Mia", kBob, u"Tue Mar 5 10:00:00 2024 +0000", u"later", u"1") +
                          Entry(12, u"Mia", kBob, u"Mon Mar 4 10:00:00 2024 +0000", u"earlier", u"0") +
                          Entry(13, u"Alf", kBob, u"Mon Jan 1 00:00:00 2040 +0000", u"far", u"1") +
                          Entry(14, u"Alf", kBob, u"Mon Jan 1 00:00:00 2030 +0000", u"near", u"1") +
                          // A date the parser refuses: "?" at time 0, first of its recipient.
                          Entry(15, u"Alf", kBob, u"whenever", u"undated", u"1");
    ParseMessageList(list);

    EXPECT_EQ(Ids(), (std::vector<int32_t>{15, 14, 13, 12, 11}));
    const MessageRecord* later = MessageAt(4);
    EXPECT_EQ(later->recipientName, u"Mia");
    EXPECT_EQ(later->recipientAddress, u"Mia@mail");
    EXPECT_EQ(later->senderName, u"Bob");
    EXPECT_EQ(later->senderAddress, u"bob@mail");
    EXPECT_EQ(later->subject, u"later");
    // Month, day and two-digit year, without leading zeros.
    EXPECT_EQ(later->dateText, u"3/5/24");
    EXPECT_EQ(later->read, 1);
    EXPECT_EQ(MessageAt(3)->read, 0);
    EXPECT_EQ(MessageAt(0)->dateText, u"?");
    EXPECT_EQ(MessageAt(0)->timestamp, 0);
    EXPECT_EQ(MessageAt(1)->dateText, u"1/1/30");
    EXPECT_EQ(MessageAt(2)->dateText, u"1/1/40");
    EXPECT_EQ(CountUnreadMessages(), 1);
    EXPECT_TRUE(recorder.commands.empty());
}

TEST_F(MessageStoreTest, ListEdgeCases)
{
    struct Case {
        const char* name;
        std::u16string list;
        std::vector<int32_t> ids;
        std::vector<QueuedCommand> queued;
    };
    const std::u16string date = u"Tue Mar 5 10:00:00 2024 +0000";
    const std::vector<Case> cases = {
        {"an id line 0 is skipped with its lines",
         Entry(0, u"Mia", kBob, date, u"gone", u"1") + Entry(7, u"Mia", kBob, date, u"kept", u"1"), {7}, {}},
        {"a NEW_ADDRESS notice is answered, not stored, and asks for the addresses once",
         Entry(5, u"Mia", u"\"0\"<0@0>(0)", date, u"new_address Ann", u"0") +
             Entry(6, u"Mia", u"\"0\"<0@0>(0)", date, u"NEW_ADDRESS Bo", u"0") + Entry(7, u"Mia", kBob, date, u"x", u"1"),
         {7},
         {{8, u"5"}, {8, u"6"}, {2, u""}}},
        {"a notice with another subject is a message",
         Entry(5, u"Mia", u"\"0\"<0@0>(0)", date, u"Welcome", u"0"), {5}, {}},
        {"a bare LF list and a last entry without its line end",
         u"3\nTo: <a@m> \"A\"\nSubject: one\n4\nTo: <b@m> \"B\"\nSubject: two", {3, 4}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Store and recorder start empty for each case, so ids and commands cannot carry over from
        // the one before.
        FreeMessageStore();
        recorder.commands.clear();
        ParseMessageList(c.list);
        EXPECT_EQ(Ids(), c.ids);
        // Order counts: two notices give a type 8 command each, with the notice's id, and then a
        // single type 2 command.
        EXPECT_EQ(recorder.commands, c.queued);
    }
}

TEST_F(MessageStoreTest, FieldsHold255UnitsWithoutLineBreaks)
{
    std::u16string longName(400, u'n');
    ParseMessageList(u"9\r\nTo: <x@m> \"" + longName + u"\"\r\nSubject: " + longName + u"\r\n");
    ASSERT_EQ(MessageCount(), 1);
    EXPECT_EQ(MessageAt(0)->recipientName.size(), kMessengerFieldLimit);
    EXPECT_EQ(MessageAt(0)->subject.size(), kMessengerFieldLimit);
    // The length 6 is explicit because a constructor reading up to the terminator would stop at
    // the embedded NUL and never pass on the "c".
    EXPECT_EQ(CleanHeaderField(std::u16string(u"a\r\nb\0c", 6)), u"abc");
}

TEST_F(MessageStoreTest, TheStoreTakes1999AndDropsTheRestOfTheList)
{
    std::u16string list;
    // Every entry has the same recipient and no date, so nothing but arrival order separates them.
    // Id 1999 therefore lands at index 1998, and 2000 finds the store full.
    for (int32_t id = 1; id <= 2001; ++id)
        list += WidenBytes(std::to_string(id)) + u"\r\nTo: <a@m> \"A\"\r\n";
    ParseMessageList(list);
    EXPECT_EQ(MessageCount(), kMessengerStoreLimit);
    EXPECT_EQ(FindMessageById(1999), 1998);
    EXPECT_EQ(FindMessageById(2000), -1);
}

TEST_F(MessageStoreTest, BodiesAttachToTheirMessage)
{
    ParseMessageList(Entry(12, u"Mia", kBob, u"", u"s", u"0") + Entry(13, u"Mia", kBob, u"", u"t", u"0"));
    struct Case {
        const char* name;
        std::u16string text;
        // The message's place in the store, or -1 when the text opens nothing. Ids 12 and 13 stand
        // at 0 and 1.
        int32_t index;
        std::u16string body;
        std::vector<QueuedCommand> queued;
    };
    const std::vector<Case> cases = {
        {"the body follows the first blank line; the closing dot line goes",
         u"12\r\nTo: x\r\n\r\nHello\r\nthere\r\n.\r\n", 0, u"Hello\r\nthere", {}},
        {"no blank line: an empty body", u"13\r\nTo: x\r\n", 1, u"", {}},
        {"a dead message asks for the list again and stores nothing", u"12\r\nDEAD\r\n", -1, u"", {{9, u""}}},
        {"an unknown id opens nothing", u"99\r\n\r\nbody", -1, u"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Rebuilt for each case, as a body attached by an earlier one would leave bodyLoaded set.
        FreeMessageStore();
        ParseMessageList(Entry(12, u"Mia", kBob, u"", u"s", u"0") + Entry(13, u"Mia", kBob, u"", u"t", u"0"));
        // Cleared after the list is parsed, so that just the commands of AttachMessageBody are
        // compared.
        recorder.commands.clear();
        EXPECT_EQ(AttachMessageBody(c.text), c.index);
        EXPECT_EQ(recorder.commands, c.queued);
        if (c.index >= 0) {
            // Set for an empty body too, which keeps "loaded but empty" apart from "not loaded
            // yet".
            EXPECT_EQ(MessageAt(c.index)->bodyLoaded, 1);
            EXPECT_EQ(MessageAt(c.index)->body, c.body);
        } else {
            EXPECT_EQ(MessageAt(0)->bodyLoaded, 0);
        }
    }
}

TEST_F(MessageStoreTest, RemovingAndMarkingReadGoByIdAndIgnoreBadIndices)
{
    ParseMessageList(Entry(1, u"A", kBob, u"", u"", u"0") + Entry(2, u"B", kBob, u"", u"", u"0"));
    RemoveMessage(-1);
    // With two messages, index 2 is one past the end.
    RemoveMessage(2);
    EXPECT_EQ(MessageCount(), 2);
    // Takes an id, while RemoveMessage takes an index. The command text "2 1" is the id and the
    // new read flag; the unknown id 77 queues nothing.
    EXPECT_TRUE(MarkMessageRead(2));
    EXPECT_FALSE(MarkMessageRead(77));
    EXPECT_EQ(recorder.commands, (std::vector<QueuedCommand>{{14, u"2 1"}}));
    EXPECT_EQ(CountUnreadMessages(), 1);
    RemoveMessage(0);
    EXPECT_EQ(Ids(), std::vector<int32_t>{2});
}

TEST_F(MessageStoreTest, AddressListPutsFixedEntriesFirstThenNameAndDescription)
{
    std::u16string fixedLine = u"<gm@m> \"Zed\" (";
    // The mark is the character with code 3, not the digit, so it is appended as a number.
    fixedLine += char16_t{3};
    fixedLine += u")";
    // The fixed entry comes last here and its name sorts last, yet it must end up first. The entry
    // behind the dot line is not read, which leaves four.
    ParseAddressList(u"<b2@m> \"Bea\" (work)\r\n<b1@m> \"Bea\" (home)\r\n<a@m> \"Al\" ()\r\n" + fixedLine +
                     u"\r\n\r\n.\r\n<late@m> \"Never\" ()\r\n");
    ASSERT_EQ(AddressCount(), 4);
    std::vector<std::u16string> shown;
    for (int32_t i = 0; i < AddressCount(); ++i)
        shown.push_back(AddressDisplayText(*AddressAt(i)));
    // Parentheses appear for a real description; the empty one and the fixed mark are not shown.
    EXPECT_EQ(shown, (std::vector<std::u16string>{u"Zed", u"Al", u"Bea (home)", u"Bea (work)"}));
    EXPECT_EQ(AddressAt(0)->fixed, 1);
    EXPECT_EQ(AddressAt(1)->fixed, 0);
    EXPECT_EQ(FormatAddressEntry(*AddressAt(2)), u"<b1@m> \"Bea\" (home)");
    EXPECT_EQ(FindAddress(u"b2@m"), 3);
    // The digit 3 is a description, not a fixed mark.
    AddAddressEntry(u"<c@m> \"Cy\" (3)");
    // Looked up by address, because a new entry is not sure to stand at the end of a sorted list.
    EXPECT_EQ(AddressAt(FindAddress(u"c@m"))->fixed, 0);
    RemoveAddress(0);
    EXPECT_EQ(AddressAt(0)->name, u"Al");
}

} // namespace
