// The world-view gump: turns mouse input over the game area into clicks, drags, walks and targets.
//
// The world itself is not a gump, but the mouse input over the game area reaches it through one:
// MapGump covers the game area, draws nothing of its own and turns presses, releases, movement
// and the mouse ticks into world actions. Left: a single click (the name request, a target,
// follow with Alt) acts once the double-click time has passed (at once under a target cursor),
// a second press within it is a double click (use, paperdoll, attack), and a press held past it
// or moved more than 4 pixels drags the object out of the world (an item is picked up, a
// mobile's status gump torn off). Right: held, the player walks toward the cursor; a double
// click within 4 pixels pathfinds to the point. The objects it highlights are kept by serial in
// the world's view state (world/View.h). One MapGump exists, made by CreateMapGump at start-up.
// Main thread only.
#pragma once

#include "ui/Gump.h"

#include <cstdint>

class WorldObject;

class MapGump : public Gump {
public:
    MapGump();
    ~MapGump() override;

    // It draws nothing over the world, so there is nothing under it to save.
    void SaveBackground(const ScreenRect&) override {}
    void Draw(const ScreenRect&) override {}
    bool HitTest(int32_t x, int32_t y) override;
    void OnLeftButtonDown(int32_t x, int32_t y) override;
    void OnLeftButtonUp(int32_t x, int32_t y) override;
    void OnRightButtonDown(int32_t x, int32_t y) override;
    void OnRightButtonUp(int32_t x, int32_t y) override;
    void OnMouseOver(int32_t x, int32_t y) override;
    void OnMouseLeave() override;
    void OnMouseDrag(int32_t x, int32_t y) override;
    void OnMouseTick() override;
    WorldObject* ObjectAt(int32_t x, int32_t y) override;
    bool AcceptsDrop() override { return true; }
    bool IsInGameArea() override { return true; }
    static constexpr GumpKind kKind = GumpKind::Map;
    GumpKind Kind() const override { return kKind; }
    bool IsPersistent() const override { return true; }
    bool IsClosable() override { return false; }

    // The world actions (x, y in the gump's coordinates, the game area's).
    void SingleClickAt(int32_t x, int32_t y);
    void DoubleClickObject(WorldObject* object);
    void TargetObject(WorldObject* object);
    void TearOffStatusGump(WorldObject* object);
    void PathfindToPoint(int32_t x, int32_t y);
    void OpenObjectText(int32_t x, int32_t y);

    uint32_t m_pressedSerial = 0;
    int32_t m_dragging = 0;
    int32_t m_leftDown = 0;
    int32_t m_noClick = 0;
    uint32_t m_pressTime = 0;
    int32_t m_clickState = 0; // 0 idle, 1 first press seen, 2 second press seen
    int32_t m_rightDown = 0;
    int32_t m_walkPending = 0;
    uint32_t m_rightPressTime = 0;
    int32_t m_rightClickState = 0;
    int32_t m_rightPressX = 0, m_rightPressY = 0;
    int32_t m_lastX = 0, m_lastY = 0;
    // The status gump torn off the world view while it is dragged.
    Gump* m_draggedStatus = nullptr;

private:
    WorldObject* PickAt(int32_t x, int32_t y);
    void StartDrag();
    void DelayedFirstClick();
};

// Start-up (CreateStartGumps): makes the one world-view gump, attached at the top level and
// hidden until the world is entered.
MapGump* CreateMapGump();
// The world actions as other windows reach them (a name bar acts on its object as the world view
// would); nothing before the world-view gump exists.
void DoubleClickObject(WorldObject* object);
void TargetObject(WorldObject* object);
void TearOffStatusGump(WorldObject* object);
// Asks first when a target would flag the player; yes passes the object to the target callback.
void ConfirmCriminalAction(uint32_t serial);
// Asks first when an attack would flag the player (or lower notoriety); yes sends 0x05.
void ConfirmAttack(uint32_t serial);
// The confirmation dialogs' buttons (each deletes the dialog it is called with, last): the
// target's yes passes the pending object, when it is still in the world, to the target callback;
// its no answers the target request with no object; the attack's yes sends 0x05 with the
// pending serial (the attack's no only closes the dialog).
void ConfirmTargetYes(Gump* dialog);
void ConfirmTargetNo(Gump* dialog);
void ConfirmAttackYes(Gump* dialog);
