// Remembered passwords in the configuration files are stored encrypted (AES-256-GCM with a random
// nonce per value) under a per-user key kept outside the configuration: a 32-byte random key in
// a file readable by the user alone (0600) under the user's config folder
// ($XDG_CONFIG_HOME/velmora/secret.key, else ~/.config/velmora/secret.key), created on first use.
// A stored value reads "enc1:" followed by base64 of nonce, cipher text and tag. Values written
// by older clients in the rotated form still load. Nothing here logs a secret.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// The protected text of a secret; none when the key file cannot be made or read (the caller
// then stores nothing rather than the clear text).
std::optional<std::string> ProtectSecret(std::string_view clear);

// The clear secret of a stored value: protected values are decrypted (none when the key or the
// tag does not match); other values are taken to be rotated and are turned back.
std::optional<std::string> UnprotectSecret(std::string_view stored);

bool IsProtectedSecret(std::string_view stored);

// Tests keep their key in a temporary folder; an empty path restores the default.
// tests only: a test puts the state in place that the program reaches on its own.
void SetSecretKeyFileForTesting(std::string path);
