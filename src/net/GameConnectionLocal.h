// Shared by the connection code and the pump, not part of net's face.
#pragma once

#include "net/GameConnection.h"

#include <functional>

// Used by ShutdownConnections to free what is left.
void ForgetConnectionRecordsAtShutdown();
// Tells every registered ConnectionObserver, in registration order.
void TellConnectionObservers(const std::function<void(ConnectionObserver&)>& tell);
