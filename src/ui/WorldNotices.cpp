// What the gump tree hears of the world: the gumps world objects let go of, the windows a death
// closes, a vendor's shop before its stock is replaced, the amount window of a picked-up stack;
// and the cursor the walk asks about.
#include "ui/GumpManager.h"

#include "core/Memory.h"
#include "ui/Cursor.h"
#include "ui/Gump.h"
#include "ui/MouseInput.h"
#include "world/Items.h"
#include "world/Mobile.h"
#include "world/Walking.h"
#include "world/WorldObservers.h"

namespace {

constexpr int32_t kAmountGumpKind = 49;

// A released item's slot goes to the next item made (the pools hand the newest free slot out
// first), so a window that kept the address would take that item for its owner. Overhead texts
// keep theirs: the world deletes them right after this notice, and each unlinks itself from its
// owner's chain through it.
// The walk passes every window and overhead text, so it asks the validity registry (a lock and a
// lookup) only of a window it is about to change: the links it follows are taken out of their
// list by every window's destructor.
void DropOwner(Gump* list, const WorldObject* gone)
{
    for (Gump* g = list; g != nullptr; g = g->m_next) {
        if (g->m_owner == gone && IsValidObject(g) && !g->IsOverheadText())
            g->m_owner = nullptr;
        if (g->m_firstChild != nullptr)
            DropOwner(g->m_firstChild, gone);
    }
}

class UiWorldNotices final : public ItemObserver, public MobileObserver, public SceneObserver, public WalkPointer {
public:
    void OnItemReleased(Item& item) override
    {
        if (item.m_heldByWindow)
            DropOwner(GetTopGumpHead(), &item);
    }

    void OnWindowDropped(Gump* window) override
    {
        if (IsValidObject(window))
            delete window;
    }

    void OnPlayerDied(int32_t) override
    {
        CloseGumpsOnDeath();
        if (ModalGump != nullptr && IsValidObject(ModalGump))
            delete ModalGump;
    }

    // A vendor's stock is being replaced: its shop window goes first.
    void OnContainerRefilling(ContainerItem& container) override
    {
        ContainerItem* holder = container.m_parent;
        if (holder == nullptr || !holder->IsMobile())
            return;
        Gump* shop = FindGumpForObject(holder, false, true, GetTopGumpHead(), false);
        if (shop != nullptr && shop->ShowsOwnerAs() == OwnerView::Shop)
            delete shop;
    }

    void OnAmountAsked(Item& item) override
    {
        Gump* picker = OpenGump(&item, kAmountGumpKind, nullptr, false, false);
        if (picker == nullptr)
            return;
        picker->m_pressX = picker->m_width / 2;
        picker->m_pressY = picker->m_height / 2;
        SetCaptureGump(picker);
    }
    void OnItemPickedUp(uint32_t) override { PressedSerial = 0; }
    void OnPlayerStepped() override
    {
        if (NameBarsDisplay* bars = GetNameBarsDisplay())
            bars->Follow();
    }

    bool IsNearCenter() const override { return IsCursorNearCenter(); }
};

} // namespace

void RegisterUiWorldNotices()
{
    static UiWorldNotices notices;
    AddItemObserverOf(&notices);
    AddMobileObserverOf(&notices);
    AddSceneObserverOf(&notices);
    SetWalkPointer(&notices);
}
