// The sending side of the game connection as the application core uses it: SendPacket and the
// builders of the packets it sends. The builders are pure and write the wire layout; SendPacket
// does nothing until the game connection exists, except that tests can capture what is sent.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

// Queues a built packet on the game connection; nothing while there is none.
void SendPacket(const uint8_t* data, size_t length);

// Tests see every packet passed to SendPacket; an empty function removes the sink.
using PacketSink = std::function<void(const uint8_t* data, size_t length)>;
void SetPacketSinkForTesting(PacketSink sink);

// 0x72, 5 bytes: war flag, then the low bytes of fighting-style values 1, 2 and 3.
void BuildWarModeRequest(uint8_t* buffer, uint8_t war, uint8_t style1, uint8_t style2, uint8_t style3);
// 0x2C, 2 bytes.
void BuildDeathReply(uint8_t* buffer, uint8_t action);
// 0x12, variable: total length in bytes 1-2 (host order; the send queue turns it around), the
// type, the text and its NUL. The buffer holds TextCommandLength(text) bytes.
size_t TextCommandLength(const char* text);
void BuildTextCommand(uint8_t* buffer, uint8_t type, const char* text);
