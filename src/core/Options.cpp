// Until the option tables land, options hold their defaults for the few names the running
// modules read, and setters keep what they are given.
#include "core/Options.h"

#include <map>

namespace {

std::map<std::u16string, bool>& Bools()
{
    static std::map<std::u16string, bool> values{
        {u"MouseThread$", true}, {u"PageFlip$", true}, {u"HoldTabForCombat", true},
        {u"Footsteps", true},    {u"Sound", true},     {u"Music", true}};
    return values;
}

std::map<std::u16string, int32_t>& Ints()
{
    static std::map<std::u16string, int32_t> values;
    return values;
}

std::map<std::u16string, std::string>& Strings()
{
    static std::map<std::u16string, std::string> values{
        {u"FullScreenRes", "640x480"}, {u"GamePlayWindowSize", "640x480"}, {u"Language", "English"}};
    return values;
}

template <typename Map>
auto Lookup(Map& map, std::u16string_view name) -> typename Map::mapped_type
{
    auto it = map.find(std::u16string(name));
    return it == map.end() ? typename Map::mapped_type{} : it->second;
}

} // namespace

bool IsBoolOption(std::u16string_view name) { return Bools().count(std::u16string(name)) != 0; }
bool GetBoolOption(std::u16string_view name) { return Lookup(Bools(), name); }
bool GetBoolOptionDefault(std::u16string_view name) { return Lookup(Bools(), name); }
void SetBoolOption(std::u16string_view name, bool value) { Bools()[std::u16string(name)] = value; }

bool IsColorOption(std::u16string_view) { return false; }
int32_t GetColorOption(std::u16string_view name) { return Lookup(Ints(), name); }
int32_t GetColorOptionDefault(std::u16string_view) { return 0; }
void SetColorOption(std::u16string_view name, int32_t value) { Ints()[std::u16string(name)] = value; }

int32_t GetIntOption(std::u16string_view name) { return Lookup(Ints(), name); }
int32_t GetIntOptionDefault(std::u16string_view) { return 0; }
void SetIntOption(std::u16string_view name, int32_t value) { Ints()[std::u16string(name)] = value; }

int32_t GetFontOption(std::u16string_view name) { return Lookup(Ints(), name); }
int32_t GetFontOptionDefault(std::u16string_view) { return 0; }
void SetFontOption(std::u16string_view name, int32_t value) { Ints()[std::u16string(name)] = value; }

std::string GetStringOption(std::u16string_view name) { return Lookup(Strings(), name); }
std::string GetStringOptionDefault(std::u16string_view name) { return Lookup(Strings(), name); }
void SetStringOption(std::u16string_view name, std::u16string_view value)
{
    std::string narrow;
    for (char16_t c : value)
        narrow += static_cast<char>(c & 0xFF);
    Strings()[std::u16string(name)] = narrow;
}
