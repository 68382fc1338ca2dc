// What the configuration changes in the drawing: the pixel format and the game-area size.
#include "graphics/BackBuffer.h"
#include "graphics/ColorTables.h"

#include "core/ConfigKeys.h"
#include "core/ConfigObserver.h"

namespace {

void ApplyGameWindowSize(const std::string& text)
{
    int32_t width = 0, height = 0;
    if (ParseWindowSize(text, width, height))
        SetGameAreaSize(width, height);
}

class GraphicsConfigObserver final : public ConfigObserver {
public:
    void OnConfigKeyApplied(int32_t key, const std::string& value) override
    {
        if (key == ConfigKey::GamePlayWindowSize)
            ApplyGameWindowSize(value);
    }
    void OnStringOptionSet(StringOpt option, const std::string& value, const std::string&) override
    {
        if (option == StringOpt::GamePlayWindowSize)
            ApplyGameWindowSize(value);
    }
};

} // namespace

void RegisterGraphicsConfigObserver()
{
    static GraphicsConfigObserver observer;
    AddConfigObserver(&observer);
}
