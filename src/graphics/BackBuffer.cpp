/*
 * Owns the 16-bit pixel block and its scratch block, publishes them through BackBuffer, and does
 * the arithmetic that treats the image as a ring. SetBackBufferSize and SetGameAreaSize record
 * sizes; CreateBackBuffer turns them into memory, refreshes the BackBuffer fields, and only then
 * calls the observers. ViewWrapOffset decides where the game area's rows start in the ring, so the
 * clearing and darkening of the view go through one row walker that splits rows at the ring's end.
 * For presentation, RingStartOffset gives the start index, which ComputeRingCopyRects turns into
 * rectangles and the span copies take as a linear index.
 */
#include "graphics/BackBuffer.h"

#include "graphics/ColorTables.h"
#include "graphics/ScreenRect.h"
#include "graphics/SurfacePrimitives.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

BackBufferImage BackBuffer;
int32_t GameAreaPositionX = 0;
int32_t GameAreaPositionY = 0;
int32_t ScreenWidth = 640;
int32_t ScreenHeight = 480;
// Ring index of the game area's top-left pixel. It may be negative or past the end, since its
// readers here reduce it modulo the ring size.
int32_t ViewWrapOffset = 0;

namespace {

// Pixels in blocks from calloc: a new block comes as pages the system zeroes when first touched,
// so the image and the presenter's scratch cost no clearing pass when they are made or grow.
struct FreePixels {
    void operator()(uint16_t* pixels) const { std::free(pixels); }
};
using PixelMemory = std::unique_ptr<uint16_t, FreePixels>;

PixelMemory AllocateZeroedPixels(size_t count)
{
    auto* pixels = static_cast<uint16_t*>(std::calloc(count, sizeof(uint16_t)));
    if (pixels == nullptr)
        throw std::bad_alloc();
    return PixelMemory(pixels);
}

PixelMemory g_image;
size_t g_imageCapacity = 0; // in pixels; kept while the image is re-created no larger
PixelMemory g_scratch;
// In pixels, while BackBuffer.scratchCapacity is in bytes.
size_t g_scratchSize = 0;
int32_t g_requestedWidth = 640, g_requestedHeight = 480;
int32_t g_gameAreaWidth = 640, g_gameAreaHeight = 480;
std::vector<BackBufferObserver*> g_observers;

int32_t RingSize() { return BackBuffer.width * BackBuffer.height; }

// Calls piece(pointer, count) for the game area's rows, each row in two pieces where it crosses
// the end of the ring.
template <typename Piece>
void ForEachViewRowPiece(Piece&& piece)
{
    if (BackBuffer.pixels == nullptr)
        return;
    int32_t n = RingSize();
    int32_t rowWidth = std::min(g_gameAreaWidth, BackBuffer.width);
    int32_t rows = std::min(g_gameAreaHeight, BackBuffer.height);
    // C++ % keeps the dividend's sign, so n is added before the second modulo: with n = 307200, an
    // offset of -1 becomes 307199.
    int32_t index = ((ViewWrapOffset % n) + n) % n;
    for (int32_t r = 0; r < rows; ++r) {
        // At index 307000 of a 640 x 480 ring, a 640-pixel row has 200 pixels before the end and
        // takes the other 440 from the ring's start.
        int32_t first = std::min(rowWidth, n - index);
        piece(BackBuffer.pixels + index, first);
        if (first < rowWidth)
            piece(BackBuffer.pixels, rowWidth - first);
        // The step is the image width, not the game area's. It never exceeds n, so one subtraction
        // is enough to wrap.
        index += BackBuffer.width;
        if (index >= n)
            index -= n;
    }
}

template <bool To565>
void CopyRing(const SurfaceView& surface, const uint16_t* ring, int32_t ringWidth, int32_t ringSize,
              int32_t destination, int32_t source, int32_t count)
{
    if (surface.pixels == nullptr || ring == nullptr || ringWidth <= 0 || ringSize <= 0)
        return;
    source = ((source % ringSize) + ringSize) % ringSize;
    int32_t visibleWidth = std::min(surface.width, surface.pitch);
    // Destination only grows, so a negative start copies nothing at all.
    while (count > 0 && destination >= 0) {
        int32_t row = destination / ringWidth, column = destination % ringWidth;
        // A chunk stops at the first of three limits: the pixels left, the destination row's end,
        // the ring's end. With width 640, ring size 307200, destination 600, source 307190 and
        // count 100, the chunks are 10, 30 and 60.
        int32_t chunk = std::min({count, ringWidth - column, ringSize - source});
        // Clipped chunks still advance both indices below, so the pixels after them land in their
        // right places.
        if (row < surface.height && column < visibleWidth) {
            int32_t visible = std::min(chunk, visibleWidth - column);
            uint16_t* out = surface.pixels + static_cast<size_t>(row) * surface.pitch + column;
            const uint16_t* in = ring + source;
            if constexpr (To565) {
                for (int32_t i = 0; i < visible; ++i)
                    out[i] = Convert555To565(in[i]);
            } else {
                std::memcpy(out, in, static_cast<size_t>(visible) * 2);
            }
        }
        destination += chunk;
        source += chunk;
        if (source >= ringSize)
            source = 0;
        count -= chunk;
    }
}

} // namespace

