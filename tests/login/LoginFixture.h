// The whole client started on the demo data set, its login server pointed at a loopback test
// server, run pass by pass on injected clocks. Keys go through the headless message queue as a
// player would type them.
#pragma once

#include "fixtures/ClientTestHarness.h"

#include "app/MainLoop.h"
#include "app/Startup.h"
#include "core/Config.h"
#include "core/ProgramState.h"
#include "graphics/UnicodeFonts.h"
#include "login/CharacterSelect.h"
#include "login/LoginFlow.h"
#include "login/LoginState.h"
#include "login/ServerList.h"
#include "net/GameConnection.h"
#include "net/Socket.h"
#include "peer/TestServer.h"
#include "platform/Platform.h"
#include "ui/Gump.h"
#include "ui/Dialogs.h"
#include "ui/GumpManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace logintest {

inline constexpr uint32_t kLoopback = 0x7F000001;

// A probe clock that stands still: no datagram leaves for the listed servers' addresses.
struct StillProbeClock final : LatencyProbe::Clock {
    uint32_t NowMs() override { return 1000; }
};

class LoginClientTest : public testing::Test {
protected:
    void SetUp() override
    {
        // As in a fresh program, the Unicode fonts load from this test's demo data when first
        // drawn, not from an earlier test's folder.
        UnloadUnicodeFonts();
        m_client.InstallDemoData();
        BeforeStartup();
        LatencyProbe::SetClock(&m_stillClock);
        platform::SetCalendarSourceForTesting([this] { return m_seconds; });
        ASSERT_EQ(RunStartup(), std::nullopt);
        SetConnectionSeed(0x0A0B0C0D);
        SetEditServerMode(false);
        PointLoginServerAt(m_server.LoginPort());
        ASSERT_TRUE(RunUntil([] { return Login().mainMenu != nullptr && Login().acctLogin != nullptr; }));
    }

    void TearDown() override
    {
        RunShutdown(0);
        ResetLoginStateForTesting();
        LatencyProbe::SetClock(nullptr);
        SetConnectionSeed(0);
        SetConnectionExpected(false);
        SetInWorld(false);
    }

    // After the demo files are in the client's folder, before the client starts.
    virtual void BeforeStartup() {}

    static void PointLoginServerAt(uint16_t port)
    {
        ConfigSettings& s = GetConfigSettings();
        s.loginServers.assign(1, LoginServerEntry{"", kLoopback, port});
        s.currentLoginServer = 0;
    }

    void Pass() { m_client.Pass([this] { m_server.Poll(1); }); }

    bool RunUntil(const std::function<bool()>& done, int passes = 400)
    {
        return m_client.RunUntil(done, [this] { m_server.Poll(1); }, passes);
    }

    void Type(const std::string& text)
    {
        for (char c : text)
            m_client.Backend().PostMessage({platform::MessageType::Char, static_cast<uint8_t>(c), 0, 0, 0});
    }

    // Account and server through the screens, with the test server's script, to the character
    // list with its one character.
    void ReachTheCharacterList()
    {
        m_server.ServeLoginSequence(peer::LoginSequenceScript{});
        Type("user\r");
        ASSERT_TRUE(RunUntil([] { return Login().serverList != nullptr; }));
        Type("\r");
        ASSERT_TRUE(RunUntil([] { return Login().loginGump != nullptr && Login().loginGump->RowCount() == 1; }));
    }

    // Account, server, character and 0x55 through the screens, with the test server's script.
    void EnterWorldThroughTheScreens()
    {
        ReachTheCharacterList();
        Type("\r");
        ASSERT_TRUE(RunUntil([this] { return m_server.CountReceived(peer::Side::Game, 0x5D) == 1; }));
        m_server.Send(peer::Side::Game, std::vector<uint8_t>{0x55});
        ASSERT_TRUE(RunUntil([] { return IsInWorld(); }));
    }

    // True when the gump is in the top-level list.
    static bool IsTopLevel(const Gump* gump)
    {
        for (Gump* g = GetTopGumpHead(); g != nullptr; g = g->m_next)
            if (g == gump)
                return true;
        return false;
    }

    // The top-level gump whose debug name is the text, or null.
    static Gump* FindTop(const char* name)
    {
        for (Gump* g = GetTopGumpHead(); g != nullptr; g = g->m_next)
            if (std::string(GetDebugName(g)) == name)
                return g;
        return nullptr;
    }

    fixtures::ClientHarness m_client;
    peer::TestServer m_server;
    int64_t m_seconds = 1000;
    StillProbeClock m_stillClock;
};

} // namespace logintest
