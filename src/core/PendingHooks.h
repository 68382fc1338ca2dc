// Services of modules that are being built alongside the application core. Start-up, the main
// loop, the game tick and the window procedure call them by these names; until each module
// lands, its entries here do nothing and answer a neutral value. The comment on each group says
// which module takes the names over (and removes them from here).
#pragma once

#include <cstdint>

// --- ASCII fonts (graphics/AsciiFonts)
void InitAsciiFonts();
void FreeAsciiFonts();

// --- Network (net/GameConnection, net/Sockets)
void NetworkPump();
void CreateGameConnection();
void ShutdownConnections();
void SendKeepAlive();
void WinsockStartup();
void WinsockCleanup();

// --- World model (world/WorldLists, world/BodyTables, world/Player)
void WorldModelStartup();
void WorldModelShutdown();
void LoadBodyConversion();
void LoadAnimData();
void FreeAnimData();
void LoadMobTypes();
void ResetTrackedList();
// Creates the player object with the serial; true when it exists and is valid afterwards.
bool CreatePlayerObject(uint32_t serial);
void DeletePlayerObject();
bool PlayerObjectExists();
uint32_t GetPlayerObjectSerial();
void SetPlayerObjectSerial(uint32_t serial);
