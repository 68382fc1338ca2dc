#include "core/StepTrace.h"

namespace {
std::function<void(const std::string&)>& Listener()
{
    static std::function<void(const std::string&)> listener;
    return listener;
}
} // namespace

void TraceStep(const char* name)
{
    if (Listener())
        Listener()(name);
}

void SetStepTraceForTesting(std::function<void(const std::string&)> listener) { Listener() = std::move(listener); }
