// Shared by the connection code and the pump, not part of net's face.
#pragma once

#include "net/GameConnection.h"

#include <functional>

// Used by ShutdownConnections to free what is left.
void ForgetConnectionRecordsAtShutdown();
// Tells every registered ConnectionObserver, in registration order.
void TellConnectionObservers(const std::function<void(ConnectionObserver&)>& tell);
// The dispatcher's first step for each packet: makes the record of the connection it arrived on
// current (none when the connection has no record); true when that is the main connection.
bool MakeDispatchingConnectionCurrent(const GameConnection* connection);
