// The demo service's mailbox.
#include "peer/DemoMailbox.h"

#include <algorithm>
#include <string>

namespace peer {
namespace {

std::u16string Widen(const std::string& text) { return std::u16string(text.begin(), text.end()); }
std::u16string Decimal(int32_t value) { return Widen(std::to_string(value)); }

// Reads digits up to the first other character, so "101 x" gives 101 and a text that does not
// start with a digit gives 0.
int32_t LeadingNumber(const std::u16string& text)
{
    int32_t value = 0;
    for (char16_t c : text) {
        if (c < u'0' || c > u'9')
            break;
        value = value * 10 + (c - u'0');
        // Stopping above 100000000 keeps the sum within int32_t: the largest result is 1000000009.
        if (value > 100000000)
            break;
    }
    return value;
}

// The text between opening and closing on the line, or empty.
std::u16string Between(const std::u16string& line, char16_t opening, char16_t closing)
{
    size_t a = line.find(opening);
    if (a == std::u16string::npos)
        return {};
    // Searching from a + 1 lets the same mark open and close, as with the quotes around a name.
    size_t b = line.find(closing, a + 1);
    return b == std::u16string::npos ? std::u16string() : line.substr(a + 1, b - a - 1);
}

// Splits at CR LF. An empty text gives one empty line, and a text ending in CR LF gives an empty
// last line, because the loop also runs when at equals the size.
std::vector<std::u16string> Lines(const std::u16string& text)
{
    std::vector<std::u16string> lines;
    size_t at = 0;
    while (at <= text.size()) {
        size_t end = text.find(u"\r\n", at);
        if (end == std::u16string::npos) {
            lines.push_back(text.substr(at));
            break;
        }
        lines.push_back(text.substr(at, end - at));
        at = end + 2;
    }
    return lines;
}

} // namespace

DemoMailbox::DemoMailbox()
{
    // One unit with the value 3, not the digit "3".
    const std::u16string cardDescription(1, char16_t{3});
    addresses.push_back({u"cards@velmora.example", u"Velmora Greetings", cardDescription});
    messages.push_back({101, u"Aria", u"aria@velmora.example", u"Bram", u"bram@velmora.example",
                        u"Tue Mar 5 10:00:00 2024 +0000", u"Supplies", u"The wagon leaves at dawn.\r\nBring rope.", 1,
                        false});
    messages.push_back({102, u"Aria", u"aria@velmora.example", u"Cato", u"cato@velmora.example",
                        u"Wed Mar 6 09:30:00 2024 +0000", u"The market", u"Meet me at the <b>market</b>.", 0,
                        false});
    messages.push_back({kCardId, u"", u"", u"Velmora Greetings", u"cards@velmora.example",
                        u"Thu Mar 7 12:00:00 2024 +0000", u"Happy founding day", u"<CENTER>Happy founding day!</CENTER>",
                        1, false});
    messages.push_back({kDeadId, u"Brin", u"brin@velmora.example", u"Dara", u"dara@velmora.example",
                        u"Fri Mar 8 08:00:00 2024 +0000", u"Old news", u"", 1, true});
}

// Bodies are left out of the list; the client fetches one with "/r ". Messages marked dead are
// listed like the others.
std::u16string DemoMailbox::ListText() const
{
    std::u16string text;
    for (const Message& m : messages) {
        text += Decimal(m.id) + u"\r\n";
        text += u"To: \"" + m.toName + u"\"<" + m.toAddress + u">\r\n";
        text += u"From: \"" + m.fromName + u"\"<" + m.fromAddress + u">\r\n";
        text += u"Date: " + m.date + u"\r\n";
        text += u"Subject: " + m.subject + u"\r\n";
        text += u"Read: " + Decimal(m.read) + u"\r\n";
    }
    // The notice is no entry in messages, so its lines come from the flag alone, until "/o " with
    // kNoticeId clears it.
    if (noticePending) {
        text += Decimal(kNoticeId) + u"\r\n";
        text += u"From: \"0\"<0@0>(0)\r\n";
        text += u"Subject: NEW_ADDRESS Velmora Greetings\r\n";
    }
    return text;
}

// The closing "." line is sent for an empty book too.
std::u16string DemoMailbox::AddressText() const
{
    std::u16string text;
    for (const Address& a : addresses)
        text += u"<" + a.address + u"> \"" + a.name + u"\" (" + a.description + u")\r\n";
    return text + u".\r\n";
}

// Picks the command by its prefix. Commands that only change the mailbox return no record; their
// effect shows in the next "/s ", "/b " or "/r ".
std::vector<std::u16string> DemoMailbox::Answer(const std::u16string& record)
{
    // The client's commands end with CR LF; their text starts after the prefix.
    std::u16string text = record;
    // Just one CR LF is cut, so further ones at the end of a mail's body are kept.
    if (text.size() >= 2 && text.compare(text.size() - 2, 2, u"\r\n") == 0)
        text.resize(text.size() - 2);
    auto argument = [&text](size_t prefix) { return text.size() > prefix ? text.substr(prefix) : std::u16string(); };
    auto message = [this](int32_t id) {
        return std::find_if(messages.begin(), messages.end(), [id](const Message& m) { return m.id == id; });
    };
    // Searching backwards from position 0 can match at the start only, which makes this a prefix
    // test.
    if (text.rfind(u"/s ", 0) == 0)
        return {u"/s  " + ListText()};
    if (text.rfind(u"/b ", 0) == 0)
        return {u"/b  " + AddressText()};
    if (text.rfind(u"/r ", 0) == 0) {
        int32_t id = LeadingNumber(argument(3));
        auto m = message(id);
        // An unknown id gets no record at all, while a dead message still answers with its id and
        // DEAD.
        if (m == messages.end())
            return {};
        if (m->dead)
            return {u"/r  " + Decimal(id) + u"\r\nDEAD\r\n"};
        // An empty line parts the headers from the body, and a line with a single "." ends the
        // record. Fetching a message does not mark it read; "/j " does that.
        return {u"/r  " + Decimal(id) + u"\r\nFrom: \"" + m->fromName + u"\"<" + m->fromAddress + u">\r\nSubject: " +
                m->subject + u"\r\n\r\n" + m->body + u"\r\n.\r\n"};
    }
    if (text.rfind(u"/o ", 0) == 0) {
        int32_t id = LeadingNumber(argument(3));
        if (id == kNoticeId)
            noticePending = false;
        auto m = message(id);
        // The test is needed because erasing end() is undefined, and the notice's id or one
        // already deleted leads here.
        if (m != messages.end())
            messages.erase(m);
        return {};
    }
    if (text.rfind(u"/j ", 0) == 0) {
        auto m = message(LeadingNumber(argument(3)));
        if (m != messages.end())
            m->read = 1;
        return {};
    }
    if (text.rfind(u"/v ", 0) == 0 || text.rfind(u"/a ", 0) == 0) {
        // "/a " carries the own address first: the entry is the last <...> of the line.
        std::u16string line = argument(3);
        // For "/a <me@x> <you@x> (friend)" the cut falls after the first "> " and leaves "<you@x>
        // (friend)". For "/v " the whole line is kept.
        size_t entry = text[1] == u'a' ? line.find(u"> ") : std::u16string::npos;
        std::u16string rest = entry == std::u16string::npos ? line : line.substr(entry + 2);
        std::u16string address = Between(rest, u'<', u'>');
        auto a = std::find_if(addresses.begin(), addresses.end(), [&](const Address& x) { return x.address == address; });
        // An address that is not in the book changes nothing. "/v " removes the entry, "/a "
        // replaces its description with the text in parentheses.
        if (a != addresses.end()) {
            if (text[1] == u'v')
                addresses.erase(a);
            else
                a->description = Between(rest, u'(', u')');
        }
        return {};
    }
    // The final CR LF is already cut, so "/x" with nothing after it does not match here and is
    // ignored.
    if (text.rfind(u"/x\r\n", 0) == 0) {
        // The mail lands in the recipient's list (the demo account holds every list).
        Message m;
        // Sent mail is numbered from 200, or from one above the highest id in use: the first gets
        // 200, the next 201.
        m.id = 200;
        for (const Message& other : messages)
            m.id = std::max(m.id, other.id + 1);
        std::vector<std::u16string> lines = Lines(text.substr(4));
        size_t i = 0;
        // Headers run up to the first empty line. They may come in any order, and lines with other
        // names are skipped.
        for (; i < lines.size() && !lines[i].empty(); ++i) {
            const std::u16string& line = lines[i];
            if (line.rfind(u"To: ", 0) == 0) {
                m.toAddress = Between(line, u'<', u'>');
                m.toName = Between(line, u'"', u'"');
            } else if (line.rfind(u"From: ", 0) == 0) {
                m.fromAddress = Between(line, u'<', u'>');
                m.fromName = Between(line, u'"', u'"');
            } else if (line.rfind(u"Subject: ", 0) == 0) {
                m.subject = line.substr(9);
            }
        }
        // The step past i skips the empty line. Without one, i is already at the end and the body
        // stays empty. CR LF goes between the body's lines but not after the last.
        for (++i; i < lines.size(); ++i)
            m.body += lines[i] + (i + 1 < lines.size() ? u"\r\n" : u"");
        // A fixed date, so the same commands give the same list in every run.
        m.date = u"Sat Mar 9 18:00:00 2024 +0000";
        // read is still 0 here, so the new mail is listed as unread until "/j " names it.
        messages.push_back(m);
        return {};
    }
    return {};
}

} // namespace peer
