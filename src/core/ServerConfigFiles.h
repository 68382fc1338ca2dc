// Settings files stored on the server: the shared "Desktop/common" files are watched, sent when
// they change and replaced by what the server sends back.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace ServerConfigFiles {
inline constexpr int32_t kKindCount = 12;
// Downloads larger than this once inflated are refused (the old file stays).
inline constexpr size_t kMaxInflatedSize = 1u << 20;
// The largest compressed file one 0xD0 carries (its length field and the kind byte around it).
inline constexpr size_t kMaxUploadBytes = 0xFFFF - 4;
inline constexpr uint32_t kCheckIntervalMs = 300000;

// What the layers above do for the settings files: send one 0xD0 and take a changed file into
// the running program.
struct Transport {
    virtual ~Transport() = default;
    virtual void SendConfigFile(uint8_t kind, std::span<const uint8_t> compressed) = 0;
    virtual void ReloadKind(int32_t kind) = 0;
    virtual void ShowNotice(const char* text) = 0;
};
// Null removes it. The transport must outlive its setting.
void SetTransport(Transport* transport);

void SetEnabled(bool on);
bool IsEnabled();
void SetResendFlag(bool on);
bool ResendFlag();
// Kinds 0, 1, 3, 5, 7, 9 and 11 are exchanged; the even kinds from 2 share a file and are not.
bool IsExchangedKind(int32_t kind);
// The file of a kind, relative to the client folder; empty for a kind out of range.
std::string SettingsFilePath(int32_t kind);
// The periodic check; force sends every changed file at once (quit and log-out).
void Check(int32_t force);
void Upload(int32_t kind);
// A file the server sent, zlib-compressed.
void Receive(int32_t kind, std::span<const uint8_t> compressed);

// The log-out handshake: set while the client waits for the server's 0xD1.
bool LogoutHandshake();
void SetLogoutHandshake(bool on, bool quitPending);
bool QuitPending();
// The server's 0xD1: clears the due flag, the last check and the resend flag.
void OnLogoutConfirmed();
// Back to the state at program load (tests).
void Reset();
} // namespace ServerConfigFiles
