// The book base: a window showing a two-page spread of a book item, turned with page sounds. The
// spell books (gumps/character) and the writable book derive from it; each draws its own pages and
// answers its own clicks through the five book operations.
//
// Drawing shows image 1 while minimised, else image 0, then the children; a right-button release
// closes the book; the destructor plays the page sound. Main thread only.
#pragma once

#include "ui/Gump.h"

#include <cstdint>

class BookGump : public Gump {
public:
    // The base initialisation: debug name "book gump", no pages, the current page 1.
    BookGump();
    ~BookGump() override;

    static constexpr GumpKind kKind = GumpKind::Book;
    GumpKind Kind() const override { return kKind; }

    void Draw(const ScreenRect& clip) override;
    // Marks the book as closing, releases the mouse capture and deletes the book.
    void OnRightButtonUp(int32_t x, int32_t y) override;
    // The spell books edit no text: keys do nothing unless a derived book answers them.
    void OnKeyDown(int32_t key) override {}

    // --- The book operations.
    // Draws the open spread (or the pages a derived book holds) into image 0.
    virtual void RedrawPages() {}
    virtual void NextSpread() {}
    virtual void PreviousSpread() {}
    // A single click (delivered after the double-click time) and a double click, in gump
    // coordinates.
    virtual void OnClick(int32_t x, int32_t y) {}
    virtual void OnDoubleClick(int32_t x, int32_t y) {}

    // The page sound of every book: opening, turning, closing.
    static constexpr int32_t kPageSound = 85;

    // The left page of the open spread (odd, from 1) and the number of pages.
    uint16_t m_currentPage = 1;
    uint16_t m_pageCount = 0;
    bool m_closing = false;
};
