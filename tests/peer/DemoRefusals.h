// The demo shard's text prompts and refused logins, so that a player can see both in a real
// window: the words "rename" and "title" ask for a text (0x9A, and 0xC2 in Unicode) that the
// shard tells back on the system line; the account "banned" is refused by the login server (0x53
// reason 0) and the account "moved" has its character refused when it plays (0x53 reason 1, the
// character leaves the list).
#pragma once

#include "peer/WorldScript.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace peer {

class DemoPrompts {
public:
    // The prompt a word said asks, or nothing for another word.
    std::optional<Bytes> Ask(const std::string& word, uint32_t playerSerial);
    // The system line that answers a prompt reply (0x9A or 0xC2), or nothing when the packet is
    // no answer to the prompt asked last.
    std::optional<Bytes> Answer(const std::vector<uint8_t>& reply);

private:
    uint32_t m_serial = 0;
    uint32_t m_id = 0;
};

// 0x53 for an account login (0x80) the login server refuses, or nothing.
std::optional<Bytes> RefusalOfAccountLogin(const std::vector<uint8_t>& accountLogin);
// The account of a game-server login (0x91).
std::string AccountOfGameLogin(const std::vector<uint8_t>& gameLogin);
// 0x53 for a play request of the account's character that the game server refuses, or nothing.
std::optional<Bytes> RefusalOfPlay(const std::string& account);

} // namespace peer
