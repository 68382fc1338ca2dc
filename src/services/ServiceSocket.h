// The service channel: a second connection beside the game connection that carries game-master
// chat, the in-game messenger and in-game web pages as UTF-16 text records, and the windows that
// need only that channel (GM chat, the web page window, the messenger's popups).
//
// Records, both ways: UTF-16 little-endian code units ended by one NUL unit; further NUL units
// after a terminator are skipped. A record from the server starts with a slash and a letter (any
// case); what the client sends is a prefix, the text and CR LF.
//
// Connecting: only when the local-only setting "ServiceServer" ("host" or "host,port", port 5300
// when left out) names a server. Entering the world starts a non-blocking connect with a time
// limit and makes the player's serial the messenger user number; a lost channel is retried at
// most once a minute while the game connection is open and the number is not negative. Without
// the setting nothing ever connects, and everything queued waits in the send buffer. The host is
// never taken from the server, and nothing the server sends is trusted: records are bounded,
// over-long ones are dropped to their terminator, and reading goes on.
//
// The socket's handle joins the network pump's one poll() (net/GameConnection.h PumpedChannel).
// Main thread only.
#pragma once

#include "net/Socket.h"

#include <cstdint>
#include <string>
#include <string_view>

class CGMSSock : public SocketBase {
public:
    static constexpr int32_t kReceiveBufferSize = 524288;
    static constexpr int32_t kSendBufferSize = 65536;
    static constexpr uint16_t kDefaultPort = 5300;
    // A connect that has not completed within this time fails.
    static constexpr uint32_t kConnectTimeLimitMs = 10000;

    CGMSSock();
    ~CGMSSock() override;

    void Reset() override;

    // One poll of its own (1 ms at most), then the work of OnPollEvents.
    void Poll();
    // The work after a poll with the events seen (the pump's one poll()): a closed handle reports
    // the error, a connect under way completes or times out, exceptions close, reads are taken,
    // queued bytes are flushed, and complete records are handed on.
    void OnPollEvents(short events);
    // Sends queued bytes once; true while bytes remain queued. A send that would block keeps them.
    bool Flush();
    // Hands every complete record to HandleServiceRecord and removes it from the buffer.
    void SplitRecords();
    // Appends the NUL-terminated text with its terminator; the bytes appended (0 when it does not
    // fit whole).
    int32_t QueueText(const char16_t* text);
    // Error and retry handler (the reason is only for the reader of the code).
    void OnError(const char* reason);
    // The connect step of the retry: starts a connect to the configured server (port when the
    // setting gives none). False while no connection exists.
    bool Connect(uint16_t port);

    // Connected (not merely connecting).
    bool IsConnected() const { return m_handle != -1 && !m_connecting; }
    bool IsConnecting() const { return m_handle != -1 && m_connecting; }
    // tests only: lets a test read what the program keeps.
    int32_t ReceivedBytes() const { return m_received; }
    int32_t QueuedBytes() const { return m_queued; }
    // tests only: lets a test read what the program keeps.
    const uint8_t* SendBytes() const { return m_send; }

    // Takes an already connected descriptor (tests and fuzzing).
    void AdoptHandle(int handle);
    // Appends bytes as if read from the socket; false when they do not fit (tests and fuzzing).
    bool AppendReceived(const uint8_t* bytes, int32_t count);

private:
    // Reads until the socket would block or the buffer is full; false when the channel was lost.
    bool ReadAvailable();
    void FinishConnect(short events);

    uint8_t m_receive[kReceiveBufferSize];
    uint8_t m_send[kSendBufferSize];
    int32_t m_received = 0;
    int32_t m_queued = 0;
    bool m_connecting = false;
    uint32_t m_connectStarted = 0;
    // A record that overran the receive buffer: everything up to its terminator is dropped.
    bool m_discarding = false;
};

// Where SplitRecords hands complete records instead of HandleServiceRecord while one is set (tests
// of the framing, fuzzing).
struct ServiceRecordSink {
    virtual ~ServiceRecordSink() = default;
    virtual void OnServiceRecord(std::u16string_view record) = 0;
};
// Null returns the records to HandleServiceRecord. The sink must outlive its setting.
// tests only: a test sets up the state directly.
void SetServiceRecordSink(ServiceRecordSink* sink);

// The one service socket, or null.
CGMSSock* GetServiceSocket();
// Deletes any existing service socket and creates a new one; the messenger user number becomes -1
// and the messenger stores are freed (a return to the login screen).
void RecreateServiceSocket();
void DeleteServiceSocket();
// Start-up: the socket joins the network pump.
void RegisterServiceSocketObserver();

// Told after the messenger's stores changed, once the messenger windows laid themselves out again:
// a window of a folder above that shows the stores registers one at start-up (the paperdoll
// recomposes). Adding one twice keeps one; an observer lives as long as the program.
class MessengerObserver {
public:
    virtual ~MessengerObserver() = default;
    virtual void OnMessengerStoresChanged() = 0;
};
void AddMessengerObserver(MessengerObserver* observer);
// True while the service socket exists with an open (connected) handle.
bool IsServiceSocketOpen();
// Entering the world with the player's serial: the messenger user number becomes it and, when a
// service server is configured, a connect starts.
void StartServiceConnection(uint32_t playerSerial);
// The last retry time (seconds, platform::GetCalendarSeconds) and the messenger user number.
// tests only: lets a test read what the program keeps.
int64_t GetServiceRetryTime();
int32_t GetMessengerUserNumber();
// tests only: a test sets up the state directly.
void SetMessengerUserNumber(int32_t number);

