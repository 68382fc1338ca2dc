// A second player for the demo shard, scripted: the client's side of one game connection (its
// seed, the game stream towards the shard; the shard's Huffman-coded, masked packets decoded),
// so a test can log a further player into the world beside the real client and watch what it
// is sent. Single-threaded: the test calls Poll between passes.
#pragma once

#include "peer/WireCodec.h"

#include <cstdint>
#include <string>
#include <vector>

namespace peer {

class ScriptedPlayer {
public:
    ScriptedPlayer() = default;
    ~ScriptedPlayer();
    ScriptedPlayer(const ScriptedPlayer&) = delete;
    ScriptedPlayer& operator=(const ScriptedPlayer&) = delete;

    // Connects to the shard's game listener on 127.0.0.1 and sends the seed.
    bool Connect(uint16_t gamePort, uint32_t seed);
    bool IsConnected() const { return m_handle >= 0; }
    // 0x91 with the account, then 0x5D for the character of the name in slot 0.
    void LogIn(const std::string& account, const std::string& character);
    // 0x02: a step (or a turn) towards the direction; 0xAD: regular speech in English.
    void Walk(uint8_t direction);
    void Say(const std::u16string& text);
    // 0x01: the player logs out; Close: the connection just ends.
    void LogOut();
    void Close();
    // Any other packet, whole (a variable length big-endian).
    void Send(std::vector<uint8_t> packet);

    // Reads and decodes what arrived, waiting at most timeoutMs for it.
    void Poll(int timeoutMs = 0);
    // Every packet received so far, as the shard sent it.
    const std::vector<std::vector<uint8_t>>& Received() const { return m_received; }

private:
    int m_handle = -1;
    ServerCiphers m_ciphers; // the same streams as the shard's; each is its own inverse
    uint8_t m_sequence = 0;
    std::vector<uint8_t> m_coded; // unmasked bytes not yet decoded
    std::vector<std::vector<uint8_t>> m_received;
};

} // namespace peer
