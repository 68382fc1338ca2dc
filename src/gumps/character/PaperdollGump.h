// The paperdoll: a mobile as a standing figure wearing its items, drawn from gump art, with its
// title beneath. On the player's own it is the equipment screen (worn items dragged off and on,
// used by double click, jewellery in four boxes, a column of buttons to the other windows); on
// another mobile it is the inspection window. The image is composed only when marked
// (Invalidate); a frame copies it. Main thread only.
#pragma once

#include "graphics/ScreenRect.h"
#include "ui/Gump.h"
#include "ui/WindowPress.h"

#include <cstdint>
#include <span>

class ButtonGump;
class Mobile;

class PaperdollGump : public Gump {
public:
    // The caller attaches. While a desktop is restored, a pending paperdoll layout gives the place.
    PaperdollGump(int32_t x, int32_t y, Mobile* owner, const char* title, bool war);
    ~PaperdollGump() override;

    static constexpr GumpKind kKind = GumpKind::Paperdoll;
    GumpKind Kind() const override { return kKind; }
    bool StaysOpenOnDeath() const override { return true; }
    bool ClosesForHouseDesign() const override { return true; }
    OwnerView ShowsOwnerAs() const override { return OwnerView::Paperdoll; }
    DropTarget DropTargetKind() const override { return DropTarget::Wearer; }

    void Draw(const ScreenRect& clip) override;
    bool HitTest(int32_t x, int32_t y) override;
    void OnLeftButtonDown(int32_t x, int32_t y) override;
    void OnLeftButtonUp(int32_t x, int32_t y) override;
    void OnRightButtonUp(int32_t x, int32_t y) override;
    void OnMouseOver(int32_t x, int32_t y) override;
    void OnMouseLeave() override;
    void OnMouseDrag(int32_t x, int32_t y) override;
    void OnMouseTick() override;
    bool AcceptsDrop() override { return true; }
    int32_t EquipmentLayerAt(int32_t x, int32_t y, int32_t mode) override { return LayerAt(x, y, mode != 0); }
    void ShowWearPreview(int32_t layer) override;

    void SetCanLift(bool canLift) { m_canLift = canLift ? 1 : 0; }
    // The worn layer under a gump-local point (jewellery boxes first, then front to back), or -1.
    int32_t LayerAt(int32_t x, int32_t y, bool includeBackpack);
    // Builds image 0 from the owner's worn items; ComposeLater has it built again when the
    // window is next drawn or hit.
    void Compose() override;
    // The war-mode button shows war (true) or peace.
    void ShowWarMode(bool war);

    ButtonGump* m_warButton = nullptr;
    int32_t m_pressLayer = -1;
    int32_t m_ownerIsPlayer = 0;
    char m_title[60] = {};
    WindowPress m_press;
    uint8_t m_canLift = 0;
    // The window stands where the player put it (dragged there, or as the desktop kept it): only
    // such a place is remembered for the next time it opens. One it merely opened at follows the
    // screen, so a change of game size does not leave it at the old size's top right.
    uint8_t m_placeChosen = 0;

private:
    Mobile* Owner() const;
    void StartItemDrag();
    void OnSingleClick(int32_t x, int32_t y);
    void OnDoubleClick(int32_t x, int32_t y);
    void DrawJewelSlot(uint16_t* pixels, int32_t x, int32_t y, int32_t layer);
};

// The bounding box of the non-zero pixels of an image (right and bottom inclusive); the whole
// image when it has none.
ScreenRect OpaqueBounds(const uint16_t* pixels, int32_t width, int32_t height);
// The open-paperdoll packet (0x88).
void HandleOpenPaperdoll(std::span<const uint8_t> packet);
// The mobile's paperdoll window, or null.
PaperdollGump* FindPaperdoll(const Mobile* mobile);
