#include "services/ServiceSocket.h"

#include "core/Placeholder.h"
#include "net/GameConnection.h"

#include <memory>

namespace {
std::unique_ptr<CGMSSock>& Socket()
{
    static std::unique_ptr<CGMSSock> socket;
    return socket;
}

// The service socket is polled once per pass of the network pump, after the game connections.
class ServiceSocketPoll final : public ConnectionObserver {
public:
    void OnNetworkPumped() override
    {
        if (CGMSSock* socket = GetServiceSocket())
            socket->Poll();
    }
};
} // namespace

CGMSSock::CGMSSock() = default;
CGMSSock::~CGMSSock() = default;
void CGMSSock::Poll() { VELMORA_PLACEHOLDER("service socket"); }

CGMSSock* GetServiceSocket() { return Socket().get(); }
void RecreateServiceSocket() { Socket() = std::make_unique<CGMSSock>(); }
void DeleteServiceSocket() { Socket().reset(); }

void RegisterServiceSocketObserver()
{
    static ServiceSocketPoll poll;
    AddConnectionObserver(&poll);
}
bool IsServiceSocketOpen()
{
    VELMORA_PLACEHOLDER("service socket");
    return false;
}
void SendServiceCommand(int32_t, std::u16string_view) { VELMORA_PLACEHOLDER("service socket"); }
void SendChatOpen() { VELMORA_PLACEHOLDER("chat and messenger windows"); }
Gump* CreateServiceWindow(ServiceWindow, int32_t, int32_t, int32_t, int32_t, bool)
{
    VELMORA_PLACEHOLDER("chat and messenger windows");
    return nullptr;
}
Gump* OpenMessengerWindow()
{
    VELMORA_PLACEHOLDER("chat and messenger windows");
    return nullptr;
}
