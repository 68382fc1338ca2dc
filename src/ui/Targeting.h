// The target cursor: target requests of the server, the client's replies and the commands that
// wait for a target.
//
// The server asks the player to pick an object or a place (0x6C), or to place a multi (0x99,
// 0xB4). The request puts the target cursor up (`SetTargetCursor`), is remembered here and makes
// the reply sender the target callback; the world view and the windows hand the picked object to
// that callback, Esc cancels. Every reply carries the stored cursor id and flags; after it the
// cursor goes down and the stored flags are 0. A second request overwrites the first. Text
// commands (a command scroll, a macro) and text fields wait for a target the same way, with
// callbacks of their own. Whether the cursor is up is world/View.h's IsTargetCursorUp, which the
// world's drawing reads too. Main thread only.
#pragma once

#include <cstdint>
#include <span>
#include <string>

class Mobile;
class WorldObject;

// What a target cursor chose: a location, or a mobile with its serial; the picked world object
// itself when the picker has one (a server's target request answers with its kind and graphic).
struct CommandTarget {
    uint32_t serial = 0;
    int32_t x = 0, y = 0, z = 0;
    bool isMobile = false;
    WorldObject* object = nullptr;
};
using TargetCallback = void (*)(const CommandTarget* target);
// The callback that receives the chosen object (null while nothing waits for one).
TargetCallback GetTargetCallback();
void SetTargetCallback(TargetCallback callback);

// The target cursor up (cursor 19) or down (cursor 17; a pending multi placement is cancelled,
// or its pieces removed).
void SetTargetCursor();
void ClearTargetCursor();

// The stored request: cursor id, target type (0 object, 1 location) and flags (3 = cancel).
struct TargetRequest {
    uint32_t cursorId = 0;
    uint8_t type = 0;
    uint8_t flags = 0;
};
// tests only: lets a test read what the program keeps.
const TargetRequest& GetTargetRequest();

void HandleTargetRequest(std::span<const uint8_t> packet);        // 0x6C
void HandleMultiPlacement(std::span<const uint8_t> packet);       // 0x99
void HandleObjectListPlacement(std::span<const uint8_t> packet);  // 0xB4
// Installs the three handlers with the dispatcher.
void RegisterTargetingHandlers();

// The target callback: answers with the picked object or place; nothing for null. A land tile
// answers as a location with graphic 0, a static as a location with its graphic, an item or
// mobile with its serial (recorded as world/ObjectUse.h's last target, which the macros replay);
// targeting another mobile than the last one tells the TargetObservers (its health bar opens).
void SendTargetReply(WorldObject* object);
// The same for a target as the pickers give it: its object when they have one, else the object of
// its serial, else the static at its place, else the land there.
void SendTargetReplyFor(const CommandTarget* target);
// Answers the pending request with a place or serial as given (the macros' replays).
void SendTargetReplyWith(uint8_t type, uint32_t serial, int32_t x, int32_t y, int32_t z, uint16_t graphic);
// Answers with no target and puts the cursor down; the waiting name entry is forgotten.
void CancelTarget();
// The pending target's type (1: a location may be chosen) and kind (0 neutral, 1 harmful,
// 2 beneficial).
int32_t GetTargetType();
int32_t GetTargetKind();

// Forgets the stored request and the last target (tests, logout).
// tests only: a test sets up the state directly.
void ResetTargetingState();

// Packet 0x12 with the type and the text.
void SendTextCommand(uint8_t type, const std::string& text);
// kind 0: send at once; 1: ask for a location; 2: ask for a mobile. Other kinds only store.
void BeginCommandTarget(const std::string& name, int32_t kind, int32_t value);
// The command's target callback: sends the command with the chosen place or mobile (nothing for
// a missing or unsuitable target) and puts the cursor down.
void CommandTargetDone(const CommandTarget* target);

class TargetObserver {
public:
    virtual ~TargetObserver() = default;
    // The player targeted another mobile than the last target: its health bar opens.
    virtual void OnNewMobileTargeted(Mobile& mobile) {}
};
// Registering an observer twice keeps one registration.
void AddTargetObserver(TargetObserver* observer);
// tests only: a test takes its observer out again; the program keeps its observers for the run.
void RemoveTargetObserver(TargetObserver* observer);

// Start-up: the command scrolls of the world (world/ObjectUse.h) start their commands here.
void RegisterTargetingObservers();
