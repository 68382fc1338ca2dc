// The loopback game shard with the demo service beside it, named as "login.cfg" names it; the
// client's run loop polls both.
#pragma once

#include "fixtures/DemoShardTest.h"

#include "core/ConfigKeys.h"
#include "peer/ServicePeer.h"
#include "services/ServiceSocket.h"

#include <functional>
#include <string>

class ServiceShardTest : public fixtures::DemoShardTest {
protected:
    void SetUp() override
    {
        DemoShardTest::SetUp();
        ASSERT_TRUE(m_service.IsListening());
        m_service.ServeDemo(true);
        m_server.AttachServicePeer(&m_service);
        ApplyConfigKey(ConfigKey::ServiceServer, "127.0.0.1," + std::to_string(m_service.Port()), false);
    }
    void TearDown() override
    {
        FreeWebHistory();
        DemoShardTest::TearDown();
    }
    // The test's login stops at 0x55; the client's own entry (the desktop, the channel) follows.
    void EnterWorldWithDesktop()
    {
        EnterDemoWorld();
        EnterWorld();
    }
    bool Run(const std::function<bool()>& done, int passes = 400)
    {
        return m_client.RunUntil(done,
                                 [this] {
                                     m_server.Poll(1);
                                     m_service.Poll(0);
                                 },
                                 passes);
    }
    bool ServiceGot(const std::u16string& record, int32_t times = 1)
    {
        return Run([&] { return m_service.CountReceived(record) >= times; });
    }
    peer::ServicePeer m_service;
};
