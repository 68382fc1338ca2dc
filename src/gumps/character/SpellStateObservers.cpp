// The observers of the spell state, apart from the tables and the weapon abilities that tell them,
// so that neither of those two calls the other to reach the windows.
#include "gumps/character/Spells.h"

#include <algorithm>

namespace {

std::vector<SpellStateObserver*>& Observers()
{
    static std::vector<SpellStateObserver*> observers;
    return observers;
}

} // namespace

void AddSpellStateObserver(SpellStateObserver* observer)
{
    auto& observers = Observers();
    if (std::find(observers.begin(), observers.end(), observer) == observers.end())
        observers.push_back(observer);
}

const std::vector<SpellStateObserver*>& SpellStateObservers() { return Observers(); }
