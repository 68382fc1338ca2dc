// What the house designer hears of the world: the player's steps inside the house being designed,
// and the release of the house item it keeps.
#include "house/HouseCustomization.h"
#include "house/HouseDesigner.h"

#include "world/HouseDesignState.h"
#include "world/WorldObservers.h"

namespace {

class HouseWorldNotices final : public MobileObserver, public ItemObserver {
public:
    void OnItemReleased(Item& item) override { TheHouseDesigner().OnItemReleased(item); }
    void OnPlayerStepped() override
    {
        if (!IsPlayerInDesignHouse())
            return;
        HideHouseAbovePlayer();
        RefreshHouseGump();
    }
};

} // namespace

void RegisterHouseWorldNotices()
{
    static HouseWorldNotices notices;
    AddMobileObserverOf(&notices);
    AddItemObserverOf(&notices);
    TheHouseDesigner();
}
