/*
 * Turns chat packets from the client into the list of packets that answer them. An open request
 * stores the user's name and returns the packets that fill the chat window; a chat line is split
 * into a command letter and a text, which AnswerLine resolves. Both paths build their replies
 * through MessagePacket and TextPacket. The name, the conference and the line count stay in the
 * object, so one answer depends on the packets before it.
 */
#include "peer/ChatAnswers.h"

#include "net/PacketIds.h"

#include <cstdio>

namespace peer {

namespace {

void Put16(std::vector<uint8_t>& p, uint16_t v)
{
    p.push_back(static_cast<uint8_t>(v >> 8));
    p.push_back(static_cast<uint8_t>(v));
}

void PutText(std::vector<uint8_t>& p, const std::u16string& text)
{
    for (char16_t c : text)
        Put16(p, c);
    Put16(p, 0);
}

// Writes the total size into bytes 1 and 2, high byte first, so it has to run after the last field
// is appended. The packet must start with its id and two placeholder bytes: one of 300 bytes gets
// 1 and 44 there.
std::vector<uint8_t> Sealed(std::vector<uint8_t> p)
{
    p[1] = static_cast<uint8_t>(p.size() >> 8);
    p[2] = static_cast<uint8_t>(p.size());
    return p;
}

// Used for the log only: each unit from 0x80 up becomes one '?', so a surrogate pair shows as two.
std::string Narrow(const std::u16string& text)
{
    std::string out;
    for (char16_t c : text)
        out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
    return out;
}

// The demo users' answers, in turn.
const char16_t* const kReplies[][2] = {
    {u"0Mira", u"Well said! The ferry leaves at dawn."},
    {u"1Grumm", u"Grumm agrees. Grumm always agrees."},
    {u"2Pip", u"(Pip nods quietly.)"},
};

} // namespace

std::vector<uint8_t> DemoChat::MessagePacket(uint16_t code, const std::u16string& first, const std::u16string& second)
{
    std::vector<uint8_t> p{ToByte(PacketId::ChatMessage), 0, 0};
    Put16(p, code);
    p.insert(p.end(), {'e', 'n', 'u', 0});
    PutText(p, first);
    PutText(p, second);
    return Sealed(p);
}

std::vector<uint8_t> DemoChat::TextPacket(uint16_t kind, const std::u16string& text)
{
    std::vector<uint8_t> p{ToByte(PacketId::ChatText), 0, 0, 'e', 'n', 'u', 0};
    Put16(p, kind);
    PutText(p, text);
    return Sealed(p);
}

DemoChat::Answers DemoChat::Answer(const std::vector<uint8_t>& b)
{
    if (!b.empty() && b[0] == ToByte(PacketId::ChatOpen)) {
        std::u16string name;
        // The name starts at byte 2 and ends at a zero unit, at the packet's end or after 30 units
        // (offsets 2 to 60).
        for (size_t at = 2; at + 1 < b.size() && at < 62 && (b[at] | b[at + 1]) != 0; at += 2)
            name.push_back(static_cast<char16_t>(b[at] << 8 | b[at + 1]));
        std::fprintf(stderr, "demo shard: chat open \"%s\"\n", Narrow(name).c_str());
        if (name.empty())
            return {MessagePacket(1003, u"")};
        m_name = name;
        return {MessagePacket(1005, name),          MessagePacket(1000, u"General", u"0"),
                MessagePacket(1000, u"Secret", u"1"), MessagePacket(1006, u"0Mira"),
                MessagePacket(1006, u"1Grumm"),      MessagePacket(1006, u"2Pip"),
                MessagePacket(1006, u"0" + name),    MessagePacket(1009, m_conference),
                TextPacket(5, u"Welcome to the demo shard's chat. Type a line and press Enter.")};
    }
    // Nine bytes are the least that hold the letter: id, length, four language bytes and the
    // letter at 7 and 8. The text may be empty.
    if (b.size() < 9 || b[0] != ToByte(PacketId::ChatText))
        return {};
    const auto letter = static_cast<char16_t>(b[7] << 8 | b[8]);
    std::u16string text;
    for (size_t at = 9; at + 1 < b.size() && (b[at] | b[at + 1]) != 0; at += 2)
        text.push_back(static_cast<char16_t>(b[at] << 8 | b[at + 1]));
    std::fprintf(stderr, "demo shard: chat '%c' \"%s\"\n", letter < 0x80 ? static_cast<char>(letter) : '?',
                 Narrow(text).c_str());
    return AnswerLine(letter, text);
}

DemoChat::Answers DemoChat::AnswerLine(char16_t letter, const std::u16string& text)
{
    switch (letter) {
    case u'a': {
        // The counter moves on with each spoken line, so the fourth line gets the first reply
        // again.
        const auto& reply = kReplies[m_lines++ % std::size(kReplies)];
        return {MessagePacket(37, u"0" + m_name, text), MessagePacket(38, reply[0], reply[1])};
    }
    case u'b': {
        // "Name" or "Name" password: the secret conference wants "velmora".
        std::u16string name = text, password;
        if (!name.empty() && name[0] == u'"') {
            const size_t close = name.find(u'"', 1);
            // In "Secret" velmora with its quotes, the closing quote is at 7 and the password
            // starts at 9, past the quote and the space. The size test yields an empty password
            // when nothing follows the quote, where substr would throw.
            password = close != std::u16string::npos && close + 2 <= name.size() ? name.substr(close + 2) : u"";
            name = name.substr(1, close == std::u16string::npos ? std::u16string::npos : close - 1);
        }
        // A wrong password returns before m_conference is set, so the user stays where they were.
        if (name == u"Secret" && password != u"velmora")
            return {MessagePacket(14, name)};
        m_conference = name;
        return {MessagePacket(1008, u""), MessagePacket(1006, u"0" + m_name), MessagePacket(1009, name)};
    }
    case u'c': {
        // Name{password}: a new conference, joined at once.
        std::u16string name = text.substr(0, text.find(u'{'));
        // The brace alone decides the flag: Den{key} is announced as Den with "1", plain Den with
        // "0".
        const bool locked = text.find(u'{') != std::u16string::npos;
        m_conference = name;
        return {MessagePacket(1000, name, locked ? u"1" : u"0"), MessagePacket(1008, u""),
                MessagePacket(1006, u"1" + m_name), MessagePacket(1009, name)};
    }
    case u'X': return {};
    default: return {MessagePacket(39, u"0Mira", u"(Mira heard a command: " + text + u")")};
    }
}

} // namespace peer
