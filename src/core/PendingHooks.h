// Services of modules that are being built alongside the application core. Start-up, the main
// loop, the game tick and the window procedure call them by these names; until each module
// lands, its entries here do nothing and answer a neutral value. The comment on each group says
// which module takes the names over (and removes them from here).
#pragma once

#include <cstdint>

// --- Network (net/GameConnection, net/Sockets)
void NetworkPump();
void CreateGameConnection();
void ShutdownConnections();
void SendKeepAlive();
void WinsockStartup();
void WinsockCleanup();
