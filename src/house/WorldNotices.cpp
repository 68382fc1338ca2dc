// What the house designer hears of the world: the player's steps inside the house being designed,
// and the release of the house item it keeps.
#include "house/HouseCustomization.h"
#include "house/HouseDesigner.h"

#include "world/HouseDesignState.h"
#include "world/WorldObservers.h"

namespace {

class HouseWorldNotices final : public MobileObserver, public ItemObserver {
public:
    // Every item released is told here: the designer is looked up once, not on each.
    explicit HouseWorldNotices(HouseDesigner& designer) : m_designer(designer) {}
    void OnItemReleased(Item& item) override { m_designer.OnItemReleased(item); }
    void OnPlayerStepped() override
    {
        if (!IsPlayerInDesignHouse())
            return;
        HideHouseAbovePlayer();
        RefreshHouseGump();
    }

private:
    HouseDesigner& m_designer;
};

} // namespace

void RegisterHouseWorldNotices()
{
    static HouseWorldNotices notices(TheHouseDesigner());
    AddMobileObserverOf(&notices);
    AddItemObserverOf(&notices);
}
