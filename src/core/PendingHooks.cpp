/*
 * Empty definitions satisfy the linker; a second definition of any breaks linking.
 */
#include "core/PendingHooks.h"

void NetworkPump() {}
void CreateGameConnection() {}
void ShutdownConnections() {}
void SendKeepAlive() {}
void WinsockStartup() {}
void WinsockCleanup() {}
