// Framing, holding and dispatching on a connection fed through the receive seam (no reads).
#include "core/Report.h"
#include "net/Dispatcher.h"
#include "net/GameConnection.h"
#include "net/Packet.h"
#include "peer/WireCodec.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <sys/socket.h>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Shared by the tests below and emptied in SetUp. Each entry is an owned copy of one packet as its
// handler saw it, in dispatch order.
std::vector<Bytes> g_handled;

void Record(std::span<const uint8_t> packet)
{
    // A span does not own its bytes, so the packet is copied to stay comparable after the handler
    // returns.
    g_handled.emplace_back(packet.begin(), packet.end());
}

class CountingConnection : public GameConnection {
public:
    // Counts the losses instead of acting on them, so a test can demand exactly one, or none.
    void OnConnectionLost(const char*) override { ++losses; }
    int losses = 0;
};

// Given to both the connection and m_ciphers; the two ends must start from the same seed or the
// masked bytes would not match.
constexpr uint32_t kSeed = 0x01020304;

// Packets as the server sends them (length fields big-endian).
const Bytes kKeepAlive = {0x73, 0x00};
// The length 0x0008 counts the whole packet: one id byte, two length bytes, four letters and the
// NUL.
const Bytes kSpeech = {0x1C, 0x00, 0x08, 'a', 'b', 'c', 'd', 0};
const Bytes kResync = {0x22, 0x05, 0x00};
// The smallest variable packet: its length of 3 covers just the id and the length field.
const Bytes kShortVar = {0xA8, 0x00, 0x03};

// Gives the form in which handlers receive a packet. Only a variable packet's length field is
// turned round; fixed packets such as kResync come back unchanged, so mixed lists can go through
// here.
Bytes HostOrder(Bytes packet)
{
    SwapPacketLengthField(packet.data());
    return packet;
}

class ReceivePathTest : public testing::Test {
protected:
    // The order matters in that handlers left by an earlier test are cleared before Record is
    // registered. 0x33 and 0x4F get no handler here, which the pause and missing-handler tests
    // build on.
    void SetUp() override
    {
        g_handled.clear();
        ClearPacketHandlers();
        for (PacketId id : {PacketId::WorldItem, PacketId::LoginConfirm, PacketId::AsciiSpeech, PacketId::MoveAccept,
                            PacketId::KeepAlive, PacketId::ServerList, PacketId::GeneralInfo})
            SetPacketHandler(id, Record);
        int pair[2];
        // A real socket pair gives the connection a valid handle to own and close, although the
        // tests put their bytes in through AppendReceived.
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
        m_other = pair[1];
        m_connection->AdoptHandle(pair[0], true, kSeed);
        m_ciphers.Begin(kSeed, false);
        // Handlers in later tests find the connection through GetMainConnection, and the
        // background test depends on undoing this.
        SetMainConnection(m_connection.get());
    }
    void TearDown() override
    {
        // The global pointer is cleared while the connection still exists; m_connection is
        // destroyed only after TearDown.
        SetMainConnection(nullptr);
        ClearPacketHandlers();
        ::close(m_other);
    }

    // Call this before Wire, which picks the plain or the coded form from the connection's mode at
    // that moment.
    void SetGameMode() { m_connection->SetGameMode(true); }

    // The wire form of packets: plain in login mode; coded and masked, one message each, in game mode.
    Bytes Wire(const std::vector<Bytes>& packets)
    {
        Bytes out;
        for (const Bytes& p : packets) {
            if (m_connection->IsGameMode()) {
                // Each packet is coded as a message of its own and then masked. The cipher state
                // runs on from call to call, so feed the results once and in the order they were
                // built.
                Bytes coded = peer::HuffmanEncodeMessage(p);
                m_ciphers.MaskOutgoing(coded.data(), coded.size());
                out.insert(out.end(), coded.begin(), coded.end());
            } else {
                out.insert(out.end(), p.begin(), p.end());
            }
        }
        return out;
    }

