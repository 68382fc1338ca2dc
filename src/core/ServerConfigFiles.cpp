/*
 * Keeps the settings files in step with the server by comparing checksums. Check reads each
 * exchanged file and, when its checksum differs from the remembered one, hands it to Upload, which
 * compresses and sends it. Receive works the other way: it inflates the server's bytes, replaces
 * the file, remembers the new checksum and has the file reloaded. Sending, reloading and notices
 * go through the transport set beforehand, and are skipped while there is none.
 */
#include "core/ServerConfigFiles.h"

#include "core/Config.h"
#include "core/DataFiles.h"
#include "core/ProgramState.h"
#include "platform/Platform.h"

#include <cerrno>
#include <zlib.h>

#include <array>
#include <filesystem>

namespace ServerConfigFiles {
namespace {

struct State {
    bool logoutHandshake = false;
    bool quitPending = false;
    bool due = false;
    uint32_t lastCheck = 0;
    bool enabled = false;
    bool resend = false;
    // Zero is also what Adler gives for empty content, so a missing file does not count as changed
    // on the first pass, while one with content normally does.
    std::array<uint32_t, kKindCount> checksums{};
    // Limits the too-large notice to one per kind until Reset.
    std::array<bool, kKindCount> reportedTooLarge{};
};
State g_state;
Transport* g_transport = nullptr;

uint32_t Adler(std::span<const uint8_t> bytes)
{
    // zlib's checksum of no bytes is 1; returning 0 instead matches the initial entries in
    // checksums.
    if (bytes.empty())
        return 0;
    uLong sum = adler32(0L, Z_NULL, 0);
    sum = adler32(sum, bytes.data(), static_cast<uInt>(bytes.size()));
    return static_cast<uint32_t>(sum);
}

std::vector<uint8_t> ReadKind(int32_t kind)
{
    const std::string path = SettingsFilePath(kind);
    if (path.empty())
        return {};
    // A read that yields nothing is treated as an empty file.
    return ReadWholeFile(path, kMaxInflatedSize).value_or(std::vector<uint8_t>());
}

void Reload(int32_t kind)
{
    if (g_transport != nullptr)
        g_transport->ReloadKind(kind);
}

// Inflates into a buffer grown as needed up to the cap; nothing on any fault.
std::optional<std::vector<uint8_t>> Inflate(std::span<const uint8_t> compressed)
{
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK)
        return std::nullopt;
    std::vector<uint8_t> out;
    std::array<uint8_t, 16384> chunk{};
    stream.next_in = const_cast<Bytef*>(compressed.data());
    stream.avail_in = static_cast<uInt>(compressed.size());
    int result = Z_OK;
    // Z_OK means inflate made progress and may have more to give. Input that stops early ends in
    // an error code, and only Z_STREAM_END is accepted below.
    while (result == Z_OK) {
        stream.next_out = chunk.data();
        stream.avail_out = static_cast<uInt>(chunk.size());
        result = inflate(&stream, Z_NO_FLUSH);
        const size_t produced = chunk.size() - stream.avail_out;
        if (out.size() + produced > kMaxInflatedSize) {
            // Any code other than Z_STREAM_END would do: it makes the function return nothing, and
            // leaving by break still reaches inflateEnd.
            result = Z_MEM_ERROR;
            break;
        }
        out.insert(out.end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(produced));
        if (result == Z_BUF_ERROR && stream.avail_in == 0)
            break; // the stream stopped before its end
    }
    inflateEnd(&stream);
    if (result != Z_STREAM_END)
        return std::nullopt;
    return out;
}

} // namespace

void SetTransport(Transport* transport) { g_transport = transport; }

void SetEnabled(bool on)
{
    g_state.enabled = on;
    if (IsRuntimeDebugMsg() && g_transport != nullptr) {
        std::string text = std::string("Client ") + (on ? "WILL" : "WILL NOT") + " use server config files!";
        g_transport->ShowNotice(text.c_str());
    }
}
bool IsEnabled() { return g_state.enabled; }
void SetResendFlag(bool on) { g_state.resend = on; }
bool ResendFlag() { return g_state.resend; }

bool IsExchangedKind(int32_t kind)
{
    // A true result also guarantees that kind is a valid index into the per-kind arrays, which
    // Upload and Receive rely on.
    return kind >= 0 && kind < kKindCount && (kind < 2 || kind % 2 == 1);
}

std::string SettingsFilePath(int32_t kind)
{
    static constexpr const char* kNames[kKindCount] = {"ignore.lst",   "qvbscene.lst", "qv.cfg",      "qv.cfg",
                                                       "chardata.mul", "chardata.mul", "skillgrp.mul", "skillgrp.mul",
                                                       "desktop.qvs",  "desktop.qvs",  "macros.txt",  "macros.txt"};
    if (kind < 0 || kind >= kKindCount)
        return {};
    if (kind < 2)
        return kNames[kind];
    return std::string("Desktop/common/") + kNames[kind];
}

