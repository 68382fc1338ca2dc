// The option tables themselves, shared by the option lookups, the configuration reader and the
// writers of "qv.cfg". Not for other subsystems: they go through core/Options.h.
#pragma once

#include "core/Options.h"

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

struct BoolOption {
    const char* name;
    uint8_t value;
    uint8_t defaultValue;
};

struct AdvancedBoolOption {
    const char* name;
    uint8_t value;
    uint8_t overrideFlag;
    uint8_t overrideValue;
    uint8_t defaultValue;
    uint8_t Current() const { return overrideFlag ? overrideValue : value; }
};

struct ColorOption {
    const char* name;
    int32_t value;
    int32_t defaultValue;
    bool decimal; // a hue number written in decimal; otherwise a 15-bit colour as "#rrggbb"
};

struct IntOption {
    const char* name;
    int32_t value;
    int32_t defaultValue;
};
using FontOption = IntOption;

struct StringOption {
    const char* name;
    std::string value;
    const char* defaultValue;
};

std::span<BoolOption> BoolOptions();
std::span<AdvancedBoolOption> AdvancedBoolOptions();
std::span<ColorOption> ColorOptions();
std::span<IntOption> IntOptions();
std::span<FontOption> FontOptions();
std::span<StringOption> StringOptions();

// Rows by enumerator (core/Options.h).
BoolOption& OptionRow(BoolOpt option);
AdvancedBoolOption& OptionRow(AdvancedOpt option);
ColorOption& OptionRow(ColorOpt option);
IntOption& OptionRow(IntOpt option);
FontOption& OptionRow(FontOpt option);
StringOption& OptionRow(StringOpt option);

// Exact-name access for the configuration reader (it knows the names it sets).
AdvancedBoolOption& AdvancedBoolOptionRow(std::string_view name);
ColorOption& ColorOptionRow(std::string_view name);
IntOption& IntOptionRow(std::string_view name);
FontOption& FontOptionRow(std::string_view name);
StringOption& StringOptionRow(std::string_view name);

// True when the word names an on/off, colour, integer, font or text option, or with "$"
// appended an advanced option (prefix rules as in the lookups). The writers drop such lines.
bool IsOptionWord(std::string_view word);

// Forgets that a GDIFullScreen line was read in this run (a fresh configuration, for tests).
void ResetConfigReadMarks();

class ConfigObserver;
// Tells every registered observer (core/ConfigObserver.h), in registration order; an observer
// that registers or leaves meanwhile changes only later notices.
void NotifyConfigObservers(const std::function<void(ConfigObserver&)>& tell);
