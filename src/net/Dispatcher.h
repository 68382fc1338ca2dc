// The packet dispatcher: one handler per received packet id, reached through a table that the
// subsystems owning the handlers fill at start-up (and tests fill as they need).
//
// `GameConnection::DispatchPacket` (defined with the dispatcher) makes the connection's record
// current, drops packets that a background connection in game mode may not handle (the packet
// table's background flag), counts the packet, applies the server's pause request 0x33 and calls
// the id's handler. An id without a handler is counted, logged with ReportMessage and otherwise
// ignored. Cost per packet: a table lookup and a walk of the (short) connection list.
//
// Handlers live in the subsystem whose state the packet changes (world/, ui/, login/...), one
// free function per packet named `Handle` and what it handles, and are installed with
// SetPacketHandler from the start-up order. A handler receives the whole packet as a bounded
// view: its first byte is the id, its size is the packet's length (a variable-length packet's
// length field is already in host order). It reads the fields in order and checks once:
//
//     void HandleDeleteObject(std::span<const uint8_t> packet)
//     {
//         PacketReader r(packet);
//         const uint32_t serial = r.U32();
//         if (!r.ok())
//             return; // a truncated packet is dropped
//         ...
//     }
//
// The view is valid only during the call: a handler keeps copies of what it needs later. It may
// queue packets (SendPacket only queues) and may close the connection; the framing checks the
// socket after every packet. Main thread only.
//
// The general-information packet 0xBF carries many small messages under one id, each chosen by
// the u16 sub-command at offset 3. Its packet handler (HandleGeneralInfo, installed by
// RegisterNetPacketHandlers) looks the sub-command up in a second table that the owning
// subsystems fill with SetGeneralInfoHandler, and hands that handler the sub-command's fields:
// a bounded view of the bytes after the sub-command, up to the packet's length. A sub-command
// without a handler is skipped whole (the framing has already cut the packet by its length), so
// the next packet dispatches as usual; it is reported once per sub-command, never as an error.
// A 0xBF too short to hold a sub-command is dropped.
#pragma once

#include "net/PacketIds.h"

#include <cstdint>
#include <span>

using PacketHandler = void (*)(std::span<const uint8_t> packet);

// Installs (or with nullptr removes) the handler of an id; only ids 0x0B-0xDC can have one.
void SetPacketHandler(PacketId id, PacketHandler handler);
// The handler of a received id byte, or null.
PacketHandler GetPacketHandler(uint8_t id);
// Removes every handler (tests).
// tests only: a test sets up the state directly.
void ClearPacketHandlers();

// Start-up: installs the handlers that belong to the dispatcher itself (0xBF).
void RegisterNetPacketHandlers();

// --- General information 0xBF
// body: the sub-command's fields, the bytes after the u16 sub-command. Valid during the call.
using GeneralInfoHandler = void (*)(std::span<const uint8_t> body);
// Installs (or with nullptr removes) the handler of a sub-command.
void SetGeneralInfoHandler(GeneralInfoCommand subCommand, GeneralInfoHandler handler);
// The handler of a received sub-command, or null.
GeneralInfoHandler GetGeneralInfoHandler(uint16_t subCommand);
// Removes every sub-command handler and forgets which unknown sub-commands were reported (tests).
// tests only: a test sets up the state directly.
void ClearGeneralInfoHandlers();
// The packet handler of 0xBF: calls the sub-command's handler with its fields.
void HandleGeneralInfo(std::span<const uint8_t> packet);
// 0xBF packets skipped since start-up because their sub-command has no handler.
// tests only: lets a test read what the program keeps.
int32_t SkippedGeneralInfoCount();

// True for the ids a background connection in game mode still handles.
bool PassesBackgroundFilter(uint8_t id);
