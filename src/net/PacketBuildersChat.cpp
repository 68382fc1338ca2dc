// Builders of the conference chat's two requests.
#include "net/PacketBuilders.h"

#include <algorithm>

namespace {
constexpr size_t kChatNameUnits = 30;
// Id, length, language, letter and the end unit leave this many units for the text.
constexpr size_t kChatTextUnits = (0xFFFF - 1 - 2 - 4 - 2 - 2) / 2;
} // namespace

Packet BuildChatText(const char* language, char16_t letter, std::u16string_view text)
{
    PacketWriter w(PacketId::ChatText);
    uint8_t code[4] = {};
    for (size_t i = 0; language != nullptr && i < 4 && language[i] != '\0'; ++i)
        code[i] = static_cast<uint8_t>(language[i]);
    w.Bytes(code, sizeof(code));
    w.U16(letter);
    w.Utf16BigEndian(text.substr(0, std::min(text.size(), kChatTextUnits)));
    w.U16(0);
    return w.Finish();
}

Packet BuildChatOpen(std::u16string_view name)
{
    PacketWriter w(PacketId::ChatOpen);
    w.U8(0);
    name = name.substr(0, std::min(name.size(), kChatNameUnits));
    w.Utf16BigEndian(name);
    w.Zeros(2 * (kChatNameUnits - name.size()));
    w.U16(0);
    return w.Finish();
}