    // Feeds bytes in pieces ending at the given cut points, framing after each piece.
    void Feed(const Bytes& bytes, const std::vector<size_t>& cuts = {})
    {
        size_t from = 0;
        // The end of the data is added as a last cut, so no cuts means one piece. Ten bytes with
        // cuts {3} arrive as bytes 0-2 and then 3-9. Cuts must ascend.
        std::vector<size_t> ends = cuts;
        ends.push_back(bytes.size());
        for (size_t end : ends) {
            end = std::min(end, bytes.size());
            // Passes over a cut at 0, a repeated cut, or one that clamping has moved onto the end
            // already reached. Empty input therefore feeds nothing.
            if (end <= from)
                continue;
            // A failed ASSERT leaves only Feed, not the calling test, whose own checks still run.
            ASSERT_TRUE(m_connection->AppendReceived(bytes.data() + from, static_cast<int32_t>(end - from)));
            m_connection->SplitPackets();
            from = end;
        }
    }

    std::unique_ptr<CountingConnection> m_connection = std::make_unique<CountingConnection>();
    // Plays the server's side of the encryption, so that the connection can unmask what Wire
    // builds.
    peer::ServerCiphers m_ciphers;
    int m_other = -1;
};

struct SplitCase {
    const char* name;
    bool gameMode;
    std::vector<size_t> cuts; // empty: whole; {SIZE_MAX}: byte by byte
};

class FramingTest : public ReceivePathTest, public testing::WithParamInterface<SplitCase> {};

TEST_P(FramingTest, PacketsArriveOnceInOrderWhereverTheReadsEnd)
{
    const SplitCase& c = GetParam();
    if (c.gameMode)
        SetGameMode();
    // In login mode this is 16 bytes: the keep-alive at 0-1, speech at 2-9, resync at 10-12 and
    // the short packet at 13-15.
    const Bytes wire = Wire({kKeepAlive, kSpeech, kResync, kShortVar});
    std::vector<size_t> cuts = c.cuts;
    // The marker must be replaced by real cuts at 1 to size - 1. Left in place, Feed would clamp
    // it to the end and deliver everything in one piece.
    if (cuts == std::vector<size_t>{SIZE_MAX}) {
        cuts.clear();
        for (size_t i = 1; i < wire.size(); ++i)
            cuts.push_back(i);
    }
    Feed(wire, cuts);
    EXPECT_EQ(g_handled, (std::vector<Bytes>{kKeepAlive, HostOrder(kSpeech), kResync, HostOrder(kShortVar)}));
    // Nothing may be left over: neither buffered bytes nor a remembered message end.
    EXPECT_EQ(m_connection->ReceiveLength(), 0);
    EXPECT_EQ(m_connection->MessageEnd(), 0);
    EXPECT_EQ(m_connection->losses, 0);
}

// The login cuts aim at the speech packet that starts at offset 2: 3 falls after its id, 4 between
// its two length bytes, and 9 before its closing NUL.
INSTANTIATE_TEST_SUITE_P(
    Cuts, FramingTest,
    testing::Values(SplitCase{"LoginWhole", false, {}}, SplitCase{"LoginAfterId", false, {3}},
                    SplitCase{"LoginInsideLength", false, {4}}, SplitCase{"LoginBeforeLastByte", false, {9}},
                    SplitCase{"LoginByteByByte", false, {SIZE_MAX}}, SplitCase{"GameWhole", true, {}},
                    SplitCase{"GameFirstByte", true, {1}}, SplitCase{"GameInsideMessages", true, {2, 5, 7}},
                    SplitCase{"GameByteByByte", true, {SIZE_MAX}}),
    [](const testing::TestParamInfo<SplitCase>& info) { return std::string(info.param.name); });

TEST_F(ReceivePathTest, AByteAboveTheTableIsConsumedAloneInLoginMode)
{
    // 0xE5 lies past the last table id, 0xDC, and so has length one. The keep-alive right behind
    // it must still be framed, and the odd byte is still counted.
    Feed({0xE5, 0x73, 0x00});
    EXPECT_EQ(g_handled, (std::vector<Bytes>{kKeepAlive}));
    EXPECT_EQ(m_connection->ReceiveStats().packets.PerId().at(0xE5).packets, 1u);
}

class PauseTest : public ReceivePathTest, public testing::WithParamInterface<bool> {};

