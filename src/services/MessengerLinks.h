// What the messenger's stores, lists and windows need of the service channel, in one place: the
// list state, queueing a command, whether the channel is usable, and the panel redraws the stores
// ask for. Private to services.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The list state: 0 not available, 1 waiting for messages, 2 messages received, 3 processing.
int32_t GetMessengerListState();
void SetMessengerListState(int32_t state);
// Queues one service command of that type with its text (the channel formats it); false when the
// send buffer cannot take it.
bool QueueMessengerCommand(int32_t type, std::u16string_view text);
// The service socket exists with an open connection.
bool IsMessengerChannelOpen();

// Tests watch what the messenger queues through a sink (null: none).
class MessengerCommandSink {
public:
    virtual ~MessengerCommandSink() = default;
    virtual void Queued(int32_t type, std::u16string_view text) = 0;
};
// tests only: a test sets up the state directly.
void SetMessengerCommandSink(MessengerCommandSink* sink);

// The panels redraw themselves from the stores (services/MessengerLists.cpp).
void RedrawMessagePanels();
void RedrawAddressPanels();