void CreateBackBuffer()
{
    RefreshDrawingOptions();
    int32_t width = std::max(g_requestedWidth, g_gameAreaWidth);
    int32_t height = std::max(g_requestedHeight, g_gameAreaHeight);
    // The enlarged size is stored back, so going from an 800 x 600 game area to 640 x 480 keeps
    // the larger image until SetBackBufferSize asks for less.
    g_requestedWidth = width;
    g_requestedHeight = height;
    size_t count = static_cast<size_t>(width) * height;
    if (g_image == nullptr || g_imageCapacity < count) {
        // Freed before the new block is requested, so the two are never held at once.
        g_image.reset();
        g_image = AllocateZeroedPixels(count);
        g_imageCapacity = count;
    } else {
        // Re-created at a size the block holds (start-up does so a few times): only cleared.
        FillPixels(g_image.get(), count, uint16_t{0});
    }
    BackBuffer.width = width;
    BackBuffer.height = height;
    BackBuffer.pixels = g_image.get();
    // Computed from this image's count, not the block's capacity, which may be larger;
    // ClearBackBuffer relies on it.
    BackBuffer.end = g_image.get() + count;
    if (g_scratchSize < count) {
        g_scratch.reset();
        g_scratch = AllocateZeroedPixels(count);
        g_scratchSize = count;
    }
    BackBuffer.scratch = g_scratch.get();
    BackBuffer.scratchCapacity = g_scratchSize * 2;
    BackBuffer.viewDrawn = false;
    // Keep the game area inside the (possibly new) image.
    int32_t x = std::max(GameAreaPositionX, 0);
    int32_t y = std::max(GameAreaPositionY, 0);
    // The image is at least as large as the game area, so the upper limit is not negative. In an
    // 800-wide image with a 640-wide area, x = 300 becomes 160.
    GameAreaPositionX = std::max(0, std::min(x, BackBuffer.width - g_gameAreaWidth));
    GameAreaPositionY = std::max(0, std::min(y, BackBuffer.height - g_gameAreaHeight));
    // A copy: an observer may register or remove another while it hears.
    const std::vector<BackBufferObserver*> observers = g_observers;
    // Runs last, when the fields and position are final. Because of the copy, an observer removed
    // during this loop is still called and must outlive it.
    for (BackBufferObserver* observer : observers)
        observer->OnBackBufferCreated();
}

// Stores the bare pointer without taking ownership; null is ignored.
void AddBackBufferObserver(BackBufferObserver* observer)
{
    if (observer != nullptr && std::find(g_observers.begin(), g_observers.end(), observer) == g_observers.end())
        g_observers.push_back(observer);
}

void RemoveBackBufferObserver(BackBufferObserver* observer)
{
    g_observers.erase(std::remove(g_observers.begin(), g_observers.end(), observer), g_observers.end());
}

// Width, height and the scratch block stay as they were.
void DestroyBackBuffer()
{
    if (BackBuffer.pixels == nullptr)
        return;
    g_image.reset();
    g_imageCapacity = 0;
    BackBuffer.pixels = nullptr;
    BackBuffer.end = nullptr;
}

void SetBackBufferSize(int32_t width, int32_t height)
{
    g_requestedWidth = std::max(width, 1);
    g_requestedHeight = std::max(height, 1);
    // While an image exists, its width and height must keep matching its pixels, so the new size
    // waits for the next creation.
    if (BackBuffer.pixels == nullptr) {
        BackBuffer.width = g_requestedWidth;
        BackBuffer.height = g_requestedHeight;
    }
}

int32_t GetBackBufferWidth() { return BackBuffer.width; }
int32_t GetBackBufferHeight() { return BackBuffer.height; }

void ClearBackBuffer()
{
    if (BackBuffer.pixels != nullptr)
        FillPixels(BackBuffer.pixels, static_cast<size_t>(BackBuffer.end - BackBuffer.pixels), 0);
}

void ClearViewArea()
{
    ForEachViewRowPiece([](uint16_t* p, int32_t count) { FillPixels(p, static_cast<size_t>(count), 0); });
}