TEST_P(PauseTest, HeldPacketsFollowTheResumeInOrderAndPausesReachNoHandler)
{
    if (GetParam())
        SetGameMode();
    // Both 0x33 0x01 and 0x33 0x02 pause. The second arrives during the pause and is not itself
    // held, so just the keep-alive and the speech make up the held count of 2.
    Feed(Wire({{0x33, 0x01}, kKeepAlive, {0x33, 0x02}, kSpeech}));
    EXPECT_TRUE(g_handled.empty());
    EXPECT_TRUE(m_connection->IsDispatchPaused());
    EXPECT_EQ(m_connection->HeldPacketCount(), 2);

    // The resync comes in the same read as the resume, yet must wait until the held packets have
    // been handed out.
    Feed(Wire({{0x33, 0x00}, kResync}));
    EXPECT_EQ(g_handled, (std::vector<Bytes>{kKeepAlive, HostOrder(kSpeech), kResync}));
    EXPECT_FALSE(m_connection->IsDispatchPaused());
    EXPECT_EQ(m_connection->HeldBytes(), 0);
    // Three 0x33 packets were fed, but the statistics are expected to show one.
    EXPECT_EQ(m_connection->ReceiveStats().packets.PerId().at(0x33).packets, 1u);
    EXPECT_EQ(m_connection->ReceiveLength(), 0);
    EXPECT_EQ(m_connection->DecodedLength(), 0);
}

INSTANTIATE_TEST_SUITE_P(Modes, PauseTest, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "Game" : "Login"; });

// A server flooding small valid packets: framing used to move the rest of the buffer down after
// every packet, a cost that grew with the square of what was buffered. Each byte now moves at
// most once per call, whatever the number of packets (pauses and resumes included).
TEST_F(ReceivePathTest, ALoginModeFloodMovesEachBufferedByteAtMostOnce)
{
    Bytes flood;
    size_t keepAlives = 0;
    while (flood.size() + 64 < static_cast<size_t>(ClientSocket::kReceiveBufferSize)) {
        // Each round of the outer loop adds 68 bytes and 31 keep-alives: thirty here, and one
        // inside the pause sequence below.
        for (int i = 0; i < 30; ++i, ++keepAlives)
            flood.insert(flood.end(), kKeepAlive.begin(), kKeepAlive.end());
        // A pause, a held keep-alive, a second pause and the resume, so that holding and releasing
        // also count towards the bytes moved.
        for (const Bytes& p : {Bytes{0x33, 0x01}, kKeepAlive, Bytes{0x33, 0x02}, Bytes{0x33, 0x00}}) {
            flood.insert(flood.end(), p.begin(), p.end());
            keepAlives += p == kKeepAlive ? 1 : 0;
        }
    }
    flood.push_back(0x1C); // the start of a packet that has not arrived yet

    Feed(flood);
    EXPECT_EQ(g_handled.size(), keepAlives);
    EXPECT_EQ(m_connection->ReceiveLength(), 1);
    // Must be read before the next Feed, because the bound compares the moves with this flood
    // alone.
    EXPECT_LE(m_connection->ReceiveBytesMoved(), flood.size());
    EXPECT_EQ(m_connection->losses, 0);

    // These seven bytes complete the lone 0x1C kept from the flood, giving kSpeech.
    Feed({0x00, 0x08, 'a', 'b', 'c', 'd', 0});
    EXPECT_EQ(g_handled.back(), HostOrder(kSpeech));
    EXPECT_EQ(m_connection->ReceiveLength(), 0);
}

TEST_F(ReceivePathTest, AResumeOutsideAPauseChangesNothing)
{
    Feed({0x33, 0x00, 0x73, 0x00});
    EXPECT_FALSE(m_connection->IsDispatchPaused());
    EXPECT_EQ(g_handled, (std::vector<Bytes>{kKeepAlive}));
}

struct MalformedCase {
    const char* name;
    bool gameMode;
    Bytes packet;
};

class MalformedTest : public ReceivePathTest, public testing::WithParamInterface<MalformedCase> {};

TEST_P(MalformedTest, EndsTheConnectionWithAReport)
{
    const MalformedCase& c = GetParam();
    if (c.gameMode)
        SetGameMode();
    // The keep-alive behind the bad packet is valid, so an empty g_handled shows that framing
    // stopped at the fault. All goes in as one piece, so nothing is appended after the close.
    Feed(Wire({c.packet, kKeepAlive}));
    EXPECT_TRUE(g_handled.empty());
    EXPECT_FALSE(m_connection->IsOpen());
    EXPECT_EQ(m_connection->losses, 1);
    EXPECT_NE(std::string(LastReportText()).find("connection closed"), std::string::npos);
}

