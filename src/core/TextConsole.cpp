/*
 * Keeps a text screen in memory, two bytes per cell, with a cursor that each put moves on.
 * TextConsoleCreate must come before any put, which is otherwise ignored, while the mode can be
 * set at any time. The scrolling flag decides in NextRow what happens below the last row.
 */
#include "core/TextConsole.h"

#include <cstring>
#include <memory>

namespace {

constexpr size_t kCellBytes = kTextConsoleColumns * kTextConsoleRows * 2;

std::unique_ptr<uint8_t[]> g_cells;
int32_t g_column = 0;
int32_t g_row = 0;
bool g_scrolling = false;
int32_t g_mode = 0;

void NextRow()
{
    g_column = 0;
    ++g_row;
    if (g_row < kTextConsoleRows)
        return;
    // The top row is lost, and the new last row is filled with zero bytes, not with blanks of
    // attribute 7.
    if (g_scrolling) {
        constexpr size_t rowBytes = kTextConsoleColumns * 2;
        std::memmove(g_cells.get(), g_cells.get() + rowBytes, rowBytes * (kTextConsoleRows - 1));
        std::memset(g_cells.get() + rowBytes * (kTextConsoleRows - 1), 0, rowBytes);
        g_row = kTextConsoleRows - 1;
    } else {
        // Without scrolling the cursor returns to the top and the old text stays until it is
        // overwritten.
        g_row = 0;
    }
}

} // namespace

void TextConsoleCreate()
{
    if (g_cells)
        return;
    g_cells = std::make_unique<uint8_t[]>(kCellBytes);
    g_column = g_row = 0;
    // Blanking goes through the normal put so that the blanks carry the normal attribute; the
    // last blank wraps the cursor, which is why it is set back afterwards.
    bool scrolling = g_scrolling;
    // The flag may already be set here; the 2000th blank would then scroll and leave the last row
    // zeroed.
    g_scrolling = false;
    for (int32_t i = 0; i < kTextConsoleColumns * kTextConsoleRows; ++i)
        TextConsolePut(' ');
    g_scrolling = scrolling;
    g_column = g_row = 0;
}

void TextConsoleSetMode(int32_t mode)
{
    switch (mode) {
    case 0: g_mode = 0; break;
    case 1: g_scrolling = false; g_mode = 1; break;
    case 2: g_scrolling = true; g_mode = 2; break;
    default: break;
    }
}

void TextConsolePut(char character)
{
    if (!g_cells)
        return;
    if (character == '\n') {
        NextRow();
        return;
    }
    // Row 2, column 5 gives (2 * 80 + 5) * 2 = byte 330.
    size_t cell = (static_cast<size_t>(g_row) * kTextConsoleColumns + g_column) * 2;
    g_cells[cell] = static_cast<uint8_t>(character);
    g_cells[cell + 1] = 7;
    if (++g_column >= kTextConsoleColumns)
        NextRow();
}

void TextConsoleDestroy()
{
    g_cells.reset();
    g_column = g_row = 0;
    g_scrolling = false;
    g_mode = 0;
}

const uint8_t* TextConsoleCells() { return g_cells.get(); }
int32_t TextConsoleCursorColumn() { return g_column; }
int32_t TextConsoleCursorRow() { return g_row; }
int32_t TextConsoleMode() { return g_mode; }
