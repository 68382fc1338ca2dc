#include "core/PendingHooks.h"

void InitAsciiFonts() {}
void FreeAsciiFonts() {}

void NetworkPump() {}
void CreateGameConnection() {}
void ShutdownConnections() {}
void SendKeepAlive() {}
void WinsockStartup() {}
void WinsockCleanup() {}
