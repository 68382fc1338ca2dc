// The messenger's ties to the service channel.
#include "services/MessengerLinks.h"

#include "core/Memory.h"
#include "services/MessageStore.h"
#include "services/MessengerLists.h"
#include "services/ServiceSocket.h"
#include "services/MessengerWindow.h"
#include "ui/GumpManager.h"

#include <algorithm>
#include <vector>

namespace {
// Returns a reference to the pointer, so SetMessengerCommandSink can assign through it.
MessengerCommandSink*& Sink()
{
    static MessengerCommandSink* sink = nullptr;
    return sink;
}

std::vector<MessengerObserver*>& Observers()
{
    static std::vector<MessengerObserver*> observers;
    return observers;
}
} // namespace

// Null and an observer already listed are ignored. Only the pointer is kept, so the observer must
// outlive the refreshes.
void AddMessengerObserver(MessengerObserver* observer)
{
    std::vector<MessengerObserver*>& observers = Observers();
    if (observer != nullptr && std::find(observers.begin(), observers.end(), observer) == observers.end())
        observers.push_back(observer);
}

int32_t GetMessengerListState() { return GetMessengerState(); }
void SetMessengerListState(int32_t state) { SetMessengerState(state); }

bool QueueMessengerCommand(int32_t type, std::u16string_view text)
{
    // The sink hears of the command before it is sent, so it also sees commands that the channel
    // then refuses.
    if (Sink() != nullptr)
        Sink()->Queued(type, text);
    return SendServiceCommandW(type, text) > 0;
}

bool IsMessengerChannelOpen() { return GetServiceSocket() != nullptr && IsServiceSocketOpen(); }

void SetMessengerCommandSink(MessengerCommandSink* sink) { Sink() = sink; }

void RefreshMessengerGumps()
{
    // Windows come first, then observers, then both kinds of panel. The next gump is read after
    // the window's handler has run, and the walk ends at one that is no longer valid.
    for (Gump* g = GetTopGumpHead(); g != nullptr && IsValidObject(g); g = g->m_next)
        if (auto* window = GumpCast<MessengerWindow>(g))
            window->OnMessengerRefresh();
    for (MessengerObserver* observer : Observers())
        observer->OnMessengerStoresChanged();
    RedrawMessagePanels();
    RedrawAddressPanels();
}
