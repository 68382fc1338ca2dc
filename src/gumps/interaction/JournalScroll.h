// The scroll model the two journal views share (the journal window and the mahjong table's text
// panel): a text area inside the view's image, the first journal entry shown and how many pixel
// rows of it lie above the area's top. Entries are measured wrapped to the area's width (8-bit
// lines in ASCII font 9, UTF-16 lines in the current Unicode font) and never count less than one
// row, so every scroll step moves. The model holds an index into the journal (gumps/interaction/
// Journal.h); every operation keeps it inside the journal, so a view survives lines coming and
// the oldest going. Main thread only.
#pragma once

#include <cstdint>

class Gump;
class ThumbGump;
struct WindowPress;

class JournalScroll {
public:
    // Inclusive pixel bounds of the text inside the image.
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    int32_t first = 0;
    int32_t offset = 0;

    int32_t Width() const { return right - left + 1; }
    static int32_t Count();
    // The wrapped height of entry index at the area's width (0 outside the journal).
    int32_t Height(int32_t index) const;

    // The newest entry ends at bottom - 4; older entries fill the area above it.
    void PositionAtNewest();
    // By pixels; down stops with the newest entry's last row at the top, up at the oldest's first.
    void ScrollDown(int32_t pixels);
    void ScrollUp(int32_t pixels);
    // By whole entries: back to the oldest (offset 0), forward to the newest (its last row shown).
    void PageBack(int32_t entries);
    void PageForward(int32_t entries);
    // position / range of the whole list: <= 1 the oldest from its top, range the newest's last row.
    void ScrollTo(int32_t position, int32_t range);
    // The oldest entry is about to go: the view moves onto what stays.
    void OnDroppingOldest();
    // The thumb's place for the rows above the view among all rows (its top without rows).
    void PlaceThumb(ThumbGump* thumb) const;
    // Draws the entries from the first shown one into the pixels, clipped to the area.
    void Draw(uint16_t* pixels, int32_t stride, int32_t rows) const;

private:
    void Clamp();
};

// A press on the trough beside the thumb at thumb-local target y (the press y - 8 in the view):
// pages 10 entries towards it, places the thumb, and when the thumb would pass the target puts it
// at the target (within its track) and follows it with ScrollTo.
void PageTowards(JournalScroll& scroll, ThumbGump* thumb, int32_t target);

// Both views also end a press on their own area alike: the end of a double click restores a
// minimised view.
void FinishTextWindowPress(Gump& window, WindowPress& press);
