/*
 * Holds one slot per service interface; a setter stores a pointer in it, and the getter resolves
 * that to the installed object or the slot's own default.
 */
#include "ui/WindowServices.h"

namespace {

// One installed object per interface, or the interface's own neutral answers.
template <typename Interface>
struct Slot {
    // Borrowed, so the object must stay alive until it is replaced or cleared.
    Interface* installed = nullptr;
    // An instance of the interface itself, so a pure virtual function there would stop this
    // compiling.
    Interface neutral;
    // Decided at each call: a reference kept across a setter call still names the earlier object.
    Interface& Get() { return installed != nullptr ? *installed : neutral; }
};

Slot<SessionActions> g_session;
Slot<TextOutput> g_text;
Slot<ContextMenus> g_menus;
Slot<ObjectProperties> g_properties;
Slot<CharacterActions> g_character;
Slot<HouseDesignerHooks> g_house;
Slot<DisplayModes> g_display;

} // namespace

void SetSessionActions(SessionActions* actions) { g_session.installed = actions; }
SessionActions& GetSessionActions() { return g_session.Get(); }

void SetTextOutput(TextOutput* output) { g_text.installed = output; }
TextOutput& GetTextOutput() { return g_text.Get(); }

void SetContextMenus(ContextMenus* menus) { g_menus.installed = menus; }
ContextMenus& GetContextMenus() { return g_menus.Get(); }

void SetObjectProperties(ObjectProperties* properties) { g_properties.installed = properties; }
ObjectProperties& GetObjectProperties() { return g_properties.Get(); }

void SetCharacterActions(CharacterActions* actions) { g_character.installed = actions; }
CharacterActions& GetCharacterActions() { return g_character.Get(); }

void SetHouseDesignerHooks(HouseDesignerHooks* hooks) { g_house.installed = hooks; }
HouseDesignerHooks& GetHouseDesignerHooks() { return g_house.Get(); }

void SetDisplayModes(DisplayModes* modes) { g_display.installed = modes; }
DisplayModes& GetDisplayModes() { return g_display.Get(); }
