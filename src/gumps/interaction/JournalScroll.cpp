/*
 * Turns a place in the journal, held as an entry index and a pixel offset into that entry, into
 * scrolling, thumb positions and drawing. All heights come from Measure, which stores them in the
 * entries, so adding up the whole list is cheap after the first time. The stepping and paging
 * methods clamp the place first, as the journal may have changed since the last call, and then
 * move from entry to entry. PageTowards joins the parts: it pages, places the thumb from the new
 * position, and corrects both if the thumb went too far.
 */
#include "gumps/interaction/JournalScroll.h"

#include "graphics/AsciiFonts.h"
#include "graphics/Hues.h"
#include "graphics/ScreenRect.h"
#include "graphics/TextStyle.h"
#include "graphics/UnicodeFonts.h"
#include "gumps/interaction/Journal.h"
#include "ui/Controls.h"
#include "ui/Gump.h"
#include "ui/MouseInput.h"
#include "ui/WindowPress.h"

#include <algorithm>

namespace {

constexpr int32_t kJournalFont = 9;
constexpr int32_t kUnicodeColourIndex = 30;
constexpr int32_t kPageEntries = 10;

// The stored height counts only for the same width and Unicode font. An entry holds one
// measurement, so two views of different widths replace each other's. The font is compared for
// 8-bit lines too, which are then measured again after a font change.
int32_t Measure(const JournalEntry& entry, int32_t width)
{
    int32_t font = GetUnicodeFont();
    if (entry.measuredWidth == width && entry.measuredFont == font)
        return entry.measuredHeight;
    int32_t height = 0;
    if (entry.unicode) {
        int32_t widest = 0, baseline = 0;
        MeasureUnicodeText(entry.wide.c_str(), width, &widest, &height, &baseline);
    } else {
        int32_t widest = 0, baseline = 0;
        GetAsciiWrappedExtent(kJournalFont, entry.text.c_str(), width, &widest, &height, &baseline, 0);
    }
    entry.measuredWidth = width;
    entry.measuredFont = font;
    // With a height of 0, the upper limit Height(first) - 1 in Clamp would be -1, below its lower
    // limit of 0, which std::clamp does not allow.
    entry.measuredHeight = std::max(height, 1);
    return entry.measuredHeight;
}

} // namespace

int32_t JournalScroll::Count() { return static_cast<int32_t>(GetJournal().size()); }

int32_t JournalScroll::Height(int32_t index) const
{
    const auto& journal = GetJournal();
    if (index < 0 || index >= static_cast<int32_t>(journal.size()))
        return 0;
    return Measure(journal[static_cast<size_t>(index)], Width());
}

void JournalScroll::Clamp()
{
    int32_t count = Count();
    if (count == 0) {
        first = offset = 0;
        return;
    }
    // The index is put in range first, since Height gives 0 for an index outside the journal and
    // the offset's limit depends on it.
    first = std::clamp(first, 0, count - 1);
    offset = std::clamp(offset, 0, Height(first) - 1);
}

void JournalScroll::PositionAtNewest()
{
    int32_t count = Count();
    first = offset = 0;
    if (count == 0)
        return;
    // With top 0 and bottom 103 the room is 99. If the newest entries are 40, 30 and 50 high, the
    // first two fit with a sum of 70. The third becomes the first shown, with offset 50 - (99 -
    // 70) = 21, so its last 29 rows fill the space above. If all entries fit, index reaches 0 and
    // the list starts at the top of the area.
    int32_t room = bottom - top - 4;
    int32_t index = count - 1;
    int32_t sum = Height(index);
    while (index > 0 && sum + Height(index - 1) <= room) {
        --index;
        sum += Height(index);
    }
    first = index;
    if (sum > room) {
        offset = sum - room; // the newest alone is taller than the area
    } else if (index > 0 && sum < room) {
        first = index - 1; // the part of the previous entry that still fits above
        offset = Height(first) - (room - sum);
    }
}

void JournalScroll::ScrollDown(int32_t pixels)
{
    Clamp();
    int32_t count = Count();
    if (count == 0)
        return;
    offset += pixels;
    // The offset carries over into the following entries: at offset 15 of a 20-row entry, 10
    // pixels down gives 25, which becomes row 5 of the next one.
    while (offset >= Height(first)) {
        if (first == count - 1) {
            offset = Height(first) - 1;
            break;
        }
        offset -= Height(first);
        ++first;
    }
}

void JournalScroll::ScrollUp(int32_t pixels)
{
    Clamp();
    if (Count() == 0)
        return;
    offset -= pixels;
    while (offset < 0) {
        if (first == 0) {
            offset = 0;
            break;
        }
        --first;
        // The negative rest is counted from the end of the previous entry: -5 with a height of 20
        // becomes row 15.
        offset += Height(first);
    }
}

void JournalScroll::PageBack(int32_t entries)
{
    Clamp();
    first = std::max(0, first - entries);
    if (first == 0)
        offset = 0;
    // The offset is kept while paging, but the entry reached may be shorter: offset 35 in a 20-row
    // entry becomes 19.
    Clamp();
}

