/*
 * Passes each step name to the one registered listener, if there is any.
 */
#include "core/StepTrace.h"

namespace {
StepTraceListener* g_listener = nullptr;
} // namespace

void TraceStep(const char* name)
{
    if (g_listener != nullptr)
        g_listener->OnStep(name);
}

void SetStepTraceListener(StepTraceListener* listener) { g_listener = listener; }
