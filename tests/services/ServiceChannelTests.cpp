// The service channel: records framed off a real loopback socket (runs of NUL units, cuts inside
// a code unit, a record filling the buffer, an oversized one), queueing limits and a peer that
// stops reading; the record protocol's commands and the bytes of each outgoing command.
#include "fixtures/DemoShardTest.h"

#include "peer/ServicePeer.h"
#include "services/GMChatGump.h"
#include "services/MessengerWindow.h"
#include "services/ServiceSocket.h"
#include "services/WebPageWindow.h"
#include "ui/GumpManager.h"
#include "ui/WindowServices.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Records = std::vector<std::u16string>;

struct RecordingSink final : ServiceRecordSink {
    void OnServiceRecord(std::u16string_view record) override { records.emplace_back(record); }
    Records records;
};

struct RecordingText final : TextOutput {
    void SystemText(int32_t hue, int32_t font, const char* text) override
    {
        lines.push_back(std::u16string(text, text + std::char_traits<char>::length(text)));
        hues.push_back(hue * 100 + font);
    }
    void SystemBark(int32_t hue, int32_t font, std::u16string_view text) override
    {
        lines.emplace_back(text);
        hues.push_back(hue * 100 + font);
    }
    Records lines;
    std::vector<int32_t> hues;
};

// A connected non-blocking descriptor to the peer's port.
int ConnectTo(uint16_t port)
{
    int handle = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    if (handle < 0 || ::connect(handle, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        return -1;
    ::fcntl(handle, F_SETFL, ::fcntl(handle, F_GETFL) | O_NONBLOCK);
    return handle;
}

// The records waiting in a socket's send buffer.
Records QueuedRecords(const CGMSSock& socket)
{
    Records out;
    std::u16string current;
    const uint8_t* bytes = socket.SendBytes();
    for (int32_t i = 0; i + 1 < socket.QueuedBytes(); i += 2) {
        char16_t unit = static_cast<char16_t>(bytes[i] | bytes[i + 1] << 8);
        if (unit == 0) {
            out.push_back(current);
            current.clear();
        } else {
            current.push_back(unit);
        }
    }
    return out;
}

class ServiceFramingTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_peer.IsListening());
        m_socket = std::make_unique<CGMSSock>();
        int handle = ConnectTo(m_peer.Port());
        ASSERT_GE(handle, 0);
        m_socket->AdoptHandle(handle);
        ASSERT_TRUE(PumpUntil([this] { return m_peer.HasClient(); }));
        SetServiceRecordSink(&m_sink);
    }
    void TearDown() override { SetServiceRecordSink(nullptr); }

    bool PumpUntil(const std::function<bool()>& done, int passes = 400)
    {
        for (int i = 0; i < passes; ++i) {
            if (done())
                return true;
            m_peer.Poll(1);
            m_socket->Poll();
        }
        return done();
    }
    bool Delivered(size_t count)
    {
        return PumpUntil([&] { return m_sink.records.size() >= count; });
    }

    peer::ServicePeer m_peer;
    std::unique_ptr<CGMSSock> m_socket;
    RecordingSink m_sink;
};

TEST_F(ServiceFramingTest, RecordsAreCutAtNulUnitsHoweverTheBytesArrive)
{
    // A B NUL NUL C NUL: the second NUL is skipped, not an empty record.
    m_peer.SendRaw({'A', 0, 'B', 0, 0, 0, 0, 0, 'C', 0, 0, 0});
    ASSERT_TRUE(Delivered(2));
    EXPECT_EQ(m_sink.records, (Records{u"AB", u"C"}));

    struct Case {
        peer::RecordDelivery delivery;
        Records records;
    };
    for (const Case& c : {Case{peer::RecordDelivery::SplitInUnit, {u"split \u4E2D record"}},
                          Case{peer::RecordDelivery::ByteByByte, {u"one", u"two"}},
                          Case{peer::RecordDelivery::SeveralInOneWrite, {u"x", u"y", u"z"}}}) {
        m_sink.records.clear();
        m_peer.SendRecords(c.records, c.delivery);
        ASSERT_TRUE(Delivered(c.records.size()));
        EXPECT_EQ(m_sink.records, c.records);
    }

    // An odd byte waits for its partner; the next record is read on even boundaries.
    m_sink.records.clear();
    m_peer.SendRaw({'P', 0, 'Q'});
    for (int i = 0; i < 20; ++i) {
        m_peer.Poll(1);
        m_socket->Poll();
    }
    EXPECT_TRUE(m_sink.records.empty());
    EXPECT_EQ(m_socket->ReceivedBytes(), 3);
    m_peer.SendRaw({0, 0, 0, 'R', 0, 0, 0});
    ASSERT_TRUE(Delivered(2));
    EXPECT_EQ(m_sink.records, (Records{u"PQ", u"R"}));

    // A leading NUL unit is an empty record.
    m_sink.records.clear();
    m_peer.SendRaw({0, 0, 'S', 0, 0, 0});
    ASSERT_TRUE(Delivered(2));
    EXPECT_EQ(m_sink.records, (Records{u"", u"S"}));
}

