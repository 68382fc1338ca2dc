// The messenger's ties to the service channel.
#include "services/MessengerLinks.h"

#include "core/Memory.h"
#include "core/Placeholder.h"
#include "services/MessageStore.h"
#include "services/MessengerLists.h"
#include "services/ServiceSocket.h"
#include "ui/GumpManager.h"

namespace {
int32_t& ListState()
{
    static int32_t state = 0;
    return state;
}
MessengerCommandSink*& Sink()
{
    static MessengerCommandSink* sink = nullptr;
    return sink;
}
} // namespace

int32_t GetMessengerListState() { return ListState(); }
void SetMessengerListState(int32_t state) { ListState() = state; }

bool QueueMessengerCommand(int32_t type, std::u16string_view text)
{
    if (Sink() != nullptr)
        Sink()->Queued(type, text);
    SendServiceCommand(type, text);
    return true;
}

int32_t GetMessengerUserNumber()
{
    VELMORA_PLACEHOLDER("service socket");
    return -1;
}
std::u16string MessengerMailDomain()
{
    VELMORA_PLACEHOLDER("service socket");
    return u"velmora.invalid";
}

bool IsMessengerChannelOpen() { return GetServiceSocket() != nullptr && IsServiceSocketOpen(); }

void SetMessengerCommandSink(MessengerCommandSink* sink) { Sink() = sink; }

void RefreshMessengerGumps()
{
    for (Gump* g = GetTopGumpHead(); g != nullptr && IsValidObject(g); g = g->m_next)
        g->OnMessengerRefresh();
    RedrawMessagePanels();
    RedrawAddressPanels();
}
