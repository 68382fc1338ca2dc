// The messenger's ties to the service channel.
#include "services/MessengerLinks.h"

#include "core/Memory.h"
#include "services/MessageStore.h"
#include "services/MessengerLists.h"
#include "services/ServiceSocket.h"
#include "ui/GumpManager.h"

namespace {
MessengerCommandSink*& Sink()
{
    static MessengerCommandSink* sink = nullptr;
    return sink;
}
} // namespace

int32_t GetMessengerListState() { return GetMessengerState(); }
void SetMessengerListState(int32_t state) { SetMessengerState(state); }

bool QueueMessengerCommand(int32_t type, std::u16string_view text)
{
    if (Sink() != nullptr)
        Sink()->Queued(type, text);
    return SendServiceCommandW(type, text) > 0;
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
