#include "graphics/SurfacePrimitives.h"

#include "core/RangeChecks.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <iterator>

namespace {

// The points of the line from (x0, y0) to (x1, y1), both ends included, stepping one pixel along
// the longer axis and the other in 16.16 fixed point; only the steps whose major coordinate lies
// in [0, width) x [0, height) are walked. A line's ends come from the server: a course pin a
// billion pixels off walked a billion steps to plot the few inside the chart. Step k's point is
// the same sum of k steps the walk from the start would reach, so the pixels are unchanged.
template <typename Plot>
void WalkLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t width, int32_t height, Plot&& plot)
{
    // Steps k of [0, length] whose major coordinate start + direction * k lies in [0, extent).
    auto inside = [](int64_t start, int64_t direction, int64_t length, int64_t extent) {
        int64_t first = direction > 0 ? -start : start - (extent - 1);
        int64_t last = direction > 0 ? extent - 1 - start : start;
        return std::pair{std::max<int64_t>(first, 0), std::min(last, length)};
    };
    if (x0 == x1 || y0 == y1) {
        if (x0 == x1 ? x0 < 0 || x0 >= width : y0 < 0 || y0 >= height)
            return;
        bool vertical = x0 == x1;
        int64_t from = vertical ? std::min(y0, y1) : std::min(x0, x1);
        int64_t to = vertical ? std::max(y0, y1) : std::max(x0, x1);
        auto [first, last] = inside(from, 1, to - from, vertical ? height : width);
        for (int64_t k = first; k <= last; ++k)
            vertical ? plot(x0, static_cast<int32_t>(from + k)) : plot(static_cast<int32_t>(from + k), y0);
        return;
    }
    int64_t dx = std::abs(int64_t{x1} - x0), dy = std::abs(int64_t{y1} - y0);
    if (dy < dx) {
        int32_t step = x1 > x0 ? 1 : -1;
        int64_t yStep = ((int64_t{y1} - y0) * 65536) / dx;
        auto [first, last] = inside(x0, step, dx, width);
        for (int64_t k = first; k <= last; ++k)
            plot(static_cast<int32_t>(x0 + step * k), static_cast<int32_t>(((int64_t{y0} << 16) + k * yStep) >> 16));
    } else {
        int32_t step = y1 > y0 ? 1 : -1;
        int64_t xStep = ((int64_t{x1} - x0) * 65536) / dy;
        auto [first, last] = inside(y0, step, dy, height);
        for (int64_t k = first; k <= last; ++k)
            plot(static_cast<int32_t>(((int64_t{x0} << 16) + k * xStep) >> 16), static_cast<int32_t>(y0 + step * k));
    }
}

// Every other pixel of row [first, end) cleared, from first; the caller checks the range.
// Sixteen pixels a step through masked words: a store of every other 16-bit pixel on its own
// was the cost of a screen-sized checker, row after row. A step whose pixels to clear are clear
// already is not written back: a checker over a fresh picture (zero pages from the system) then
// only reads it, where writing every page would have had each one allocated and cleared.
VELMORA_RANGE_CHECKED_KERNEL void CheckerRow(uint16_t* row, int64_t first, int64_t end)
{
    // The pixels at even offsets from first are cleared; in memory order the first pixel of a
    // word is its low half on a little-endian machine, its high half otherwise.
    constexpr uint64_t kKeep = std::endian::native == std::endian::little ? 0xFFFF0000FFFF0000u : 0x0000FFFF0000FFFFu;
    uint16_t* at = row + first;
    int64_t left = end - first;
    for (; left >= 16; left -= 16, at += 16) {
        uint64_t words[4];
        std::memcpy(words, at, sizeof words);
        if (((words[0] | words[1] | words[2] | words[3]) & ~kKeep) == 0)
            continue;
        for (uint64_t& word : words)
            word &= kKeep;
        std::memcpy(at, words, sizeof words);
    }
    for (; left >= 4; left -= 4, at += 4) {
        uint64_t word;
        std::memcpy(&word, at, sizeof word);
        word &= kKeep;
        std::memcpy(at, &word, sizeof word);
    }
    if (left > 0)
        at[0] = 0;
    if (left > 2)
        at[2] = 0;
}

// Pixels [left, right) of row inverted as InvertPixelRect says; the caller checks the range.
VELMORA_RANGE_CHECKED_KERNEL void InvertRow(uint16_t* row, int32_t left, int32_t right, uint16_t mask, uint16_t fromZero)
{
    for (int32_t x = left; x < right; ++x)
        row[x] = row[x] == 0 ? fromZero : static_cast<uint16_t>(~row[x] & mask);
}

} // namespace

