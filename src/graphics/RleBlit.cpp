#include "graphics/RleBlit.h"

#include "core/LittleEndian.h"
#include "graphics/BackBuffer.h"
#include "graphics/ColorTables.h"
#include "graphics/Hues.h"
#include "graphics/ScreenRect.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

static_assert(std::endian::native == std::endian::little, "art pixels are read in place as little-endian");

BlitTarget CurrentBlitTarget;

namespace {

constexpr size_t kArtHeaderSize = 8;

// The bounded walk over one record. Byte positions are checked before every read.
class ArtReader {
public:
    explicit ArtReader(const ArtRecord& art) : m_art(art)
    {
        if (art.bytes == nullptr || art.size < kArtHeaderSize)
            return;
        m_width = ReadLe16(art.bytes + 4);
        m_height = ReadLe16(art.bytes + 6);
        m_tableEnd = kArtHeaderSize + 2 * static_cast<size_t>(m_height);
        m_valid = m_tableEnd <= art.size;
    }

    bool Valid() const { return m_valid; }
    int32_t Width() const { return m_width; }
    int32_t Height() const { return m_height; }

    // Calls visit(column, pixels, length) for each run of row r that lies inside the record.
    template <typename Visit>
    void WalkRow(int32_t r, Visit&& visit) const
    {
        size_t pos = m_tableEnd + 2 * static_cast<size_t>(ReadLe16(m_art.bytes + kArtHeaderSize + 2 * r));
        int32_t column = 0;
        while (pos + 4 <= m_art.size) {
            int32_t offset = ReadLe16(m_art.bytes + pos);
            int32_t length = ReadLe16(m_art.bytes + pos + 2);
            pos += 4;
            if (length == 0)
                return;
            if (pos + 2 * static_cast<size_t>(length) > m_art.size)
                return; // a run past the end of the record ends the row
            column += offset;
            if (!visit(column, m_art.bytes + pos, length))
                return;
            column += length;
            pos += 2 * static_cast<size_t>(length);
        }
    }

private:
    const ArtRecord& m_art;
    int32_t m_width = 0, m_height = 0;
    size_t m_tableEnd = 0;
    bool m_valid = false;
};

// Records inside a data file can start at an odd offset; the callbacks take 16-bit pointers,
// so such a record is drawn from an aligned copy.
ArtRecord AlignedRecord(const ArtRecord& art, std::vector<uint16_t>& storage)
{
    if (art.bytes == nullptr || (reinterpret_cast<uintptr_t>(art.bytes) & 1) == 0)
        return art;
    storage.resize((art.size + 1) / 2);
    std::memcpy(storage.data(), art.bytes, art.size);
    return {reinterpret_cast<const uint8_t*>(storage.data()), art.size};
}

// Destination of one rotated pixel, or nullptr when it lies outside the back buffer.
uint16_t* BackBufferPixel(int32_t sx, int32_t sy)
{
    if (BackBuffer.pixels == nullptr || sx < 0 || sy < 0 || sx >= BackBuffer.width || sy >= BackBuffer.height)
        return nullptr;
    return BackBuffer.pixels + static_cast<size_t>(sy) * BackBuffer.width + sx;
}

uint16_t BlendThroughTable(uint16_t s, uint16_t d)
{
    const BlendTable& t = *SelectedBlendTable;
    return static_cast<uint16_t>(t[(d >> 10) & 31][(s >> 10) & 31] << 10 | t[(d >> 5) & 31][(s >> 5) & 31] << 5 |
                                 t[d & 31][s & 31]);
}

// Shared walk of the rotated blitters: plot(destination, source pixel) for every visible,
// non-transparent source pixel.
template <typename Plot>
void DrawRotated(const ArtRecord& art, const ScreenRect& bounds, int32_t x, int32_t y, int32_t angle,
                 const ScreenRect& clip, Plot&& plot)
{
    int32_t width = 0, height = 0;
    if (!GetArtRecordSize(art, width, height))
        return;
    int32_t cosA = CosTable[angle & 255], sinA = SinTable[angle & 255];
    int32_t halfW = width / 2, halfH = height / 2;
    // Bounds columns and rows that land left of or above the clip, or past its far edges, go.
    int32_t firstX = std::max(bounds.left, bounds.left + clip.left - x);
    int32_t lastX = std::min(bounds.right, bounds.left + clip.right - x);
    int32_t firstY = std::max(bounds.top, bounds.top + clip.top - y);
    int32_t lastY = std::min(bounds.bottom, bounds.top + clip.bottom - y);
    bool use565 = IsUse565();
    for (int32_t Y = firstY; Y < lastY; ++Y) {
        int32_t dy = Y - halfH;
        // 16.16 source coordinates, stepped by cos and sin along the row.
        int64_t u = static_cast<int64_t>(firstX - halfW) * cosA + static_cast<int64_t>(dy) * sinA;
        int64_t v = static_cast<int64_t>(firstX - halfW) * sinA - static_cast<int64_t>(dy) * cosA;
        for (int32_t X = firstX; X < lastX; ++X, u += cosA, v += sinA) {
            int32_t srcX = halfW + static_cast<int32_t>(u >> 16);
            int32_t srcY = halfH - static_cast<int32_t>(v >> 16);
            if (srcX < 0 || srcY < 0 || srcX >= width || srcY >= height)
                continue;
            uint16_t pixel = ArtRecordPixel(art, srcX, srcY);
            if (pixel == 0)
                continue;
            uint16_t* d = BackBufferPixel(x + X - bounds.left, y + Y - bounds.top);
            if (d == nullptr)
                continue;
            *d = plot(pixel, *d);
            if (use565)
                *d = Convert555To565(*d);
        }
    }
}

// Nonzero when one of the four 16-bit pixels of v is 0.
[[gnu::always_inline]] inline uint64_t HasZeroPixel(uint64_t v)
{
    return (v - 0x0001000100010001u) & ~v & 0x8000800080008000u;
}
[[gnu::always_inline]] inline uint32_t HasZeroPixel(uint32_t v) { return (v - 0x00010001u) & ~v & 0x80008000u; }

// Copies a run of 1 to 8 pixels with two stores that may overlap each other but never pass the
// run, where a pixel at a time costs a compare and a branch per pixel. An opaque run holding a 0
// (art runs rarely do) goes pixel by pixel.
template <bool kOpaque>
[[gnu::always_inline]] inline void CopyShortRun(uint16_t* d, const uint16_t* s, int32_t count)
{
    if (count >= 4) {
        uint64_t head, tail;
        std::memcpy(&head, s, 8);
        std::memcpy(&tail, s + count - 4, 8);
        if (!kOpaque || (HasZeroPixel(head) | HasZeroPixel(tail)) == 0) {
            std::memcpy(d, &head, 8);
            std::memcpy(d + count - 4, &tail, 8);
            return;
        }
    } else if (count >= 2) {
        uint32_t head, tail;
        std::memcpy(&head, s, 4);
        std::memcpy(&tail, s + count - 2, 4);
        if (!kOpaque || (HasZeroPixel(head) | HasZeroPixel(tail)) == 0) {
            std::memcpy(d, &head, 4);
            std::memcpy(d + count - 2, &tail, 4);
            return;
        }
    }
    for (int32_t i = 0; i < count; ++i)
        if (!kOpaque || s[i] != 0)
            d[i] = s[i];
}

} // namespace

