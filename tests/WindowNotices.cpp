// Every test process hears the world's notices the way the program does after start-up: the
// window folders register their observers before any test runs.
#include "fixtures/WindowNotices.h"

#include <gtest/gtest.h>

namespace {

class WindowNotices : public testing::Environment {
public:
    void SetUp() override { fixtures::RegisterWindowNotices(); }
};

[[maybe_unused]] testing::Environment* const g_windowNotices = testing::AddGlobalTestEnvironment(new WindowNotices);

} // namespace
