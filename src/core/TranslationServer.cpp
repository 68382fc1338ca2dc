/*
 * Keeps the settings, languages and waiting requests of a translation client in one shared State,
 * and holds the socket class that carries its records. Settings come first, then Start, then a
 * source language, and only then is a request accepted. An accepted request gets an id, joins the
 * pending list and is sent as a byte record. Poll passes received bytes to HandleReply, which
 * finds the request by that id and calls its callback.
 */
#include "core/TranslationServer.h"

#include "core/ConfigKeys.h"
#include "core/Language.h"
#include "core/MessageBox.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <deque>
#include <memory>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// One text waiting for its answer. It holds its own copies of both languages, so changing the
// settings later does not alter it.
struct Request {
    TranslationServer::Callback callback = nullptr;
    void* userData = nullptr;
    int32_t value = 0;
    std::string source, user;
    std::u16string text, prefix, result;
    bool hasPrefix = false;
    int32_t id = 0;
};

struct State {
    bool enabled = false;
    bool automatic = false;
    bool started = false;
    bool connected = false;
    uint32_t address = TranslationServer::kLoopbackAddress;
    uint16_t port = TranslationServer::kDefaultPort;
    std::string translatorName;
    std::string nfwMarker = ">?>";
    std::string glossary = "S";
    std::string documentType = "S";
    std::string userLanguage;
    std::string sourceLanguage;
    // The next id to give out. Ids start at 1, so none can be mistaken for the -1 of a refused
    // request.
    int32_t counter = 1;
    std::deque<Request> pending; // newest first
    std::unique_ptr<TranslationSocket> socket;
};

State& S()
{
    static State state;
    return state;
}

// Reads at most three bytes, so a shorter code is kept whole. The pointer must not be null.
std::string FirstThree(const char* code) { return std::string(code, strnlen(code, 3)); }