void FillPixels(uint16_t* pixels, size_t count, uint16_t colour)
{
    // Whole-buffer byte operations: one bounds check of the range under the sanitizers instead of
    // one per pixel, and what the compiler makes of a plain fill anyway.
    if ((colour & 0xFF) == colour >> 8) {
        if (count != 0)
            std::memset(pixels, colour & 0xFF, count * sizeof(uint16_t));
        return;
    }
    // Any other colour: a first stretch by hand, then copies of what is filled, doubling.
    size_t filled = std::min<size_t>(count, 64);
    std::fill_n(pixels, filled, colour);
    while (filled < count) {
        const size_t n = std::min(filled, count - filled);
        std::memcpy(pixels + filled, pixels, n * sizeof(uint16_t));
        filled += n;
    }
}

void CheckerPixels(uint16_t* pixels, int32_t pitch, int32_t height, int32_t x, int32_t y, int32_t w, int32_t h)
{
    const int64_t rowEnd = std::min<int64_t>(h, int64_t{height} - y), colEnd = std::min<int64_t>(w, int64_t{pitch} - x);
    for (int64_t row = std::max<int64_t>(0, -int64_t{y}); row < rowEnd; ++row) {
        const int64_t line = (y + row) * pitch + x;
        int64_t col = std::max<int64_t>(0, -int64_t{x});
        col += (row + col) & 1;
        if (col < colEnd) {
            CheckPixels(pixels + line + col, colEnd - col, true);
            CheckerRow(pixels + line, col, colEnd);
        }
    }
}

namespace {

// The first and one past the last non-zero pixel of a row of count pixels; first == count when
// all are 0. Four pixels a step: most rows of a text's picture are clear.
VELMORA_RANGE_CHECKED_KERNEL void NonZeroSpan(const uint16_t* row, int32_t count, int32_t& first, int32_t& end)
{
    first = 0;
    for (uint64_t word = 0; first + 4 <= count; first += 4) {
        std::memcpy(&word, row + first, sizeof word);
        if (word != 0)
            break;
    }
    while (first < count && row[first] == 0)
        ++first;
    end = count;
    if (first == count)
        return;
    for (uint64_t word = 0; end - 4 >= first; end -= 4) {
        std::memcpy(&word, row + end - 4, sizeof word);
        if (word != 0)
            break;
    }
    while (row[end - 1] == 0)
        --end;
}

} // namespace

ScreenRect NonZeroBounds(const uint16_t* pixels, int32_t width, int32_t height)
{
    if (width <= 0 || height <= 0)
        return {0, 0, 0, 0};
    CheckPixels(pixels, static_cast<ptrdiff_t>(width) * height, false);
    ScreenRect bounds{width, 0, 0, 0};
    for (int32_t row = 0; row < height; ++row) {
        int32_t first = 0, end = 0;
        NonZeroSpan(pixels + static_cast<size_t>(row) * static_cast<size_t>(width), width, first, end);
        if (first == width)
            continue;
        if (bounds.left >= bounds.right)
            bounds.top = row;
        bounds = {std::min(bounds.left, first), bounds.top, std::max(bounds.right, end), row + 1};
    }
    return bounds.left < bounds.right ? bounds : ScreenRect{0, 0, 0, 0};
}

void ClearOddPixels(PixelBlock& block)
{
    if (block.width < 2 || block.pixels.size() < size_t{block.width} * block.height)
        return;
    for (int32_t row = 1; row < block.height; row += 2) {
        uint16_t* line = block.pixels.data() + static_cast<size_t>(row) * block.width;
        CheckPixels(line + 1, block.width - 1, true);
        CheckerRow(line, 1, block.width);
    }
}

PixelBlock::PixelBlock(uint16_t w, uint16_t h, uint16_t fill) : width(w), height(h)
{
    FillPixelVector(pixels, size_t{w} * h, fill);
}

void FillPixelVector(std::vector<uint16_t>& pixels, size_t count, uint16_t colour)
{
    static constexpr uint16_t kClear[8192] = {};
    const size_t kept = std::min(pixels.size(), count);
    pixels.resize(kept);
    if (pixels.size() < count) {
        pixels.reserve(count);
        while (pixels.size() < count)
            pixels.insert(pixels.end(), kClear, kClear + std::min(count - pixels.size(), std::size(kClear)));
    }
    // The copied stretches are clear already.
    FillPixels(pixels.data(), colour == 0 ? kept : count, colour);
}

