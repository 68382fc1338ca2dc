// The window registry: how ui makes, saves, restores and finds the windows that the folders above
// it build. ui cannot call those folders; each of them registers its windows here from its
// registration function, which app's start-up order calls (RegisterCharacterWindows,
// RegisterInteractionWindows, RegisterServiceWindows).
//
// - Gump kinds: OpenGump (ui/GumpManager.h) makes a window of a registered kind through its
//   creator; any other kind is a gump art id and gets a plain gump showing that art.
// - Desktop tags: the desktop (ui/Desktop.h) writes a top-level window's record through the
//   entry registered for the window's GumpKind, and reads each record through its tag's entry;
//   a tag without a restore ends the reading, as the end tag does.
// - Macro windows: the macros' Open, Close, Minimize and Maximize reach the windows through the
//   entry of the action's window number (ui/Macros.h).
//
// Registering again replaces the entry, so a registration function may run more than once.
// Main thread only.
#pragma once

#include "ui/GumpKind.h"

#include <cstdint>

class DesktopReader;
class DesktopWriter;
class Gump;
class WorldObject;

// The kinds OpenGump knows beside gump art ids.
inline constexpr int32_t kJournalGumpKind = 7;
inline constexpr int32_t kStatusGumpKind = 8;
inline constexpr int32_t kPaperdollGumpKind = 10;
inline constexpr int32_t kShopGumpKind = 48;
inline constexpr int32_t kStackGumpKind = 49;
inline constexpr int32_t kOptionsGumpKind = 5000;
inline constexpr int32_t kRadarGumpKind = 5010;
inline constexpr int32_t kSmallRadarGumpKind = 5011;
inline constexpr int32_t kCombatBookGumpKind = 11010;

// What OpenGump was asked for, as its creator gets it.
struct GumpOpenRequest {
    WorldObject* owner = nullptr;
    int32_t kind = 0;
    Gump* parent = nullptr;
    bool asContainer = false;
    bool wantStatus = false;
};
// Makes, places and attaches the window; null when none can be made.
using GumpCreator = Gump* (*)(const GumpOpenRequest& request);

void RegisterGumpKind(int32_t kind, GumpCreator create);
// The creator of the kind, or null when the kind is a plain gump art id.
GumpCreator FindGumpKind(int32_t kind);

// When the desktop writes a window's record.
enum class DesktopPass : uint8_t {
    // With the other windows, in the order of the gump list.
    WithWindows,
    // After the window placement, in passes by how deep the player carries the window's owner
    // (1: in the backpack), so that the restore opens outer containers first.
    Carried,
    // As Carried, and a record written in a pass lets the desktop look one depth further (a
    // container window: what it holds is opened after it).
    CarriedHolder,
    // In the first of those passes, whatever carries its owner.
    FirstCarriedPass,
};

// A desktop record: the windows that write it and how it is written and read.
struct DesktopTagEntry {
    // The top-level windows whose record this is (None: a record no window writes this way).
    GumpKind kind = GumpKind::None;
    // The record's size after the tag: the reading stops before a record the file cannot hold.
    int32_t size = 0;
    // Writes the window's record, tag first, or nothing.
    void (*save)(Gump* gump, DesktopWriter& out) = nullptr;
    // Reads the record's fields (the tag is read) and acts on them; the desktop stops reading
    // when the reader failed.
    void (*restore)(uint8_t tag, DesktopReader& in) = nullptr;
    DesktopPass pass = DesktopPass::WithWindows;
};
// The desktop reads its own records (ui/Desktop.h) itself, whatever is registered for their tags.
void RegisterDesktopTag(uint8_t tag, const DesktopTagEntry& entry);
// The tag's entry (an empty one for a tag nobody registered).
const DesktopTagEntry& FindDesktopTag(uint8_t tag);
// The tag whose entry saves windows of the gump's kind, or -1.
int32_t DesktopTagForGump(const Gump* gump);

// One of the macro windows (0 Configuration ... 17 Guild; MacroGumpNames in ui/Macros.h).
struct MacroWindowEntry {
    // The macro's Open.
    void (*open)(int32_t number) = nullptr;
    // The open window, or null: Close deletes it; Minimize and Maximize act on it unless
    // bringUp is set.
    Gump* (*find)(int32_t number) = nullptr;
    // Minimize and Maximize act on this window instead (opened when needed), or null.
    Gump* (*bringUp)(int32_t number) = nullptr;
};
inline constexpr int32_t kMacroWindowCount = 18;
// A number outside 0-17 is ignored.
void RegisterMacroWindow(int32_t number, const MacroWindowEntry& entry);
// The number's entry (an empty one when nobody registered it or the number is outside 0-17).
const MacroWindowEntry& FindMacroWindow(int32_t number);