void Check(int32_t force)
{
    if (!IsInWorld())
        return;
    const uint32_t now = platform::GetTickCount();
    // An unforced pass takes two calls: the first one past the interval only sets due, and the
    // next one reads the files. With lastCheck 1000, a call at 301000 does nothing and one at
    // 301001 sets due.
    if (!g_state.due && force == 0) {
        // Unsigned subtraction stays right when the tick counter wraps: from 0xFFFFFF00 to 0x100
        // is 512 ms.
        if (static_cast<uint32_t>(now - g_state.lastCheck) > kCheckIntervalMs)
            g_state.due = true;
        return;
    }
    // From here on Receive does not send a file back unless the flag is set again.
    g_state.resend = false;
    for (int32_t kind = 0; kind < kKindCount; ++kind) {
        if (!IsExchangedKind(kind))
            continue;
        const uint32_t sum = Adler(ReadKind(kind));
        if (sum == g_state.checksums[static_cast<size_t>(kind)])
            continue;
        // Stored before Upload, which reports no outcome, so later passes skip this content until
        // the file changes again.
        g_state.checksums[static_cast<size_t>(kind)] = sum;
        Upload(kind);
        // A forced pass sends without reloading.
        if (force == 0)
            Reload(kind);
    }
    g_state.due = false;
    g_state.lastCheck = platform::GetTickCount();
}

void Upload(int32_t kind)
{
    if (!g_state.enabled || !IsExchangedKind(kind) || g_transport == nullptr)
        return;
    const std::vector<uint8_t> bytes = ReadKind(kind);
    std::vector<uint8_t> compressed;
    // An empty file travels as an empty payload, not as a zlib stream of nothing; Receive reads an
    // empty payload the same way.
    if (!bytes.empty()) {
        // compress needs room for the worst case and then sets size to the length really used,
        // hence the second resize below.
        uLongf size = compressBound(static_cast<uLong>(bytes.size()));
        compressed.resize(size);
        if (compress(compressed.data(), &size, bytes.data(), static_cast<uLong>(bytes.size())) != Z_OK ||
            size > kMaxUploadBytes) {
            bool& reported = g_state.reportedTooLarge[static_cast<size_t>(kind)];
            if (!reported) {
                reported = true;
                g_transport->ShowNotice(("The settings file " + SettingsFilePath(kind) +
                                         " is too large to store on the server.").c_str());
            }
            return;
        }
        compressed.resize(size);
    }
    g_transport->SendConfigFile(static_cast<uint8_t>(kind), compressed);
}

void Receive(int32_t kind, std::span<const uint8_t> compressed)
{
    // Set even for a refused kind or a corrupt download, so whatever arrives restarts the
    // interval; a due flag already set still stands.
    g_state.lastCheck = platform::GetTickCount();
    if (!IsExchangedKind(kind))
        return;
    std::vector<uint8_t> content;
    if (!compressed.empty()) {
        std::optional<std::vector<uint8_t>> inflated = Inflate(compressed);
        if (!inflated)
            return; // a corrupt download keeps the file there is
        content = std::move(*inflated);
    }
    const std::filesystem::path path = SettingsFilePath(kind);
    std::error_code ignored;
    // Kinds 0 and 1 are bare file names with no folder to create. An error here is ignored because
    // the write that follows would then fail and be reported.
    if (path.has_parent_path())
        std::filesystem::create_directories(path.parent_path(), ignored);
    const std::string_view text(reinterpret_cast<const char*>(content.data()), content.size());
    if (!WriteFileAtomically(path, text)) {
        ReportSaveFailure(path.string(), errno);
        return;
    }
    // Remembered only once the file is written, so the next Check finds it unchanged and does not
    // send the server its own content.
    g_state.checksums[static_cast<size_t>(kind)] = Adler(content);
    g_state.lastCheck = platform::GetTickCount();
    Reload(kind);
    if (g_state.resend)
        Upload(kind);
}

bool LogoutHandshake() { return g_state.logoutHandshake; }
void SetLogoutHandshake(bool on, bool quitPending)
{
    g_state.logoutHandshake = on;
    // A pending quit exists only during a handshake; switching the handshake off clears it
    // whatever the second argument says.
    g_state.quitPending = on && quitPending;
}
bool QuitPending() { return g_state.quitPending; }

void OnLogoutConfirmed()
{
    g_state.due = false;
    // With zero here the elapsed time equals the whole tick count. The checksums stay, so
    // unchanged files are not sent again.
    g_state.lastCheck = 0;
    g_state.resend = false;
}

void Reset()
{
    // The transport is kept outside State and survives this.
    g_state = State{};
}

} // namespace ServerConfigFiles
