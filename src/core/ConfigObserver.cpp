/*
 * Keeps a list of observer pointers it does not own and runs a caller's function on each, in the
 * order they were added. The list holds neither null nor the same pointer twice.
 */
#include "core/ConfigObserver.h"

#include "core/OptionTables.h"

#include <algorithm>
#include <vector>

namespace {

// Built on the first call, so registering during static initialisation also finds a constructed
// list.
std::vector<ConfigObserver*>& Observers()
{
    static std::vector<ConfigObserver*> observers;
    return observers;
}

} // namespace

void AddConfigObserver(ConfigObserver* observer)
{
    std::vector<ConfigObserver*>& observers = Observers();
    if (observer != nullptr && std::find(observers.begin(), observers.end(), observer) == observers.end())
        observers.push_back(observer);
}

void RemoveConfigObserver(ConfigObserver* observer)
{
    std::vector<ConfigObserver*>& observers = Observers();
    // A pointer that is not listed changes nothing; the others keep their order.
    observers.erase(std::remove(observers.begin(), observers.end(), observer), observers.end());
}

void NotifyConfigObservers(const std::function<void(ConfigObserver&)>& tell)
{
    // A copy: an observer may register or leave while it is told.
    const std::vector<ConfigObserver*> observers = Observers();
    // An observer added meanwhile is first told next time; one removed meanwhile is still in this
    // copy, so it must stay alive until the loop ends.
    for (ConfigObserver* observer : observers)
        tell(*observer);
}