// --- The record protocol.
inline constexpr int32_t kMaxServiceRecordUnits = 30000;
inline constexpr size_t kServiceCommandUnits = 32000;

// 0 not available, 1 waiting for messages, 2 messages received, 3 processing.
int32_t GetMessengerState();
void SetMessengerState(int32_t state);

// The GM chat invitation ("/i"): chat number and the game master's name (at most 255 units).
struct GMChatInvitation {
    int32_t number = 0;
    std::u16string name;
};
GMChatInvitation& GetGMChatInvitation();

// The pending message request: the action that asked for a body (7 reply, 10 forward, 49 read,
// -1 none) and which window asked.
struct PendingMessageRequest {
    int32_t action = -1;
    bool askedByList = false;
    bool askedByReadWindow = false;
};
PendingMessageRequest& GetPendingMessageRequest();
void ClearPendingMessageRequest();

// Executes one received record (its units, without the terminator): "/p" and "/k" here, every
// other letter through the handler a window registered for it (nothing without one).
void HandleServiceRecord(std::u16string_view record);
// The windows that show records register a handler per record letter (either case) at start-up,
// as packet handlers are registered with the dispatcher; it gets the argument (the record from
// its fifth unit). Null removes the letter's handler.
using ServiceRecordHandler = void (*)(std::u16string_view argument);
void SetServiceRecordHandler(char16_t letter, ServiceRecordHandler handler);
// What the windows hear of the socket: the connect completed, and the socket was recreated (a
// return to the login screen: what the windows keep of the last session goes).
class ServiceChannelObserver {
public:
    virtual ~ServiceChannelObserver() = default;
    virtual void OnServiceChannelConnected() {}
    virtual void OnServiceSocketRecreated() {}
};
// Observers are told in the order they were added; adding one twice adds it once.
void AddServiceChannelObserver(ServiceChannelObserver* observer);
// Appends one outgoing command (prefix, text, CR LF) to buffer; false, with the buffer unchanged,
// when it would pass kServiceCommandUnits units.
bool FormatServiceCommand(std::u16string& buffer, int32_t type, std::u16string_view text);
// Formats and queues a command when the service socket exists; the bytes queued, 0 when there is
// no socket or the send buffer cannot take the command (nothing is queued then).
int32_t SendServiceCommandW(int32_t type, std::u16string_view text);
// The same with an 8-bit text (each byte one unit).
int32_t SendServiceCommand(int32_t type, std::string_view text);
int32_t SendServiceCommand(int32_t type, std::u16string_view text);
// The sender display of mail: the character's name, " of " and the shard ("Nowhere" without one).
// The account name is never sent.
std::u16string ServiceSenderDisplay();
// The player's messenger address: the user number in decimal, "@" and the mail domain setting.
std::u16string OwnMessengerAddress();

// --- Windows of the channel.
class Gump;
// The conference chat's open request (0xB5) with the stored chat name.
void SendChatOpen();
// The messenger window: brought up (opened when needed); null when there is none.
Gump* OpenMessengerWindow();
// The service windows at their remembered rectangles (ui/Desktop.h), or at their defaults; an open
// one comes to the front instead. The game-master chat needs a usable service socket; the web page
// asks for the start page (command 1), the message list for the list (command 9).
void OpenGMChatGump();
void OpenWebPageWindow();
void OpenMessageListWindow();

// Registers the service windows with ui at start-up: their desktop records and macro windows
// (ui/GumpRegistry.h), and the link services of the HTML views (RegisterServiceLinks).
void RegisterServiceWindows();
// Registers at start-up the record handlers and channel observers of the windows that show the
// channel's records: the web page ("/h", "/f"), the GM chat ("/m") and the messenger ("/e", "/i",
// "/b", "/s", "/r"). RegisterServiceWindows calls it.
void RegisterServiceRecordHandlers();
void RegisterWebPageRecords();
void RegisterGMChatRecords();
void RegisterMessengerRecords();
// Registers the services' packet handlers at start-up.
void RegisterServicePacketHandlers();
// What the HTML views' links and right presses reach (html/Html.h): help topics and context
// help, in-game links, the browser and the game master's call menu.
void RegisterServiceLinks();
// The messenger's prompt window over an owner gump: a question (the localized message) at (x, y)
// of the owner, of the given size and frame style, whose OK button calls yes and whose cancel
// button calls no, each with the prompt. Returns the prompt, attached to the owner.
using PromptCallback = void (*)(Gump* prompt);
Gump* OpenMessengerPrompt(Gump* owner, int32_t x, int32_t y, int32_t width, int32_t height, int32_t kind,
                          int32_t textNumber, PromptCallback yes, PromptCallback no);

// The web page history (program-wide; it outlives the window): an in-game link queues "/g " with
// its address and stores it.
void FollowInGameLink(std::u16string_view address);
// An exit handler: frees the stored addresses; count 0, index -1.
void FreeWebHistory();
