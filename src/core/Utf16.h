// Routines over zero-terminated UTF-16 text (char16_t, host order) and the 8-bit text the client
// converts to and from.
//
// Every code unit is one character: surrogates get no special treatment, so a lone surrogate is
// simply a unit in the BMP range. 8-bit text widens as Latin-1 (a byte is its own code unit) and
// narrows by keeping the low byte. The fixed-size routines trust the caller for destination
// sizes where they take none (WideCopy, WideConcat, WideFromAscii); the "N" forms and the UTF-8
// converters take the destination size and never write past it.
//
// The case-insensitive searches are Boyer-Moore over folded units. Their tables are per thread
// and are reset after each search, so a search costs O(pattern + text) and not a table fill.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// --- Length, copy, concatenation
size_t WideLength(const char16_t* text);
void WideCopy(char16_t* destination, const char16_t* source);
// Copies at most n units and always terminates: the destination needs n + 1 units.
void WideCopyN(char16_t* destination, const char16_t* source, size_t n);
// A MemAlloc block of length + 1 units holding a copy, or null for null text. Free with MemFree.
// tests only: tests reach this step alone; the program reaches it inside a larger one or through a sibling.
char16_t* WideDuplicate(const char16_t* text);
void WideConcat(char16_t* destination, const char16_t* source);
// The result, terminator included, stays within n units.
// tests only: tests reach this step alone; the program reaches it inside a larger one or through a sibling.
void WideConcatN(char16_t* destination, const char16_t* source, size_t n);
// tests only: tests reach this step alone; the program reaches it inside a larger one or through a sibling.
void WideConcatAscii(char16_t* destination, const char* source);

// --- Widening and narrowing (bytes widen unsigned)
void WideFromAscii(char16_t* destination, const char* source);
// At most n bytes; the destination needs n + 1 units.
// tests only: tests reach this step alone; the program reaches it inside a larger one or through a sibling.
void WideFromAsciiN(char16_t* destination, const char* source, size_t n);
// tests only: tests reach this step alone; the program reaches it inside a larger one or through a sibling.
void WideFromAsciiCopy(char16_t* destination, const char* source);
char16_t WidenByte(uint8_t byte);
// Every byte one unit (Latin-1), and back: the low byte of every unit.
std::u16string WidenBytes(std::string_view text);
std::string NarrowToBytes(std::u16string_view text);
// The low byte of every unit.
// tests only: tests reach this step alone; the program reaches it inside a larger one or through a sibling.
void WideToAscii(char* destination, const char16_t* source);
// Units below 128 only; the others are dropped.
void WideToAsciiOnly(char* destination, const char16_t* source);

// --- Comparison: -1, 0 or 1 by unsigned unit order at the first difference. Null reads as "".
// tests only: tests reach this step alone; the program reaches it inside a larger one or through a sibling.
int32_t WideCompare(const char16_t* a, const char16_t* b);
// Only A-Z fold (to a-z).
int32_t WideCompareNoCase(const char16_t* a, const char16_t* b);
// tests only: tests reach this step alone; the program reaches it inside a larger one or through a sibling.
int32_t WideCompareNoCaseN(const char16_t* a, const char16_t* b, size_t n);
char16_t WideCharToUpperAscii(char16_t unit);
// The search fold: a table of 20 DOS code-page pairs, then ASCII, Latin-1 and Latin Extended-A.
char16_t FoldWideChar(char16_t unit);

// --- Character classes
bool IsWideSpace(char16_t unit);
bool IsWideDigit(char16_t unit);
// May a line be broken between the two units? Text without CJK characters breaks at blanks only.
bool CanBreakLineBetween(char16_t first, char16_t second);

// --- Numbers
// "-" anywhere flips the sign, "+" is skipped, any other non-digit ends the scan. Null gives 0.
int32_t WideToInt(const char16_t* text);
int32_t WideHexToInt(const char16_t* text);
// Writes the value in the base (2-36; anything else is taken as 10); the destination needs 12 units.
void WideFromInt(int32_t value, char16_t* destination, int32_t base);

// --- UTF-8
// Decodes into at most n units (the last always 0). Continuation bytes are not validated, but
// decoding never reads past the source terminator. Returns the position after the last unit
// written.
char16_t* Utf8ToWide(char16_t* destination, const char* source, size_t n);
// n = 0 counts the bytes needed, terminator included. Otherwise writes at most n bytes and
// returns the bytes written, terminator included.
// tests only: tests reach this step alone; the program reaches it inside a larger one or through a sibling.
size_t WideToUtf8(char* destination, const char16_t* source, size_t n);
// The text as UTF-8, at most maxBytes long, cut at a character boundary; a lone surrogate
// becomes U+FFFD.
std::string Utf16ToUtf8(std::u16string_view text, size_t maxBytes = SIZE_MAX);

// --- Searching: position of the first occurrence of pattern in text, or -1. Empty pattern: 0.
int32_t WideFindNoCase(const char16_t* pattern, const char16_t* text);
// The 8-bit search folds with the C locale's tolower.
int32_t FindNoCase(const char* pattern, const char* text);

// --- Settings of the Unicode text drawer
int32_t GetSpaceWidth();
// A width outside 1-20 shows "Unreasonable width of space character." and is stored all the same.
void SetSpaceWidth(int32_t pixels);
bool GetTextAntiAlias();
void SetTextAntiAlias(bool antiAlias);
