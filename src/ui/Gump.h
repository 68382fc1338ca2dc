// The gump base class: every window, control, dialog and on-screen effect is an object of a class
// derived from Gump, with its own 16-bit images, a position relative to its parent and a place in
// the one gump tree (ui/GumpManager.h).
//
// The class has a fixed virtual interface of 139 operations in a fixed order: behaviour
// operations, the house designer's commands and one kind predicate per gump class. Type tests
// are those predicates, never run-time type information. A slot a class does not override keeps
// the base behaviour described here.
//
// Images: an image is one pixel block {u16 width, u16 height, then height rows of m_stride
// pixels}; 0 is transparent wherever HasTransparency answers true. The table and every block
// belong to the gump and are freed by its destructor. Drawing reads a block only within the
// block's own width and height, and an entry without a block draws and hits nothing.
//
// Screen position: the sum of the gump's and its ancestors' x, y (walking while each is valid),
// plus the game-area corner once when any of them answers IsInGameArea.
//
// Lifetime: created with new, attached by its creator, deleted through the virtual destructor,
// which deletes the children first and clears every role and pointer that names the gump (the
// walks of the manager keep going through their saved "next" pointers). Main thread only.
#pragma once

#include "graphics/ScreenRect.h"

#include <cstdint>

class WorldObject;
class WString;

// Raised while a gump deletes its children, while a closing container releases its contents and
// once quitting has begun: focus release then commits nothing, and the cursor's timer path idles.
extern int32_t TeardownInProgress;
inline int32_t& BulkDeletionFlag = TeardownInProgress;

struct GumpImage {
    uint32_t reserved = 0;
    uint16_t* block = nullptr; // {width, height, pixels...} or null
};

// A pixel block of width x height with rows of stride pixels, all 0; freed with FreeGumpBlock.
uint16_t* AllocGumpBlock(int32_t width, int32_t height, int32_t stride);
void FreeGumpBlock(uint16_t* block);
inline int32_t GumpBlockWidth(const uint16_t* block) { return block != nullptr ? block[0] : 0; }
inline int32_t GumpBlockHeight(const uint16_t* block) { return block != nullptr ? block[1] : 0; }
inline uint16_t* GumpBlockPixels(uint16_t* block) { return block != nullptr ? block + 2 : nullptr; }
inline const uint16_t* GumpBlockPixels(const uint16_t* block) { return block != nullptr ? block + 2 : nullptr; }

#define VELMORA_DESIGNER_COMMANDS(X)                                                                              \
    X(01) X(02) X(03) X(04) X(05) X(06) X(07) X(08) X(09) X(10) X(11) X(12) X(13) X(14) X(15) X(16) X(17) X(18)   \
    X(19) X(20) X(21) X(22) X(23) X(24) X(25) X(26) X(27) X(28) X(29)

class Gump {
public:
    Gump();
    // The factory's form: the parent is not stored (the caller attaches); one image table of
    // imageCount empty entries; stride (width + 7) & ~7.
    Gump(int32_t x, int32_t y, Gump* parent, WorldObject* owner, int32_t imageCount, int32_t width, int32_t height);
    Gump(const Gump&) = delete;
    Gump& operator=(const Gump&) = delete;

    // --- Behaviour operations, in slot order.
    virtual ~Gump();
    virtual void BringToFront(int32_t keepFocus);
    virtual Gump* FindChildAt(int32_t x, int32_t y, Gump* exclude);
    virtual uint16_t* GetPixels();
    virtual void SaveBackground(const ScreenRect& clip);
    virtual void Draw(const ScreenRect& clip);
    virtual bool HitTest(int32_t x, int32_t y);
    virtual void OnLeftButtonDown(int32_t x, int32_t y) {}
    virtual void OnLeftButtonUp(int32_t x, int32_t y) {}
    virtual void OnRightButtonDown(int32_t x, int32_t y) {}
    virtual void OnRightButtonUp(int32_t x, int32_t y) {}
    virtual void OnMouseOver(int32_t x, int32_t y);
    virtual void OnMouseLeave();
    virtual void OnMouseDrag(int32_t x, int32_t y) {}
    virtual void OnMouseTick() {}
    virtual void OnScroll(int32_t position, int32_t range, Gump* source) {}
    virtual void OnScrollEnd(int32_t position, int32_t range, Gump* source) {}
    virtual void SetSize(int32_t width, int32_t height, int32_t flag) {}
    virtual WorldObject* ObjectAt(int32_t x, int32_t y) { return nullptr; }
    // A character code, or 0xE000 plus a virtual-key code for navigation keys.
    virtual void OnKeyDown(int32_t key) {}
    virtual void Spare20(int32_t value) {}
    virtual void OnChildChanged(Gump* child) {}
    virtual void OnTabKey() {}
    virtual void OnEnterKey() {}
    virtual void OnEscapeKey() {}
    virtual void OnChildSelected(Gump* child) {}
    virtual void OnChildActivated(Gump* child) {}
    // Once per game tick on every top-level gump.
    virtual void Update() {}
    virtual void OnChoiceListClosed() {}
    virtual bool CloseRequest(int32_t a, int32_t b, int32_t c) { return true; }
    virtual void OnChildClicked(Gump* child) {}
    virtual WString* GetTooltipText(WString& out, int32_t x, int32_t y);
    virtual void OnButton(int32_t id) {}
    virtual bool AcceptsDrop() { return false; }
    virtual bool IsInGameArea() { return false; }

