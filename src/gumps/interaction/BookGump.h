// The book base: a window showing a two-page spread of a book item, turned with page sounds. The
// spell books (gumps/character) and the writable book derive from it; each draws its own pages and
// answers its own clicks through the five book operations.
//
// Drawing shows image 1 while minimised, else image 0, then the children; a right-button release
// closes the book; the destructor plays the page sound. A book may compose its spread when it is
// next shown or read (ComposeLater): drawing it open and reading its picture compose it first.
// Main thread only.
#pragma once

#include "ui/Gump.h"

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class BookGump : public Gump {
public:
    // The base initialisation: debug name "book gump", no pages, the current page 1.
    BookGump();
    ~BookGump() override;

    static constexpr GumpKind kKind = GumpKind::Book;
    GumpKind Kind() const override { return kKind; }
    bool ClosesForHouseDesign() const override { return true; }

    void Draw(const ScreenRect& clip) override;
    uint16_t* GetPixels() override;
    // Marks the book as closing, releases the mouse capture and deletes the book.
    void OnRightButtonUp(int32_t x, int32_t y) override;
    // The spell books edit no text: keys do nothing unless a derived book answers them.
    void OnKeyDown(int32_t key) override {}

    // --- The book operations.
    // Brings image 0 to the open spread (or the pages a derived book holds): at once, or, in a
    // book that composes later, when the book is next shown or read.
    virtual void RedrawPages() {}
    // Two pages on or back with the page sound, within m_pageCount.
    virtual void NextSpread();
    virtual void PreviousSpread();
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

class Item;
class UnicodeInputControl;

// A book item opened by the server's header (0x93 or 0xD4): a cover spread with the title and
// author, then two pages a spread. With the first header flag the whole book is held and what the
// player changes goes back (the header and each changed page, before every turn and on close);
// without it only the two pages shown are held and each turn asks the server for them (0x66). The
// second flag lets the player place a caret on a page and type: lines wrap at 156 pixels, a page
// holds as many lines as fit in 178 pixels (at most 20), and what no longer fits passes on to the
// next page (dropped after the last). Pages are stored when first filled.
class WritableBookGump : public BookGump {
public:
    struct Page {
        std::vector<std::u16string> lines; // each at most kMaxLineLength characters
        bool changed = false;
    };
    static constexpr int32_t kBackgroundArt = 510;
    static constexpr int32_t kMaxLines = 20;
    static constexpr int32_t kMaxLineLength = 79;
    static constexpr int32_t kLineWidth = 156;
    static constexpr int32_t kPageHeight = 178;

    // headerKind: 1 answers with 0x93, 2 with 0xD4. Attaches nothing (the caller attaches).
    WritableBookGump(Item* book, std::u16string_view title, std::u16string_view author, int32_t pageCount,
                     bool wholeBook, bool editable, int32_t headerKind);
    ~WritableBookGump() override;

    void OnLeftButtonDown(int32_t x, int32_t y) override;
    void OnLeftButtonUp(int32_t x, int32_t y) override;
    void OnMouseDrag(int32_t x, int32_t y) override;
    void OnMouseTick() override;
    void OnKeyDown(int32_t key) override;
    void OnChildChanged(Gump* child) override { m_headerChanged = true; }
    // The caret shows only while the book holds the keyboard: the pages are drawn without it.
    void OnFocusReleased() override { RedrawPages(); }

    void RedrawPages() override;
    void NextSpread() override;
    void PreviousSpread() override;
    // The corners: a click turns a spread, a double click jumps to the cover or the last spread.
    void OnClick(int32_t x, int32_t y) override;
    void OnDoubleClick(int32_t x, int32_t y) override;

    // A header for the open book: new title and author, redrawn.
    void SetHeader(std::u16string_view title, std::u16string_view author);
    // A page's lines from the server (0x66); false when the book holds no slot for the page.
    bool StorePage(int32_t page, std::vector<std::u16string> lines);
    // The page's store (null when the book holds no slot for it); create makes a whole-book page.
    Page* PageAt(int32_t page, bool create = false);
    // The title and author as the entries hold them now.
    // tests only: tests reach this step alone; the program reaches it inside a larger one or through a sibling.
    std::u16string Title() const;
    // tests only: tests reach this step alone; the program reaches it inside a larger one or through a sibling.
    std::u16string Author() const;
    // The page the caret is on (0 without a caret) and its line and column.
    int32_t CaretPage() const;
    // Sends the header when it changed and every changed page (whole-book mode only).
    void Save();

    uint32_t m_serial = 0;
    uint16_t m_leftPage = 0; // 0 the cover spread, then 2, 4, ...
    bool m_wholeBook = false;
    bool m_editable = false;
    int32_t m_headerKind = 1;
    bool m_headerChanged = false;
    int32_t m_lineHeight = 0;
    int32_t m_caretSide = 1; // 1 the left page, 0 the right page
    int32_t m_caretLine = 0;
    int32_t m_caretColumn = 0;
    bool m_hasCaret = false;
    int32_t m_buttonDown = 0;
    int32_t m_clickState = 0;
    uint32_t m_firstPressTick = 0;
    int32_t m_held = 0;
    UnicodeInputControl* m_titleEntry = nullptr;
    UnicodeInputControl* m_authorEntry = nullptr;

private:
    int32_t LinesPerPage() const;
    void TurnTo(int32_t leftPage);
    void RequestSpreadPages();
    void ShowEntries();
    bool OnLeftCorner(int32_t x, int32_t y) const;
    bool OnRightCorner(int32_t x, int32_t y) const;
    // Editing.
    void SetCaret(int32_t page, int32_t line, int32_t column);
    // Text under the caret replaced by the server or emptied by a turn: the caret moves back inside it.
    void KeepCaretInText();
    void InsertCharacter(char16_t c);
    void Backspace();
    void Enter();
    void MoveCaret(int32_t key);
    // Wraps the page's lines from the line on and passes overflow on to later pages; the caret
    // follows its characters.
    void Reflow(int32_t page, int32_t line);
    void PullUp(int32_t page);

    std::map<int32_t, Page> m_pages; // whole-book mode: by page number
    Page m_window[2];                // window mode: the left and the right page shown
    // The turning corners drawn on the kept cover picture (bit 0 left, bit 1 right), -1 before it is drawn.
    int32_t m_coverCorners = -1;
};

// The open book window of the book item, or null.
WritableBookGump* FindBookWindow(const Item* book);
// The book packets: 0x93 and 0xD4 open the book (or renew the open one's header), 0x66 fills
// pages. Registered with the interaction windows' packets.
void HandleBookHeader(std::span<const uint8_t> packet);
void HandleBookHeaderVar(std::span<const uint8_t> packet);
void HandleBookPages(std::span<const uint8_t> packet);
