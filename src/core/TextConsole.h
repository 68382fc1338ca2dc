// The debug text console: an in-memory 80x25 screen of character and attribute bytes. Nothing
// displays it; it exists so that debug output has a place to go.
#pragma once

#include <cstdint>

inline constexpr int32_t kTextConsoleColumns = 80;
inline constexpr int32_t kTextConsoleRows = 25;

// Allocates the buffer and blanks it; does nothing when the console exists.
void TextConsoleCreate();
// 0: plain; 1: scrolling off; 2: scrolling on. Other values change nothing.
void TextConsoleSetMode(int32_t mode);
void TextConsolePut(char character);
// Frees the buffer (tests and the end of the program).
void TextConsoleDestroy();

// Read access for tests: the cell bytes (character, attribute), or null before creation.
const uint8_t* TextConsoleCells();
int32_t TextConsoleCursorColumn();
int32_t TextConsoleCursorRow();
int32_t TextConsoleMode();
