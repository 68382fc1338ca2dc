/*
 * Encrypts and decrypts short secrets with one key kept in a file of its own, passing them as text
 * that fits on a configuration line. Both directions fetch the key through LoadOrCreateKey, which
 * reads the file or makes it and reads it back, and both feed the cipher the same associated text.
 * The nonce travels in front of the cipher text and the tag behind it, so the key file is all that
 * decryption needs besides the value. Every failure yields an empty result rather than partial
 * text. The one state shared between calls is the path override.
 */
#include "core/PasswordStore.h"

#include "core/NameValidation.h"
#include "platform/Platform.h"

#include <nettle/base64.h>
#include <nettle/gcm.h>
#include <nettle/memops.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr std::string_view kPrefix = "enc1:";
constexpr size_t kKeySize = 32;
constexpr size_t kNonceSize = GCM_IV_SIZE; // 12
constexpr size_t kTagSize = GCM_DIGEST_SIZE;
// Binds the cipher text to its use, so a value cannot be replayed as some other kind of data.
constexpr std::string_view kAssociated = "velmora qv.cfg secret";

std::string g_keyFileOverride;

using Key = std::array<uint8_t, kKeySize>;

std::string KeyFilePath()
{
    if (!g_keyFileOverride.empty())
        return g_keyFileOverride;
    std::string folder = platform::UserConfigDirectory();
    return folder.empty() ? std::string() : folder + "/secret.key";
}

// getrandom may deliver fewer bytes than asked or be interrupted by a signal, so the loop goes on
// from what is already filled. On false the buffer may be partly filled and must not be used.
bool FillRandom(uint8_t* data, size_t size)
{
    size_t done = 0;
    while (done < size) {
        ssize_t n = getrandom(data + done, size - done, 0);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

// O_NOFOLLOW refuses a symbolic link as the last path part, and O_NONBLOCK keeps the open from
// waiting on a pipe before the regular-file test runs. The file must belong to the effective user
// and hold at least 32 bytes; a shorter one fails.
bool ReadKey(const std::string& path, Key& key)
{
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid();
    if (ok && (st.st_mode & 077) != 0)
        ::fchmod(fd, 0600); // a key others could read is closed again
    ok = ok && ::read(fd, key.data(), key.size()) == static_cast<ssize_t>(key.size());
    ::close(fd);
    return ok;
}

// The user's key, created on first use. Concurrent first uses agree through O_EXCL.
bool LoadOrCreateKey(Key& key)
{
    std::string path = KeyFilePath();
    if (path.empty())
        return false;
    if (ReadKey(path, key))
        return true;
    platform::CreateParentFolders(path);
    Key fresh{};
    if (!FillRandom(fresh.data(), fresh.size()))
        return false;
    // The temporary file lies beside the key because link() cannot cross file systems. Linking
    // only after the write and fsync means the final name never shows a half-written key.
    std::string temp = path + ".tmpXXXXXX";
    int fd = ::mkstemp(temp.data()); // 0600
    if (fd < 0)
        return false;
    bool written = ::write(fd, fresh.data(), fresh.size()) == static_cast<ssize_t>(fresh.size()) &&
                   ::fsync(fd) == 0;
    ::close(fd);
    // link() fails when another process made the key first; then its key is the one to use.
    if (written)
        ::link(temp.c_str(), path.c_str());
    ::unlink(temp.c_str());
    // Reads the file back instead of returning the fresh bytes, since another process may have
    // won. An unusable file already at the path is not replaced, so this fails.
    return ReadKey(path, key);
}

} // namespace

bool IsProtectedSecret(std::string_view stored) { return stored.substr(0, kPrefix.size()) == kPrefix; }

std::optional<std::string> ProtectSecret(std::string_view clear)
{
    Key key{};
    if (!LoadOrCreateKey(key))
        return std::nullopt;
    // Nonce, text and tag share one buffer: 8 clear bytes give 12 + 8 + 16 = 36 bytes, which
    // become 48 base64 characters, 53 with the prefix.
    std::vector<uint8_t> blob(kNonceSize + clear.size() + kTagSize);
    // GCM must not see the same nonce twice under one key, so each call draws a new one, and equal
    // secrets give different stored texts.
    if (!FillRandom(blob.data(), kNonceSize))
        return std::nullopt;
    gcm_aes256_ctx ctx;
    gcm_aes256_set_key(&ctx, key.data());
    gcm_aes256_set_iv(&ctx, kNonceSize, blob.data());
    gcm_aes256_update(&ctx, kAssociated.size(), reinterpret_cast<const uint8_t*>(kAssociated.data()));
    gcm_aes256_encrypt(&ctx, clear.size(), blob.data() + kNonceSize, reinterpret_cast<const uint8_t*>(clear.data()));
    gcm_aes256_digest(&ctx, kTagSize, blob.data() + kNonceSize + clear.size());
    std::memset(&ctx, 0, sizeof ctx);
    key.fill(0);

    std::string out(kPrefix);
    std::string encoded(BASE64_ENCODE_RAW_LENGTH(blob.size()), '\0');
    base64_encode_raw(encoded.data(), blob.size(), blob.data());
    return out + encoded;
}

std::optional<std::string> UnprotectSecret(std::string_view stored)
{
    if (!IsProtectedSecret(stored)) {
        // Values written by older clients in the rotated form.
        std::string clear(stored.substr(0, stored.find('\0')));
        UnrotateText13(clear.data());
        return clear;
    }
    std::string_view encoded = stored.substr(kPrefix.size());
    // The extra byte keeps the buffer non-empty when nothing follows the prefix; the length test
    // below then rejects such a value.
    std::vector<uint8_t> blob(BASE64_DECODE_LENGTH(encoded.size()) + 1);
    base64_decode_ctx decoder;
    base64_decode_init(&decoder);
    size_t length = blob.size();
    if (!base64_decode_update(&decoder, &length, blob.data(), encoded.size(), encoded.data()) ||
        !base64_decode_final(&decoder) || length < kNonceSize + kTagSize)
        return std::nullopt;
    Key key{};
    // If the key file was lost, this makes a new key, and values stored under the old one fail at
    // the tag.
    if (!LoadOrCreateKey(key))
        return std::nullopt;
    size_t textSize = length - kNonceSize - kTagSize;
    std::string clear(textSize, '\0');
    gcm_aes256_ctx ctx;
    gcm_aes256_set_key(&ctx, key.data());
    gcm_aes256_set_iv(&ctx, kNonceSize, blob.data());
    gcm_aes256_update(&ctx, kAssociated.size(), reinterpret_cast<const uint8_t*>(kAssociated.data()));
    gcm_aes256_decrypt(&ctx, textSize, reinterpret_cast<uint8_t*>(clear.data()), blob.data() + kNonceSize);
    uint8_t tag[kTagSize];
    gcm_aes256_digest(&ctx, kTagSize, tag);
    std::memset(&ctx, 0, sizeof ctx);
    key.fill(0);
    // The decrypted text is released only once the tag matches; memeql_sec takes the same time
    // wherever the bytes differ.
    if (!memeql_sec(tag, blob.data() + kNonceSize + textSize, kTagSize))
        return std::nullopt;
    return clear;
}

void SetSecretKeyFileForTesting(std::string path) { g_keyFileOverride = std::move(path); }
