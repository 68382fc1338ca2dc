// What the text windows hear of the world: texts to show (system lines, texts over objects and
// their moves), the texts kept for objects the server deletes, deaths and following.
#include "gumps/interaction/InteractionGumps.h"

#include "core/Language.h"
#include "gumps/interaction/DamageNumbers.h"
#include "gumps/interaction/BulletinBoard.h"
#include "gumps/interaction/Journal.h"
#include "gumps/interaction/MahjongBoard.h"
#include "gumps/interaction/OverheadText.h"
#include "gumps/interaction/ShopGump.h"
#include "world/Items.h"
#include "world/ObjectUpdates.h"
#include "world/WorldObservers.h"

namespace {

class InteractionWorldNotices final : public ItemObserver, public MobileObserver, public SceneObserver {
public:
    // Most objects made were never deleted with a text over them: one look in the kept texts
    // tells, before the restore takes its records out.
    void OnObjectCreated(Item& item) override
    {
        if (HasPendingOverheadTexts(item.Serial()))
            RestoreOverheadTexts(&item);
    }
    // Most objects go without a text over them, and those leave nothing to keep.
    void OnObjectDeleting(Item& item) override
    {
        if (item.m_overheadText != nullptr)
            KeepOverheadTexts(&item);
    }
    // A message item leaving its board takes its summary line with it. A board is an item, so
    // the equipment a mobile takes off (every mobile packet) skips the walk over the windows.
    void OnContainerChanged(ContainerItem& container, Item& item, bool added) override
    {
        if (!added && !container.IsMobile())
            if (BulletinBoardGump* board = FindBoardWindow(&container))
                board->OnMessageRemoved(&item);
    }
    // A listed good changed or went: the vendor's shop trims its bill and redraws.
    void OnVendorStockChanged(WorldObject* vendor, uint32_t itemSerial) override
    {
        if (ShopGump* shop = FindShopOf(vendor)) {
            shop->OnStockChanged(itemSerial);
            shop->Refresh();
        }
    }

    void OnPlayerDied(int32_t action) override
    {
        if (action != 1)
            DeleteOwnerlessBarks();
    }
    // Texts over a followed mobile name it; the player's own say "YOU".
    void OnFollowingChanged(bool following) override { SetBarkNamePrefix(following ? "???" : "YOU"); }

    void OnSystemText(int32_t hue, int32_t font, const char* text) override { ShowSystemMessage(hue, font, text); }
    void OnTextOverObject(WorldObject& object, const char* text, int32_t hue, int32_t font, Gump* attached,
                          int32_t keep, bool replace) override
    {
        if (replace)
            ClearOverheadTexts(&object);
        else
            MakeRoomForOverheadText(&object);
        CreateBarkGump(&object, text, hue, font, attached, keep);
    }
    void OnNameOverObject(WorldObject& object, std::u16string_view name, int32_t hue, int32_t font) override
    {
        SetJournalSpeaker("", 3);
        CreateUnicodeBark(&object, name, hue, font, GetLanguageCode(), nullptr);
    }
    void OnTextsMoved(WorldObject& object) override
    {
        if (object.m_overheadText != nullptr)
            TrimBarkStack(object.m_overheadText);
    }
    void OnViewScrolled() override { RepositionAllOverheadTexts(); }
    void OnPlayerStepped() override { UpdateDamageNumbers(); }
};

} // namespace

void RegisterInteractionWorldNotices()
{
    static InteractionWorldNotices notices;
    AddItemObserverOf(&notices);
    AddMobileObserverOf(&notices);
    AddSceneObserverOf(&notices);
    RegisterMahjongNotices();
}
