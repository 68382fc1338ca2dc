/*
 * Turns a dragged thumb into a number and keeps a group of such numbers at a fixed sum. A drag
 * moves the thumb, its slider's value listener converts the new x into a value, and the slider's
 * target is told the slider id. When that target is a SliderBalancer, it shifts other members,
 * puts the thumbs where the values say and passes its event code on. Thumbs placed from values do
 * not go through the drag handler, so balancing does not start another round of notifications.
 */
#include "login/CreationControls.h"

#include "core/Memory.h"
#include "graphics/GumpArt.h"
#include "graphics/Spans.h"
#include "graphics/SurfacePrimitives.h"
#include "ui/GumpManager.h"
#include "ui/MouseInput.h"

#include <algorithm>

namespace {

constexpr int32_t kTrackLeftArt = 213, kTrackMiddleArt = 214, kTrackRightArt = 215, kThumbArt = 216;

int32_t ArtWidth(int32_t id)
{
    int32_t w = 0, h = 0;
    GetGumpSize(id, &w, &h);
    return w;
}

} // namespace

// --- SliderValueListener

void SliderValueListener::Notify(int32_t thumbX)
{
    SliderGump& s = *m_slider;
    // With a thumb 16 wide the travel is 80, so in a range of 0 to 100 a thumb at x 40 gives 100 *
    // 40 / 80 = 50.
    const int32_t travel = kSliderTrackLength - s.thumbWidth;
    // A thumb as wide as the track leaves no travel: the value stays at the minimum.
    int32_t v = travel > 0 ? s.minimum + (s.maximum - s.minimum) * thumbX / travel : s.minimum;
    // The drag is limited by the track art's width, not by the 96 used here, so thumbX can exceed
    // the travel; the clamp keeps the value in range. The inner max keeps the upper bound from
    // falling below the lower one, which std::clamp requires.
    s.value = std::clamp(v, s.minimum, std::max(s.minimum, s.maximum));
    if (s.target != nullptr)
        s.target->Notify(s.id);
}

// --- SliderThumb

SliderThumb::SliderThumb(SliderGump* owner) : slider(owner)
{
    m_debugName = "slidergump";
    m_artId = -1;
    int32_t w = 0, h = 0;
    GetGumpSize(kThumbArt, &w, &h);
    m_width = m_stride = w;
    m_height = h;
    if (uint16_t* block = EnsureImageBlock(0, w, h); block != nullptr && w > 0 && h > 0)
        DrawGump(SpanCopy, kThumbArt, 0, 0, GumpBlockPixels(block), m_stride, h);
}

void SliderThumb::OnLeftButtonDown(int32_t x, int32_t)
{
    dragging = 1;
    m_pressX = x;
    SetCaptureGump(this);
}

void SliderThumb::OnLeftButtonUp(int32_t, int32_t)
{
    SetCaptureGump(nullptr);
    if (uint16_t* block = ImageBlock(0); block != nullptr && m_width > 0 && m_height > 0)
        DrawGump(SpanCopy, kThumbArt, 0, 0, GumpBlockPixels(block), m_stride, m_height);
}

void SliderThumb::OnMouseDrag(int32_t x, int32_t)
{
    if (dragging == 0 || slider == nullptr)
        return;
    // The press position is the grip point: the thumb shifts by the pointer's distance from it and
    // stays within the slider's width.
    const int32_t nx = std::clamp(m_x + (x - m_pressX), 0, std::max(0, slider->m_width - m_width));
    const int32_t ny = std::clamp(m_y, 0, std::max(0, slider->m_height));
    if (nx == m_x && ny == m_y)
        return;
    // Worked out before the move, while m_x still holds the old position. A purely vertical
    // correction reports no value.
    const bool moved = nx != m_x;
    MoveGumpBy(this, nx - m_x, ny - m_y, 1, nullptr, 0);
    if (moved)
        slider->valueListener.Notify(nx);
}

// --- SliderGump

SliderGump::SliderGump()
{
    m_debugName = "slidergump";
    m_artId = -1;
    int32_t w14 = 0, h14 = 0;
    GetGumpSize(kTrackMiddleArt, &w14, &h14);
    m_width = m_stride = ArtWidth(kTrackLeftArt) + 3 * w14 + ArtWidth(kTrackRightArt);
    m_height = h14;
    EnsureImageBlock(0, m_width, m_height);
    thumb = new SliderThumb(this);
    AttachGump(thumb, this);
    thumbWidth = ArtWidth(kThumbArt);
    Redraw();
}

