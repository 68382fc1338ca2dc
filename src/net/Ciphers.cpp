/*
 * Builds and runs the XOR ciphers of a connection, all keyed from one seed. The constants behind
 * them are read from the settings on first use and cached until ReloadCipherConstants. Init comes
 * before Apply, and each cipher keeps its position between calls, so bytes must pass through once
 * and in wire order. ReceiveXorKey hashes the block that StreamCipher::Init leaves, so the stream
 * cipher is set up first.
 */
#include "net/Ciphers.h"

#include "core/Report.h"
#include "platform/Platform.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include <nettle/md5.h>
#include <nettle/twofish.h>

namespace {

twofish_ctx* TwofishContext(unsigned char* storage)
{
    return reinterpret_cast<twofish_ctx*>(storage);
}

} // namespace

namespace {

std::optional<CipherConstants> g_constants;
uint32_t g_connectionSeed = 0;

uint32_t ReadConstant(const char* name, uint32_t fallback)
{
    std::optional<std::string> text = platform::ReadSettingValue(kCipherSettingsKey, name);
    if (!text || text->empty())
        return fallback;
    char* end = nullptr;
    // Base 0 also takes octal: "010" reads as 8. Trailing text, as in "12x", leaves end short of
    // the terminator, and "-1" wraps to 2^64 - 1, so the check below refuses both.
    unsigned long long value = std::strtoull(text->c_str(), &end, 0);
    if (end == nullptr || *end != '\0' || value > 0xFFFFFFFFull) {
        ReportError("cipher setting %s is not a 32-bit number; the built-in value stays", name);
        return fallback;
    }
    return static_cast<uint32_t>(value);
}

} // namespace

const CipherConstants& GetCipherConstants()
{
    if (!g_constants) {
        const CipherConstants& d = kDefaultCipherConstants;
        g_constants = CipherConstants{
            ReadConstant("A", d.a), ReadConstant("B", d.b), ReadConstant("C", d.c),
            ReadConstant("D", d.d), ReadConstant("E", d.e), ReadConstant("F", d.f),
            ReadConstant("G", d.g), ReadConstant("H", d.h),
        };
    }
    return *g_constants;
}

void ReloadCipherConstants()
{
    // This ends the object behind references from GetCipherConstants, so keep none across a
    // reload.
    g_constants.reset();
}

uint32_t GetConnectionSeed()
{
    return g_connectionSeed;
}

void SetConnectionSeed(uint32_t seed)
{
    g_connectionSeed = seed;
}

uint32_t GetLocalAddress()
{
    char name[256] = {};
    if (gethostname(name, sizeof(name) - 1) != 0)
        return 0;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* list = nullptr;
    if (getaddrinfo(name, nullptr, &hints, &list) != 0 || list == nullptr)
        return 0;
    uint32_t address = ntohl(reinterpret_cast<const sockaddr_in*>(list->ai_addr)->sin_addr.s_addr);
    freeaddrinfo(list);
    return address;
}

void LoginCipher::Init(uint32_t seed, const CipherConstants& k)
{
    // With the built-in constants and seed 0x7F000001, the low half is 0x0001 ^ 0xA5FD = 0xA5FC
    // and the high half 0xFFFE ^ 0xC3E1 = 0x3C1F; R2 becomes 0x1EC8004A.
    m_r1 = ((seed ^ k.a) & 0xFFFFu) | ((~seed ^ k.b) << 16);
    m_r2 = ((~seed ^ k.c) & 0xFFFF0000u) | ((seed ^ k.d) >> 16);
}

void LoginCipher::Apply(uint8_t* bytes, int32_t count, const CipherConstants& k)
{
    uint32_t r1 = m_r1, r2 = m_r2;
    for (int32_t i = 0; i < count; ++i) {
        bytes[i] ^= static_cast<uint8_t>(r1);
        // Both new values come from the old pair, so neither register is replaced early. R1 shifts
        // once, taking R2's low bit on top; R2 shifts twice, taking R1's old low bit each time.
        uint32_t nextR1 = ((r1 >> 1) | (r2 << 31)) ^ k.e;
        uint32_t nextR2 = (((((r2 >> 1) | (r1 << 31)) ^ k.f) >> 1) | (r1 << 31)) ^ k.g;
        r1 = nextR1;
        r2 = nextR2;
    }
    m_r1 = r1;
    m_r2 = r2;
}

uint32_t StreamCipher::KeyWord(uint32_t seed, bool gameServerKey, const CipherConstants& k)
{
    // Init stores the word lowest byte first, so reversing restores the order sent: 0x7F000001
    // becomes 0x0100007F, stored as 7F 00 00 01.
    uint32_t reversed = __builtin_bswap32(seed);
    return gameServerKey ? reversed : reversed ^ k.h;
}

// Both numbers repeat the size and alignment of m_key in the header; change them together.
static_assert(sizeof(twofish_ctx) <= 4256 && alignof(twofish_ctx) <= 8,
              "the Twofish context must fit its storage");

void StreamCipher::Init(uint32_t keyWord)
{
    uint8_t key[16];
    for (int i = 0; i < 4; ++i) {
        key[4 * i] = static_cast<uint8_t>(keyWord);
        key[4 * i + 1] = static_cast<uint8_t>(keyWord >> 8);
        key[4 * i + 2] = static_cast<uint8_t>(keyWord >> 16);
        key[4 * i + 3] = static_cast<uint8_t>(keyWord >> 24);
    }
    twofish128_set_key(TwofishContext(m_key), key);
    for (int i = 0; i < 256; ++i)
        m_block[i] = static_cast<uint8_t>(i);
    EncipherBlock();
    m_index = 0;
}

void StreamCipher::EncipherBlock()
{
    // Working in place feeds each output back as the next input; 256 bytes are 16 whole Twofish
    // blocks.
    twofish_encrypt(TwofishContext(m_key), sizeof(m_block), m_block, m_block);
}

void StreamCipher::Apply(uint8_t* bytes, int32_t count)
{
    for (int32_t i = 0; i < count; ++i) {
        if (m_index >= 256) {
            EncipherBlock();
            m_index = 0;
        }
        bytes[i] ^= m_block[m_index++];
    }
}

void ReceiveXorKey::Init(const uint8_t* block256)
{
    md5_ctx ctx;
    md5_init(&ctx);
    md5_update(&ctx, 256, block256);
    md5_digest(&ctx, sizeof(m_key), m_key);
    m_index = 0;
}

void ReceiveXorKey::Apply(uint8_t* bytes, int32_t count)
{
    const uint32_t index = m_index;
    // The key turned to start where this call starts: every 16 bytes then take it whole, two
    // words at a time, instead of one indexed byte each.
    uint8_t turned[16];
    // With index 5, turned[0] is m_key[5] and turned[11] is m_key[0].
    for (uint32_t k = 0; k < 16; ++k)
        turned[k] = m_key[(index + k) & 15];
    uint64_t low, high;
    std::memcpy(&low, turned, 8);
    std::memcpy(&high, turned + 8, 8);
    int32_t i = 0;
    for (; i + 16 <= count; i += 16) {
        uint64_t a, b;
        std::memcpy(&a, bytes + i, 8);
        std::memcpy(&b, bytes + i + 8, 8);
        a ^= low;
        b ^= high;
        std::memcpy(bytes + i, &a, 8);
        std::memcpy(bytes + i + 8, &b, 8);
    }
    for (; i < count; ++i)
        bytes[i] ^= turned[i & 15];
    m_index = index + static_cast<uint32_t>(count);
}
