// The program's own at-exit list. Every module start-up is followed by the registration of its
// exit handler, and the handlers run in reverse order of registration when the program ends
// (normally after the main loop, or from a fatal report). An explicit stack instead of the C
// library's atexit keeps the order observable and lets a test run start-up more than once.
#pragma once

#include <functional>
#include <string>
#include <vector>

// Pushes a named handler. The name is only for diagnostics and tests.
void RegisterExitHandler(const char* name, std::function<void()> handler);

// Pops and runs every handler, newest first. A handler that registers or reports fatally while
// running does not run twice: each is removed before it is called.
void RunExitHandlers();

// The names of the registered handlers, oldest first.
// tests only: a test sets up the state directly.
std::vector<std::string> RegisteredExitHandlerNames();

// Names of the handlers run by the last RunExitHandlers, in the order they ran.
// tests only: lets a test read what the program keeps.
const std::vector<std::string>& LastExitHandlerRun();
