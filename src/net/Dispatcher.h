// The packet dispatcher: one handler per received packet id, reached through a table that the
// subsystems owning the handlers fill at start-up (and tests fill as they need).
//
// `GameConnection::DispatchPacket` (defined with the dispatcher) makes the connection's record
// current, drops packets that a background connection in game mode may not handle, counts the
// packet, applies the server's pause request 0x33 and calls the id's handler. An id without a
// handler is counted, logged with ReportMessage and otherwise ignored. Cost per packet: a table
// lookup and a walk of the (short) connection list.
#pragma once

#include <cstdint>

// A handler takes the received packet (its first byte is the id; a variable-length packet's
// length field is in host order) and returns nothing.
using PacketHandler = void (*)(uint8_t* packet);

// Installs (or with nullptr removes) the handler of an id; only ids 0x0B-0xDC can have one.
void SetPacketHandler(uint8_t id, PacketHandler handler);
PacketHandler GetPacketHandler(uint8_t id);
// Removes every handler (tests).
void ClearPacketHandlers();

// True for the ids a background connection in game mode still handles.
bool PassesBackgroundFilter(uint8_t id);
