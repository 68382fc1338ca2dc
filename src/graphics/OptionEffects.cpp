// What the configuration changes in the drawing: the pixel format and the game-area size.
#include "graphics/BackBuffer.h"
#include "graphics/ColorTables.h"
#include "graphics/Screen.h"

#include "core/ConfigKeys.h"
#include "core/ConfigObserver.h"

namespace {

void ApplyGameWindowSize(const std::string& text)
{
    int32_t width = 0, height = 0;
    if (!ParseWindowSize(text, width, height))
        return;
    // In a window the image is the game's size, so a smaller game area shrinks it too and the
    // window follows it (graphics/Screen.h); full screen keeps the display mode's size.
    if (!IsDirectDrawActive()) {
        const bool large = width == 800 && height == 600;
        SetBackBufferSize(large ? 800 : 640, large ? 600 : 480);
    }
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
