/*
 * Checks that a protected secret comes back unchanged, that damage or another key yields nothing,
 * and that unmarked text is decoded by a character rotation instead. The fixture points the store
 * at a key file in a temporary folder before each test and clears that path afterwards, so tests
 * share no key.
 */
#include "core/PasswordStore.h"
#include "fixtures/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

namespace {

class PasswordStoreTest : public ::testing::Test {
protected:
    fixtures::TempDir dir;
    // Nothing here creates cfg/velmora, so the first ProtectSecret has to make the folders along
    // with the key.
    std::filesystem::path keyFile = dir / "cfg" / "velmora" / "secret.key";
    void SetUp() override { SetSecretKeyFileForTesting(keyFile.string()); }
    void TearDown() override { SetSecretKeyFileForTesting(""); }
};

TEST_F(PasswordStoreTest, ProtectedValuesRoundTripAndHideTheSecret)
{
    for (const std::string& secret : std::vector<std::string>{"hunter2", "", "pass word with blanks", std::string(300, 'z')}) {
        std::optional<std::string> stored = ProtectSecret(secret);
        ASSERT_TRUE(stored);
        EXPECT_TRUE(IsProtectedSecret(*stored));
        // Searching for an empty string matches at position 0, so the empty secret would fail this
        // check.
        if (!secret.empty()) {
            EXPECT_EQ(stored->find(secret), std::string::npos);
        }
        EXPECT_EQ(stored->find_first_of(" \t\r\n"), std::string::npos); // one config value
        EXPECT_EQ(UnprotectSecret(*stored), secret);
    }
    EXPECT_NE(ProtectSecret("same"), ProtectSecret("same")); // a fresh nonce each time
}

TEST_F(PasswordStoreTest, KeyFileIsReadableByTheUserAlone)
{
    ASSERT_TRUE(ProtectSecret("x"));
    auto perms = std::filesystem::status(keyFile).permissions();
    EXPECT_EQ(perms & std::filesystem::perms::all, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    EXPECT_EQ(std::filesystem::file_size(keyFile), 32u);
}

TEST_F(PasswordStoreTest, TamperedValuesOrAnotherKeyGiveNothing)
{
    std::string stored = *ProtectSecret("hunter2");
    std::string tampered = stored;
    // The replacement is sure to differ: 'A' becomes 'B' and any other character becomes 'A'.
    tampered[tampered.size() - 3] = tampered[tampered.size() - 3] == 'A' ? 'B' : 'A';
    EXPECT_EQ(UnprotectSecret(tampered), std::nullopt);
    EXPECT_EQ(UnprotectSecret("enc1:!!notbase64"), std::nullopt);
    EXPECT_EQ(UnprotectSecret("enc1:"), std::nullopt);

    std::filesystem::remove(keyFile);
    EXPECT_EQ(UnprotectSecret(stored), std::nullopt); // a new key cannot open the old value
}

TEST_F(PasswordStoreTest, UnprotectedValuesAreTakenAsRotated)
{
    // Each character goes back by 13: 'n' (110) gives 'a' (97).
    EXPECT_EQ(UnprotectSecret("nop"), "abc");
    EXPECT_EQ(UnprotectSecret("\x7f"), "r"); // the rotation of 114 is 127
    EXPECT_EQ(UnprotectSecret("!"), "s");    // s (115) rotated past 127 wraps to 33
}

} // namespace