// In login mode a packet with bytes missing just waits for more. In game mode the message's end is
// known, so a size that differs from the packet's length is an error: 0x73 is 2 bytes long but
// comes with 3, and the 0x1C claims 9 but has 4.
INSTANTIATE_TEST_SUITE_P(
    Cases, MalformedTest,
    testing::Values(MalformedCase{"LoginLengthBelowHeader", false, {0x1C, 0x00, 0x02}},
                    MalformedCase{"LoginLengthZero", false, {0xA8, 0x00, 0x00}},
                    MalformedCase{"GameLengthBelowHeader", true, {0x1C, 0x00, 0x01, 0x00}},
                    MalformedCase{"GameMessageLongerThanPacket", true, {0x73, 0x00, 0x00}},
                    MalformedCase{"GameMessageShorterThanPacket", true, {0x1C, 0x00, 0x09, 'a'}},
                    MalformedCase{"GameIdAboveTable", true, {0xE0, 0x01}}),
    [](const testing::TestParamInfo<MalformedCase>& info) { return std::string(info.param.name); });

TEST_F(ReceivePathTest, BackgroundConnectionInGameModeHandlesOnlyTheFilterList)
{
    SetMainConnection(nullptr); // this connection is now a background one
    const Bytes item = {0x1A, 0x00, 0x05, 0x01, 0x02};
    // 0x1B has a fixed length of 37, so it carries no length field and is compared without
    // HostOrder.
    const Bytes confirm(37, 0x00);
    Bytes login = confirm;
    login[0] = 0x1B;
    const Bytes general = {0xBF, 0x00, 0x05, 0x00, 0x01};

    Feed(Wire({item, login, general}));
    EXPECT_EQ(g_handled, (std::vector<Bytes>{HostOrder(item), login, HostOrder(general)}));

    g_handled.clear();
    SetGameMode();
    // The same three packets again: 0x1B and 0xBF are marked as background ids in the packet table
    // and get through, while 0x1A is dropped before it is counted.
    Feed(Wire({item, login, general}));
    EXPECT_EQ(g_handled, (std::vector<Bytes>{login, HostOrder(general)}));
    EXPECT_EQ(m_connection->ReceiveStats().packets.PerId().at(0x1A).packets, 1u); // only the login-mode one
}

TEST_F(ReceivePathTest, AnIdWithoutAHandlerIsCountedAndReported)
{
    // 0x4F is two bytes long in the table, so framing steps over it and its field to reach the
    // keep-alive, handler or not.
    Feed({0x4F, 0x07, 0x73, 0x00});
    EXPECT_EQ(g_handled, (std::vector<Bytes>{kKeepAlive}));
    EXPECT_EQ(m_connection->ReceiveStats().packets.PerId().at(0x4F).packets, 1u);
    EXPECT_TRUE(m_connection->IsOpen());
}

TEST_F(ReceivePathTest, ClientOnlyIdsBelow0x0BNeverReachAHandler)
{
    // Registering a handler for an id below 0x0B has no effect, as the null lookup shows; 0x0B is
    // the first id that takes one.
    SetPacketHandler(static_cast<PacketId>(0x0A), Record);
    SetPacketHandler(PacketId::Damage, Record);
    EXPECT_EQ(GetPacketHandler(0x0A), nullptr);
    const Bytes attack = {0x05, 0, 0, 0, 1};
    Bytes ten(11, 0); // 0x0A is 11 bytes long
    ten[0] = 0x0A;
    const Bytes damage = {0x0B, 0, 0, 0, 1, 0, 5};
    Bytes wire = attack;
    wire.insert(wire.end(), ten.begin(), ten.end());
    wire.insert(wire.end(), damage.begin(), damage.end());
    Feed(wire);
    EXPECT_EQ(g_handled, (std::vector<Bytes>{damage}));
    // The refused id is still framed by its length and counted; only the dispatch is left out.
    EXPECT_EQ(m_connection->ReceiveStats().packets.PerId().at(0x0A).packets, 1u);
}

// 0xBF as the server sends it: length big-endian, then the sub-command and its fields.
Bytes GeneralInfo(uint16_t subCommand, const Bytes& fields)
{
    // Five header bytes: id, two for the length, two for the sub-command. Twelve field bytes give
    // 17, sent as 0x00 0x11.
    const size_t length = 5 + fields.size();
    Bytes p = {0xBF, static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length),
               static_cast<uint8_t>(subCommand >> 8), static_cast<uint8_t>(subCommand)};
    p.insert(p.end(), fields.begin(), fields.end());
    return p;
}

