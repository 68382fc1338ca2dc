// The server's side of the wire, for the loopback test peer: it reads the client's seed,
// deciphers what the client sends (login cipher, then the Twofish stream in game mode), and
// codes what it sends in game mode (one Huffman message per packet, then the receive mask).
// Written separately from the client's classes so that a test of one against the other catches
// a fault on either side.
#pragma once

#include "net/Ciphers.h"

#include <cstddef>
#include <cstdint>

#include <nettle/twofish.h>
#include <vector>

namespace peer {

// Appends one message: the bytes Huffman-coded, the end symbol, zero bits to the next byte.
void HuffmanEncodeMessage(const uint8_t* bytes, size_t count, std::vector<uint8_t>& out);
std::vector<uint8_t> HuffmanEncodeMessage(const std::vector<uint8_t>& bytes);

// The seed the client sends first, most significant byte first.
uint32_t SeedFromBytes(const uint8_t* fourBytes);

class ServerCiphers {
public:
    // Keys all three streams from the client's seed; gameServerKey as the client marked its
    // connection (a game-server connection leaves the constant H out of the stream key).
    void Begin(uint32_t seed, bool gameServerKey, const CipherConstants& constants = GetCipherConstants());

    // Bytes the client sent in login mode.
    void DecipherLogin(uint8_t* bytes, size_t count);
    // Bytes the client sent in game mode.
    void DecipherGame(uint8_t* bytes, size_t count);
    // Bytes the server sends in game mode (already Huffman-coded).
    void MaskOutgoing(uint8_t* bytes, size_t count);

    const uint8_t* MaskKey() const { return m_maskKey; }

private:
    CipherConstants m_constants{};
    uint32_t m_r1 = 0, m_r2 = 0;
    twofish_ctx m_twofish{};
    uint8_t m_block[256]{};
    size_t m_blockIndex = 0;
    uint8_t m_maskKey[16]{};
    uint64_t m_maskIndex = 0;
};

} // namespace peer
