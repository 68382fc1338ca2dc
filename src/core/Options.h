// The user options, read and set by name. A name matches the first row whose name it begins
// (prefix match, table order); a name ending in "$" is looked up in the advanced table.
// A name that matches no row reads as 0, false or the empty text and changes nothing.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

bool IsBoolOption(std::u16string_view name);
bool GetBoolOption(std::u16string_view name);
bool GetBoolOptionDefault(std::u16string_view name);
void SetBoolOption(std::u16string_view name, bool value);

bool IsColorOption(std::u16string_view name);
int32_t GetColorOption(std::u16string_view name);
int32_t GetColorOptionDefault(std::u16string_view name);
void SetColorOption(std::u16string_view name, int32_t value);

int32_t GetIntOption(std::u16string_view name);
int32_t GetIntOptionDefault(std::u16string_view name);
void SetIntOption(std::u16string_view name, int32_t value);

int32_t GetFontOption(std::u16string_view name);
int32_t GetFontOptionDefault(std::u16string_view name);
void SetFontOption(std::u16string_view name, int32_t value);

// The 8-bit value text of a text option.
std::string GetStringOption(std::u16string_view name);
std::string GetStringOptionDefault(std::u16string_view name);
void SetStringOption(std::u16string_view name, std::u16string_view value);