void SliderGump::Redraw()
{
    uint16_t* block = ImageBlock(0);
    uint16_t* pixels = GumpBlockPixels(block);
    if (pixels == nullptr || m_width <= 0 || m_height <= 0)
        return;
    FillPixels(pixels, static_cast<size_t>(m_stride) * m_height, uint16_t{0});
    const int32_t w13 = ArtWidth(kTrackLeftArt), w14 = ArtWidth(kTrackMiddleArt);
    DrawGump(SpanCopy, kTrackLeftArt, 0, 0, pixels, m_stride, m_height);
    for (int32_t i = 0; i < 3; ++i)
        DrawGump(SpanCopy, kTrackMiddleArt, w13 + i * w14, 0, pixels, m_stride, m_height);
    DrawGump(SpanCopy, kTrackRightArt, w13 + 3 * w14, 0, pixels, m_stride, m_height);
}

// Changes the number only: the thumb stays put until PlaceThumb, and the target is not told.
void SliderGump::SetValue(int32_t v) { value = std::clamp(v, minimum, std::max(minimum, maximum)); }

void SliderGump::PlaceThumb()
{
    if (thumb == nullptr)
        return;
    const int32_t x = maximum != 0 ? (kSliderTrackLength - thumbWidth) * value / maximum : 0;
    MoveGumpBy(thumb, x - thumb->m_x, 0, 1, nullptr, 0);
}

bool SliderGump::HitTest(int32_t x, int32_t y)
{
    if (m_visible == 0 || x < 0 || y < 0 || x >= m_width || y >= m_height)
        return false;
    return Gump::HitTest(x, y);
}

void SliderGump::OnLeftButtonDown(int32_t, int32_t) { SetCaptureGump(nullptr); }
void SliderGump::OnLeftButtonUp(int32_t, int32_t) { SetCaptureGump(nullptr); }

// --- SliderBalancer

void SliderBalancer::Notify(int32_t sliderId)
{
    // Stays null when no member has the id; Balance then treats each member as free to change.
    SliderGump* changed = nullptr;
    for (SliderGump* s : members)
        if (s->id == sliderId)
            changed = s;
    Balance(changed);
    if (listener != nullptr)
        listener->Notify(eventCode);
}

void SliderBalancer::Balance(SliderGump* changed)
{
    if (members.empty())
        return;
    const int32_t lo = members.front()->minimum, hi = members.front()->maximum;
    // The second pass measures the sum again, in case the clamps of the first left a remainder.
    for (int32_t pass = 0; pass < 2; ++pass) {
        std::vector<SliderGump*> others;
        int32_t sum = 0;
        for (SliderGump* s : members) {
            sum += s->value;
            if (s != changed)
                others.push_back(s);
        }
        const int32_t diff = sum - total;
        if (diff == 0 || others.size() < 2)
            continue;
        SliderGump* p = others[0];
        SliderGump* q = others[1];
        const int32_t a = p->value, b = q->value;
        // A positive diff is taken away, a negative one added. With a total of 100 and values 61
        // (changed), 30 and 20, diff is 11: p gives 5, q gives 6, leaving 25 and 14.
        int32_t takeP = diff / 2, takeQ = diff - takeP;
        // What one slider cannot absorb moves to the other. With lo 0, p 2, q 40 and diff 10, p
        // gives 2 and q gives 8.
        if (a - takeP < lo) {
            takeP = a - lo;
            takeQ = diff - takeP;
        }
        if (b - takeQ < lo) {
            takeQ = b - lo;
            takeP = diff - takeQ;
        }
        if (a - takeP > hi) {
            takeP = a - hi;
            takeQ = diff - takeP;
        }
        if (b - takeQ > hi) {
            takeQ = b - hi;
            takeP = diff - takeQ;
        }
        p->value = std::clamp(a - takeP, lo, std::max(lo, hi));
        p->PlaceThumb();
        q->value = std::clamp(b - takeQ, lo, std::max(lo, hi));
        q->PlaceThumb();
    }
    int32_t sum = 0;
    for (SliderGump* s : members)
        sum += s->value;
    if (sum < fillTarget) {
        const int32_t r = fillTarget - sum;
        // The shortfall is not split: a slider at 95 of 100 is passed over when 10 are missing,
        // and the sum stays short if no other slider has the room.
        for (SliderGump* s : members)
            if (s != changed && s->value < hi && hi - s->value >= r) {
                s->value += r;
                break;
            }
    }
    // The fill step changes a value without moving its thumb, and the dragged thumb must settle on
    // the position of its rounded value.
    for (SliderGump* s : members)
        s->PlaceThumb();
}