uint16_t* SetBlitTarget(uint16_t* pixels, int32_t pitch, int32_t width, int32_t height)
{
    CurrentBlitTarget = {pixels, pitch, std::min(width, pitch), height};
    return pixels;
}

bool GetArtRecordSize(const ArtRecord& art, int32_t& width, int32_t& height)
{
    ArtReader reader(art);
    width = reader.Width();
    height = reader.Height();
    return reader.Valid();
}

uint16_t ArtRecordPixel(const ArtRecord& art, int32_t x, int32_t y)
{
    ArtReader reader(art);
    if (!reader.Valid() || x < 0 || y < 0 || x >= reader.Width() || y >= reader.Height())
        return 0;
    uint16_t result = 0;
    reader.WalkRow(y, [&](int32_t column, const uint8_t* pixels, int32_t length) {
        if (x < column)
            return false; // in the gap before this run
        if (x < column + length) {
            result = ReadLe16(pixels + 2 * (x - column));
            return false;
        }
        return true;
    });
    return result;
}

void DrawArtImage(SpanCallback callback, const ArtRecord& art, int32_t x, int32_t y)
{
    const BlitTarget& t = CurrentBlitTarget;
    DrawArtImageClipped(callback, art, ScreenRect{0, 0, t.width, t.height}, x, y);
}