void ResetPixelBlock(PixelBlock& block, uint16_t width, uint16_t height)
{
    const size_t count = size_t{width} * height;
    // A kept canvas shared by windows of several sizes (the server and profession lists) keeps its
    // memory when it holds the new size: each list opened after one of another size had a fresh
    // picture mapped, faulted in and cleared. Memory much larger than needed is given back.
    constexpr size_t kAlwaysKeep = 1024 * 768;
    const size_t capacity = block.pixels.capacity();
    if (capacity >= count && capacity <= std::max(4 * count, kAlwaysKeep)) {
        block.width = width;
        block.height = height;
        FillPixelVector(block.pixels, count, 0);
        return;
    }
    block = PixelBlock(width, height);
}

void FillPixelRect(uint16_t* pixels, int32_t pitch, int32_t width, int32_t height, int32_t x, int32_t y,
                   int32_t rectWidth, int32_t rectHeight, uint16_t colour)
{
    if (pixels == nullptr)
        return;
    const int64_t left = std::max<int64_t>(x, 0), right = std::min<int64_t>(int64_t{x} + rectWidth, width);
    const int64_t top = std::max<int64_t>(y, 0), bottom = std::min<int64_t>(int64_t{y} + rectHeight, height);
    for (int64_t row = top; row < bottom && left < right; ++row)
        FillPixels(pixels + row * pitch + left, static_cast<size_t>(right - left), colour);
}

void CopyOverNewPicture(uint16_t* pixels, int32_t pitch, int32_t rows, const uint16_t* source, int32_t sourcePitch,
                        int32_t width, int32_t height)
{
    if (pixels == nullptr || pitch <= 0 || rows <= 0)
        return;
    width = source != nullptr ? std::clamp(width, 0, pitch) : 0;
    height = source != nullptr ? std::clamp(height, 0, rows) : 0;
    for (int32_t y = 0; y < height; ++y) {
        uint16_t* row = pixels + static_cast<size_t>(y) * pitch;
        std::memcpy(row, source + static_cast<size_t>(y) * sourcePitch, static_cast<size_t>(width) * sizeof(uint16_t));
        FillPixels(row + width, static_cast<size_t>(pitch - width), 0);
    }
    FillPixels(pixels + static_cast<size_t>(height) * pitch, static_cast<size_t>(rows - height) * pitch, 0);
}

void InvertPixelRect(uint16_t* pixels, int32_t pitch, int32_t left, int32_t top, int32_t right, int32_t bottom,
                     uint16_t mask, uint16_t fromZero)
{
    if (pixels == nullptr)
        return;
    for (int32_t y = top; y < bottom; ++y) {
        uint16_t* row = pixels + static_cast<ptrdiff_t>(y) * pitch;
        CheckPixels(row + left, right - left, true);
        InvertRow(row, left, right, mask, fromZero);
    }
}

int32_t FillRect16(int32_t left, int32_t top, int32_t right, int32_t bottom, uint16_t color, PixelBlock& block)
{
    int32_t pairs = (right - left + 1) / 2;
    int32_t firstColumn = left & ~1; // rounds down for a left edge past the block's left too
    for (int32_t y = std::max(top, 0); y <= bottom && y < block.height; ++y) {
        for (int32_t k = 0; k < pairs; ++k) {
            int32_t x = firstColumn + 2 * k;
            if (block.Contains(x, y))
                block.At(x, y) = color;
            if (block.Contains(x + 1, y))
                block.At(x + 1, y) = color;
        }
    }
    return 1;
}

int32_t DrawLine16(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint16_t color, PixelBlock& block)
{
    WalkLine(x0, y0, x1, y1, block.width, block.height, [&](int32_t x, int32_t y) {
        if (block.Contains(x, y))
            block.At(x, y) = color;
    });
    return 1;
}

int32_t DrawTranslucentLine16(int32_t x0, int32_t y0, int32_t x1, int32_t y1, PixelBlock& block)
{
    WalkLine(x0, y0, x1, y1, block.width, block.height, [&](int32_t x, int32_t y) {
        if (block.Contains(x, y)) {
            uint16_t& p = block.At(x, y);
            p = static_cast<uint16_t>(((p >> 1) & 0x3DEF) + 0x3DEF);
        }
    });
    return 1;
}

int32_t CopyLine16(int32_t x0, int32_t y0, int32_t x1, int32_t y1, PixelBlock& destination, const PixelBlock& source)
{
    WalkLine(x0, y0, x1, y1, std::min(destination.width, source.width), std::min(destination.height, source.height),
             [&](int32_t x, int32_t y) {
        if (destination.Contains(x, y) && source.Contains(x, y))
            destination.At(x, y) = source.At(x, y);
    });
    return 1;
}
