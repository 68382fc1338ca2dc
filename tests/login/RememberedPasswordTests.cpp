// The remembered account password through the configuration files: read, saved and read again.
#include "fixtures/ConfigWriters.h"
#include "core/Session.h"

#include "core/Config.h"
#include "core/OptionWriters.h"
#include "core/Options.h"
#include "core/PasswordStore.h"
#include "login/LoginFlow.h"

#include <gtest/gtest.h>

namespace {

TEST(RememberedPassword, SurvivesASaveAndTheNextRead)
{
    fixtures::ConfigSandbox sandbox;
    // No account screen has decided yet: the file's RememberAcctPW answers, wherever it stands.
    ResetLoginStateForTesting();
    const std::optional<std::string> stored = ProtectSecret("hunter2");
    ASSERT_TRUE(stored);
    sandbox.Dir().WriteFile("qv.cfg", "AcctID=bob\r\nAcctPassword=" + *stored + "\r\nRememberAcctPW=on\r\n");
    ReadConfigFile("qv.cfg", true);
    EXPECT_TRUE(IsAccountPasswordRemembered());
    EXPECT_EQ(GetConfigSettings().accountPassword, "hunter2");

    SaveConfig();
    const std::string saved = sandbox.Read("qv.cfg");
    EXPECT_NE(saved.find("AcctPassword=enc1:"), std::string::npos);
    EXPECT_NE(saved.find("RememberAcctPW=on"), std::string::npos);
    EXPECT_EQ(saved.find("hunter2"), std::string::npos);

    fixtures::ConfigSandbox::ResetAll();
    ResetLoginStateForTesting();
    ReadConfigFile("qv.cfg", true);
    EXPECT_EQ(GetConfigSettings().accountPassword, "hunter2");

    // Once the player chose not to remember it, a save drops both lines.
    SetAccountPasswordRemembered(false);
    SaveConfig();
    EXPECT_EQ(sandbox.Read("qv.cfg").find("AcctPassword"), std::string::npos);
    ResetLoginStateForTesting();
}

} // namespace
