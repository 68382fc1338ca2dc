#include "login/FeatureMask.h"

#include <atomic>

namespace {

// Read by the music thread as well as the main thread.
std::atomic<uint32_t> g_featureMask{1};

} // namespace

bool HasFeature(uint32_t mask)
{
    return (g_featureMask.load(std::memory_order_relaxed) & mask) != 0;
}

void SetEnabledFeatures(uint16_t field)
{
    uint32_t mask;
    if (field & 0x8000) {
        mask = field & 0x7FFFu;
    } else {
        mask = ((field & 1) ? 0x02u : 0u) | ((field & 2) ? 0x08u : 0u);
    }
    g_featureMask.store(mask, std::memory_order_relaxed);
}

void ResetEnabledFeatures()
{
    g_featureMask.store(1, std::memory_order_relaxed);
}
