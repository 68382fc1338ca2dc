// The messenger's two stores, filled from the service server's lists: the message store (headers of
// the account's messages and greeting cards, and the bodies fetched so far) and the address book.
//
// At most 1999 records each. Header fields hold at most 255 code units, never a CR, LF or NUL.
// Messages are kept ordered by recipient name (code-unit order), then by time; addresses with the
// fixed entries first, then by name and description.
//
// One recursive lock guards both stores; every operation below takes it itself, and a caller that
// reads records through MessageAt or AddressAt holds it for as long as it uses the pointer. Windows
// hold message ids, not indices: a list arriving in between renumbers the store (FindMessageById).
// Main thread only (the lock is for any other thread that reads the stores).
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

inline constexpr int32_t kMessengerStoreLimit = 1999;
inline constexpr size_t kMessengerFieldLimit = 255;

struct MessageRecord {
    std::u16string recipientName, recipientAddress, senderName, senderAddress, subject, dateText;
    int64_t timestamp = 0; // seconds; the order within one recipient
    int32_t id = 0;        // the server's id
    uint8_t bodyLoaded = 0;
    std::u16string body;
    int32_t read = 0; // 0 unread
};

struct AddressEntry {
    std::u16string address, name, description;
    // The description starts with a character of code 1 to 5: shown first, by name alone, and
    // neither edited nor deleted.
    uint8_t fixed = 0;
};

std::recursive_mutex& MessengerLock();

// --- Messages.
// Empties the store; the list state becomes "processing".
void ResetMessageStore();
// A message list ("/s"): entries after their id lines; NEW_ADDRESS notices are answered ("/o ")
// and bring an address-list request ("/b "). The message list panels are redrawn.
void ParseMessageList(std::u16string_view text);
// One entry's header lines after its id line; returns the text from the next id line on (empty
// when the store is full: the rest of the list is dropped). Sets *newAddress for a NEW_ADDRESS
// notice, which is answered and not stored.
std::u16string_view ParseMessageEntry(std::u16string_view text, int32_t id, bool* newAddress);
// A body ("/r"): stored with its message; returns that message's index, or -1 for an unknown id
// or a "DEAD" answer (which requests the list again).
int32_t AttachMessageBody(std::u16string_view text);
// Out-of-range indices are ignored.
void RemoveMessage(int32_t index);
int32_t CountUnreadMessages();
void FreeMessageStore();
int32_t MessageCount();
// The record at index, or null; valid while the caller holds the lock and nothing removes it.
MessageRecord* MessageAt(int32_t index);
// The index of the message with that id, or -1.
int32_t FindMessageById(int32_t id);
// Marks a message read ("/j " with its id and " 1") and refreshes the windows; false for an
// unknown id.
bool MarkMessageRead(int32_t id);

// --- Addresses.
void ResetAddressStore();
// An address list ("/b"): every line up to a line starting with "."; the address panels are
// redrawn.
void ParseAddressList(std::u16string_view text);
// One line: <address> "name" (description).
void AddAddressEntry(std::u16string_view line);
void RemoveAddress(int32_t index);
void FreeAddressStore();
int32_t AddressCount();
AddressEntry* AddressAt(int32_t index);
// The first entry whose address (and, when given, name) equals the text, or -1.
int32_t FindAddress(std::u16string_view address, const std::u16string* name = nullptr);
// The entry as the service commands write it: <address> "name" (description).
std::u16string FormatAddressEntry(const AddressEntry& entry);
// The entry as the lists and the To field show it: the name, with " (description)" unless the
// description is empty or the entry is fixed.
std::u16string AddressDisplayText(const AddressEntry& entry);

// The messenger windows lay out and redraw their panels again; open paperdolls recompose.
void RefreshMessengerGumps();

// --- Messenger windows the service records reach (services/MessengerWindows.cpp).
// True while the message list window is open ("/r" needs it).
bool IsMessageListWindowOpen();
// A body arrived for the message of this index: the pending request's window opens (reply,
// forward or read).
void OpenPendingMessageWindow(int32_t messageIndex);

// A header field as stored: CR, LF and NUL removed, at most 255 units.
std::u16string CleanHeaderField(std::u16string_view text);