// Holds what the sub-command handlers receive: the fields alone, without the five header bytes.
std::vector<Bytes> g_fields;
void RecordFields(std::span<const uint8_t> body) { g_fields.emplace_back(body.begin(), body.end()); }

class GeneralInfoTest : public ReceivePathTest {
protected:
    void SetUp() override
    {
        // The base SetUp has to come first: it clears all packet handlers and sets Record for
        // 0xBF, which RegisterNetPacketHandlers then replaces with the real sub-command dispatch.
        ReceivePathTest::SetUp();
        g_fields.clear();
        ClearGeneralInfoHandlers();
        RegisterNetPacketHandlers();
        SetGeneralInfoHandler(GeneralInfoCommand::LocalizedItemText, RecordFields);
    }
    void TearDown() override
    {
        ClearGeneralInfoHandlers();
        ReceivePathTest::TearDown();
    }
};

TEST_F(GeneralInfoTest, AKnownSubCommandReachesItsHandlerWithExactlyItsFields)
{
    SetGameMode();
    const Bytes fields = {0x40, 0, 0, 1, 0, 0x10, 0x05, 0x50, 0xFF, 0xFF, 0xFF, 0xFF};
    // The second packet has no fields at all; its handler is still called, with an empty span.
    Feed(Wire({GeneralInfo(0x10, fields), GeneralInfo(0x10, {}), kKeepAlive}));
    EXPECT_EQ(g_fields, (std::vector<Bytes>{fields, {}}));
    EXPECT_EQ(g_handled, (std::vector<Bytes>{kKeepAlive}));
    EXPECT_EQ(SkippedGeneralInfoCount(), 0);
}

TEST_F(GeneralInfoTest, AnUnknownSubCommandIsSkippedByItsLengthAndReportedOnce)
{
    // The unknown one's fields look like further packets: skipping by length must not read them.
    const Bytes lookAlike = {0x73, 0x00, 0x73, 0x00};
    // If skipping went past the header only, the two look-alike keep-alives would show up in
    // g_handled as well.
    Feed(Wire({GeneralInfo(0x77, lookAlike), kKeepAlive, GeneralInfo(0x10, {1, 2})}));
    EXPECT_EQ(g_handled, (std::vector<Bytes>{kKeepAlive}));
    EXPECT_EQ(g_fields, (std::vector<Bytes>{{1, 2}}));
    EXPECT_EQ(SkippedGeneralInfoCount(), 1);
    EXPECT_NE(std::string(LastReportText()).find("0x0077"), std::string::npos) << LastReportText();
    EXPECT_EQ(LastReportKind(), 21) << "a message, never an error";

    // Puts a known text in the last-report slot, so a repeated report about 0x0077 would overwrite
    // it and be noticed. The skip count still rises.
    ReportMessage("later");
    Feed(Wire({GeneralInfo(0x77, {}), kKeepAlive}));
    EXPECT_EQ(SkippedGeneralInfoCount(), 2);
    EXPECT_STREQ(LastReportText(), "later") << "the same sub-command is reported once";
    EXPECT_EQ(g_handled.size(), 2u);
    EXPECT_TRUE(m_connection->IsOpen());
}

TEST_F(GeneralInfoTest, APacketTooShortForItsSubCommandIsDroppedAndTheNextStillDispatches)
{
    // Both lengths, 4 and 3, are valid for framing, so the connection stays open. They are too
    // short for the two-byte sub-command, and such packets do not count as skipped.
    const Bytes oneByte = {0xBF, 0x00, 0x04, 0x00};
    const Bytes headerOnly = {0xBF, 0x00, 0x03};
    Feed(Wire({oneByte, headerOnly, kKeepAlive, GeneralInfo(0x10, {9})}));
    EXPECT_EQ(g_fields, (std::vector<Bytes>{{9}}));
    EXPECT_EQ(g_handled, (std::vector<Bytes>{kKeepAlive}));
    EXPECT_EQ(SkippedGeneralInfoCount(), 0);
    EXPECT_TRUE(m_connection->IsOpen());
}

