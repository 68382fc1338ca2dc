// Character-name rules, the printable-character rotation of stored texts, and a bounded draw
// from the process random sequence.
#pragma once

#include <cstdint>

// 0 when the name is acceptable, 1 when it is not: it must start with a letter, hold only
// letters and separators with no two separators in a row, not begin with a title and hold no
// reserved word as a word of its own.
int32_t ValidateCharacterName(const char* name);
// Blank, apostrophe, hyphen and full stop.
bool IsNameSeparator(char c);
// Anything but A-Z, a-z and the separators.
bool IsInvalidNameChar(char c);

// Maps printable text (32-126) one-to-one onto 33-127, in place; UnrotateText13 undoes it.
// tests only: tests reach this step alone; the program reaches it inside a larger one or through a sibling.
void RotateText13(char* text);
void UnrotateText13(char* text);

// RandomNext() modulo n; 0 when n is not positive.
int32_t RandomBelow(int32_t n);
