// The baselines most benchmarks run next to: copying the bytes the measured work produces, once
// per iteration, with memcpy.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

inline void RunMemcpyBaseline(benchmark::State& state, size_t bytes)
{
    std::vector<uint8_t> from(bytes, 0x34), to(bytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
}

// The floor of drawing from a source that stays in the cache: `bytes` written row by row into a
// width x height screen of 16-bit pixels (again from its top when the bytes pass its end), each
// row copied from a source of sourceRows rows of the same width, as art drawn from a source of
// that size writes it. A copy from a second screen-sized buffer would count the source's misses,
// which art small enough to stay in the cache never pays.
inline void RunHotSourceScreenCopy(benchmark::State& state, int32_t width, int32_t height, int64_t bytes,
                                   int32_t sourceRows = 1)
{
    const auto rowBytes = static_cast<size_t>(width) * 2;
    std::vector<uint16_t> source(static_cast<size_t>(width) * sourceRows, 0x1234);
    std::vector<uint16_t> screen(static_cast<size_t>(width) * height);
    for (auto _ : state) {
        int32_t row = 0;
        for (int64_t done = 0; done < bytes; done += static_cast<int64_t>(rowBytes)) {
            const auto n = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(rowBytes), bytes - done));
            std::memcpy(screen.data() + static_cast<size_t>(row) * width,
                        source.data() + static_cast<size_t>(row % sourceRows) * width, n);
            row = row + 1 == height ? 0 : row + 1;
        }
        benchmark::DoNotOptimize(screen.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * bytes);
}
