// What the options change in the screen mode and the game-area edges.
#include "gumps/interaction/InteractionGumps.h"

#include "core/ConfigObserver.h"
#include "graphics/Screen.h"

#include <strings.h>

namespace {

class InteractionGumpConfigObserver final : public ConfigObserver {
public:
    void OnBoolOptionSet(BoolOpt option, bool value) override
    {
        if (option == BoolOpt::FullScreen)
            SyncScreenMode(value);
    }
    void OnStringOptionSet(StringOpt option, const std::string& value, const std::string& previous) override
    {
        if (option == StringOpt::GamePlayWindowSize) {
            RefreshGameAreaEdges();
        } else if (option == StringOpt::FullScreenRes) {
            // A new resolution takes effect by leaving full screen and entering it again.
            if (strcasecmp(value.c_str(), previous.c_str()) != 0 && IsDirectDrawActive()) {
                SyncScreenMode(false);
                SyncScreenMode(true);
            }
        }
    }
};

} // namespace

void RegisterInteractionGumpConfigObserver()
{
    static InteractionGumpConfigObserver observer;
    AddConfigObserver(&observer);
}
