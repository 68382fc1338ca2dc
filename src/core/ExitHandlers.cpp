/*
 * Keeps one stack of named handlers that lasts for the whole run, and a second list naming those
 * run. Running drains the stack from its end.
 */
#include "core/ExitHandlers.h"

#include <utility>

namespace {

struct Entry {
    std::string name;
    std::function<void()> handler;
};

std::vector<Entry>& Stack()
{
    static std::vector<Entry> stack;
    return stack;
}

std::vector<std::string>& LastRun()
{
    static std::vector<std::string> names;
    return names;
}

} // namespace

void RegisterExitHandler(const char* name, std::function<void()> handler)
{
    Stack().push_back({name != nullptr ? name : "", std::move(handler)});
}

void RunExitHandlers()
{
    LastRun().clear();
    // The stack is looked at afresh each round, so a handler registered by a running one is run
    // next, in this same pass.
    while (!Stack().empty()) {
        Entry entry = std::move(Stack().back());
        Stack().pop_back();
        LastRun().push_back(entry.name);
        if (entry.handler)
            entry.handler();
    }
}

std::vector<std::string> RegisteredExitHandlerNames()
{
    std::vector<std::string> names;
    for (const Entry& entry : Stack())
        names.push_back(entry.name);
    return names;
}

const std::vector<std::string>& LastExitHandlerRun() { return LastRun(); }