    // --- The house designer's toolbar commands (only its gump answers them).
#define VELMORA_DECLARE_COMMAND(n) virtual void DesignerCommand##n() {}
    VELMORA_DESIGNER_COMMANDS(VELMORA_DECLARE_COMMAND)
#undef VELMORA_DECLARE_COMMAND
    virtual void ApplyItemPropsMode() {}

    // --- Kind predicates, in slot order. The "reserved" ones belong to no class and answer false.
    virtual bool IsGenericGump() { return false; }
    virtual bool IsMapGump() { return false; }
    virtual bool IsGameAreaEdgeGump() { return false; }
    virtual bool IsDebugTextGump() { return false; }
    virtual bool IsPaperdollGump() { return false; }
    virtual bool IsPartyGump() { return false; }
    virtual bool IsContextHelpGump() { return false; }
    virtual bool HasTransparency() { return true; }
    virtual bool IsClosable() { return true; }
    virtual bool IsBarkGump() { return false; }
    virtual bool IsDamageNumbersGump() { return false; }
    virtual bool IsOwnerArtHitGump() { return false; } // asked by the base hit test
    virtual bool IsDragGump() { return false; }
    virtual bool IsChatWindowGump() { return false; }
    virtual bool IsGMChatGump() { return false; }
    virtual bool IsGMChatPart() { return false; }
    virtual bool IsMessengerWindow() { return false; }
    virtual bool IsReservedKind18() { return false; }
    virtual bool IsMessengerListGump() { return false; }
    virtual bool IsReservedKind20() { return false; }
    virtual bool IsWidgetGump() { return false; }
    virtual bool IsContainerGump() { return false; }
    virtual bool IsTextGump() { return false; }
    virtual bool IsThumbGump() { return false; }
    virtual bool IsStackGump() { return false; }
    virtual bool IsShopGump() { return false; }
    virtual bool IsBillGump() { return false; }
    virtual bool IsButtonGump() { return false; }
    virtual bool IsStatusGump() { return false; }
    virtual bool IsTargetGump() { return false; }
    virtual bool IsSkillGump() { return false; }
    virtual bool IsCourseGump() { return false; }
    virtual bool IsCharCreationGump() { return false; }
    virtual bool IsReservedKind34() { return false; }
    virtual bool IsKeyRoutingParent() { return false; } // asked of the focus gump's parent
    virtual bool IsOptionsGump() { return false; }
    virtual bool IsToggleControlGump() { return false; }
    virtual bool IsInputControlGump() { return false; }
    virtual bool IsUnicodeInputControl() { return false; }
    virtual bool IsBookGump() { return false; }
    virtual bool IsSpellbookGump() { return false; }
    virtual bool IsCombatAbilityBookGump() { return false; }
    virtual bool IsReservedKind43() { return false; }
    virtual bool IsMacroCmdGump() { return false; }
    virtual bool IsBulletinBoardGump() { return false; }
    virtual bool IsBbLineGump() { return false; }
    virtual bool IsBbMsgGump() { return false; }
    virtual bool IsFightingStyleGump() { return false; }
    virtual bool IsReservedKind49() { return false; }
    virtual bool IsMissileGump() { return false; }
    virtual bool IsFrontLocked() { return false; } // asked by BringToFront
    virtual bool IsSignGump() { return false; }
    virtual bool IsHueGump() { return false; }
    virtual bool IsEditListGump() { return false; }
    virtual bool IsUnicodeEditListGump() { return false; }
    virtual bool IsSpellIconGump() { return false; }
    virtual bool IsSkillIconGump() { return false; }
    virtual bool IsAbilityIconGump() { return false; }
    virtual bool IsWaitingGump() { return false; }
    virtual bool IsRadarGump() { return false; }
    virtual bool IsTradeGump() { return false; }
    virtual bool IsTooltipGump() { return false; }
    virtual bool IsProfileGump() { return false; }
    virtual bool IsEscalateGump() { return false; }
    virtual bool IsPointerGump() { return false; }
    virtual bool IsSkillLockButton() { return false; }
    virtual bool IsLocalizedBarkGump() { return false; }
    virtual bool IsHouseCustomizationGump() { return false; }
    virtual bool IsNewItemPropGump() { return false; }
    virtual bool IsListBoxControlGump() { return false; }
    virtual bool IsMahjongBoardGump() { return false; }
    virtual bool IsMahjongTextGump() { return false; }
    virtual bool IsNameBarGump() { return false; }
    virtual bool IsAcctLoginGump() { return false; }

