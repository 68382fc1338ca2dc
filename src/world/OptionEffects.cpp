// What the configuration changes in the world: the out-of-range colouring, the house design
// cache's limit, the view after a new game-area size and the transparency circle; and the options
// the scene's draws read, taken once per world pass.
#include "world/Multis.h"
#include "world/Terrain.h"
#include "world/UpdateRange.h"
#include "world/WorldLists.h"

#include "core/Config.h"
#include "core/ConfigKeys.h"
#include "core/ConfigObserver.h"
#include "core/Options.h"
#include "world/Mobile.h"
#include "world/SceneGridLocal.h"
#include "world/TransparencyCircle.h"

#include <cstdio>

namespace {

class WorldConfigObserver final : public ConfigObserver {
public:
    void OnConfigKeyApplied(int32_t key, const std::string& value) override
    {
        switch (key) {
        case ConfigKey::ColorOutOfRange:
            // The option already holds the value, so nothing counts as changed and no range
            // repaints while the file is read.
            SetColorOutOfRange(GetOption(BoolOpt::ColorOutOfRange) ? 1 : 0);
            break;
        case ConfigKey::CircleTransRadius: TransparencyCircle::SetRadius(GetOption(IntOpt::CircleTransRadius)); break;
        case ConfigKey::CircleTransPos: {
            int x = 0, y = 0;
            std::sscanf(value.c_str(), "%d,%d", &x, &y);
            TransparencyCircle::SetCenter(x, y);
            break;
        }
        case ConfigKey::HouseCacheSize: MultiCache::TrimToLimit(); break;
        default: break;
        }
    }
    void OnIntOptionSet(IntOpt option, int32_t value) override
    {
        if (option == IntOpt::CircleTransRadius)
            TransparencyCircle::SetRadius(value);
        else if (option == IntOpt::HouseCacheSize)
            MultiCache::TrimToLimit();
    }
    void OnStringOptionSet(StringOpt option, const std::string&, const std::string&) override
    {
        if (option == StringOpt::GamePlayWindowSize)
            UpdatePlayerView();
    }
};

} // namespace

void RegisterWorldConfigObserver()
{
    static WorldConfigObserver observer;
    AddConfigObserver(&observer);
}

void scene::RefreshDrawSettings()
{
    const ConfigSettings& config = GetConfigSettings();
    Drawing.useCircleTrans = GetOption(BoolOpt::UseCircleTrans);
    Drawing.colorOutOfRange = GetOption(BoolOpt::ColorOutOfRange);
    Drawing.censorFlesh = config.censorFlesh != 0;
    Drawing.censorBlood = config.censorBlood != 0;
    Drawing.omitBlood = config.omitBlood != 0;
    Drawing.playerDeadBody = IsPlayerDeadBody();
}
