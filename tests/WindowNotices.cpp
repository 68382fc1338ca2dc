// Every test process hears the world's notices the way the program does after start-up: the
// window folders register their observers and packet handlers before any test runs. (Registering
// again, as RunStartup does, changes nothing.)
#include "gumps/character/CharacterGumps.h"
#include "gumps/interaction/InteractionGumps.h"
#include "house/HouseCustomization.h"
#include "ui/GumpManager.h"

#include <gtest/gtest.h>

namespace {

class WindowNotices : public testing::Environment {
public:
    void SetUp() override
    {
        RegisterCharacterWorldNotices();
        RegisterInteractionWorldNotices();
        RegisterUiWorldNotices();
        RegisterHouseWorldNotices();
    }
};

[[maybe_unused]] testing::Environment* const g_windowNotices = testing::AddGlobalTestEnvironment(new WindowNotices);

} // namespace
