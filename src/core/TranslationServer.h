// The client of a machine-translation server on this computer (127.0.0.1, port 28888 unless the
// configuration says otherwise). The configuration switches it on and sets its translator; the
// speech display and the chat windows ask it to translate a text in another language, and the
// main loop's poll hands each answer to the requester's callback.
//
// The connection step reports "not connected" and no socket is opened, so every request is
// refused (-1) and speech is shown untranslated at once; the request records and the reply
// handling are built as functions of their bytes, so the day a connection exists they work as
// they are. Requests and replies are little-endian records: a request is {u32 id, u32 source
// language word, u32 target language word, UTF-16 text and a 0 unit}; a reply is {u32 id, 8 bytes
// not read, UTF-16 text up to a 0 unit}. Main thread only.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace TranslationServer {

// The answer to a request: the requester's user data and value, its prefix (may be null) and the
// translated text.
using Callback = void (*)(void* userData, int32_t value, const char16_t* prefix, const char16_t* text);

inline constexpr uint32_t kLoopbackAddress = 0x7F000001;
inline constexpr uint16_t kDefaultPort = 28888;
// At most this many requests wait for an answer; the oldest goes first.
inline constexpr size_t kMaxPending = 64;

// --- Configuration (while the configuration is read).
void Enable();
void SetAutomatic(bool automatic);
// One of the translator settings by its configuration key (TranslationServerTranslatorName,
// ...SystranNFWMarker, ...SystranTopicalGlossaries, ...SystranDocumentType).
void SetText(int32_t keyCode, const std::string& value);
void SetAddress(uint32_t address, uint16_t port);
void SetTranslatorName(std::string_view name);
// At most 15 characters.
void SetNfwMarker(std::string_view marker);
void SetTopicalGlossary(std::string_view letter);
void SetDocumentType(std::string_view letter);

// --- Life.
// Start-up, once the language is chosen: starts the client (once) and hands it the code.
void Start(std::string_view languageCode);
// Shutdown: forgets the translator name and the user language.
void Stop();
// The connection step: in this system it never connects.
bool Connect();

// --- Languages. A null code changes nothing; the first three letters are kept.
void SetUserLanguage(const char* code);
// False (no translation needed) for a null or empty code and for one whose first two letters
// equal the user language's, case aside; otherwise the code is the next text's language.
bool SetSourceLanguage(const char* code);

// --- Requests.
// The request's id, or -1 when the client is off, not started or not connected, no source
// language is set or it is the user's own, or there is no text.
int32_t RequestTranslation(const char16_t* prefix, const char16_t* text, Callback callback, void* userData,
                           int32_t value);
// After each window message: one non-blocking receive and its reply handled.
void Poll();

// The request record of a text, as it is sent.
std::vector<uint8_t> BuildRequestRecord(int32_t id, const char* sourceLanguage, const char* userLanguage,
                                        std::u16string_view text);
// A reply's bytes: taken when at least 12 arrived and the id names a pending request, whose
// callback then gets the text (read to a 0 unit or the end of the bytes); the request leaves the
// pending list. False when the reply was dropped.
bool HandleReply(std::span<const uint8_t> bytes);

// --- State (the options window and tests).
bool IsEnabled();
bool IsAutomatic();
// The other of the two modes: a text is translated when it is clicked (a line of the chat log).
bool IsClickMode();
bool IsConnected();
// tests only: a test sets up the state directly.
std::string UserLanguage();
// tests only: tests reach this step alone; the program reaches it inside a larger one or through a sibling.
std::string TranslatorName();
// tests only: tests reach this step alone; the program reaches it inside a larger one or through a sibling.
std::string NfwMarker();
// tests only: tests reach this step alone; the program reaches it inside a larger one or through a sibling.
uint32_t Address();
// tests only: tests reach this step alone; the program reaches it inside a larger one or through a sibling.
uint16_t Port();
// tests only: lets a test read what the program keeps.
size_t PendingCount();
// Everything back to its state at program load (tests).
// tests only: a test puts the state in place that the program reaches on its own.
void ResetForTesting();
// Tests: pretend the connection was made, so requests are taken and replies handled (nothing is
// sent without a socket).
// tests only: a test puts the state in place that the program reaches on its own.
void SetConnectedForTesting(bool connected);

} // namespace TranslationServer

// A TCP connection to the translation server, non-blocking, to the loopback address only.
class TranslationSocket {
public:
    TranslationSocket() = default;
    ~TranslationSocket();
    TranslationSocket(const TranslationSocket&) = delete;
    TranslationSocket& operator=(const TranslationSocket&) = delete;

    // Starts connecting; false (nothing opened) for an address other than 127.0.0.1.
    bool Open(uint32_t address, uint16_t port);
    // True when every byte went out; false with the error kept.
    bool Send(const uint8_t* data, size_t length);
    // The bytes received into the buffer (at most 1024), 0 when none are waiting or on an error.
    size_t Receive();
    const uint8_t* Buffer() const { return m_buffer; }

private:
    int m_handle = -1;
    int32_t m_error = 0;
    uint8_t m_buffer[1024] = {};
};
