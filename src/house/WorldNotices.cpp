// What the house designer hears of the world: the player's steps inside the house being designed.
#include "house/HouseCustomization.h"
#include "house/HouseDesigner.h"

#include "world/HouseDesignState.h"
#include "world/WorldObservers.h"

namespace {

class HouseWorldNotices final : public MobileObserver {
public:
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
    AddMobileObserver(&notices);
    TheHouseDesigner();
}