void DarkenPixels(uint16_t* pixels, int32_t count)
{
    if (IsUse565()) {
        for (int32_t i = 0; i < count; ++i) {
            uint32_t v = pixels[i];
            // Takes the upper five of green's six bits; the lowest one is written back as 0.
            uint32_t r = v >> 11, g = (v >> 6) & 31, b = v & 31;
            // Subtracts 1 only from a non-zero channel, which keeps the unsigned value from
            // wrapping.
            r -= r != 0;
            g -= g != 0;
            b -= b != 0;
            pixels[i] = static_cast<uint16_t>(r << 11 | g << 6 | b);
        }
        return;
    }
    for (int32_t i = 0; i < count; ++i) {
        uint32_t v = pixels[i];
        uint32_t r = (v >> 10) & 31, g = (v >> 5) & 31, b = v & 31;
        r -= r != 0;
        g -= g != 0;
        b -= b != 0;
        pixels[i] = static_cast<uint16_t>(r << 10 | g << 5 | b);
    }
}

// Row pieces never overlap, so each pixel drops by exactly one step per call.
void DarkenViewArea()
{
    ForEachViewRowPiece([](uint16_t* p, int32_t count) { DarkenPixels(p, count); });
}

int32_t GetGameAreaWidth() { return g_gameAreaWidth; }
int32_t GetGameAreaHeight() { return g_gameAreaHeight; }
int32_t GetGameAreaHalfWidth() { return g_gameAreaWidth / 2; }
int32_t GetGameAreaHalfHeight() { return g_gameAreaHeight / 2; }

void SetGameAreaSize(int32_t width, int32_t height)
{
    bool large = width == 800 && height == 600;
    g_gameAreaWidth = large ? 800 : 640;
    g_gameAreaHeight = large ? 600 : 480;
    // Runs even if the size is unchanged, so each call clears the image and notifies the
    // observers.
    ResetGdiDC();
}

void ResetGdiDC()
{
    // CreateBackBuffer replaces or clears the image itself; keeping the block spares its pages
    // being returned and faulted in again when the size stays.
    CreateBackBuffer();
}

int32_t RingStartOffset()
{
    int32_t n = RingSize();
    if (n <= 0)
        return 0;
    // 64-bit, and a true modulo: the offsets come from other modules and must not index outside.
    int64_t start = int64_t{ViewWrapOffset} - (int64_t{GameAreaPositionY} * BackBuffer.width + GameAreaPositionX);
    // With ViewWrapOffset 0 and the game area at (10, 2) in a 640 x 480 image, start is -1290,
    // giving 305910; 1290 pixels later the ring wraps to index 0.
    return static_cast<int32_t>(((start % n) + n) % n);
}

int32_t ComputeRingCopyRects(int32_t start, int32_t width, int32_t height, platform::CopyRect out[4])
{
    if (width <= 0 || height <= 0)
        return 0;
    if (start == 0) {
        out[0] = {0, 0, width, height, 0, 0};
        return 1;
    }
    // Expects start in [0, width x height), as RingStartOffset returns. Each entry is ring x, y,
    // size, then window x, y. For a 4 x 3 ring and start 5, A is 3 x 2 from (1, 1) to (0, 0), B 1
    // x 1 to (3, 0), C 3 x 1 to (0, 2), D 1 x 2 to (3, 1): 12 pixels together.
    int32_t row0 = start / width, col0 = start % width;
    platform::CopyRect all[4] = {
        {col0, row0, width - col0, height - row0, 0, 0},                          // A
        {0, row0 + 1, col0, height - row0 - 1, width - col0, 0},                  // B
        {col0, 0, width - col0, row0, 0, height - row0},                          // C
        {0, 0, col0, row0 + 1, width - col0, height - row0 - 1},                  // D
    };
    int32_t count = 0;
    // B and D are empty when start falls on a row's first column, C when it lies in the first row.
    for (const platform::CopyRect& r : all)
        if (r.width > 0 && r.height > 0)
            out[count++] = r;
    return count;
}

void CopyRingSpan(const SurfaceView& surface, const uint16_t* ring, int32_t ringWidth, int32_t ringSize,
                  int32_t destination, int32_t source, int32_t count)
{
    CopyRing<false>(surface, ring, ringWidth, ringSize, destination, source, count);
}

void CopyRingSpan555To565(const SurfaceView& surface, const uint16_t* ring, int32_t ringWidth, int32_t ringSize,
                          int32_t destination, int32_t source, int32_t count)
{
    CopyRing<true>(surface, ring, ringWidth, ringSize, destination, source, count);
}
