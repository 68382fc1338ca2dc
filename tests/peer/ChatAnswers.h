// The demo shard's conference chat: 0xB5 without a name asks for one (0xB2 1003); with a name it
// opens the chat window (1005) and fills it with two conferences (one behind the password
// "velmora"), three users and a welcome line. Every chat line the client sends (0xB3) is told
// back as the user's speech (code 37) and one of the demo users answers it; joins, new
// conferences and leaving are acted on.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace peer {

class DemoChat {
public:
    using Answers = std::vector<std::vector<uint8_t>>;
    // The answer to a 0xB5 or 0xB3 (as received, any length field big-endian); none for others.
    Answers Answer(const std::vector<uint8_t>& packet);

    // 0xB2 with the code and its two arguments; 0xB3 with a kind and a text.
    static std::vector<uint8_t> MessagePacket(uint16_t code, const std::u16string& first,
                                              const std::u16string& second = u"");
    static std::vector<uint8_t> TextPacket(uint16_t kind, const std::u16string& text);

    const std::u16string& Name() const { return m_name; }

private:
    Answers AnswerLine(char16_t letter, const std::u16string& text);

    std::u16string m_name;
    std::u16string m_conference = u"General";
    uint32_t m_lines = 0;
};

} // namespace peer
