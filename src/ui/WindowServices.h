// What ui asks of the folders above it, beside opening windows (ui/GumpRegistry.h): the login
// flow that runs the session, the texts and menus of the interaction windows, the character
// windows' properties, spells and bars, and the house designer's view of the world.
//
// ui cannot call those folders. Each of them implements its interface and hands one object to
// the setter from its registration function, which app's start-up order calls; the object lives
// until the program ends (a setter given null forgets it). Until one is set - a test of ui alone -
// every call does nothing and every question gets the neutral answer written beside it.
// Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class Gump;
class Mobile;
class WorldObject;
class WString;

// The login flow (login/).
class SessionActions {
public:
    virtual ~SessionActions() = default;
    // Ends the program through the normal shutdown.
    virtual void QuitGame() {}
    // Ends play and opens a fresh main menu.
    virtual void LogOutToLoginScreen() {}
    // A waiting box or message box is being deleted; the flow forgets it if it is its own.
    virtual void WaitingBoxClosing(Gump* box) {}
    // The game master's shard commands: connect a further shard by name, show another shard's
    // world (picked on a menu), close a shard's connection (picked on a menu).
    virtual void ConnectToShard(const std::string& name) {}
    virtual void SwitchShard() {}
    virtual void DropShard() {}
};
void SetSessionActions(SessionActions* actions);
SessionActions& GetSessionActions();

// System texts, barks and the speech line's label (gumps/interaction).
class TextOutput {
public:
    virtual ~TextOutput() = default;
    // A system text at the bottom of the game area.
    virtual void SystemText(int32_t hue, int32_t font, const char* text) {}
    // A bark with no owner object, centred in the game area.
    virtual void Bark(const char* text, int32_t hue, int32_t font) {}
    // The speech line's label shows the text (UTF-16 in the bark font, or 8-bit).
    virtual void SpeechLabel(std::u16string_view text, bool unicode, uint16_t hue, uint16_t font) {}
    // A UTF-16 system text at the bottom of the game area (no language code).
    virtual void SystemBark(int32_t hue, int32_t font, std::u16string_view text) {}
};
void SetTextOutput(TextOutput* output);
TextOutput& GetTextOutput();

// The popup (context) menu (gumps/interaction).
class ContextMenus {
public:
    virtual ~ContextMenus() = default;
    // Asks the server for the menu of the object with the serial.
    virtual void Request(uint32_t serial) {}
    // A mouse button at the screen point: an open menu not under it closes.
    virtual void CloseUnlessAt(int32_t x, int32_t y) {}
};
void SetContextMenus(ContextMenus* menus);
ContextMenus& GetContextMenus();

// Object properties and tooltips (gumps/character).
class ObjectProperties {
public:
    virtual ~ObjectProperties() = default;
    // Shows the properties of the object with the serial (the world view's hover).
    virtual void Show(uint32_t serial, int32_t atIcon, int32_t fromWorld) {}
    // Hides what hovering an object or a gump showed.
    virtual void Hide() {}
    // True when the object shows its property list on hover though it cannot be moved (false).
    virtual bool WantsPropertyList(const WorldObject* object) { return false; }
    // A new top-level tooltip gump showing the text, or null when none can be made (null).
    virtual Gump* CreateTooltip(const WString& text) { return nullptr; }
    // The object's cached property list as one text, or empty when none is cached (empty).
    virtual std::u16string FormatPropertyList(uint32_t serial) { return {}; }
};
void SetObjectProperties(ObjectProperties* properties);
ObjectProperties& GetObjectProperties();

// The character windows' actions that macros and the world view start (gumps/character).
class CharacterActions {
public:
    virtual ~CharacterActions() = default;
    // True when the serial is a member of the player's party (false).
    virtual bool IsPartyMember(uint32_t serial) { return false; }
    // Opens the player's own paperdoll (a double click on the player while not riding).
    virtual void RequestOwnPaperdoll() {}
    // The health bar of the mobile chosen as the next target.
    virtual void OpenTargetBar(Mobile* mobile) {}
    virtual void CastSpell(int32_t spellId) {}
    // The primary (true) or secondary ability of the weapon in hand.
    virtual void UseWeaponAbility(bool primary) {}
    virtual void EquipLastWeapon() {}
    // The spell table: the id at a position (-1 past the end) and a spell's name (null).
    virtual int32_t SpellIdAt(int32_t position) { return -1; }
    virtual const char* SpellName(int32_t spellId) { return nullptr; }
    // A new menu bar (not attached), or null.
    virtual Gump* CreateMenuBar() { return nullptr; }
    // The hue picker an options colour row opens: attached at the top level, reporting the
    // chosen hue (or -1) to FinishOptionHuePick when it closes; null when none can be made.
    virtual Gump* OpenOptionsHuePicker() { return nullptr; }
};
void SetCharacterActions(CharacterActions* actions);
CharacterActions& GetCharacterActions();

// The house designer's view of the world view (house/).
class HouseDesignerHooks {
public:
    virtual ~HouseDesignerHooks() = default;
    // The left button went down on (or dragged over) the world view while a target was up.
    virtual void OnWorldPress() {}
    // The pointer moved over the world view or left it.
    virtual void OnWorldHover() {}
};
void SetHouseDesignerHooks(HouseDesignerHooks* hooks);
HouseDesignerHooks& GetHouseDesignerHooks();

// The main window's display mode (app/): what the options and the world's entry switch.
class DisplayModes {
public:
    virtual ~DisplayModes() = default;
    virtual bool IsFullScreen() { return false; }
    // Switches between the window and full screen at once, as the window's own command does,
    // and puts the view back at the screen's top left.
    virtual void ToggleScreenMode() {}
    // Leaves full screen for the window at once (the option FullScreen goes off).
    virtual void LeaveFullScreen() {}
};
void SetDisplayModes(DisplayModes* modes);
DisplayModes& GetDisplayModes();
