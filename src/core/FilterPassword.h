// The filter password that locks the options window's word-filter page. It is never kept or
// compared in clear: "FilterPassword" in the configuration holds a salted PBKDF2-HMAC-SHA256
// hash, "pbkdf2-sha256$<iterations>$<salt hex>$<hash hex>", and a typed password is checked
// against it in constant time. A value in the encrypted or rotated form of older files is read
// once, turned into a hash and written back as one. Main thread only.
#pragma once

#include <string>
#include <string_view>

// The stored form of a password: a fresh random salt each call; empty when no salt can be drawn.
std::string HashFilterPassword(std::string_view clear);
// With the salt and iteration count given (tests).
std::string HashFilterPasswordWith(std::string_view clear, std::string_view salt, unsigned iterations);
bool IsFilterPasswordHash(std::string_view stored);
// True when the typed text matches the stored hash; with no password stored only the empty text
// matches. A malformed stored value matches nothing.
bool CheckFilterPassword(std::string_view typed);
// Hashes the text, keeps the hash and writes it to the configuration; false when no hash could
// be made (nothing is then stored).
bool SetFilterPassword(std::string_view clear);
// The configuration's value as it was read: a hash is kept as it is; any other form is taken as
// an older client's protected or rotated text, hashed, and the hash is written back. An
// unreadable value leaves the password as it was.
void ApplyStoredFilterPassword(std::string_view value);
// The hash kept now (empty when none).
// tests only: lets a test read what the program keeps.
const std::string& StoredFilterPasswordHash();
// The stored form of a configuration line's value as the writers keep it: a hash unchanged, an
// older form hashed; empty when the value cannot be read.
std::string FilterPasswordValueForFile(std::string_view value);
