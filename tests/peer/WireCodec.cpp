/*
 * Encodes and decodes the byte streams between the test server and its client. Outgoing messages
 * are packed into Huffman bits and can then be masked; incoming bytes are deciphered with either
 * the login or the game keystream. Begin derives all cipher state from the seed, so it must run
 * before the other ServerCiphers methods. Each of those advances its own position, so bytes must
 * pass through once, in wire order.
 */
#include "peer/WireCodec.h"

#include "net/Huffman.h"

#include <nettle/md5.h>

namespace peer {
namespace {

class BitWriter {
public:
    explicit BitWriter(std::vector<uint8_t>& out) : m_out(out) {}

    // Writes the code's highest bit first, filling each byte from its top: code 5 in 3 bits on a
    // fresh writer gives 0xA0.
    void Put(uint32_t code, uint32_t bitCount)
    {
        for (uint32_t i = bitCount; i-- > 0;) {
            if (m_used == 0)
                m_out.push_back(0);
            if ((code >> i) & 1)
                m_out.back() |= static_cast<uint8_t>(0x80 >> m_used);
            m_used = (m_used + 1) & 7;
        }
    }

private:
    std::vector<uint8_t>& m_out;
    uint32_t m_used = 0; // bits used in the last byte; 0 means start a new one
};

} // namespace

void HuffmanEncodeMessage(const uint8_t* bytes, size_t count, std::vector<uint8_t>& out)
{
    BitWriter writer(out);
    for (size_t i = 0; i < count; ++i)
        writer.Put(HuffmanCodeTable[bytes[i]].code, HuffmanCodeTable[bytes[i]].bitCount);
    // The end symbol closes the message; unused bits of the last byte stay zero, and the next
    // call's new writer starts on a fresh byte.
    writer.Put(HuffmanCodeTable[kHuffmanEndSymbol].code, HuffmanCodeTable[kHuffmanEndSymbol].bitCount);
}

std::vector<uint8_t> HuffmanEncodeMessage(const std::vector<uint8_t>& bytes)
{
    std::vector<uint8_t> out;
    HuffmanEncodeMessage(bytes.data(), bytes.size(), out);
    return out;
}

uint32_t SeedFromBytes(const uint8_t* b)
{
    return (uint32_t{b[0]} << 24) | (uint32_t{b[1]} << 16) | (uint32_t{b[2]} << 8) | b[3];
}

void ServerCiphers::Begin(uint32_t seed, bool gameServerKey, const CipherConstants& k)
{
    m_constants = k;
    m_r1 = ((seed ^ k.a) & 0xFFFF) | ((~seed ^ k.b) << 16);
    m_r2 = ((~seed ^ k.c) & 0xFFFF0000) | ((seed ^ k.d) >> 16);

    // The stream key: the seed bytes as sent, four times, mixed with H (little-endian) unless
    // this is a game-server connection.
    uint8_t key[16];
    // Seed 0x11223344 gives 11 22 33 44 repeated when gameServerKey is set.
    for (int i = 0; i < 16; ++i) {
        uint8_t seedByte = static_cast<uint8_t>(seed >> (24 - 8 * (i & 3)));
        uint8_t mix = gameServerKey ? 0 : static_cast<uint8_t>(k.h >> (8 * (i & 3)));
        key[i] = seedByte ^ mix;
    }
    twofish128_set_key(&m_twofish, key);
    for (int i = 0; i < 256; ++i)
        m_block[i] = static_cast<uint8_t>(i);
    twofish_encrypt(&m_twofish, 256, m_block, m_block);
    m_blockIndex = 0;

    // The mask key is the digest of the first keystream block, so it must be taken before
    // DecipherGame re-encrypts m_block.
    md5_ctx md5;
    md5_init(&md5);
    md5_update(&md5, 256, m_block);
    md5_digest(&md5, 16, m_maskKey);
    m_maskIndex = 0;
}

void ServerCiphers::DecipherLogin(uint8_t* bytes, size_t count)
{
    const CipherConstants& k = m_constants;
    for (size_t i = 0; i < count; ++i) {
        bytes[i] ^= static_cast<uint8_t>(m_r1 & 0xFF);
        uint32_t r1 = m_r1, r2 = m_r2;
        m_r1 = ((r1 >> 1) | (r2 << 31)) ^ k.e;
        uint32_t t = ((r2 >> 1) | (r1 << 31)) ^ k.f;
        // Both shifts of the second register take the old r1's low bit, hence the copies.
        m_r2 = ((t >> 1) | (r1 << 31)) ^ k.g;
    }
}

void ServerCiphers::DecipherGame(uint8_t* bytes, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        if (m_blockIndex == 256) {
            // Each new block is the previous one encrypted again.
            twofish_encrypt(&m_twofish, 256, m_block, m_block);
            m_blockIndex = 0;
        }
        bytes[i] ^= m_block[m_blockIndex++];
    }
}

void ServerCiphers::MaskOutgoing(uint8_t* bytes, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        bytes[i] ^= m_maskKey[m_maskIndex++ % 16];
}

} // namespace peer
