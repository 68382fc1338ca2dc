// Services of modules that are being built alongside the application core. Start-up, the main
// loop, the game tick and the window procedure call them by these names; until each module
// lands, its entries here do nothing and answer a neutral value. The comment on each group says
// which module takes the names over (and removes them from here).
#pragma once

#include <cstdint>

// --- Localized text (core/Language)
void InitLanguage();
void ShutdownLanguage();
void ApplyLanguageToTranslator();
// --- Word filters (core/WordFilters)
void LoadObsceneWords();
void LoadIgnoreList();
void LoadSpeechKeywords();

// --- Files and data files (core/PendingPatch, core/FileManager, core/MulFiles, core/DefTables)
bool ApplyPendingPatch();
void InitFileManager();
void ShutdownFileManager();
void PrepareDataFileTable();
void CloseDataFileTable();
void OpenMulFiles();
void LoadDefTables();
void UnloadDefTables();
// The data folder, ending in a separator; the install folder that ClientStartup found.
const char* GetExeDirectory();

// --- Graphics (graphics/Palette, graphics/Hues, graphics/BackBuffer)
void LoadPalette();
void FreePalette();
void LoadHues();
// Creates the full-screen primary surface (display-mode switch to full screen).
void CreatePrimarySurface();
void ReleaseDirectDraw();
void DrawFrame();
void CreateStartGumps();
int32_t GetGameAreaWidth();
int32_t GetGameAreaHeight();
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

// --- Configuration and character data (core/ConfigFile, core/OptionWriters, core/CharacterData)
void ReadConfigFile(const char* name, bool mainFile);
void WriteConfigKey(const char* key, const char* value);
void LoadCharacterData();
void SaveCharacterConfig();
// 1 enters war mode, 0 returns to peace, -1 toggles.
void ToggleWarMode(int32_t mode);
bool IsPlayerInWarMode();
// Resets the three fighting-style values (1, 2, 3 become 4, 0, 0).
void ResetFightingStyle();
int32_t GetSpamLimit();
bool GetRuntimeDebugMsg();
bool GetClientFirstLaunch();
// The key LoginServerFile, or null when the configuration did not set it.
const char* GetLoginServerFile();
// Start-up defaults of the configuration values (player name "QV Player", empty account...).
void ResetConfigurationDefaults();
const char* GetAccountName();
const char* GetAccountLastName();
// Empties the next-login key and the default character before the configuration is read.
void ClearNextLoginKey();
