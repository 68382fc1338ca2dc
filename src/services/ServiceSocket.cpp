#include "services/ServiceSocket.h"

#include "core/Placeholder.h"

#include <memory>

namespace {
std::unique_ptr<CGMSSock>& Socket()
{
    static std::unique_ptr<CGMSSock> socket;
    return socket;
}
} // namespace

CGMSSock::CGMSSock() = default;
CGMSSock::~CGMSSock() = default;
void CGMSSock::Poll() { VELMORA_PLACEHOLDER("service socket"); }

CGMSSock* GetServiceSocket() { return Socket().get(); }
void RecreateServiceSocket() { Socket() = std::make_unique<CGMSSock>(); }
void DeleteServiceSocket() { Socket().reset(); }
int64_t LaunchBrowser(int32_t, const char*, const char*)
{
    VELMORA_PLACEHOLDER("service socket");
    return 0;
}
