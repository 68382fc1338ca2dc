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
// tests only: tests reach this step alone; the program reaches it inside a larger one or through a sibling.
void TextConsoleDestroy();

// Read access for tests: the cell bytes (character, attribute), or null before creation.
// tests only: tests reach this step alone; the program reaches it inside a larger one or through a sibling.
const uint8_t* TextConsoleCells();
// tests only: tests reach this step alone; the program reaches it inside a larger one or through a sibling.
int32_t TextConsoleCursorColumn();
// tests only: tests reach this step alone; the program reaches it inside a larger one or through a sibling.
int32_t TextConsoleCursorRow();
// tests only: tests reach this step alone; the program reaches it inside a larger one or through a sibling.
int32_t TextConsoleMode();
