#include "services/ServiceSocket.h"

#include "core/Placeholder.h"
#include "core/LocalizedText.h"
#include "core/WString.h"
#include "net/GameConnection.h"
#include "ui/Dialogs.h"
#include "ui/GumpManager.h"

#include <memory>
#include <string>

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

Gump* OpenMessengerPrompt(Gump*, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t textNumber, PromptCallback yes,
                          PromptCallback no)
{
    VELMORA_PLACEHOLDER("chat and messenger windows");
    // Until the messenger's prompt window is built, the framework's yes/no question stands in.
    WString text;
    GetLocalizedString(text, textNumber, true);
    std::string narrow;
    for (const char16_t* p = text.GetText(); p != nullptr && *p != 0; ++p)
        narrow.push_back(*p < 0x100 ? static_cast<char>(*p) : '?');
    auto* prompt = new YesNoGump(narrow.c_str(), yes, no, nullptr);
    AttachGump(prompt, nullptr);
    return prompt;
}