TEST_F(ServiceFramingTest, ARecordFillingTheBufferIsDeliveredAndALongerOneIsDropped)
{
    const size_t fill = CGMSSock::kReceiveBufferSize / 2 - 1; // 524,286 bytes and the NUL
    m_peer.SendRecord(std::u16string(fill, u'f'));
    ASSERT_TRUE(Delivered(1));
    EXPECT_EQ(m_sink.records[0].size(), fill);

    // Longer than the buffer: dropped to its terminator; the good record after it still arrives.
    m_sink.records.clear();
    m_peer.SendRecords({std::u16string(fill + 5000, u'o'), u"good"});
    ASSERT_TRUE(Delivered(1));
    for (int i = 0; i < 20; ++i) {
        m_peer.Poll(1);
        m_socket->Poll();
    }
    EXPECT_EQ(m_sink.records, (Records{u"good"}));
}

TEST_F(ServiceFramingTest, QueueingKeepsWholeTextsAndAStalledPeerLosesNothing)
{
    // A text that does not fit whole appends nothing; a shorter one that fits goes in.
    std::u16string big(CGMSSock::kSendBufferSize / 2 - 10, u'b');
    EXPECT_EQ(m_socket->QueueText(big.c_str()), static_cast<int32_t>(big.size() * 2 + 2));
    EXPECT_EQ(m_socket->QueueText(u"0123456789"), 0);
    EXPECT_EQ(m_socket->QueuedBytes(), static_cast<int32_t>(big.size() * 2 + 2));
    EXPECT_EQ(m_socket->QueueText(u"012"), 8);
    ASSERT_TRUE(PumpUntil([&] { return m_socket->QueuedBytes() == 0; }));
    ASSERT_TRUE(PumpUntil([&] { return m_peer.Received().size() == 2; }));
    EXPECT_EQ(m_peer.Received().back(), u"012");

    // A peer that stops reading: sends block, the bytes stay queued, nothing breaks; once it reads
    // again every record arrives in order.
    m_peer.StopReading(true);
    int32_t queued = 0;
    for (int32_t n = 0; n < 2000; ++n) {
        std::u16string line = u"line " + std::u16string(1000, static_cast<char16_t>(u'a' + n % 26));
        if (m_socket->QueueText(line.c_str()) == 0)
            break;
        ++queued;
        m_peer.Poll(0);
        m_socket->Poll();
    }
    EXPECT_GT(m_socket->QueuedBytes(), 0);
    EXPECT_TRUE(m_socket->IsConnected());
    m_peer.StopReading(false);
    ASSERT_TRUE(PumpUntil([&] { return m_peer.Received().size() == static_cast<size_t>(2 + queued); }, 4000));
    EXPECT_EQ(m_peer.Received()[2].substr(0, 6), u"line a");
    EXPECT_EQ(m_peer.Received().back()[5], static_cast<char16_t>(u'a' + (queued - 1) % 26));
}

// --- The record protocol, in the started client (no service server configured).

class ServiceRecordTest : public fixtures::DemoShardTest {
protected:
    void SetUp() override
    {
        DemoShardTest::SetUp();
        SetTextOutput(&m_text);
    }
    void TearDown() override
    {
        SetTextOutput(nullptr);
        CloseServiceWindows();
        DemoShardTest::TearDown();
    }
    static void CloseServiceWindows()
    {
        if (GMChatGump* chat = GetGMChatGump())
            delete chat;
        if (WebPageWindow* web = GetWebPageWindow())
            delete web;
    }
    Records Queued() const { return QueuedRecords(*GetServiceSocket()); }
    static void Forget() { RecreateServiceSocket(); }
    RecordingText m_text;
};

TEST_F(ServiceRecordTest, EachCommandFromTheServerHasItsEffect)
{
    // "/p": waiting for messages, "/s " asked; an upper-case letter is the same command.
    HandleServiceRecord(u"/P");
    EXPECT_EQ(GetMessengerState(), 1);
    HandleServiceRecord(u"/S  ");
    EXPECT_EQ(GetMessengerState(), 2);
    EXPECT_EQ(Queued(), (Records{u"/s \r\n"}));

    // "/K": from the fourth unit, cut at the first CR or LF, hue 43 and font 3.
    HandleServiceRecord(u"/K Hello\r\nWorld");
    HandleServiceRecord(u"/k");
    ASSERT_EQ(m_text.lines.size(), 2u);
    EXPECT_EQ(m_text.lines[0], u"Hello");
    EXPECT_EQ(m_text.hues[0], 4303);
    EXPECT_EQ(m_text.lines[1], u"");

    // "/i": number and name from the fifth unit, the prompt asks; while a chat is open nothing
    // changes. Too short: number 0 and no name.
    HandleServiceRecord(u"/i  -12 Game Master");
    EXPECT_EQ(GetGMChatInvitation().number, -12);
    EXPECT_EQ(GetGMChatInvitation().name, u"Game Master");
    EXPECT_NE(FindTopGumpOfKind(GumpKind::MessengerWindow), nullptr);
    HandleServiceRecord(u"/i");
    EXPECT_EQ(GetGMChatInvitation().number, 0);
    EXPECT_EQ(GetGMChatInvitation().name, u"");
    new GMChatGump(0, 0, 300, 200, 5, u"Ayla");
    HandleServiceRecord(u"/i  9 Other");
    EXPECT_EQ(GetGMChatInvitation().number, 0);

    // Over 30,000 units, empty, unknown: nothing.
    const size_t before = m_text.lines.size();
    HandleServiceRecord(u"/K " + std::u16string(29997, u'k'));
    HandleServiceRecord(u"/K " + std::u16string(29998, u'k'));
    HandleServiceRecord(u"");
    HandleServiceRecord(u"/z  nothing");
    EXPECT_EQ(m_text.lines.size(), before + 1);
    EXPECT_EQ(m_text.lines.back().size(), 29997u);

    // "/h" and "/f" without a web page window are ignored; "/r" without the message list too.
    HandleServiceRecord(u"/h  <TITLE>T</TITLE>");
    HandleServiceRecord(u"/r  12\r\n\r\nbody");
    EXPECT_EQ(GetWebPageWindow(), nullptr);
}

