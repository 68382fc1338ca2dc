// The gump manager: the one tree of gumps, the global roles a gump can hold (keyboard focus, the
// modal gump, hover and mouse capture), the services every window uses to attach, find, open,
// move and close gumps, the per-tick update and the per-frame drawing of the tree over the world
// view (saving the pixels it covers and putting them back after the frame is presented).
//
// The top-level list runs from the head (frontmost) to the tail; children are linked the same
// way under their parent. Walks that may delete gumps keep their next gump in one of two saved
// "next" pointers, which the gump destructor advances when it deletes that very gump. A gump
// that fails IsValidObject ends any walk that meets it. Main thread only.
#pragma once

#include "graphics/ScreenRect.h"
#include "ui/GumpKind.h"

#include <cstdint>

class Gump;
class WorldObject;
class WString;

// The game area's top-left on the screen: the same storage as GameAreaPositionX/Y.
struct GameAreaCornerRef {
    int32_t& x;
    int32_t& y;
};
inline GameAreaCornerRef GameAreaCorner{GameAreaPositionX, GameAreaPositionY};

// Roles. Each is cleared by the gump destructor when it names the dying gump.
extern Gump* FocusGump;
extern Gump* ModalGump;
extern Gump* HoverGump;
extern Gump* CaptureGump;
// The one open object-text popup (its creator sets it; the mouse code closes it).
extern Gump* PopupTextGump;

// The top-level list.
Gump* GetTopGumpHead();
Gump* GetTopGumpTail();
// The saved "next" pointers of the per-frame walk and of deleting walks.
extern Gump* SavedNextUpdateGump;
extern Gump* SavedNextDeletingGump;

void InitGumpManager();
void ShutdownGumpManager();
// The world's notices the gump tree hears (gumps objects let go of, deaths, shop windows, mobile
// records, the amount window) and the cursor the walk asks about, registered at start-up;
// registering again changes nothing.
void RegisterUiWorldNotices();

// The one world-view gump (null before start-up made it); the world view installs itself when it
// is made and leaves when it is deleted.
Gump* GetMapGump();
void SetMapGump(Gump* view);

// The name bars over every suitable object while Ctrl and Shift are held: the per-tick update
// takes them down once either key is let go, and every bar follows its object again after the
// player stepped. The name bars install themselves when they first show (null before).
class NameBarsDisplay {
public:
    virtual ~NameBarsDisplay() = default;
    virtual bool Shown() const = 0;
    virtual void Hide() = 0;
    virtual void Follow() = 0;
};
void SetNameBarsDisplay(NameBarsDisplay* display);
NameBarsDisplay* GetNameBarsDisplay();

// Inserts the gump first under parent (null: the top-level list). A gump is attached once.
void AttachGump(Gump* gump, Gump* parent);
// A top-level window restored from its minimised form opens like a new one: one whose top
// would come back under the menu bar (a window minimised before it was ever placed comes back at
// the top left corner) goes just below the bar on the next frame.
void KeepRestoredClearOfMenuBar(Gump* gump);
void SetFocusGump(Gump* gump);
// Makes the gump the modal gump, remembering the one it replaces; releasing it (its destructor
// does) gives modality back to the newest earlier modal gump still alive.
void SetModalGump(Gump* gump);
void ReleaseModalGump(Gump* gump);

// The gump under a screen point (modal gump first); barkFilter skips barks that are not
// highlightable.
Gump* FindGumpAt(int32_t x, int32_t y, Gump* exclude, int32_t barkFilter);
// True when a window other than the world view (and the excluded one) stands at the screen point;
// texts over the world (speech, names) do not count.
bool WindowStandsAt(int32_t x, int32_t y, const Gump* exclude);
Gump* FindGumpForObject(const WorldObject* object, bool wantPaperdoll, bool wantShop, Gump* list, bool wantStatus);
Gump* FindGumpHoldingObject(const WorldObject* object);
// The frontmost top-level gump of the kind (or of a kind derived from it), or null.
Gump* FindTopGumpOfKind(GumpKind kind);

// The gump factory. With an owner, an open gump of that owner (the paperdoll for kind 10, the shop
// for 48, the status with wantStatus) comes to the front, restored and kept on the screen. Else a
// kind registered by a window folder (ui/GumpRegistry.h) makes its window; any other kind is a
// gump art id and gets a plain gump showing the art, at the top right or, asContainer, at the
// next cascade position ("OffsetGumps") or near the top right.
Gump* OpenGump(WorldObject* owner, int32_t kind, Gump* parent, bool asContainer, bool wantStatus);
void PlaceGumpBesideGameArea(Gump* gump);
// Moves the gump (and its children) and collects in rect (may be null) the screen area to repaint,
// clamped to the screen.
void MoveGumpBy(Gump* gump, int32_t dx, int32_t dy, int32_t isRoot, ScreenRect* rect, int32_t keepOnScreen);
void MoveGumpTo(Gump* gump, int32_t x, int32_t y, int32_t isRoot, ScreenRect* rect, int32_t keepOnScreen);

// Once per game tick: expiry, Update of every top-level gump, name-bar release.
void UpdateGumps();
void ExpireTimedGumps();
// Once per game tick (33 ms step): drag, hover, leave and tick notifications (ui/MouseInput.h).
void UpdateMouseHover();
// Draws the tree over the world in rect and, when present is set, shows it on the screen.
void PresentScreenRect(const ScreenRect& rect, int32_t present);
// The hover tooltip drawn in the current frame (deleted when the frame is drawn).
extern Gump* HoverTooltipGump;
// The tooltip's delay: true when the gump gave the same text (ignoring case), not empty, for
// longer than delay milliseconds; another gump or text restarts the wait from now.
bool TooltipDue(Gump* gump, const WString& text, uint32_t now, uint32_t delay);
// The number of background areas waiting to be restored (tests).
// tests only: lets a test read what the program keeps.
int32_t PendingBackgroundSaves();
// Records a saved background area; false (the area copied but not recorded) when the list is full.
bool RecordBackgroundSave(const ScreenRect& area);
inline constexpr int32_t kMaxBackgroundSaves = 0x8000;

// Closing groups of gumps.
void CloseAllClosableGumps();
void CloseGumpsOnDeath();
void CloseGumpsForHouseDesign();
void CloseGumpsExceptPersistent();
// Deletes every top-level gump (shutdown, tests), as a bulk deletion (the teardown flag).
void DeleteAllGumps();

// The text of a gump text id ("gt_*" tables, "tooltips" from 100000, localized messages from
// 500000), or null.
const WString* GetGumpText(int32_t id);
// Forgets the tables fetched so far (a language change, tests).
void ResetGumpTextTables();
// A single click on a world object: the 0x09 request.
void ClickObject(WorldObject* object);

// The modal message box. owner is shown again by its button.
Gump* ShowMessage(const void* text, Gump* owner, int32_t large, int32_t logOutOnButton, int32_t wide, int32_t frame);

// The cascade position of container gumps (16, 16 at start-up).
extern int32_t CascadeX, CascadeY;
// Where a new window of the size opens on a screen of sw x sh: a container steps down the
// cascade with the OffsetGumps option, else stands at the top right; other windows at the right.
void PlaceNewWindow(int32_t w, int32_t h, bool asContainer, int32_t sw, int32_t sh, int32_t* x, int32_t* y);

// The menu bar role: the frame's first step makes the bar (through the character windows) while
// the option DisableMenubar is off and keeps it in front, or deletes it while the option is on.
void UpdateMenuBar();
Gump* GetMenuBar();
// The bar's destructor lets go of the role.
void ForgetMenuBar(Gump* bar);
