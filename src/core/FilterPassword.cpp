/*
 * Makes, checks and stores the salted hash of the filter password. A new password gets a random
 * salt, goes through Derive and becomes one line of text holding the iteration count, salt and
 * hash. Checking takes that text apart with Parse and derives again with the count and salt found
 * there, then compares. The current text lives in the configuration settings, which the setting,
 * checking and loading functions all reach through Stored.
 */
#include "core/FilterPassword.h"

#include "core/Config.h"
#include "core/ConfigKeys.h"
#include "core/PasswordStore.h"

#include <nettle/memops.h>
#include <nettle/pbkdf2.h>
#include <nettle/sha2.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <optional>
#include <sys/random.h>
#include <vector>

namespace {

constexpr std::string_view kPrefix = "pbkdf2-sha256$";
// Used for new hashes only. Each stored text carries its own count, so changing this leaves
// existing passwords working.
constexpr unsigned kIterations = 100000;
constexpr size_t kSaltSize = 16;
constexpr size_t kHashSize = SHA256_DIGEST_SIZE;

std::string Hex(const uint8_t* data, size_t size)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(size * 2);
    for (size_t i = 0; i < size; ++i) {
        out += kDigits[data[i] >> 4];
        out += kDigits[data[i] & 15];
    }
    return out;
}

// Accepts what Hex writes: lower-case digits in pairs, high half first, so "4f" gives 4 * 16 + 15
// = 79. Empty text, an odd length or an upper-case digit is refused.
std::optional<std::vector<uint8_t>> FromHex(std::string_view text)
{
    if (text.empty() || text.size() % 2 != 0)
        return std::nullopt;
    auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        return -1;
    };
    std::vector<uint8_t> out;
    for (size_t i = 0; i < text.size(); i += 2) {
        int hi = digit(text[i]), lo = digit(text[i + 1]);
        if (hi < 0 || lo < 0)
            return std::nullopt;
        out.push_back(static_cast<uint8_t>(hi * 16 + lo));
    }
    return out;
}

struct ParsedHash {
    unsigned iterations = 0;
    std::vector<uint8_t> salt, hash;
};

std::optional<ParsedHash> Parse(std::string_view stored)
{
    if (stored.substr(0, kPrefix.size()) != kPrefix)
        return std::nullopt;
    std::string_view rest = stored.substr(kPrefix.size());
    size_t a = rest.find('$');
    // When the first separator is missing, npos is passed on, because npos + 1 would wrap to 0 and
    // search from the start. In "100000$aabb$..." a is 6 and b is 11, so the salt is the 4
    // characters from position 7.
    size_t b = a == std::string_view::npos ? a : rest.find('$', a + 1);
    if (b == std::string_view::npos)
        return std::nullopt;
    // strtoul needs a closing null, which a view does not promise, hence the copy. errno is
    // cleared first so that a value left by an earlier call is not taken for an overflow.
    std::string count(rest.substr(0, a));
    char* end = nullptr;
    errno = 0;
    unsigned long iterations = std::strtoul(count.c_str(), &end, 10);
    // A file asking for an absurd amount of work is refused rather than obeyed.
    if (count.empty() || *end != '\0' || errno != 0 || iterations == 0 || iterations > 1000000)
        return std::nullopt;
    std::optional<std::vector<uint8_t>> salt = FromHex(rest.substr(a + 1, b - a - 1));
    std::optional<std::vector<uint8_t>> hash = FromHex(rest.substr(b + 1));
    // The length must be exact because CheckFilterPassword compares kHashSize bytes and would read
    // past the end of a shorter hash.
    if (!salt || !hash || hash->size() != kHashSize)
        return std::nullopt;
    return ParsedHash{static_cast<unsigned>(iterations), std::move(*salt), std::move(*hash)};
}

std::array<uint8_t, kHashSize> Derive(std::string_view clear, const uint8_t* salt, size_t saltSize, unsigned iterations)
{
    std::array<uint8_t, kHashSize> out{};
    pbkdf2_hmac_sha256(clear.size(), reinterpret_cast<const uint8_t*>(clear.data()), iterations, saltSize, salt,
                       out.size(), out.data());
    return out;
}

std::string& Stored() { return GetConfigSettings().filterPassword; }

} // namespace

// The salt is raw bytes, not hex. For Parse to accept the result, the salt must not be empty and
// the count must lie between 1 and 1000000.
std::string HashFilterPasswordWith(std::string_view clear, std::string_view salt, unsigned iterations)
{
    const auto* saltBytes = reinterpret_cast<const uint8_t*>(salt.data());
    std::array<uint8_t, kHashSize> hash = Derive(clear, saltBytes, salt.size(), iterations);
    return std::string(kPrefix) + std::to_string(iterations) + "$" + Hex(saltBytes, salt.size()) + "$" +
           Hex(hash.data(), hash.size());
}

std::string HashFilterPassword(std::string_view clear)
{
    std::array<uint8_t, kSaltSize> salt{};
    // A failed or partial draw gives empty text, which callers take as failure, so no hash is made
    // from a salt left at zeros.
    if (getrandom(salt.data(), salt.size(), 0) != static_cast<ssize_t>(salt.size()))
        return {};
    return HashFilterPasswordWith(clear, std::string_view(reinterpret_cast<const char*>(salt.data()), salt.size()),
                                  kIterations);
}

bool IsFilterPasswordHash(std::string_view stored) { return Parse(stored).has_value(); }

bool CheckFilterPassword(std::string_view typed)
{
    const std::string& stored = Stored();
    if (stored.empty())
        return typed.empty();
    std::optional<ParsedHash> parsed = Parse(stored);
    if (!parsed)
        return false;
    std::array<uint8_t, kHashSize> hash = Derive(typed, parsed->salt.data(), parsed->salt.size(), parsed->iterations);
    return memeql_sec(hash.data(), parsed->hash.data(), kHashSize) != 0;
}

bool SetFilterPassword(std::string_view clear)
{
    std::string hash = HashFilterPassword(clear);
    if (hash.empty())
        return false;
    // Reached only once a hash exists, so a failure keeps the former password. Memory and
    // configuration file then get the same text.
    Stored() = hash;
    WriteConfigKey(ConfigKey::FilterPassword, hash);
    return true;
}

std::string FilterPasswordValueForFile(std::string_view value)
{
    // An existing hash must pass through untouched: hashing it again would make the hash text
    // itself the password.
    if (IsFilterPasswordHash(value))
        return std::string(value);
    std::optional<std::string> clear = UnprotectSecret(value);
    return clear ? HashFilterPassword(*clear) : std::string();
}

void ApplyStoredFilterPassword(std::string_view value)
{
    // A value already in hash form is only kept in memory; the file holds it, so nothing is
    // written back.
    if (IsFilterPasswordHash(value)) {
        Stored() = std::string(value);
        return;
    }
    std::string hash = FilterPasswordValueForFile(value);
    if (hash.empty())
        return;
    Stored() = hash;
    WriteConfigKey(ConfigKey::FilterPassword, hash);
}

const std::string& StoredFilterPasswordHash() { return Stored(); }
