// Until the service channel lands the socket never connects.
#include "services/ServiceSocket.h"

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
void CGMSSock::Poll() {}

CGMSSock* GetServiceSocket() { return Socket().get(); }
void RecreateServiceSocket() { Socket() = std::make_unique<CGMSSock>(); }
void DeleteServiceSocket() { Socket().reset(); }
int64_t LaunchBrowser(int32_t, const char*, const char*) { return 0; }
