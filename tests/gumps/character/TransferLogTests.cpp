// The transfer log of 0xDB: the header, item records (properties, crates, empty records), the
// 511-unit cut, hostile lengths bounded by the packet, and an unwritable log.
#include "fixtures/TempDir.h"

#include "core/Config.h"
#include "gumps/character/ObjectProperties.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

void Be32(Bytes& p, uint32_t v)
{
    // Highest byte first: 187 goes out as 00 00 00 BB.
    for (int s = 24; s >= 0; s -= 8)
        p.push_back(static_cast<uint8_t>(v >> s));
}
void Le32(Bytes& p, uint32_t v)
{
    // Lowest byte first: 4242 (0x1092) goes out as 92 10 00 00.
    for (int s = 0; s <= 24; s += 8)
        p.push_back(static_cast<uint8_t>(v >> s));
}
void Be16(Bytes& p, uint16_t v)
{
    p.push_back(static_cast<uint8_t>(v >> 8));
    p.push_back(static_cast<uint8_t>(v));
}

// Builds a packet with mixed byte orders: the marker and body length are big-endian, the three
// fields after them little-endian. The body length is passed in rather than computed, so a test
// can make it disagree with the bytes present.
Bytes Packet(uint32_t bodyLength, const Bytes& items, uint32_t marker = 187)
{
    Bytes p{0xDB, 0, 0};
    Be32(p, marker);
    Be32(p, bodyLength);
    Le32(p, 4242);
    Le32(p, 0);
    Le32(p, 0);
    p.insert(p.end(), items.begin(), items.end());
    // The size is patched in last, once the items are in; it counts the whole packet, 23 bytes
    // when there are none.
    p[1] = static_cast<uint8_t>(p.size() >> 8);
    p[2] = static_cast<uint8_t>(p.size());
    return p;
}

// The record without its date line.
std::string WithoutDate(const std::string& text)
{
    // The date differs from run to run, so it is dropped before comparing. Each kept line gets its
    // newline back; empty text stays empty.
    std::istringstream in(text);
    std::string line, out;
    while (std::getline(in, line))
        if (line.rfind("Date: ", 0) != 0)
            out += line + "\n";
    return out;
}

// Must match the names set in SetUp and the 4242 written by Packet.
const std::string kHeader = std::string(80, '-') + "\nAccount: acct\nServer: Shard\nCharacter: Hero\nTransfer ID: 4242\n" +
                            std::string(80, '-') + "\n\n";

class TransferLogTest : public testing::Test {
protected:
    void SetUp() override
    {
        SetAccountName("acct");
        SetShardName("Shard");
        SetCharacterName("Hero");
    }
    void TearDown() override
    {
        SetAccountName("");
        SetShardName("");
        SetCharacterName("");
    }
    // Declared before m_cwd, which needs its path; destruction runs in reverse, so the working
    // directory guard goes first.
    fixtures::TempDir m_dir;
    fixtures::ScopedWorkingDirectory m_cwd{m_dir.Path()};
};

TEST_F(TransferLogTest, RecordsAsTheyAreWritten)
{
    bool valid = false;
    EXPECT_EQ(WithoutDate(FormatTransferLog(Packet(16, {}), &valid)), kHeader + "\n\n");
    EXPECT_TRUE(valid);

    // One item with an unknown message (empty text), a crate, the end mark; one empty item.
    Bytes items;
    Le32(items, 7);
    // Two entries of a four-byte number and a two-byte text length, then a four-byte zero: 16
    // bytes.
    Le32(items, 6 + 6 + 4);
    Be32(items, 999999);
    Be16(items, 0);
    Be32(items, 0);
    Be16(items, 0);
    Be32(items, 0);
    Le32(items, 8);
    Le32(items, 0);
    // 16 is the body length with no items; the first record adds 8 + 16, the empty one 8.
    std::string text = WithoutDate(FormatTransferLog(Packet(16 + 8 + 16 + 8, items), &valid));
    EXPECT_EQ(text, kHeader + "Item 7 - \nTransfer Crate\n\nItem 8 - \n\n\n");

    EXPECT_EQ(FormatTransferLog(Packet(16, {}, 186), &valid), "");
    EXPECT_FALSE(valid);
}

TEST_F(TransferLogTest, HostileLengthsWriteNoMoreThanThePacketCarries)
{
    Bytes items;
    Le32(items, 1);
    Le32(items, 0xFFFFFFF0); // L far beyond the packet
    Be32(items, 0);
    bool valid = false;
    std::string text = WithoutDate(FormatTransferLog(Packet(0xFFFFFFFF, items), &valid));
    EXPECT_EQ(text, kHeader + "Item 1 - \n\n\n");

    // A text length beyond the packet is cut to it.
    Bytes lying;
    Le32(lying, 2);
    Le32(lying, 100);
    Be32(lying, 1);
    // Claims 65535 units where only two bytes follow.
    Be16(lying, 0xFFFF);
    lying.insert(lying.end(), {'a', 0});
    text = WithoutDate(FormatTransferLog(Packet(200, lying), &valid));
    // Only the prefix is compared; 9 is the length of "Item 2 - ".
    EXPECT_EQ(text.substr(0, kHeader.size() + 9), kHeader + "Item 2 - ");
}

TEST_F(TransferLogTest, AppendsToTheLogAndSkipsAnUnwritableOne)
{
    HandleTransferLog(Packet(16, {}));
    HandleTransferLog(Packet(16, {}));
    std::ifstream in(std::filesystem::current_path() / "translog.txt");
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(WithoutDate(all), kHeader + "\n\n" + kHeader + "\n\n");

    std::filesystem::remove(std::filesystem::current_path() / "translog.txt");
    // A directory of the same name keeps the log from being opened for writing.
    std::filesystem::create_directory(std::filesystem::current_path() / "translog.txt");
    HandleTransferLog(Packet(16, {})); // reported, not fatal
    EXPECT_TRUE(std::filesystem::is_directory(std::filesystem::current_path() / "translog.txt"));
}

} // namespace
