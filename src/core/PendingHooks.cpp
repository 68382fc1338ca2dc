#include "core/PendingHooks.h"

#include "core/Application.h"

void InitLanguage() {}
void ShutdownLanguage() {}
void ApplyLanguageToTranslator() {}
void LoadObsceneWords() {}
void LoadIgnoreList() {}
void LoadSpeechKeywords() {}

bool ApplyPendingPatch() { return false; }
void InitFileManager() {}
void ShutdownFileManager() {}
void PrepareDataFileTable() {}
void CloseDataFileTable() {}
void OpenMulFiles() {}
void LoadDefTables() {}
void UnloadDefTables() {}
const char* GetExeDirectory() { return GetInstallFolder(); }

void LoadPalette() {}
void FreePalette() {}
void LoadHues() {}
void CreatePrimarySurface() {}
void ReleaseDirectDraw() {}
void DrawFrame() {}
void CreateStartGumps() {}
int32_t GetGameAreaWidth() { return 640; }
int32_t GetGameAreaHeight() { return 480; }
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

void ReadConfigFile(const char*, bool) {}
void WriteConfigKey(const char*, const char*) {}
void LoadCharacterData() {}
void SaveCharacterConfig() {}
void ToggleWarMode(int32_t) {}
bool IsPlayerInWarMode() { return false; }
void ResetFightingStyle() {}
int32_t GetSpamLimit() { return 30; }
bool GetRuntimeDebugMsg() { return false; }
bool GetClientFirstLaunch() { return false; }
const char* GetLoginServerFile() { return nullptr; }
void ClearNextLoginKey() {}
void ResetConfigurationDefaults() {}
const char* GetAccountName() { return ""; }
const char* GetAccountLastName() { return ""; }
