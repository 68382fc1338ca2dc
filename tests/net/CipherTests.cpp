/*
 * Checks the client's login cipher, game stream cipher and receive mask from two sides: round
 * trips against the test peer's ServerCiphers, and direct comparison with Twofish and MD5 from
 * nettle. A seed becomes a key word, the key word sets up a StreamCipher, and that cipher's first
 * block is hashed into the receive mask, so the setup calls must run in that order. Each object
 * keeps its position between Apply calls, so bytes must be passed in stream order. The cipher
 * constants are shared by the whole process, and the last test puts them back after changing them.
 */
#include "net/Ciphers.h"

#include "fixtures/TempDir.h"
#include "peer/WireCodec.h"
#include "platform/Platform.h"

#include <gtest/gtest.h>

#include <nettle/md5.h>
#include <nettle/twofish.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <vector>

namespace {

// The step of 7 is odd, so the low byte takes all 256 values before the pattern repeats.
std::vector<uint8_t> Counting(size_t count)
{
    std::vector<uint8_t> bytes(count);
    for (size_t i = 0; i < count; ++i)
        bytes[i] = static_cast<uint8_t>(i * 7 + 1);
    return bytes;
}

TEST(LoginCipher, ServerDeciphersWhatTheClientEnciphered)
{
    for (uint32_t seed : {0u, 0x7F000001u, 0xDEADBEEFu, 0xFFFFFFFFu}) {
        LoginCipher client;
        client.Init(seed);
        std::vector<uint8_t> plain = Counting(1000), wire = plain;
        // In two pieces: the registers carry over between packets.
        client.Apply(wire.data(), 333);
        client.Apply(wire.data() + 333, 667);
        // Without this check, two ciphers that both left the data alone would pass the round trip.
        EXPECT_NE(wire, plain);

        peer::ServerCiphers server;
        server.Begin(seed, false);
        server.DecipherLogin(wire.data(), wire.size());
        EXPECT_EQ(wire, plain) << std::hex << seed;
    }
}

TEST(LoginCipher, RegistersFollowTheSetUpFormula)
{
    // With this seed both halves of each register come out equal. For R1, 0xA987 ^ 0x5555 and
    // 0x5678 ^ 0xAAAA are both 0xFCD2, giving 0xFCD2FCD2; R2 is 0x21072107.
    const CipherConstants k = {0x0000AAAA, 0x00005555, 0xCCCC0000, 0x33330000, 0, 0, 0, 0};
    LoginCipher cipher;
    cipher.Init(0x12345678, k);
    EXPECT_EQ(cipher.R1(), (((~0x12345678u) ^ 0x5555u) << 16) | ((0x12345678u ^ 0xAAAAu) & 0xFFFF));
    EXPECT_EQ(cipher.R2(), (((~0x12345678u) ^ 0xCCCC0000u) & 0xFFFF0000u) | ((0x12345678u ^ 0x33330000u) >> 16));
}

TEST(StreamCipher, BlockIsTheCounterBlockUnderTwofishWithTheKeyWordFourTimes)
{
    StreamCipher cipher;
    cipher.Init(0x04030201);
    // Key bytes 01 02 03 04 repeated; the first 16 bytes of the block are 00..0F enciphered.
    const uint8_t key[16] = {1, 2, 3, 4, 1, 2, 3, 4, 1, 2, 3, 4, 1, 2, 3, 4};
    twofish_ctx ctx;
    twofish128_set_key(&ctx, key);
    uint8_t expected[16];
    uint8_t counter[16];
    for (int i = 0; i < 16; ++i)
        counter[i] = static_cast<uint8_t>(i);
    twofish_encrypt(&ctx, 16, expected, counter);
    EXPECT_EQ(std::vector<uint8_t>(cipher.GetBlock(), cipher.GetBlock() + 16),
              std::vector<uint8_t>(expected, expected + 16));
    // The seed's bytes are reversed, so the key, laid out low byte first, starts with the seed's
    // high byte. With false the word is also XORed with constant h.
    EXPECT_EQ(StreamCipher::KeyWord(0x01020304, true), 0x04030201u);
    EXPECT_EQ(StreamCipher::KeyWord(0x01020304, false), 0x04030201u ^ GetCipherConstants().h);
}

TEST(StreamCipher, StreamCrossesTheBlockBoundaryAndMatchesTheServer)
{
    StreamCipher cipher;
    cipher.Init(StreamCipher::KeyWord(0xC0A80102, true));
    // Copied before any Apply, so the checks below still have the initial 256 bytes once the
    // stream has moved on.
    std::vector<uint8_t> first(cipher.GetBlock(), cipher.GetBlock() + 256);

    std::vector<uint8_t> plain = Counting(700), wire = plain;
    // Pieces that end just before, at and after the 256-byte boundary.
    cipher.Apply(wire.data(), 255);
    cipher.Apply(wire.data() + 255, 1);
    cipher.Apply(wire.data() + 256, 1);
    // 255 + 1 + 1 + 443 = 700. This last piece also crosses the boundary at byte 512 inside a
    // single call.
    cipher.Apply(wire.data() + 257, 443);

    EXPECT_EQ(wire[0], plain[0] ^ first[0]);
    EXPECT_EQ(wire[255], plain[255] ^ first[255]);
    // The 257th byte uses byte 0 of the block enciphered twice.
    const uint8_t key[16] = {0xC0, 0xA8, 1, 2, 0xC0, 0xA8, 1, 2, 0xC0, 0xA8, 1, 2, 0xC0, 0xA8, 1, 2};
    twofish_ctx ctx;
    twofish128_set_key(&ctx, key);
    uint8_t second[256];
    twofish_encrypt(&ctx, 256, second, first.data());
    EXPECT_EQ(wire[256], plain[256] ^ second[0]);

    peer::ServerCiphers server;
    server.Begin(0xC0A80102, true);
    // One call over all 700 bytes must undo what the client did in four pieces.
    server.DecipherGame(wire.data(), wire.size());
    EXPECT_EQ(wire, plain);
}

TEST(ReceiveXorKey, IsTheMd5OfTheFirstBlockAndRunsOnAcrossCalls)
{
    StreamCipher cipher;
    cipher.Init(StreamCipher::KeyWord(0x0A000001, false));
    ReceiveXorKey mask;
    mask.Init(cipher.GetBlock());

    md5_ctx md5;
    md5_init(&md5);
    md5_update(&md5, 256, cipher.GetBlock());
    uint8_t digest[16];
    md5_digest(&md5, 16, digest);
    EXPECT_EQ(std::vector<uint8_t>(mask.Key(), mask.Key() + 16), std::vector<uint8_t>(digest, digest + 16));

    // The server masks 40 bytes at once; the client unmasks them in chunks of 7, 1 and 32.
    peer::ServerCiphers server;
    // The flag must match the one given to KeyWord above, or the two ends derive different masks.
    server.Begin(0x0A000001, false);
    std::vector<uint8_t> plain = Counting(40), wire = plain;
    server.MaskOutgoing(wire.data(), wire.size());
    mask.Apply(wire.data(), 7);
    mask.Apply(wire.data() + 7, 1);
    EXPECT_EQ(mask.Index(), 8u);
    mask.Apply(wire.data() + 8, 32);
    EXPECT_EQ(wire, plain);
}

TEST(ReceiveXorKey, UnmasksAnyRunOfChunksStartingAnywhereInTheCycle)
{
    // Runs of whole 16-byte cycles go wordwise from wherever the previous call stopped: chunks
    // shorter than a cycle, exactly one, spanning several with a tail, and empty ones.
    peer::ServerCiphers server;
    server.Begin(0x0A000002, false);
    std::vector<uint8_t> plain(4096), wire;
    // The shifted term makes each 256-byte stretch differ from the one before: byte 0 is 0 and
    // byte 256 is 2.
    for (size_t i = 0; i < plain.size(); ++i)
        plain[i] = static_cast<uint8_t>(i * 131 + (i >> 7));
    wire = plain;
    server.MaskOutgoing(wire.data(), wire.size());

    StreamCipher cipher;
    cipher.Init(StreamCipher::KeyWord(0x0A000002, false));
    ReceiveXorKey mask;
    mask.Init(cipher.GetBlock());
    // One pass is 1,481 bytes, 9 more than a multiple of 16, so the three passes start at key
    // offsets 0, 9 and 2. The final 1000 is cut to 662.
    const int32_t chunks[] = {3, 16, 0, 33, 1, 15, 47, 64, 5, 255, 16, 17, 1000, 9};
    size_t at = 0;
    for (size_t k = 0; at < wire.size(); ++k) {
        const auto n = static_cast<int32_t>(std::min<size_t>(chunks[k % std::size(chunks)], wire.size() - at));
        mask.Apply(wire.data() + at, n);
        at += static_cast<size_t>(n);
        // Index counts every byte since Init and is not reduced to the 16-byte cycle.
        ASSERT_EQ(mask.Index(), at);
    }
    EXPECT_EQ(wire, plain);
}

TEST(ReceiveXorKey, KnownAnswerForTheDefaultConstantsPinsTheProtocol)
{
    // Seed 127.0.0.1 on a login connection with the built-in constants. Servers are configured
    // with this answer; a change of key order, byte order or constants shows here even when the
    // client and the test peer change together.
    StreamCipher cipher;
    // Passing the defaults explicitly keeps the answer independent of any settings loaded in the
    // process.
    cipher.Init(StreamCipher::KeyWord(0x7F000001, false, kDefaultCipherConstants));
    ReceiveXorKey mask;
    mask.Init(cipher.GetBlock());
    char hex[33] = {};
    for (int i = 0; i < 16; ++i)
        std::snprintf(hex + 2 * i, 3, "%02x", mask.Key()[i]);
    EXPECT_STREQ(hex, "7aa3da77fc5f1c560b51c30a26cf82f0");
}

TEST(CipherConstants, SettingsReplaceTheBuiltInValues)
{
    fixtures::TempDir dir;
    std::string file = (dir / "settings.ini").string();
    setenv("VELMORA_SETTINGS_FILE", file.c_str(), 1);
    ASSERT_TRUE(platform::WriteSettingValue(kCipherSettingsKey, "E", "0x0BADF00D"));
    ASSERT_TRUE(platform::WriteSettingValue(kCipherSettingsKey, "H", "12345"));
    ASSERT_TRUE(platform::WriteSettingValue(kCipherSettingsKey, "A", "not a number"));
    // Written settings take effect only on a reload.
    ReloadCipherConstants();
    CipherConstants k = GetCipherConstants();
    unsetenv("VELMORA_SETTINGS_FILE");
    // Reloading with the variable unset keeps the test values out of later tests, whose key words
    // use constant h.
    ReloadCipherConstants();

    EXPECT_EQ(k.e, 0x0BADF00Du);
    EXPECT_EQ(k.h, 12345u);
    // Text that isn't a number leaves the built-in value, as does a setting that was not written,
    // like g.
    EXPECT_EQ(k.a, kDefaultCipherConstants.a);
    EXPECT_EQ(k.g, kDefaultCipherConstants.g);
}

} // namespace