// Compares only the first two letters: "ENU" and "eng" count as the same language. A code shorter
// than two letters equals nothing, not even itself.
bool SameFirstTwo(const std::string& a, const std::string& b)
{
    if (a.size() < 2 || b.size() < 2)
        return false;
    // tolower is undefined for negative values, which a plain char can hold, hence the casts.
    for (size_t i = 0; i < 2; ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// The third letter shifted left by 16 and the language's mark in the low byte.
uint32_t LanguageWord(const std::string& code)
{
    // For "ENU" the third letter is 0x55, which gives 0x550000 before the mark is added; a
    // two-letter code leaves that part 0.
    const uint32_t third = code.size() >= 3 ? static_cast<uint8_t>(code[2]) : 0;
    return third << 16 | GetLanguageMark(code.c_str());
}

void PutLe32(std::vector<uint8_t>& out, uint32_t value)
{
    // Shifting makes the order independent of the machine: 0x01020304 goes out as 04 03 02 01.
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

void SendRequest(const Request& request)
{
    State& s = S();
    // Without a socket the request simply stays pending, and HandleReply can still answer it.
    if (!s.connected || !s.socket)
        return;
    const std::vector<uint8_t> record =
        TranslationServer::BuildRequestRecord(request.id, request.source.c_str(), request.user.c_str(), request.text);
    s.socket->Send(record.data(), record.size());
}

} // namespace

namespace TranslationServer {

void Enable() { S().enabled = true; }
void SetAutomatic(bool automatic) { S().automatic = automatic; }

void SetText(int32_t keyCode, const std::string& value)
{
    switch (keyCode) {
    case ConfigKey::TranslationServerTranslatorName: SetTranslatorName(value); break;
    case ConfigKey::TranslationServerSystranNFWMarker: SetNfwMarker(value); break;
    case ConfigKey::TranslationServerSystranTopicalGlossaries: SetTopicalGlossary(value); break;
    case ConfigKey::TranslationServerSystranDocumentType: SetDocumentType(value); break;
    default: break;
    }
}

void SetAddress(uint32_t address, uint16_t port)
{
    S().address = address;
    S().port = port;
}
void SetTranslatorName(std::string_view name) { S().translatorName = std::string(name); }
void SetNfwMarker(std::string_view marker) { S().nfwMarker = std::string(marker.substr(0, std::min<size_t>(marker.size(), 15))); }
void SetTopicalGlossary(std::string_view letter) { S().glossary = std::string(letter.substr(0, std::min<size_t>(letter.size(), 1))); }
void SetDocumentType(std::string_view letter) { S().documentType = std::string(letter.substr(0, std::min<size_t>(letter.size(), 1))); }

void Start(std::string_view languageCode)
{
    State& s = S();
    // The connection step runs once until Stop, but the user language below is taken from every
    // call.
    if (!s.started) {
        if (s.enabled) {
            // Either value being 0 resets both, so an address of 0 with port 5000 ends up at the
            // default port too.
            if (s.address == 0 || s.port == 0) {
                s.address = kLoopbackAddress;
                s.port = kDefaultPort;
            }
            if (s.translatorName.empty())
                s.translatorName = "Systran";
            if (s.address == kLoopbackAddress)
                s.connected = Connect();
            else
                ShowMessageBox("Translation server must be on this computer", "Language Translation Server", false);
        }
        // Set even when the client is disabled or the address was refused, so the message box does
        // not appear again on the next Start.
        s.started = true;
    }
    // A string_view need not end in 0, but SetUserLanguage expects a terminated string.
    const std::string code(languageCode);
    SetUserLanguage(code.c_str());
}

// The enabled flag, the address, the source language and the pending requests outlive this call.
// The translator name does not, so a later Start of an enabled client falls back to the default
// name unless it is set again.
void Stop()
{
    State& s = S();
    if (!s.started)
        return;
    s.translatorName.clear();
    s.userLanguage.clear();
    s.started = false;
    s.connected = false;
    s.socket.reset();
}

// In this system the client does not connect: requests are refused and speech shows at once.
bool Connect() { return false; }

void SetUserLanguage(const char* code)
{
    if (code != nullptr)
        S().userLanguage = FirstThree(code);
}

// When this returns false the earlier source language stays in place. A caller that asks for a
// translation anyway would have its text sent under that older language.
bool SetSourceLanguage(const char* code)
{
    if (code == nullptr || code[0] == '\0')
        return false;
    const std::string source = FirstThree(code);
    if (SameFirstTwo(source, S().userLanguage))
        return false;
    S().sourceLanguage = source;
    return true;
}

int32_t RequestTranslation(const char16_t* prefix, const char16_t* text, Callback callback, void* userData,
                           int32_t value)
{
    State& s = S();
    // The two languages are compared again because the user language may have changed since
    // SetSourceLanguage accepted the source.
    if (!s.started || !s.enabled || !s.connected || s.sourceLanguage.empty() || text == nullptr ||
        SameFirstTwo(s.sourceLanguage, s.userLanguage))
        return -1;
    Request request;
    request.callback = callback;
    request.userData = userData;
    request.value = value;
    request.text = text;
    // Remembered separately because a null prefix and an empty one both leave an empty string, yet
    // the callback must receive null for the first.
    request.hasPrefix = prefix != nullptr;
    if (prefix != nullptr)
        request.prefix = prefix;
    request.id = std::max(s.counter, 1);
    s.counter = request.id + 1 > 0 ? request.id + 1 : 1;
    request.source = s.sourceLanguage;
    request.user = s.userLanguage;
    s.pending.push_front(std::move(request));
    // New requests enter at the front, so the back holds the oldest. A request dropped here never
    // has its callback called, so its user data must not depend on that call for its release.
    while (s.pending.size() > kMaxPending)
        s.pending.pop_back();
    // The local request has been moved from, so the stored one is used.
    SendRequest(s.pending.front());
    return s.pending.front().id;
}

void Poll()
{
    State& s = S();
    if (!s.started || !s.enabled || !s.connected || !s.socket)
        return;
    const size_t received = s.socket->Receive();
    if (received > 0)
        HandleReply({s.socket->Buffer(), received});
}

std::vector<uint8_t> BuildRequestRecord(int32_t id, const char* sourceLanguage, const char* userLanguage,
                                        std::u16string_view text)
{
    std::vector<uint8_t> out;
    // Twelve header bytes, then two for each unit and two for the terminator: "Hi" takes 12 + 2 *
    // 3 = 18 bytes.
    out.reserve(12 + 2 * (text.size() + 1));
    PutLe32(out, static_cast<uint32_t>(id));
    PutLe32(out, LanguageWord(sourceLanguage != nullptr ? FirstThree(sourceLanguage) : std::string()));
    PutLe32(out, LanguageWord(userLanguage != nullptr ? FirstThree(userLanguage) : std::string()));
    for (char16_t unit : text) {
        out.push_back(static_cast<uint8_t>(unit));
        out.push_back(static_cast<uint8_t>(unit >> 8));
    }
    out.push_back(0);
    out.push_back(0);
    return out;
}

bool HandleReply(std::span<const uint8_t> bytes)
{
    // Twelve bytes are the id and the eight that are not read. A reply of exactly that size is
    // valid and carries an empty text.
    if (bytes.size() < 12)
        return false;
    // The top byte is cast to unsigned first, since a value of 0x80 or more shifted by 24 would
    // not fit a signed int.
    const int32_t id = static_cast<int32_t>(bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<uint32_t>(bytes[3]) << 24);
    State& s = S();
    auto it = std::find_if(s.pending.begin(), s.pending.end(), [id](const Request& r) { return r.id == id; });
    if (it == s.pending.end())
        return false;
    std::u16string text;
    // Stops before an odd last byte: 15 bytes hold one unit at 12 and 13, and byte 14 is ignored.
    for (size_t at = 12; at + 1 < bytes.size(); at += 2) {
        const auto unit = static_cast<char16_t>(bytes[at] | bytes[at + 1] << 8);
        if (unit == 0)
            break;
        text.push_back(unit);
    }
    // The request leaves the list before its callback runs. The callback may ask for another
    // translation, which changes the deque and would make the iterator invalid.
    Request request = std::move(*it);
    s.pending.erase(it);
    request.result = request.prefix + text;
    // Both pointers refer to locals of this function, so the callback must copy what it wants to
    // keep. The text is passed without the prefix.
    if (request.callback != nullptr)
        request.callback(request.userData, request.value, request.hasPrefix ? request.prefix.c_str() : nullptr,
                         text.c_str());
    return true;
}

bool IsEnabled() { return S().enabled; }
bool IsAutomatic() { return S().automatic; }
bool IsClickMode() { return !S().automatic; }
bool IsConnected() { return S().connected; }
std::string UserLanguage() { return S().userLanguage; }
std::string TranslatorName() { return S().translatorName; }
std::string NfwMarker() { return S().nfwMarker; }
uint32_t Address() { return S().address; }
uint16_t Port() { return S().port; }
size_t PendingCount() { return S().pending.size(); }
// Replacing the state also destroys the socket object, which closes its handle.
void ResetForTesting() { S() = State{}; }
void SetConnectedForTesting(bool connected) { S().connected = connected; }

} // namespace TranslationServer

// --- TranslationSocket --------------------------------------------------------------------

TranslationSocket::~TranslationSocket()
{
    // 0 is a valid descriptor; only a negative handle means that nothing is open.
    if (m_handle >= 0)
        ::close(m_handle);
}

bool TranslationSocket::Open(uint32_t address, uint16_t port)
{
    // One object holds one connection: a second Open is refused while a handle is held.
    if (address != TranslationServer::kLoopbackAddress || m_handle >= 0)
        return false;
    m_handle = ::socket(AF_INET, SOCK_STREAM, 0);
    if (m_handle < 0) {
        m_error = errno;
        return false;
    }
    ::fcntl(m_handle, F_SETFL, ::fcntl(m_handle, F_GETFL, 0) | O_NONBLOCK);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(address);
    // A non-blocking connect normally reports EINPROGRESS and finishes later, so true means the
    // attempt has begun, not that the server answered.
    if (::connect(m_handle, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0 && errno != EINPROGRESS) {
        // Saved before close, which may change errno.
        m_error = errno;
        ::close(m_handle);
        // Lets Open be tried again and keeps the destructor from closing the same descriptor
        // twice.
        m_handle = -1;
        return false;
    }
    return true;
}

bool TranslationSocket::Send(const uint8_t* data, size_t length)
{
    if (m_handle < 0)
        return false;
    // Without MSG_NOSIGNAL, writing to a connection the server has closed would raise SIGPIPE,
    // which ends the process by default.
    const ssize_t sent = ::send(m_handle, data, length, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (sent != static_cast<ssize_t>(length)) {
        // A partial send succeeds as a call and leaves errno unset, so EAGAIN is recorded for it.
        m_error = sent < 0 ? errno : EAGAIN;
        return false;
    }
    return true;
}

size_t TranslationSocket::Receive()
{
    if (m_handle < 0)
        return 0;
    const ssize_t received = ::recv(m_handle, m_buffer, sizeof m_buffer, MSG_DONTWAIT);
    // recv returns 0 when the other side has closed the connection; that is kept as error 0, while
    // a negative result keeps errno.
    if (received <= 0) {
        m_error = received < 0 ? errno : 0;
        return 0;
    }
    return static_cast<size_t>(received);
}
