/*
 * Blends the pixels of tall statics with the scene behind them inside one circle. The setters, the
 * test and the drawing share g_circle; each setter limits its input and then recomputes the
 * derived values, so these match before anything is drawn. IsUnderTransparencyCircle picks the
 * statics, and DrawArtThroughTransparencyCircle clips an art record's runs and sends pixels near
 * the circle through CirclePixel to Blend. The background is whatever the target already holds, so
 * what lies behind must be drawn first.
 */
#include "world/TransparencyCircle.h"

#include "core/LittleEndian.h"
#include "graphics/BackBuffer.h"
#include "graphics/ColorTables.h"
#include "world/Mobile.h"
#include "world/View.h"
#include "world/WorldLists.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// radiusSquared and shift are written out to match radius 64 (64 x 64 = 4096 = 2^12). A new
// default radius needs both changed, as MakeDefault works out only the rectangle.
struct Circle {
    ScreenRect rect{0, 0, 0, 0};
    int32_t radius = 64;
    int32_t radiusSquared = 4096;
    int32_t shift = 12;
    int32_t centerX = 320;
    int32_t centerY = 240;
};

Circle MakeDefault()
{
    Circle c;
    c.rect = {c.centerX - c.radius - 1, c.centerY - c.radius - 1, c.centerX + c.radius + 1, c.centerY + c.radius + 1};
    return c;
}

Circle g_circle = MakeDefault();

// One pixel through the circle: the callback's colour, blended by distance when inside.
inline void CirclePixel(SpanCallback callback, uint16_t* d, const uint16_t* s, int32_t dx, int32_t dy2, bool is565)
{
    const int32_t dist = dx * dx + dy2;
    if (dist > g_circle.radiusSquared) {
        callback(d, s, 1);
        if (is565)
            ConvertWrittenSpan(callback, d, s, 1);
        return;
    }
    // The callback writes to a 5-5-5 temporary that starts as the background, so a callback that
    // reads its destination finds the real background there.
    const uint16_t background = is565 ? Convert565To555(*d) : *d;
    uint16_t formed = background;
    callback(&formed, s, 1);
    if (formed == background && *s == 0)
        return; // a transparent pixel of an opaque-only span
    uint16_t out = TransparencyCircle::Blend(formed, background, dist);
    if (out == 0)
        out = 1;
    *d = is565 ? Convert555To565(out) : out;
}

} // namespace

void TransparencyCircle::Recompute()
{
    Circle& c = g_circle;
    c.radiusSquared = c.radius * c.radius;
    c.shift = 0;
    // Only a power of two gets a shift: radius 64 gives 4096 and 12, radius 100 gives 10000 and 0,
    // which tells Blend to divide.
    if ((c.radiusSquared & (c.radiusSquared - 1)) == 0)
        for (int32_t v = c.radiusSquared; v > 1; v >>= 1)
            ++c.shift;
    c.rect = {c.centerX - c.radius - 1, c.centerY - c.radius - 1, c.centerX + c.radius + 1, c.centerY + c.radius + 1};
}

void TransparencyCircle::SetRadius(int32_t radius)
{
    g_circle.radius = std::clamp(radius, 2, 256);
    Recompute();
}

void TransparencyCircle::SetCenter(int32_t x, int32_t y)
{
    // The inner max keeps the upper bound at 0 when the game area has no size, as std::clamp needs
    // its bounds in order.
    g_circle.centerX = std::clamp(x, 0, std::max(GetGameAreaWidth() - 1, 0));
    g_circle.centerY = std::clamp(y, 0, std::max(GetGameAreaHeight() - 1, 0));
    Recompute();
}

int32_t TransparencyCircle::Radius() { return g_circle.radius; }
int32_t TransparencyCircle::RadiusSquared() { return g_circle.radiusSquared; }
int32_t TransparencyCircle::Shift() { return g_circle.shift; }
int32_t TransparencyCircle::CenterX() { return g_circle.centerX; }
int32_t TransparencyCircle::CenterY() { return g_circle.centerY; }

uint16_t TransparencyCircle::Blend(uint16_t color, uint16_t background, int32_t d)
{
    const int32_t r2 = g_circle.radiusSquared;
    const int32_t shift = g_circle.shift;
    auto mix = [&](int32_t a, int32_t b) {
        // With radius 64 and d = 1024, a channel of 31 over 0 gives 31744 >> 12 = 7. A d above r2
        // would make the background's weight negative.
        const int32_t sum = d * a + (r2 - d) * b;
        return shift != 0 ? sum >> shift : sum / r2;
    };
    const int32_t r = mix(color >> 10 & 31, background >> 10 & 31);
    const int32_t g = mix(color >> 5 & 31, background >> 5 & 31);
    const int32_t b = mix(color & 31, background & 31);
    return static_cast<uint16_t>(r << 10 | g << 5 | b);
}

