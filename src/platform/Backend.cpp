#include "platform/Platform.h"
#include "platform/headless/HeadlessBackend.h"

namespace platform {
namespace {

std::unique_ptr<Backend>& ActiveBackend()
{
    static std::unique_ptr<Backend> backend;
    return backend;
}

} // namespace

Backend& GetBackend()
{
    auto& backend = ActiveBackend();
    if (!backend)
        backend = CreateHeadlessBackend();
    return *backend;
}

void SetBackend(std::unique_ptr<Backend> backend) { ActiveBackend() = std::move(backend); }

} // namespace platform