TEST_F(ServiceRecordTest, OutgoingCommandsHaveTheirExactForm)
{
    struct Case {
        int32_t type;
        const char16_t* text;
        const char16_t* sent;
    };
    const Case cases[] = {
        {0, u"leaving", u"ECHO: leaving\r\n"}, {1, u"http://a/b", u"/g http://a/b\r\n"},
        {2, u"ignored", u"/b \r\n"},         {3, u"<1@x> <a> \"n\" (d)", u"/a <1@x> <a> \"n\" (d)\r\n"},
        {4, u"e", u"/d e\r\n"},              {5, u"e", u"/v e\r\n"},
        {6, u"12", u"/r 12\r\n"},            {7, u"To: <a>", u"/x\r\nTo: <a>\r\n"},
        {8, u"12", u"/o 12\r\n"},            {9, u"ignored", u"/s \r\n"},
        {10, u"7 Ayla", u"/i 7 Ayla\r\n"},   {11, u"7 Ayla", u"/e 7 Ayla\r\n"},
        {12, u"7 Ayla hi", u"/m 7 Ayla hi\r\n"}, {13, u"ignored", u"/y \r\n"},
        {14, u"12 1", u"/j 12 1\r\n"},       {15, u"q", u"/q q\r\n"},
        {99, u"x", u"ECHO: x\r\n"},
    };
    for (const Case& c : cases) {
        std::u16string buffer;
        ASSERT_TRUE(FormatServiceCommand(buffer, c.type, c.text)) << c.type;
        EXPECT_EQ(buffer, c.sent) << c.type;
    }
    // The bytes on the wire: little-endian units and one NUL unit.
    Forget();
    EXPECT_EQ(SendServiceCommand(9, "x"), 12);
    const uint8_t expected[] = {'/', 0, 's', 0, ' ', 0, '\r', 0, '\n', 0, 0, 0};
    EXPECT_EQ(std::vector<uint8_t>(GetServiceSocket()->SendBytes(), GetServiceSocket()->SendBytes() + 12),
              std::vector<uint8_t>(std::begin(expected), std::end(expected)));

    // Formatting never passes its buffer; a command the send buffer cannot take is refused whole.
    std::u16string full(kServiceCommandUnits - 4, u'f');
    EXPECT_FALSE(FormatServiceCommand(full, 1, u"x"));
    EXPECT_EQ(full.size(), kServiceCommandUnits - 4);
    Forget();
    const std::u16string part(10000, u'h'); // 20,012 bytes a command: three fit in 65,536
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(SendServiceCommandW(15, part), 20012);
    const int32_t queued = GetServiceSocket()->QueuedBytes();
    EXPECT_EQ(SendServiceCommandW(15, part), 0);
    EXPECT_EQ(GetServiceSocket()->QueuedBytes(), queued);
    EXPECT_GT(SendServiceCommandW(9, u""), 0);

    // Without a socket object nothing is queued.
    DeleteServiceSocket();
    EXPECT_EQ(SendServiceCommandW(1, u"x"), 0);
    RecreateServiceSocket();
    RegisterServiceSocketObserver();
}

TEST_F(ServiceRecordTest, AClosedSocketReportsEveryPollButRetriesOnlyWithAUserNumber)
{
    // The socket of start-up has no connection: each poll reports, which makes the messenger
    // unavailable; with the user number at -1 nothing else happens.
    SetMessengerState(2);
    GetServiceSocket()->Poll();
    EXPECT_EQ(GetMessengerState(), 0);
    EXPECT_EQ(GetMessengerUserNumber(), -1);
    EXPECT_FALSE(GetServiceSocket()->Connect(CGMSSock::kDefaultPort));
    EXPECT_EQ(GetServiceRetryTime(), 0);
    // Queued texts wait while closed.
    EXPECT_GT(SendServiceCommandW(1, u"x"), 0);
    GetServiceSocket()->Poll();
    EXPECT_EQ(Queued(), (Records{u"/g x\r\n"}));
}

} // namespace
