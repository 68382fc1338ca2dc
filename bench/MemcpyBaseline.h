// The baselines most benchmarks run next to: copying the bytes the measured work produces, once
// per iteration, with memcpy.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

// A block of bytes placed where malloc puts one in a fresh process: a large block (from 128 KiB)
// mapped on its own, its bytes 16 bytes past the start of a page; a smaller one from the heap.
// Once large blocks have been freed, glibc serves the next ones from its heap at any 16-byte
// place, and a screen copied from one such block to another ran up to a tenth faster or slower
// by where they fell: a baseline took the speed of wherever the benchmarks before it had left
// the heap.
class FreshHeapBlock {
public:
    FreshHeapBlock(size_t bytes, uint8_t fill)
    {
        if (bytes >= kMapThreshold) {
            m_mapped = static_cast<uint8_t*>(std::aligned_alloc(kPage, (bytes + kMapOffset + kPage - 1) / kPage * kPage));
            if (m_mapped == nullptr)
                throw std::bad_alloc();
            m_bytes = m_mapped + kMapOffset;
        } else {
            m_small.resize(bytes);
            m_bytes = m_small.data();
        }
        std::memset(m_bytes, fill, bytes);
    }
    FreshHeapBlock(const FreshHeapBlock&) = delete;
    FreshHeapBlock& operator=(const FreshHeapBlock&) = delete;
    ~FreshHeapBlock() { std::free(m_mapped); }

    uint8_t* Bytes() const { return m_bytes; }

private:
    static constexpr size_t kPage = 4096, kMapThreshold = 128 * 1024, kMapOffset = 16;
    std::vector<uint8_t> m_small;
    uint8_t* m_mapped = nullptr;
    uint8_t* m_bytes = nullptr;
};

inline void RunMemcpyBaseline(benchmark::State& state, size_t bytes)
{
    FreshHeapBlock from(bytes, 0x34), to(bytes, 0);
    for (auto _ : state) {
        std::memcpy(to.Bytes(), from.Bytes(), bytes);
        benchmark::DoNotOptimize(to.Bytes());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
}

// Pixels at a fixed place in memory: the screen starts on a page and its source on the page after
// its end, whatever the heap held before. glibc's copy of a row runs at two speeds by the
// screen's alignment (16 bytes past a 32-byte line, as a large block from malloc lands, costs
// half again: 25 us where a 32-byte aligned screen takes 16) and by where the source lies against
// it, so a floor from plain vectors took one speed or the other by what ran before it.
class PlacedPixels {
public:
    PlacedPixels(size_t screenPixels, size_t sourcePixels)
        : m_screenBytes((screenPixels * 2 + kPage - 1) / kPage * kPage),
          m_block(static_cast<uint16_t*>(std::aligned_alloc(kPage, m_screenBytes + (sourcePixels * 2 + kPage - 1) /
                                                                                      kPage * kPage)))
    {
        if (m_block == nullptr)
            throw std::bad_alloc();
        std::memset(m_block, 0, m_screenBytes);
    }
    PlacedPixels(const PlacedPixels&) = delete;
    PlacedPixels& operator=(const PlacedPixels&) = delete;
    ~PlacedPixels() { std::free(m_block); }

    uint16_t* Screen() const { return m_block; }
    uint16_t* Source() const { return m_block + m_screenBytes / 2; }

private:
    static constexpr size_t kPage = 4096;
    size_t m_screenBytes;
    uint16_t* m_block;
};

// The floor of drawing from a source that stays in the cache: `bytes` written row by row into a
// width x height screen of 16-bit pixels (again from its top when the bytes pass its end), each
// row copied from a source of sourceRows rows of the same width, as art drawn from a source of
// that size writes it. A copy from a second screen-sized buffer would count the source's misses,
// which art small enough to stay in the cache never pays. Both lie where PlacedPixels puts them.
inline void RunHotSourceScreenCopy(benchmark::State& state, int32_t width, int32_t height, int64_t bytes,
                                   int32_t sourceRows = 1)
{
    const auto rowBytes = static_cast<size_t>(width) * 2;
    PlacedPixels placed(static_cast<size_t>(width) * height, static_cast<size_t>(width) * sourceRows);
    uint16_t* const screen = placed.Screen();
    uint16_t* const source = placed.Source();
    std::fill_n(source, static_cast<size_t>(width) * sourceRows, uint16_t{0x1234});
    for (auto _ : state) {
        int32_t row = 0;
        for (int64_t done = 0; done < bytes; done += static_cast<int64_t>(rowBytes)) {
            const auto n = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(rowBytes), bytes - done));
            std::memcpy(screen + static_cast<size_t>(row) * width, source + static_cast<size_t>(row % sourceRows) * width,
                        n);
            row = row + 1 == height ? 0 : row + 1;
        }
        benchmark::DoNotOptimize(screen);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * bytes);
}
