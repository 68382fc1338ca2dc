// Services of other subsystems that the configuration, the option setters and the character
// services call. Until those subsystems land, each body here is the least that keeps the callers
// working (no effect, a neutral answer); a few keep a value so that a setter followed by a getter
// behaves. The real implementations replace these at merge.
#pragma once

#include <cstdint>
#include <string>

#include "app/MainWindow.h"
#include "core/ServerConfigFiles.h"
#include "graphics/BackBuffer.h"
#include "graphics/ColorTables.h"
#include "world/WorldLists.h"

// The login screen's remember-account-password choice.
bool IsAccountPasswordRemembered();
void SetAccountPasswordRemembered(bool remembered);

// Display, sound and game area.
void SyncScreenMode(bool fullScreen);
bool IsDisplayFullScreen();
void SetSoundEnabled(bool enabled);
void SetMusicEnabled(bool enabled);
void SetSoundVolume(int32_t volume);
void SetMusicVolume(int32_t volume);
void RefreshGameAreaEdges();
void UpdatePlayerView();
// Resets the pixel-format values to 5-5-5 (shifts 10 and 5; masks 0x7BDE, 0x739C, 0x3DEF).
void ResetPixelFormat555();

void SetItemPropsMode(int32_t mode, int32_t store);
void SetColorOutOfRange(int32_t value);

namespace TransparencyCircle {
void SetRadius(int32_t radius);
void SetCenter(int32_t x, int32_t y);
} // namespace TransparencyCircle

namespace MultiCache {
void TrimToLimit();
} // namespace MultiCache

// The popup help's state and the tooltip font.
void SetPopupHelpShown(bool shown);
void SetPopupHelpFirstUse(bool firstUse);
void SetPopupHelpSticky(bool sticky);
void SetPopupHelpPersistent(bool persistent);
void SetPopupHelpDelay(int32_t delay);
void SetPopupHelpFont(int32_t font);
void SetPopupHelpColor(int32_t colour);
void SetToolTipFont(int32_t font);

// The translation client.
void TranslationClientEnable();
void TranslationClientSetAutomatic(bool automatic);
void TranslationClientSetText(int32_t keyCode, const std::string& value);
void TranslationClientSetAddress(uint32_t address, uint16_t port);

// The player object and the world view, for war mode.
bool IsPlayerDeadBody();
bool GetPlayerWarFlag();
// Sets the flag and re-places the player in the cell grid so that it is redrawn.
void ApplyPlayerWarFlag(bool war);
// Clears the world view's highlighted object and marks its rectangle dirty.
void ClearWorldViewHighlight();
// Refreshes the player's status gump and gives the paperdoll's war button its three images.
void RefreshPlayerWarDisplays(bool war);

// Targeting and the speech label.
bool IsMultiPlacementPending();
namespace MultiPreview {
bool Cancel();
void RemovePieces();
} // namespace MultiPreview
void SetSpeechLabel(uint16_t hue, uint16_t font);
