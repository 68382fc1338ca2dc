// Drag and drop: the gump that carries the held item (DraggedItem, world/ObjectUse.h) under the
// pointer from the pick-up until a drop is accepted, and the drop itself.
//
// The drag gump holds mouse capture, so every mouse event goes to it; it follows the pointer,
// keeps at least 50 pixels of its image on screen, passes the right button and the mouse tick to
// the world view (the player can walk while dragging) and previews wearable items on a paperdoll.
// Releasing the left button over a gump that accepts drops turns the drop into the drop request
// 0x08, the wear request 0x13 or a refusal (sound 81, the item stays in hand). An accepted drop
// deletes the drag gump; its destructor clears DraggedItem's gump pointer and PickUpPending.
//
// Also here: the two tables that map a container's item graphic to its container gump art, and
// that art to the rectangle in which its items lie. Main thread only.
#pragma once

#include "graphics/ScreenRect.h"
#include "ui/Gump.h"

#include <cstdint>

class WorldObject;

inline constexpr int32_t kDropRefusedSound = 81;

class DragGump : public Gump {
public:
    // Built from DraggedItem: the image centred on the cursor point, with mouse capture.
    // CreateDragGump attaches it.
    DragGump();
    ~DragGump() override;

    void OnLeftButtonUp(int32_t x, int32_t y) override;
    void OnRightButtonDown(int32_t x, int32_t y) override;
    void OnRightButtonUp(int32_t x, int32_t y) override;
    void OnMouseOver(int32_t x, int32_t y) override;
    void OnMouseDrag(int32_t x, int32_t y) override;
    void OnMouseTick() override;
    bool IsClosable() override { return false; }
    static constexpr GumpKind kKind = GumpKind::Drag;
    GumpKind Kind() const override { return kKind; }

    // The paperdoll that shows a wear preview of the item, or null.
    Gump* m_highlightedPaperdoll = nullptr;
    // 1 between a right press and its release during the drag.
    int32_t m_rightButtonHeld = 0;
    // The equipment layer of the dragged item, as the last drag step worked it out.
    int32_t m_dragLayer = 0;

private:
    void PassRightButtonToWorldView(int32_t x, int32_t y, bool down);
    void ClearPaperdollPreview();
};

// A closing paperdoll calls it: the drag in progress forgets it as its preview target, so the
// memory of the paperdoll is never taken for it again.
void ForgetDragPreviewTarget(const Gump* paperdoll);

// What became of a drop.
enum class DropOutcome : int32_t {
    NotHandled, // the caller goes on (onto the ground)
    Done,       // a request went out and the drag gump is deleted
    Refused,    // sound 81; the drag goes on
};

// The drop onto a world object: true when handled (a refusal included), false when the caller
// should treat the point as ground (land, a surface).
bool DropOnObject(DragGump* drag, WorldObject* object);
DropOutcome DropOnObjectOutcome(DragGump* drag, WorldObject* object);
// The drop onto the ground under the topmost object at the drop point: within 3 cells of the
// player on both axes and in line of sight, at the height of what supports it there.
DropOutcome DropOnGround(DragGump* drag, WorldObject* topmost);

// The container gump art of a container item graphic (9 for graphics the table does not list).
int32_t GetContainerGumpId(int32_t graphic);
// The rectangle of a container gump art in which its items lie.
void GetLayoutRect(int32_t art, ScreenRect& out);
// The spell scrolls a spellbook takes: 3827-3833 and 7981-8044.
bool IsSpellScrollGraphic(int32_t graphic);

// The drag gump a pick-up makes: builds the gump, attaches it at the top level, sets the standard
// cursor and runs its first drag step.
Gump* CreateDragGump();
// Start-up registers the observer through which a pick-up makes its drag gump
// (ObjectUseObserver::OnDragStarted); registering twice keeps one registration.
void RegisterDragGumps();
// tests only: a test takes its observer out again; the program keeps its observers for the run.
void UnregisterDragGumps();