void DrawArtImageClipped(SpanCallback callback, const ArtRecord& record, const ScreenRect& clipIn, int32_t x,
                         int32_t y)
{
    const BlitTarget& t = CurrentBlitTarget;
    if (t.pixels == nullptr || callback == nullptr)
        return;
    // Reused from call to call: a record at an odd address is copied for every draw.
    static std::vector<uint16_t> aligned;
    ArtRecord art = AlignedRecord(record, aligned);
    ArtReader reader(art);
    if (!reader.Valid())
        return;
    ScreenRect clip{std::max(clipIn.left, 0), std::max(clipIn.top, 0), std::min(clipIn.right, t.width),
                    std::min(clipIn.bottom, t.height)};
    // The visible part in image coordinates; 64-bit so far-off positions cannot overflow.
    int64_t left = std::max<int64_t>(int64_t{clip.left} - x, 0);
    int64_t right = std::min<int64_t>(int64_t{clip.right} - x, reader.Width());
    int64_t top = std::max<int64_t>(int64_t{clip.top} - y, 0);
    int64_t bottom = std::min<int64_t>(int64_t{clip.bottom} - y, reader.Height());
    if (left >= right || top >= bottom)
        return;
    bool use565 = IsUse565();
    // Short runs of a plain copy are written here: a call through the dispatcher per run of a
    // few pixels costs more than the pixels.
    const bool copyAll = callback == SpanCopy;
    const bool inlineShort = copyAll || callback == SpanCopyOpaque;
    for (auto r = static_cast<int32_t>(top); r < bottom; ++r) {
        int64_t rowIndex = (int64_t{y} + r) * t.pitch + x;
        reader.WalkRow(r, [&](int32_t column, const uint8_t* pixels, int32_t length) {
            if (column >= right)
                return false;
            int64_t start = std::max<int64_t>(column, left);
            int64_t end = std::min<int64_t>(int64_t{column} + length, right);
            if (start < end) {
                auto* src = reinterpret_cast<const uint16_t*>(pixels) + (start - column);
                auto count = static_cast<int32_t>(end - start);
                uint16_t* dst = t.pixels + (rowIndex + start);
                if (inlineShort && count <= 8) {
                    if (copyAll)
                        CopyShortRun<false>(dst, src, count);
                    else
                        CopyShortRun<true>(dst, src, count);
                } else {
                    callback(dst, src, count);
                }
                if (use565)
                    ConvertWrittenSpan(callback, dst, src, count);
            }
            return true;
        });
    }
}

void DrawArtRotated(const ArtRecord& art, const ScreenRect& bounds, int32_t x, int32_t y, int32_t angle,
                    const ScreenRect& clip)
{
    DrawRotated(art, bounds, x, y, angle, clip, [](uint16_t s, uint16_t) { return s; });
}

void DrawArtRotatedBlend(const ArtRecord& art, const ScreenRect& bounds, int32_t x, int32_t y, int32_t angle,
                         const ScreenRect& clip)
{
    DrawRotated(art, bounds, x, y, angle, clip, BlendThroughTable);
}

void DrawArtRotatedHueGrey(const ArtRecord& art, const ScreenRect& bounds, int32_t x, int32_t y, int32_t angle,
                           const ScreenRect& clip, int32_t hue)
{
    const uint16_t* colors = GetHueColors(hue);
    DrawRotated(art, bounds, x, y, angle, clip, [colors](uint16_t s, uint16_t) { return colors[GreyLevelTable[s]]; });
}

void DrawArtRotatedHueBlend(const ArtRecord& art, const ScreenRect& bounds, int32_t x, int32_t y, int32_t angle,
                            const ScreenRect& clip, int32_t hue)
{
    const uint16_t* colors = GetHueColors(hue);
    DrawRotated(art, bounds, x, y, angle, clip,
                [colors](uint16_t s, uint16_t d) { return BlendThroughTable(colors[(s >> 5) & 31], d); });
}

void RotateRectBounds(int32_t angle, ScreenRect& rect)
{
    int32_t cosA = CosTable[angle & 255], sinA = SinTable[angle & 255];
    int32_t cx = rect.left + (rect.right - rect.left) / 2;
    int32_t cy = rect.top + (rect.bottom - rect.top) / 2;
    const int32_t corners[4][2] = {
        {rect.left, rect.top}, {rect.right, rect.top}, {rect.left, rect.bottom}, {rect.right, rect.bottom}};
    ScreenRect out{9999, 9999, -9999, -9999};
    for (const auto& corner : corners) {
        int64_t dx = corner[0] - cx, dy = corner[1] - cy;
        auto px = static_cast<int32_t>(cx + ((dx * cosA - dy * sinA) >> 16));
        auto py = static_cast<int32_t>(cy - ((dx * sinA + dy * cosA) >> 16));
        out.left = std::min(out.left, px);
        out.top = std::min(out.top, py);
        out.right = std::max(out.right, px);
        out.bottom = std::max(out.bottom, py);
    }
    rect = out;
}