void JournalScroll::PageForward(int32_t entries)
{
    Clamp();
    int32_t count = Count();
    if (count == 0)
        return;
    first = std::min(count - 1, first + entries);
    if (first == count - 1)
        offset = Height(first) - 1;
    Clamp();
}

void JournalScroll::ScrollTo(int32_t position, int32_t range)
{
    int32_t count = Count();
    first = offset = 0;
    if (count == 0 || position <= 1)
        return;
    if (position >= range) {
        first = count - 1;
        offset = Height(first) - 1;
        return;
    }
    int64_t total = 0;
    for (int32_t i = 0; i < count; ++i)
        total += Height(i);
    // The product is formed in 64 bits. Position 50 of range 200 with 1000 rows in all gives row
    // 250; with entries of 100 rows that is entry 2 at offset 50. As position is below range here,
    // the target stays below the total and the walk ends inside the journal.
    int64_t target = static_cast<int64_t>(position) * total / std::max(range, 1);
    while (target > 0 && first < count) {
        int32_t h = Height(first);
        if (target < h) {
            offset = static_cast<int32_t>(target);
            return;
        }
        target -= h;
        ++first;
    }
    Clamp();
}

void JournalScroll::OnDroppingOldest()
{
    // Each remaining entry moves down by one index, so first - 1 names the same entry as before
    // and the picture stays still.
    if (first > 0)
        --first;
    else
        offset = 0; // the entry shown first goes: its successor is shown from its top
}

void JournalScroll::PlaceThumb(ThumbGump* thumb) const
{
    if (thumb == nullptr)
        return;
    int32_t count = Count();
    int64_t above = 0, total = 0;
    for (int32_t i = 0; i < count; ++i) {
        int32_t h = Height(i);
        total += h;
        if (i < first)
            above += h;
    }
    int32_t y = thumb->minY;
    // A track from 10 to 109 has 100 places, so 250 of 1000 rows above the view puts the thumb at
    // 10 + 25 = 35.
    if (total > 0)
        y = thumb->minY + static_cast<int32_t>((thumb->maxY - thumb->minY + 1) * (above + offset) / total);
    thumb->m_y = std::clamp(y, thumb->minY, std::max(thumb->minY, thumb->maxY));
}

void JournalScroll::Draw(uint16_t* pixels, int32_t stride, int32_t rows) const
{
    const auto& journal = GetJournal();
    if (pixels == nullptr || journal.empty())
        return;
    // The area's bounds are inclusive, so 1 is added to make exclusive ends that can be compared
    // with stride and rows.
    const ScreenRect clip{std::max(left, 0), std::max(top, 0), std::min(right + 1, stride),
                          std::min(bottom + 1, rows)};
    int32_t width = Width();
    // Starts above the area by the hidden rows of the first entry, which the clip rectangle then
    // cuts off.
    int32_t y = top - offset;
    for (int32_t i = std::max(first, 0); i < static_cast<int32_t>(journal.size()) && y <= bottom; ++i) {
        const JournalEntry& entry = journal[static_cast<size_t>(i)];
        if (entry.unicode) {
            // A hue number outside the table reads hue 0's colours (graphics/Hues.h).
            uint16_t colour = HueColor(entry.hue, kUnicodeColourIndex);
            DrawUnicodeTextWrapped(pixels, width, stride, entry.wide.c_str(), left, y, colour, clip, false);
        } else {
            int32_t hue = IsValidHueNumber(entry.hue - 1) ? entry.hue : 0;
            DrawAsciiTextWrapped(left, y, kJournalFont, hue, entry.text.c_str(), width, pixels, stride, clip, 0, 0,
                                 false);
        }
        y += Height(i);
    }
}

void PageTowards(JournalScroll& scroll, ThumbGump* thumb, int32_t target)
{
    if (thumb == nullptr || JournalScroll::Count() == 0)
        return;
    int32_t lowest = thumb->minY, highest = std::max(thumb->minY, thumb->maxY);
    if (target < thumb->m_y) {
        scroll.PageBack(kPageEntries);
        scroll.PlaceThumb(thumb);
        // Paging passed the target. With a track from 10 to 110 and target 40, a thumb that landed
        // at 25 is put at 40, and the text follows with ScrollTo(30, 100).
        if (thumb->m_y < target) {
            thumb->m_y = std::clamp(target, lowest, highest);
            scroll.ScrollTo(thumb->m_y - lowest, highest - lowest);
        }
    } else {
        scroll.PageForward(kPageEntries);
        scroll.PlaceThumb(thumb);
        if (thumb->m_y > target) {
            thumb->m_y = std::clamp(target, lowest, highest);
            scroll.ScrollTo(thumb->m_y - lowest, highest - lowest);
        }
    }
}

void FinishTextWindowPress(Gump& window, WindowPress& press)
{
    // Release stands first in the condition so that the press is ended even when the window is not
    // minimised.
    if (press.Release() == PressEnd::DoubleClick && window.m_minimised != 0)
        window.Restore();
    SetCaptureGump(nullptr);
}
