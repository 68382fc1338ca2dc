/*
 * Fills caller-supplied buffers with small packets and hands finished bytes to a replaceable sink;
 * while the sink is empty, SendPacket drops them.
 */
#include "net/SendHooks.h"

#include <cstring>

namespace {
PacketSink g_sink;
} // namespace

void SendPacket(const uint8_t* data, size_t length)
{
    if (g_sink)
        g_sink(data, length);
}

void SetPacketSinkForTesting(PacketSink sink) { g_sink = std::move(sink); }

void BuildWarModeRequest(uint8_t* buffer, uint8_t war, uint8_t style1, uint8_t style2, uint8_t style3)
{
    buffer[0] = 0x72;
    buffer[1] = war;
    buffer[2] = style1;
    buffer[3] = style2;
    buffer[4] = style3;
}

void BuildDeathReply(uint8_t* buffer, uint8_t action)
{
    buffer[0] = 0x2C;
    buffer[1] = action;
}

// Four header bytes, the text and its NUL: "hi" needs 4 + 2 + 1 = 7.
size_t TextCommandLength(const char* text) { return 4 + std::strlen(text) + 1; }

void BuildTextCommand(uint8_t* buffer, uint8_t type, const char* text)
{
    auto total = static_cast<uint16_t>(TextCommandLength(text));
    buffer[0] = 0x12;
    // Copied bytewise because buffer + 1 may not be aligned for a 16-bit store.
    std::memcpy(buffer + 1, &total, sizeof total);
    buffer[3] = type;
    std::memcpy(buffer + 4, text, std::strlen(text) + 1);
}
