// The container window: the contents of one container item (a bag, a chest, a corpse, the bank
// box, a game board) drawn over the container's gump art at their container-local places, with
// hovering, clicks, double clicks, drags out and drops in.
//
// The window keeps its own image and re-renders only the rectangle that changed (an item came,
// moved, went or lost the highlight); drawing a frame is one clipped copy of that image. The
// world tells it of contents through the observers of gumps/character/WorldNotices.cpp.
// Main thread only.
#pragma once

#include "graphics/ScreenRect.h"
#include "ui/Gump.h"
#include "ui/GumpRegistry.h"

#include <cstdint>

class ContainerItem;
class Item;

class ContainerGump : public Gump {
public:
    // width and height: the size of the gump art (the factory's GetGumpSize); wholeRectHit set
    // makes the whole rectangle hit (trade panes), else only drawn pixels do. The caller attaches.
    ContainerGump(int32_t x, int32_t y, WorldObject* owner, int32_t width, int32_t height, int32_t gumpId,
                  bool wholeRectHit);
    ~ContainerGump() override;

    static constexpr GumpKind kKind = GumpKind::Container;
    GumpKind Kind() const override { return kKind; }
    bool ClosesForHouseDesign() const override { return true; }
    OwnerView ShowsOwnerAs() const override { return OwnerView::Contents; }
    bool PicksObjectsOnPress() const override { return true; }
    DropTarget DropTargetKind() const override { return DropTarget::Container; }

    void Draw(const ScreenRect& clip) override;
    bool HitTest(int32_t x, int32_t y) override;
    void OnLeftButtonDown(int32_t x, int32_t y) override;
    void OnLeftButtonUp(int32_t x, int32_t y) override;
    void OnRightButtonUp(int32_t x, int32_t y) override;
    void OnMouseOver(int32_t x, int32_t y) override;
    void OnMouseLeave() override;
    void OnMouseDrag(int32_t x, int32_t y) override;
    void OnMouseTick() override;
    WorldObject* ObjectAt(int32_t x, int32_t y) override;
    void Update() override;
    bool AcceptsDrop() override { return true; }
    bool DropDraggedItem(int32_t x, int32_t y) override { return DropItem(x, y); }

    // Re-renders the part of the image inside rect (gump-local, right and bottom exclusive) from
    // the art and the owner's contents.
    void DrawContainer(const ScreenRect& rect);
    void DrawWhole();
    // The item drawn at a gump-local point (the topmost), or null.
    Item* ContainerItemAt(int32_t x, int32_t y);
    // The world put the item into the owner: keep it inside the layout rectangle and redraw it.
    void PlaceItem(Item* item);
    // The held item was released at a gump-local point: the drop request, or false (refused).
    bool DropItem(int32_t x, int32_t y);
    // The item went out of the owner: its former rectangle redraws; a hovered item is forgotten.
    void ItemRemoved(Item* item);
    // The item is drawn at its place with this rectangle (gump-local, exclusive; the pile's copy
    // included); false when it has no image.
    bool ItemRect(const Item* item, ScreenRect& out, bool withPileCopy) const;

    int32_t m_gumpId = 0;
    int32_t m_topMargin = 0;
    Item* m_hoverItem = nullptr;
    // The trade window this window is a pane of, and whether it is the partner's pane (which
    // refuses drops and pick-ups); set by the trade window.
    Gump* m_tradeGump = nullptr;
    bool m_partnerPane = false;
    int32_t m_dragStarted = 0;
    int32_t m_buttonDown = 0;
    uint32_t m_firstClickTick = 0;
    int32_t m_clickState = 0;
    int32_t m_blinkCounter = 0;
    int32_t m_blinkFrame = 0;
    bool m_wholeRectHit = false;

private:
    bool IsBoard() const { return m_gumpId == 2330 || m_gumpId == 2350; }
    Gump* FrontGump() { return m_tradeGump != nullptr ? m_tradeGump : this; }
    WorldObject* ClickTarget() const;
    void SingleClickAction();
    void DragStart();
    void SetHover(Item* item);
};

// The container window of the container, or null.
ContainerGump* FindContainerGump(const ContainerItem* container);
// The container window the player's bank box shows in, or null.
// tests only: lets a test read what the program keeps.
ContainerGump* GetBankContainerGump();
// The sound a container window of the art makes on opening (or closing); 0 for none.
int32_t GetContainerSound(int32_t gumpId, bool opening);
// Makes, places and attaches the container window of a request (the factory's creator of the
// container art ids); an open window of the owner comes to the front instead.
Gump* OpenContainerWindow(const GumpOpenRequest& request);
// Runs the action on every container window of the container: the top-level ones and the panes
// of trade windows.
void ForEachContainerGump(const ContainerItem* container, void (*action)(ContainerGump*, Item*), Item* item);
// The container art ids the factory makes container windows for.
void RegisterContainerWindowKinds();
