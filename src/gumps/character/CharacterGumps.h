// The character and inventory windows as the rest of the client reaches them: the spell tables,
// the per-tick steps of the character windows, item-property display, the radar and the war-mode
// displays.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

class Gump;
class WString;
struct GumpOpenRequest;

// Registers the character windows with ui at start-up: their OpenGump kinds, desktop records and
// macro windows (ui/GumpRegistry.h), and the object properties and character actions that ui
// asks of them (ui/WindowServices.h).
void RegisterCharacterWindows();
// The windows OpenGump makes for the kinds of ui/GumpRegistry.h; each gives null until built.
// Kind 8: the owner's status gump, moved to its party slot.
Gump* OpenStatusWindow(const GumpOpenRequest& request);
// Kind 10: the owner's paperdoll.
Gump* OpenPaperdollWindow(const GumpOpenRequest& request);
// Kind 49: the amount window over a pile.
Gump* OpenAmountWindow(const GumpOpenRequest& request);
// Kinds 5010 and 5011: the radar of that frame; with a radar open, the radar of the other frame
// in its place.
Gump* OpenRadarWindow(const GumpOpenRequest& request);
// Kind 11010: the combat ability book.
Gump* OpenCombatBookWindow(const GumpOpenRequest& request);

// The spell tables behind the spellbooks (start-up).
void BuildSpellTable();
// Start-up, before the configuration is read: the item-property display and the tooltips follow
// the options (core/ConfigObserver.h).
void RegisterCharacterGumpConfigObserver();
// The weapon-ability buttons follow the held weapon (76 ms step).
void UpdateWeaponAbilities();
// Object-property requests go out in batches (76 ms step).
void RequestObjectProperties();

// How item properties show: 0 at the icon, 1 always up, 2 following the mouse, 3 on a single
// click (4 or more gives 0); with store set the mode's name is written to "ItemPropsMode".
void SetItemPropsMode(int32_t mode, int32_t store);
// The copy of the option ToolTipFont that the tooltips read.
void SetToolTipFont(int32_t font);
// The player's status window and the paperdoll's war button follow the war flag.
void RefreshPlayerWarDisplays(bool war);
// Start-up: the war-flag displays follow the server's confirmations (world/WarMode.h) and a newly
// targeted mobile opens its health bar (ui/Targeting.h).
void RegisterPlayerDisplayObservers();
// The radar redraws when the player's tile, the light or the facet changed, or always with force
// (a multi was built, the personal light changed); the recompute waits for the radar's next
// update, draw or hit test, so calls in between cost one.
void RebuildRadar(bool force = false);

// The hover tooltip over a gump: a new top-level tooltip gump showing the text (attached by its
// constructor), or null when none can be made.
Gump* CreateTooltipGump(const WString& text);
// Hides the item-properties display that hovering an object or a gump showed.
void HideItemProps();

class ContainerItem;
class Mobile;
// Whether the skills window was asked for: the skills reply opens it only then (the login
// confirmation clears it right after its own skills request).
void SetSkillsRequested(int32_t requested);
// Empties the pending object-property requests (the end of the login confirmation).
void ResetPropertyRequests();
// Health bars: the bar of the mobile that attacks the player, the bar of the current target,
// closing the target bars of a kind (1 target, 2 attacker, 3), and new hits for every top-level
// target bar showing the serial.
void OpenAttackerGump(Mobile* mobile);
void OpenTargetGump(Mobile* mobile);
void CloseTargetGumpByKind(int32_t kind);
void SetTargetBarHits(uint32_t serial, int32_t hits, int32_t maxHits);
// The vitals of the mobile changed (kinds: bit 0 hits, bit 1 mana, bit 2 stamina): its first
// top-level status gump compares its copies of those values with the mobile's, stores them and
// refreshes with the flags of what differed.
void RefreshStatusVitals(Mobile* mobile, int32_t kinds);
// The player's flags changed: every status gump it owns refreshes whole.
void RefreshPlayerStatus();
// A refilled container's open window redraws whole (a spellbook rebuilds its pages).
void RedrawContainerWindow(ContainerItem* container);
// The book's spellbook window: redrawn when it is open, else made at the default position.
void OpenSpellbookGump(ContainerItem* book);
// Closes the radar window.
void CloseRadar();
class WorldObject;
// Shows the properties of the object with the serial (the world view's hover).
void ShowItemProps(uint32_t serial, int32_t atIcon, int32_t fromWorld);
// True when the object shows its property list on hover even though it cannot be moved.
bool WantsPropertyList(const WorldObject* object);
// Opens the player's own paperdoll (a double click on the player while not riding).
void RequestOwnPaperdoll();
// True when the serial is a member of the player's party.
bool IsPartyMember(uint32_t serial);
// --- The windows the desktop and the macros reach.
// A status gump of the mobile at (x, y), minimised when asked, attached at the top level; or null.
Gump* OpenStatusGump(WorldObject* mobile, int32_t x, int32_t y, bool minimised);
// The fighting style gump at (x, y), minimised when asked, attached at the top level; or null.
Gump* OpenFightingStyleGump(int32_t x, int32_t y, bool minimised);
// Icon gumps: kind 0 a spell, 1 a skill, 2 a weapon ability, attached at the top level; or null.
enum class IconKind : int32_t { Spell = 0, Skill = 1, Ability = 2 };
Gump* OpenIconGump(IconKind kind, int32_t id, int32_t x, int32_t y);
// The spell, skill or ability an icon gump stands for (0 for any other gump).
int32_t GetIconGumpId(Gump* icon);
// 1 for a radar of kind 5010, 0 for one of kind 5011.
int32_t GetRadarKindFlag(Gump* radar);
// The book type (1 mage, 2 necromancer, 3 paladin, 5 bushido, 6 ninjitsu) of a spellbook gump, or 0.
int32_t GetSpellbookGumpType(Gump* spellbook);