    // --- Shared slot bodies that classes plug into their overrides.
    // Image 0 within its own block size, colour 0 always transparent; the children clipped to it.
    void DrawWithinImage(const ScreenRect& clip);
    // Image 0 only (no children), colour 0 transparent.
    void DrawImageOnly(const ScreenRect& clip);
    // Inside image 0's block width and height.
    bool HitTestBounds(int32_t x, int32_t y) const;
    bool HitAnywhere(int32_t, int32_t) const { return true; }
    // Brings to front, starts dragging (the drag flag the class passes) at the press point.
    void BeginDrag(int32_t& dragging, int32_t x, int32_t y);
    // While dragging, moves by the pointer's offset from the press point, kept on screen.
    void DragMove(const int32_t& dragging, int32_t x, int32_t y);
    void EndDrag(int32_t& dragging);
    void ReleaseCaptureOnUp(int32_t x, int32_t y);

    // --- Non-virtual members.
    // Minimising: the current place becomes the restored one and the gump moves to its minimised
    // place (a free minimise spot the first time, with AutoArrangeMinimized on); restoring moves
    // it back and remembers where the minimised form stood (ui/Desktop.h).
    void Minimize();
    void Restore();
    // Moves the gump inside its parent's size (top-left wins).
    void KeepInsideParent();
    // Composes a frame of nine gump-art pieces (0 = absent) into image 0's block.
    void DrawFrameIntoImage(int32_t x, int32_t y, int32_t width, int32_t height, int32_t topLeft, int32_t top,
                            int32_t topRight, int32_t left, int32_t centre, int32_t right, int32_t bottomLeft,
                            int32_t bottom, int32_t bottomRight, bool skipZero, int32_t hue, int32_t partialHue);
    // Gives image index a new cleared block of the gump's size (replacing an old one); the table
    // grows to hold it. Returns the block.
    uint16_t* EnsureImageBlock(int32_t index, int32_t width, int32_t height);
    uint16_t* ImageBlock(int32_t index) const;
    // The gump's screen rectangle of its width and height.
    ScreenRect ScreenBounds() const;

    // --- Fields, in declaration order.
    uint32_t m_validity;
    const char* m_debugName = "normal gump";
    int32_t m_lastButtonId = 0;
    int32_t m_currentImage = 0;
    int32_t m_imageCount = 0;
    int32_t m_stride = 0;
    int32_t m_width = 0, m_height = 0;
    int32_t m_minimisedWidth = 0, m_minimisedHeight = 0;
    int32_t m_x = 0, m_y = 0;
    int32_t m_minWidth = -1, m_minHeight = -1, m_maxWidth = -1, m_maxHeight = -1;
    WorldObject* m_owner = nullptr;
    uint32_t m_ownerSerial = 0;
    GumpImage* m_images = nullptr;
    Gump* m_next = nullptr;
    Gump* m_prev = nullptr;
    Gump* m_firstChild = nullptr;
    Gump* m_parent = nullptr;
    Gump* m_lastChild = nullptr;
    int32_t m_artId = -1;
    uint8_t m_page = 0;
    int32_t m_backgroundSaved = 0;
    int32_t m_minimised = 0;
    int32_t m_visible = 1;
    int32_t m_pressX = 0, m_pressY = 0;
    int32_t m_restoredX = 0, m_restoredY = 0;
    int32_t m_minimisedX = 0, m_minimisedY = 0;
    int32_t m_minimiseSpotX = 0, m_minimiseSpotY = 0;
    int32_t m_tooltipTextId = -123;
    uint8_t m_ignoreMouse = 0;
    // The button hit search asks every child; only buttons set it (shown while the parent is
    // minimised).
    int32_t m_shownWhenMinimised = 0;
};

// The 8-bit and UTF-16 text-entry controls live in ui/TextEntry.h and ui/UnicodeInput.h.
class InputControlGump;
class UnicodeInputControl;

const char* GetDebugName(const Gump* gump);
// Screen position conversions (nothing for a null gump).
void GumpToScreen(const Gump* gump, int32_t& x, int32_t& y);
void ScreenToGump(const Gump* gump, int32_t& x, int32_t& y);
void GetGumpScreenPosition(const Gump* gump, int32_t& x, int32_t& y);
// out = the overlap of two overlapping rectangles; true when they overlap at all.
bool ClipRect(const ScreenRect& a, const ScreenRect& b, ScreenRect& out);
bool RectsOverlap(const ScreenRect& a, const ScreenRect& b);
// Grows rect to include other; an all-zero rect is replaced; null changes nothing.
void UnionRect(ScreenRect* rect, const ScreenRect* other);
void CopyPixelRows(int32_t rows, int32_t count, uint16_t* destination, const uint16_t* source,
                   int32_t destinationStride, int32_t sourceStride);

// The gump with the keyboard focus, or null (the window procedure's name for FocusGump).
Gump* GetKeyboardFocusGump();
void SetKeyboardFocusGump(Gump* gump);
// Clears the focus; unless a teardown is under way the released gump commits its edit.
void ReleaseFocus();

// Moves the gump so that its box lies inside the screen.
void ClampGumpToScreen(Gump* gump);