TEST_F(ReceivePathTest, AHandlerThatClosesTheConnectionStopsFraming)
{
    // The handler closes the connection from inside the framing loop, which must then stop: the
    // second keep-alive and the speech are thrown away with the buffer.
    SetPacketHandler(PacketId::KeepAlive, [](std::span<const uint8_t> packet) {
        Record(packet);
        GetMainConnection()->Close();
    });
    Feed(Wire({kKeepAlive, kKeepAlive, kSpeech}));
    EXPECT_EQ(g_handled.size(), 1u);
    EXPECT_EQ(m_connection->ReceiveLength(), 0);
}

// Game-mode messages are decoded in runs ahead of their handlers: long runs, reads ending inside
// a message, and pauses that fall anywhere in a run must give the same packets in the same order.
TEST_F(ReceivePathTest, GameModeRunsOfMessagesDeliverInOrderWhereverReadsEndAndPausesFall)
{
    SetGameMode();
    const Bytes pause = {0x33, 0x01}, resume = {0x33, 0x00};
    const std::vector<Bytes> kinds = {kKeepAlive, kSpeech, kResync, kShortVar};
    for (uint32_t seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        g_handled.clear();
        // The standard fixes the output of mt19937 for a given seed, so a failing seed can be run
        // again with the same packets and cuts.
        std::mt19937 random(seed);
        std::vector<Bytes> sent, expected;
        while (sent.size() < 700) {
            if (random() % 40 == 0) {
                // A pause, a few held packets and the resume.
                sent.push_back(pause);
                // Holds zero to three packets, so a pause followed at once by its resume is
                // covered too. Pauses and resumes are never added to the expected list.
                for (uint32_t n = random() % 4; n > 0; --n) {
                    const Bytes& p = kinds[random() % kinds.size()];
                    sent.push_back(p);
                    expected.push_back(HostOrder(p));
                }
                sent.push_back(resume);
                continue;
            }
            const Bytes& p = kinds[random() % kinds.size()];
            sent.push_back(p);
            expected.push_back(HostOrder(p));
        }
        const Bytes wire = Wire(sent);
        std::vector<size_t> cuts;
        // Pieces are 1 to 600 bytes long. The first cut is 0, which Feed passes over.
        for (size_t at = 0; at < wire.size(); at += 1 + random() % 600)
            cuts.push_back(at);
        Feed(wire, cuts);
        EXPECT_EQ(g_handled, expected);
        EXPECT_FALSE(m_connection->IsDispatchPaused());
        EXPECT_EQ(m_connection->ReceiveLength(), 0);
        // The next seed continues on the same connection and cipher stream, so both buffers must
        // be empty here.
        EXPECT_EQ(m_connection->DecodedLength(), 0);
        EXPECT_EQ(m_connection->losses, 0);
    }
}

TEST_F(ReceivePathTest, AHandlerThatReopensTheConnectionLeavesTheRestOfTheReadBehind)
{
    SetGameMode();
    // Static, because a handler without captures can still reach it. -1 means not yet reopened,
    // and keeps a later keep-alive from reopening again.
    static int s_reopened = -1;
    SetPacketHandler(PacketId::KeepAlive, [](std::span<const uint8_t> packet) {
        Record(packet);
        if (s_reopened >= 0)
            return;
        int pair[2];
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
        s_reopened = pair[1];
        GameConnection* connection = GetMainConnection();
        // Adopts a new handle while framing is still working on the old read. The three messages
        // behind the first keep-alive belong to the old stream and must not be delivered.
        connection->AdoptHandle(pair[0], true, kSeed);
        connection->SetGameMode(true);
    });
    Feed(Wire({kKeepAlive, kSpeech, kKeepAlive, kResync}));
    EXPECT_EQ(g_handled, (std::vector<Bytes>{kKeepAlive}));
    EXPECT_EQ(m_connection->ReceiveLength(), 0);

    // The new connection's stream starts afresh.
    m_ciphers.Begin(kSeed, false);
    // Contains no keep-alive, so the reopening handler stays out of this second half.
    Feed(Wire({kSpeech, kResync}));
    EXPECT_EQ(g_handled, (std::vector<Bytes>{kKeepAlive, HostOrder(kSpeech), kResync}));
    ::close(s_reopened);
    // The variable outlives the test, so it is reset for a repeated run in the same process.
    s_reopened = -1;
}

} // namespace
