// The allocation pair and the validity tests for references to gumps and world objects.
//
// Every gump and world object carries a validity word that is kValidityWord while it lives. A
// stored pointer may outlive its object, so the validity test never reads through the pointer:
// live objects are registered here on construction and unregistered on destruction, and a
// pointer that is not registered tests invalid.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr uint32_t kValidityWord = 0xFEEDBEEFu;
inline constexpr uintptr_t kFreedMemoryFill = 0xDDDDDDDDu;

// A block from the C library allocator, or null.
void* MemAlloc(size_t size);
// Returns the block; does nothing for null or the freed-memory fill.
void MemFree(void* block);

// True when the pointer is neither null nor the freed-memory fill.
bool IsLivePointer(const void* pointer);

// Registry of live objects. Thread-safe.
void RegisterLiveObject(const void* object);
void UnregisterLiveObject(const void* object);

// True when the pointer names a registered (live) object. Never dereferences the pointer.
bool IsValidObject(const void* object);

// Asks for every cache line of an object that is about to be worked through from end to end (a
// release reads and clears fields all over it): a cold object's misses then overlap instead of
// following one another as each field is reached.
inline void PrefetchObject(const void* object, size_t size)
{
    const char* bytes = static_cast<const char*>(object);
    for (size_t at = 0; at < size; at += 64)
        __builtin_prefetch(bytes + at, 1);
    __builtin_prefetch(bytes + size - 1, 1);
}
