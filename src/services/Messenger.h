// The messenger's mail: the text a "/x" command carries, sending it, and the request of the game
// server's help mail (0xBF 0x03). Private to services.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The player as a mail shows the sender: the character name, " of " and the shard name
// ("Nowhere" without one). The account name is never sent, whatever is asked.
std::u16string MessengerSenderDisplay(bool accountName);
// "To: <address> \"name\" (description)", "From: <sender> \"display\"", "Subject: ...", a blank
// line and the body, joined by CR LF; CR, LF and NUL are removed from every header field.
std::u16string BuildMailText(std::u16string_view toAddress, std::u16string_view toName,
                             std::u16string_view description, std::u16string_view fromAddress,
                             std::u16string_view fromDisplay, std::u16string_view subject, std::u16string_view body);

// Sends a mail at once when no flag asks for a window, else opens the send window with all the
// values. senderAddress null: the player's own address. True when the mail was queued or the
// window opened.
bool ComposeMessengerMail(bool recipientPicker, std::u16string_view recipientAddress,
                          std::u16string_view recipientName, bool accountName, bool editableSubject,
                          std::u16string_view subject, bool editableBody, std::u16string_view body,
                          std::u16string_view title, const char16_t* senderAddress);

// 0xBF 0x03: four 8-bit fields of 32, 32, 32 and 128 bytes (address, name, subject, body), each
// read within its width. The send window opens filled in; nothing leaves until the player sends.
void HandleHelpMailCommand(const uint8_t* body, size_t size);
// Start-up: the 0xBF 0x03 handler.
void RegisterMessengerPackets();
