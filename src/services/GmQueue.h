// The game master's help queue: the global count (0xCB), one call (0xC3) shown as HTML in the
// movable call window, and the call menu (a right press on the window) whose commands act on the
// calling player or close the call. Main thread only.
#pragma once

#include <cstdint>
#include <span>
#include <string>

class HtmlGump;

struct QueuedCall {
    int32_t id = -1; // -1 none, -16 a page
    uint32_t numberB = 0, numberC = 0;
    int32_t customer = -1; // -1 offline
    std::string idText;    // at most 28 characters
    uint8_t showWindow = 1;
    std::string pageType;  // at most 100 characters
    std::string customerName; // at most 31 characters
    std::string shardName;    // at most 63 characters
    uint32_t ageSeconds = 0;
    uint16_t facet = 0;
    uint32_t x = 0, y = 0;
    int32_t z = 0;
    uint32_t volume = 0, rank = 0, unused = 0, callType = 0;
    uint8_t connected = 0;
    char language[4] = {};
    std::u16string text;
};

// 0xCB: "There are currently N calls in the global queue that you can answer." on the system line.
void ShowGlobalQueueCount(std::span<const uint8_t> packet);
// 0xC3: the call in the call window (made at the last placement when none is open). A packet
// shorter than its fields is dropped.
void ShowQueuedCall(std::span<const uint8_t> packet);
// The call window's HTML for a call; the texts a player wrote are escaped, so they can carry no
// markup or links.
std::u16string FormatQueuedCall(const QueuedCall& call);
// tests only: lets a test read what the program keeps.
const QueuedCall& CurrentQueuedCall();
// tests only: lets a test read what the program keeps.
HtmlGump* GetCallWindow();

// The menu of a right press on a view whose GM-menu byte is set (the call window).
void GmCallMenu(HtmlGump* view);
// What a menu command does (the menu's callback; also for scripts and tests).
void RunGmCallCommand(int32_t command);
// The escalation note for the current call ("Escalate" in the call menu): its OK button sends it
// with the call (0x12 type 239, or the queue command for a page) and closes the call.
void OpenEscalation();
// tests only: lets a test read what the program keeps.
HtmlGump* GetEscalationNote();
// 0x72 with the player's war byte and the three values.
void SendFightingStyle(uint8_t a, uint8_t b, uint8_t c);

void RegisterGmQueueHandlers();
