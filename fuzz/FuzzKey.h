// The password key of the fuzz targets: a fixed key in the private folder, so that the stored
// passwords of the seed corpora ("enc1:" values made with this key) decipher and the whole
// password path runs. Never a key of any user.
#pragma once

#include "FuzzInput.h"

#include "core/PasswordStore.h"

#include <sys/stat.h>

namespace fuzzinput {

inline void UseFixedPasswordKey()
{
    static const bool done = [] {
        const std::string path = PrivateFolder() + "/secret.key";
        static const uint8_t key[32] = {'v', 'e', 'l', 'm', 'o', 'r', 'a', ' ', 'f', 'u', 'z', 'z', ' ', 'k', 'e', 'y',
                                        0,   1,   2,   3,   4,   5,   6,   7,   8,   9,   10,  11,  12,  13,  14,  15};
        WriteBytes(path, key);
        chmod(path.c_str(), 0600);
        SetSecretKeyFileForTesting(path);
        return true;
    }();
    (void)done;
}

} // namespace fuzzinput