ScreenRect GetTransparencyCircleRect() { return g_circle.rect; }

bool IsUnderTransparencyCircle(const WorldObject* object)
{
    if (object == nullptr || !object->IsStaticBased() || object->IsServerObject() || object->IsLand())
        return false;
    const auto* s = static_cast<const StaticObject*>(object);
    if (s->m_graphic >= 6038 && s->m_graphic <= 6066)
        return false;
    const int32_t playerZ = ThePlayer ? ThePlayer->m_z : 0;
    // With the player at z 0, a static whose top is at 5 is drawn normally and one whose top is at
    // 6 can be see-through.
    if (s->m_z + s->GetHeight() <= playerZ + 5)
        return false;
    const ScreenRect r{s->m_screenRect.left - ViewOffset.x, s->m_screenRect.top - ViewOffset.y,
                       s->m_screenRect.right - ViewOffset.x, s->m_screenRect.bottom - ViewOffset.y};
    const ScreenRect& c = g_circle.rect;
    return r.left < c.right && c.left < r.right && r.top < c.bottom && c.top < r.bottom;
}

void DrawArtThroughTransparencyCircle(SpanCallback callback, const ArtRecord& record, const ScreenRect& clip,
                                      int32_t x, int32_t y)
{
    const BlitTarget& target = CurrentBlitTarget;
    if (callback == nullptr || record.bytes == nullptr)
        return;
    // Runs are handed on as 16-bit pointers: a record at an odd address is drawn from a copy.
    static std::vector<uint16_t> aligned;
    ArtRecord art = record;
    if ((reinterpret_cast<uintptr_t>(record.bytes) & 1) != 0) {
        aligned.resize((record.size + 1) / 2);
        std::memcpy(aligned.data(), record.bytes, record.size);
        art.bytes = reinterpret_cast<const uint8_t*>(aligned.data());
    }
    int32_t width = 0, height = 0;
    if (target.pixels == nullptr || !GetArtRecordSize(art, width, height))
        return;
    const size_t words = art.size / 2;
    const size_t table = 4; // words before the row table: length (2), width, height
    if (table + static_cast<size_t>(height) > words)
        return;
    // Checks no bounds itself: the row table was tested above, and the run loop makes sure two
    // words remain before it reads a run's header.
    auto word = [&](size_t i) { return ReadLe16(art.bytes + i * 2); };
    const size_t dataStart = table + static_cast<size_t>(height);
    const int32_t left = std::max({clip.left, 0}), right = std::min(clip.right, target.width);
    const int32_t top = std::max({clip.top, 0}), bottom = std::min(clip.bottom, target.height);
    const bool is565 = IsUse565();
    for (int32_t row = 0; row < height; ++row) {
        const int32_t py = y + row;
        if (py < top || py >= bottom)
            continue;
        const int32_t dy = py - g_circle.centerY;
        const int32_t dy2 = dy * dy;
        uint16_t* line = target.pixels + int64_t{py} * target.pitch;
        // A row's entry counts words from the end of the row table: with height 44 the data starts
        // at word 48, so an entry of 10 means word 58.
        size_t at = dataStart + word(table + static_cast<size_t>(row));
        int32_t px = x;
        while (at + 2 <= words) {
            const int32_t offset = word(at), count = word(at + 1);
            at += 2;
            // A zero count ends the row. So does a run reaching past the record, which keeps a
            // damaged one from being read beyond its end.
            if (count == 0 || at + static_cast<size_t>(count) > words)
                break;
            px += offset;
            const uint16_t* source = reinterpret_cast<const uint16_t*>(art.bytes) + at;
            const int32_t from = std::max(px, left), to = std::min(px + count, right);
            if (from < to) {
                // The whole row lies above or below the circle, so the run goes out in one call.
                if (dy2 > g_circle.radiusSquared) {
                    callback(line + from, source + (from - px), to - from);
                    if (is565)
                        ConvertWrittenSpan(callback, line + from, source + (from - px), to - from);
                } else {
                    for (int32_t c = from; c < to; ++c)
                        CirclePixel(callback, line + c, source + (c - px), c - g_circle.centerX, dy2, is565);
                }
            }
            // Advances for clipped runs too, since the next offset counts from this run's end.
            px += count;
            at += static_cast<size_t>(count);
        }
    }
}
