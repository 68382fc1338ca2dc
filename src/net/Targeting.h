// Target requests of the server and the client's replies.
//
// The server asks the player to pick an object or a place (0x6C), or to place a multi (0x99,
// 0xB4). The request puts the target cursor up (`SetTargetCursor`), is remembered here and makes
// the reply sender the target callback (core/CharacterData.h's `CurrentTargetCallback`); the
// world view and the windows hand the picked object to that callback, Esc cancels. Every reply
// carries the stored cursor id and flags; after it the cursor goes down and the stored flags are 0.
// A second request overwrites the first. Main thread only.
#pragma once

#include <cstdint>
#include <span>

class WorldObject;
struct CommandTarget;
struct LastTargetRecord;

// The stored request: cursor id, target type (0 object, 1 location) and flags (3 = cancel).
struct TargetRequest {
    uint32_t cursorId = 0;
    uint8_t type = 0;
    uint8_t flags = 0;
};
const TargetRequest& GetTargetRequest();

// What the player last targeted (core/CharacterData.h's `LastTarget`, which the macros replay).
const LastTargetRecord& GetLastTarget();

void HandleTargetRequest(std::span<const uint8_t> packet);        // 0x6C
void HandleMultiPlacement(std::span<const uint8_t> packet);       // 0x99
void HandleObjectListPlacement(std::span<const uint8_t> packet);  // 0xB4
// Installs the three handlers with the dispatcher.
void RegisterTargetingHandlers();

// The target callback: answers with the picked object or place; nothing for null. A land tile
// answers as a location with graphic 0, a static as a location with its graphic, an item or
// mobile with its serial; targeting another mobile than the last one opens its health bar.
void SendTargetReply(WorldObject* object);
// The same for a target as the pickers give it: its object when they have one, else the object of
// its serial, else the static at its place, else the land there.
void SendTargetReplyFor(const CommandTarget* target);
// Answers the pending request with a place or serial as given (the macros' replays).
void SendTargetReplyWith(uint8_t type, uint32_t serial, int32_t x, int32_t y, int32_t z, uint16_t graphic);
// Answers with no target and puts the cursor down; the waiting name entry is forgotten.
void CancelTarget();
// True while a target cursor is up (a server request or a command target).
bool IsTargetCursorUp();
// The pending target's type (1: a location may be chosen) and kind (0 neutral, 1 harmful,
// 2 beneficial).
int32_t GetTargetType();
int32_t GetTargetKind();

// Forgets the stored request and the last target (tests, logout).
void ResetTargetingState();
