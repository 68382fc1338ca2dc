// Pixel kernels walk long straight runs of memory, and under the address sanitizer a check on
// every pixel cost the sanitizer builds half their drawing time. A kernel marked
// VELMORA_RANGE_CHECKED_KERNEL is left without per-access checks, and its caller checks each
// whole range the kernel reads or writes once, with CheckRange, before the kernel runs (or, for
// a range only known afterwards, right after it: a read found bad afterwards has changed
// nothing). A bad range is then reported as the sanitizer reports any bad access: the first bad
// byte, its block, where the block came from.
//
// Only clang inlines the kernels' small helpers across the attribute; under g++ the attribute
// is left off and the kernels keep their own checks as well. Builds without the address
// sanitizer check nothing here.
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(__SANITIZE_ADDRESS__)
#define VELMORA_ADDRESS_CHECKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELMORA_ADDRESS_CHECKS 1
#endif
#endif

#if defined(VELMORA_ADDRESS_CHECKS)
#include <sanitizer/asan_interface.h>
#endif

// VELMORA_RANGE_CHECKED_KERNEL marks one kernel; the BEGIN/END pair marks every function between
// them, for kernels built from small helpers (clang inlines a helper into a kernel only when
// both carry the same marks).
#if defined(VELMORA_ADDRESS_CHECKS) && defined(__clang__)
#define VELMORA_RANGE_CHECKED_KERNEL __attribute__((no_sanitize("address")))
#define VELMORA_RANGE_CHECKED_KERNELS_BEGIN                                                                            \
    _Pragma("clang attribute push(__attribute__((no_sanitize(\"address\"))), apply_to = function)")
#define VELMORA_RANGE_CHECKED_KERNELS_END _Pragma("clang attribute pop")
#else
#define VELMORA_RANGE_CHECKED_KERNEL
#define VELMORA_RANGE_CHECKED_KERNELS_BEGIN
#define VELMORA_RANGE_CHECKED_KERNELS_END
#endif

#if defined(VELMORA_ADDRESS_CHECKS)

// Reports the first bad byte of [begin, begin + bytes) as a read or write of the whole range.
[[noreturn]] void ReportBadRange(const void* begin, size_t bytes, bool write);

// Checks bytes bytes at begin; called from checked code (the kernel's caller), never from a
// kernel. A short range (a glyph's span, one pixel of a turned picture) is probed every 16 bytes
// and at its last byte through ordinary checked loads: the sanitizer's guard zones are at least
// 16 bytes wide, so no guard zone lies between two probes unseen, and a few loads cost less than
// a call into the sanitizer's range walk.
inline void CheckRange(const void* begin, size_t bytes, bool write)
{
    if (bytes == 0)
        return;
    const auto* p = static_cast<const volatile unsigned char*>(begin);
    if (bytes <= 64) {
        for (size_t i = 0; i < bytes; i += 16)
            (void)p[i];
        (void)p[bytes - 1];
        return;
    }
    if (__asan_region_is_poisoned(const_cast<void*>(begin), bytes) != nullptr)
        ReportBadRange(begin, bytes, write);
}

#else

inline void CheckRange(const void*, size_t, bool) {}

#endif

// count 16-bit pixels at p, read or written by a kernel.
inline void CheckPixels(const uint16_t* p, ptrdiff_t count, bool write)
{
    if (count > 0)
        CheckRange(p, static_cast<size_t>(count) * sizeof(uint16_t), write);
}
