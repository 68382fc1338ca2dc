// What the character windows hear from the layers below them: the war flag the server confirmed
// (the status window and the paperdoll's war button) and a newly targeted mobile (its health bar).
#include "gumps/character/CharacterGumps.h"

#include "ui/Targeting.h"
#include "world/WarMode.h"

namespace {

class PlayerDisplays final : public WarModeObserver, public TargetObserver {
public:
    void OnPlayerWarModeChanged(bool war) override { RefreshPlayerWarDisplays(war); }
    void OnNewMobileTargeted(Mobile& mobile) override { OpenTargetGump(&mobile); }
};

} // namespace

void RegisterPlayerDisplayObservers()
{
    static PlayerDisplays displays;
    AddWarModeObserver(&displays);
    AddTargetObserver(&displays);
}
