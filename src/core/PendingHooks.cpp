#include "core/PendingHooks.h"

void InitAsciiFonts() {}
void FreeAsciiFonts() {}

void NetworkPump() {}
void CreateGameConnection() {}
void ShutdownConnections() {}
void SendKeepAlive() {}
void WinsockStartup() {}
void WinsockCleanup() {}

void WorldModelStartup() {}
void WorldModelShutdown() {}
void LoadBodyConversion() {}
void LoadAnimData() {}
void FreeAnimData() {}
void LoadMobTypes() {}
void ResetTrackedList() {}
bool CreatePlayerObject(uint32_t) { return false; }
void DeletePlayerObject() {}
bool PlayerObjectExists() { return false; }
uint32_t GetPlayerObjectSerial() { return 0; }
void SetPlayerObjectSerial(uint32_t) {}

