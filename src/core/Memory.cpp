#include "core/Memory.h"

#include <cstdlib>
#include <mutex>
#include <unordered_set>

namespace {

std::mutex& RegistryMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::unordered_set<const void*>& Registry()
{
    static std::unordered_set<const void*> live;
    return live;
}

} // namespace

void* MemAlloc(size_t size) { return std::malloc(size); }

void MemFree(void* block)
{
    if (IsLivePointer(block))
        std::free(block);
}

bool IsLivePointer(const void* pointer)
{
    return pointer != nullptr && reinterpret_cast<uintptr_t>(pointer) != kFreedMemoryFill;
}

void RegisterLiveObject(const void* object)
{
    if (!IsLivePointer(object))
        return;
    std::lock_guard lock(RegistryMutex());
    Registry().insert(object);
}

void UnregisterLiveObject(const void* object)
{
    std::lock_guard lock(RegistryMutex());
    Registry().erase(object);
}

bool IsValidObject(const void* object)
{
    if (!IsLivePointer(object))
        return false;
    std::lock_guard lock(RegistryMutex());
    return Registry().count(object) != 0;
}
