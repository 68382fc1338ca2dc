// The ciphers of a connection, all keyed by one 32-bit `ConnectionSeed` that the client sends as
// the first four bytes of every connection (most significant first).
//
// - `LoginCipher`: towards the login server each queued byte is XORed with the low byte of
//   register R1, and both registers step once per byte. Constants A-D derive the registers from
//   the seed, E-G step them.
// - `StreamCipher`: towards the game server the send buffer is XORed with an output-feedback
//   stream of Twofish (128-bit key, ECB): a 256-byte counter block enciphered once per 256 bytes.
//   Constant H mixes into the key of a connection that is not marked as a game-server connection.
// - `ReceiveXorKey`: from the game server every byte is XORed with the MD5 digest of the stream
//   cipher's first block, cycling through its 16 bytes over the whole connection.
//
// The constants prove the client to the server. They are settings (key kCipherSettingsKey,
// names "A" to "H", decimal or 0x-hex) whose defaults are the built-in values below.
// XOR streams are their own inverse, so the same classes decipher on a server.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr const char* kCipherSettingsKey =
    "SOFTWARE\\Tarrow Worlds Online\\Velmora Online\\1.0\\Cipher";

struct CipherConstants {
    uint32_t a, b, c, d; // register set-up; only the low 16 bits of A, B and the high of C, D count
    uint32_t e, f, g;    // register step
    uint32_t h;          // stream key mix
};

inline constexpr CipherConstants kDefaultCipherConstants = {
    0x1357A5FDu, 0x2468C3E1u, 0x9E3779B9u, 0x7F4A7C15u,
    0xA5C35B1Fu, 0x3C6EF372u, 0x5BD1E995u,
    0x6A09E667u,
};

// The constants in force: read from the settings on first use, defaults for missing or
// unreadable values.
const CipherConstants& GetCipherConstants();
// Forgets the cached constants so the next use reads the settings again (tests, settings change).
// tests only: a test sets up the state directly.
void ReloadCipherConstants();

// The seed of the next connection; 0 means "use the local IPv4 address" at connect time.
uint32_t GetConnectionSeed();
void SetConnectionSeed(uint32_t seed);
// The local host's first IPv4 address in host order (gethostname, gethostbyname); 0 on failure.
uint32_t GetLocalAddress();

class LoginCipher {
public:
    void Init(uint32_t seed, const CipherConstants& constants = GetCipherConstants());
    void Clear() { m_r1 = m_r2 = 0; }
    // Enciphers (or deciphers) count bytes in place, stepping once per byte.
    void Apply(uint8_t* bytes, int32_t count, const CipherConstants& constants = GetCipherConstants());
    uint32_t R1() const { return m_r1; }
    uint32_t R2() const { return m_r2; }

private:
    uint32_t m_r1 = 0;
    uint32_t m_r2 = 0;
};

class StreamCipher {
public:
    // Key word of a connection: the seed with its byte order reversed, XOR H unless it is a
    // game-server connection.
    static uint32_t KeyWord(uint32_t seed, bool gameServerKey,
                            const CipherConstants& constants = GetCipherConstants());

    // Keys Twofish with four copies of keyWord (little-endian) and enciphers the counter block
    // 0, 1, ..., 255; the block index starts at 0.
    void Init(uint32_t keyWord);
    // XORs count bytes in place with the key stream, enciphering the block again every 256 bytes.
    void Apply(uint8_t* bytes, int32_t count);
    void Reset() { m_index = 0; }
    const uint8_t* GetBlock() const { return m_block; }

private:
    void EncipherBlock();

    // The keyed Twofish context, kept as bytes so that the cipher library stays out of this
    // header; Ciphers.cpp checks that the library's context fits.
    static constexpr size_t kTwofishContextSize = 4256;
    alignas(8) unsigned char m_key[kTwofishContextSize]{};
    uint8_t m_block[256]{};
    int32_t m_index = 0;
};

class ReceiveXorKey {
public:
    // Key := MD5 of the 256-byte block; the index starts at 0.
    void Init(const uint8_t* block256);
    void Reset() { m_index = 0; }
    // XORs count bytes in place, continuing from where the previous call stopped.
    void Apply(uint8_t* bytes, int32_t count);
    const uint8_t* Key() const { return m_key; }
    uint32_t Index() const { return m_index; }

private:
    uint8_t m_key[16]{};
    uint32_t m_index = 0; // wraps at 2^32, a multiple of 16
};
