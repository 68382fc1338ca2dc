#include "core/RangeChecks.h"

#if defined(VELMORA_ADDRESS_CHECKS)

void ReportBadRange(const void* begin, size_t bytes, bool write)
{
    void* bad = __asan_region_is_poisoned(const_cast<void*>(begin), bytes);
    if (bad == nullptr)
        bad = const_cast<void*>(begin);
    __asan_report_error(__builtin_return_address(0), __builtin_frame_address(0), __builtin_frame_address(0), bad,
                        write ? 1 : 0, bytes);
    // The report ends the run unless the build asked the sanitizer to recover; this must not.
    __builtin_trap();
}

#endif