// The spell table (gumps/character/Spells.h): the id of the spell at a table position (-1 past
// the end) and a spell's name ("Bad Spell" for an unknown id); casting a spell from a book (its
// serial) or from no book (0), with the newer feature set 0xBF 0x1C, else the older text command;
// with remember set the spell becomes the last spell.
int32_t GetSpellIdAt(int32_t position);
const char* GetSpellName(int32_t spellId);
void SendCastSpell(int32_t spellId, int32_t bookSerial, int32_t remember);
// Asks the server for the player's spellbook of a type.
void RequestOpenSpellbook(int32_t type);
// Weapon abilities: the primary (true) or secondary ability of the weapon in hand, in the form
// the server takes; equipping the last weapon again.
void UseWeaponAbility(bool primary);
void SendEquipLastWeapon();
// Party, party chat and guild windows.
void OpenPartyGump();
Gump* OpenPartyChatGump();
void RequestGuildGump();
// Asks the server for the profile of the mobile with the serial (0xB8).
void SendProfileRequest(uint32_t serial);
// The mobile's worn items changed: its open paperdoll composes again before the next frame.
void InvalidatePaperdoll(Mobile* mobile);

// The amount window's OK (and its Enter): lifts the chosen amount of the pile and closes the
// window; an amount of 0 only closes it.
void AcceptStackAmount(Gump* window);
// The encoded command 0xD7 to an object: a serial, a command number and typed arguments (kind 0
// a u32 value, 2 a UTF-16 text, 3 a point; other kinds carry nothing; kind -1 ends the list).
struct EncodedArgument {
    int32_t kind = 0;
    uint32_t value = 0;
    std::u16string_view text;
    uint16_t x = 0, y = 0;
    uint8_t z = 0;
};
class Packet;
[[nodiscard]] Packet BuildEncodedCommand(uint32_t serial, uint16_t command, std::span<const EncodedArgument> arguments);
void SendEncodedCommand(uint32_t serial, uint16_t command, std::span<const EncodedArgument> arguments);

// The container packet (0x24): the container, spellbook, radar or other window of an object
// opens (a container the desktop reopened at its saved place).
void HandleOpenContainer(std::span<const uint8_t> packet);
// The received packets the character windows own (0x24, 0x88, 0x95, 0xBA). Start-up registers them.
void RegisterCharacterPacketHandlers();
// The world's notices the character windows hear (vitals, attackers, status, refilled
// containers, deleted targets, the map's look), registered at start-up; registering again
// changes nothing.
void RegisterCharacterWorldNotices();

// --- The quest arrow, the fighting style and the hue picker.
// The quest arrow: with an arrow, show sets its target and shows it, otherwise it is hidden (the
// target stays); without one an arrow is made for (x, y) and attached. Returns the arrow.
Gump* ShowPointerGump(int32_t x, int32_t y, bool show);
// Hides the arrow when there is one (the player left the world).
void HidePointerGump();
// A click on the arrow: 0xBF 7 with the button (0 left, 1 right); nothing without a connection.
void SendPointerArrowClick(int32_t button);
// The quest arrow packet (0xBA: u8 active, u16 x, u16 y).
void HandleQuestPointer(std::span<const uint8_t> packet);
// Stores the fighting style (mode, value 1, value 2) that war-mode requests carry and sends it at
// once: 0x72 with the player's war flag.
void SendFightingStyle(int32_t mode, int32_t value1, int32_t value2);
// The dye request (0x95: u32 serial, u16 value, u16 preview graphic): a picker for the serial, or
// the open one for it kept on the screen.
void HandleHuePicker(std::span<const uint8_t> packet);
// --- The gameplay buttons of the menu bar and the paperdoll: each takes the button's window
// (the menu bar's ignore it) and opens a window or sends a request.
void OpenJournalButton(Gump* window);      // the journal window
void OpenPaperdollButton(Gump* window);    // the player's own paperdoll (0x06)
void OpenRadarButton(Gump* window);        // the radar
void OpenBackpackButton(Gump* window);     // double-clicks the player's backpack, when there is one
void OpenSkillsButton(Gump* window);       // 0x34 type 5, and the skills window is awaited
void OpenChatButton(Gump* window);         // the conference chat (0xB5)
void OpenGuildButton(Gump* window);        // 0xD7 sub-command 0x28
void OpenOptionsButton(Gump* window);      // the options window
void QuitPromptButton(Gump* window);       // saves the desktop, then asks whether to quit
void HelpRequestButton(Gump* window);      // 0x9B
void OpenContextHelpButton(Gump* window);  // the context help with the current page
void PaperdollWarModeButton(Gump* paperdoll); // the player's paperdoll toggles war mode
void PaperdollStatusButton(Gump* paperdoll);  // 0x34 type 4 for the paperdoll's owner
