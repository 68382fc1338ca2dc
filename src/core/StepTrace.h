// A trace of the named steps that start-up, the game tick and the window procedure take. It
// costs one test of a null function when nobody listens; tests listen to check the order.
#pragma once

#include <functional>
#include <string>

void TraceStep(const char* name);
void SetStepTraceForTesting(std::function<void(const std::string&)> listener);
