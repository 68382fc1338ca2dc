// A trace of the named steps that start-up, the game tick and the window procedure take. It
// costs one test of a null pointer when nobody listens; tests listen to check the order.
#pragma once

#include <string>

void TraceStep(const char* name);

// Hears every traced step, in order.
struct StepTraceListener {
    virtual ~StepTraceListener() = default;
    virtual void OnStep(const std::string& step) = 0;
};
// Null stops the trace. The listener must outlive its setting.
// tests only: a test sets up the state directly.
void SetStepTraceListener(StepTraceListener* listener);
