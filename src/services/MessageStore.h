// The messenger's message and address stores, filled from the service server's lists, and the
// messenger windows the service records open. The service channel calls these names; the
// messenger builds them.
#pragma once

#include <cstdint>
#include <string_view>

// --- Message store.
// Empties the store; the messenger state becomes 3 (processing).
void ResetMessageStore();
// Parses a "/s" list into the store (redrawing the message list).
void ParseMessageList(std::u16string_view text);
// Attaches an "/r" body to its stored message: the message's index, or -1.
int32_t AttachMessageBody(std::u16string_view text);
int32_t CountUnreadMessages();
void FreeMessageStore();

// --- Address store.
void ResetAddressStore();
// Parses a "/b" list into the store (redrawing the address panels).
void ParseAddressList(std::u16string_view text);
void FreeAddressStore();

// Re-lays out the messenger windows after a store change.
void RefreshMessengerGumps();

// --- Messenger windows the records reach.
// True while the message list window is open ("/r" needs it).
bool IsMessageListWindowOpen();
// A body arrived for the message of this index: the pending request's window opens (reply,
// forward or read).
void OpenPendingMessageWindow(int32_t messageIndex);
