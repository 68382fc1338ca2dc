// The interaction and text windows as the rest of the client reaches them: system and bark texts,
// the journal, the options window's key capture, the game-area edges and screen mode, and the
// speech line's label.
#pragma once

#include <cstdint>
#include <span>
#include <string>

class Gump;
struct GumpOpenRequest;

// Registers the interaction windows with ui at start-up: their OpenGump kinds, desktop records
// and macro windows (ui/GumpRegistry.h), and the texts and popup menus ui asks of them
// (ui/WindowServices.h).
void RegisterInteractionWindows();
// The windows OpenGump makes for the kinds of ui/GumpRegistry.h; each gives null until built.
// Kind 7: the journal window.
Gump* OpenJournalWindow(const GumpOpenRequest& request);
// Kind 48: the owner's shop.
Gump* OpenShopWindow(const GumpOpenRequest& request);
// The player's status arrived: a shop window takes the gold (its buy bill shows it); any other
// gump is left alone.
void SetShopPlayerGold(Gump* shop, uint16_t gold);
// Kind 5000: the options window; a message box says so when its art (5000, 5001) is missing.
Gump* OpenOptionsWindow(const GumpOpenRequest& request);

// System texts shown at the bottom of the game area.
void ShowSystemMessage(int32_t hue, int32_t font, const char* text);
// A bark with no owner object, centred in the game area.
void ShowBarkText(const char* text, int32_t hue, int32_t font);

// The journal of received texts (start-up and its exit handler).
void JournalInit();
void JournalShutdown();
// Closes the journal's save file when one is open.
void CloseJournalSaveFile();
// Start-up, before the configuration is read: the screen mode and the game-area edges follow the
// options (core/ConfigObserver.h).
void RegisterInteractionGumpConfigObserver();

// The options window whose key-capture field is the gump, or null.
Gump* FindOptionsGumpCapturing(Gump* focus);
// Stores the raw key code and key flags for the options window.
void StoreCapturedKey(Gump* optionsGump, uint32_t virtualKey, uint32_t keyFlags);

// Switches the screen mode when the wanted flag differs from the current one, and redraws the
// whole view.
void SyncScreenMode(bool fullScreen);
// Re-lays out the game-area edge pieces.
void RefreshGameAreaEdges();
// Start-up, with the world view: the four pieces of the frame around the game area.
void CreateGameAreaEdges();
// Gives the speech line's label its text again with the speech hue and font.
void SetSpeechLabel(uint16_t hue, uint16_t font);
// While the frame counter is on, gives the speech line's label the current hue and font again.
void RefreshSpeechLabel();

// The popup (context) menu: whether one is open, whether a screen point lies on it, and closing it.
bool IsPopupMenuOpen();
bool PopupMenuHitTest(int32_t x, int32_t y);
void ClosePopupMenu();

class WorldObject;
struct OverheadTextRecord;
// Overhead texts over world objects (the object's list of text gumps, newest first). A text
// with the keep flag survives the trimming of the world's text rules.
Gump* CreateBarkGump(WorldObject* owner, const char* text, int32_t hue, int32_t font, Gump* attached, int32_t keep);
// The next older text of an object's list, or null.
Gump* OlderOverheadText(Gump* text);
// Re-positions an object's texts after it moved, deleting the oldest that no longer fit.
void TrimBarkStack(Gump* newest);
// Reads one text gump into a record (serial and age left to the caller); false when it holds none.
bool ReadOverheadText(Gump* text, OverheadTextRecord* out);
// Shows a kept text over its object again, with its timing values.
void ShowKeptOverheadText(WorldObject* object, const OverheadTextRecord& record);

// The name the bark windows put before a followed mobile's texts ("YOU", "???").
void SetBarkNamePrefix(const char* prefix);
class MapItem;
// The course map window of a map item with its gump art and the map's area and size.
void OpenCourseGump(MapItem* map, int32_t gumpId, const int32_t values[6]);
// The course map packet (0x90): a map item's course window opens.
void HandleOpenCourseMap(std::span<const uint8_t> packet);

// The received packets of 8-bit and localized speech (0x1C, 0xC1, 0xCC) and the course map
// (0x90); part of RegisterInteractionPacketHandlers (gumps/interaction/InteractionPackets.h).
void RegisterSpeechPacketHandlers();
// The world's notices the interaction windows hear (texts to show, kept texts, deaths,
// following), registered at start-up; registering again changes nothing.
void RegisterInteractionWorldNotices();
// Asks the server for the popup (context) menu of the object with the serial.
void RequestPopupMenu(uint32_t serial);
// The options gump's colour row learns the hue its picker chose, or -1 when the picker was
// cancelled by a right click.
void FinishOptionHuePick(int32_t hue);
// Rolls the credits from "credits.dat" until they end or a key is pressed; false without the file.
bool RunCreditsScreen();
