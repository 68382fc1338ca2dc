/*
 * Keeps three lookup tables, a hash map for creators and fixed arrays for tags and macro windows;
 * a tag or macro window lookup hands out a reference to the stored entry, so registering that slot
 * again changes what an earlier caller still holds.
 */
#include "ui/GumpRegistry.h"

#include "ui/Gump.h"

#include <array>
#include <cstddef>
#include <unordered_map>

namespace {

// Built on first use, so a registration that runs during the static start-up of another source
// file still finds the map constructed.
std::unordered_map<int32_t, GumpCreator>& Creators()
{
    static std::unordered_map<int32_t, GumpCreator> creators;
    return creators;
}

std::array<DesktopTagEntry, 256>& Tags()
{
    static std::array<DesktopTagEntry, 256> tags{};
    return tags;
}

std::array<MacroWindowEntry, kMacroWindowCount>& MacroWindows()
{
    static std::array<MacroWindowEntry, kMacroWindowCount> windows{};
    return windows;
}

} // namespace

void RegisterGumpKind(int32_t kind, GumpCreator create)
{
    if (create != nullptr)
        Creators()[kind] = create;
    else
        Creators().erase(kind);
}

GumpCreator FindGumpKind(int32_t kind)
{
    auto it = Creators().find(kind);
    return it != Creators().end() ? it->second : nullptr;
}

void RegisterDesktopTag(uint8_t tag, const DesktopTagEntry& entry) { Tags()[tag] = entry; }

const DesktopTagEntry& FindDesktopTag(uint8_t tag) { return Tags()[tag]; }

int32_t DesktopTagForGump(const Gump* gump)
{
    if (gump == nullptr)
        return -1;
    const std::array<DesktopTagEntry, 256>& tags = Tags();
    // The lowest matching tag wins when several entries name the same kind, and entries without a
    // save function are passed over.
    for (size_t tag = 0; tag < tags.size(); ++tag)
        if (tags[tag].kind != GumpKind::None && tags[tag].save != nullptr && gump->IsKind(tags[tag].kind))
            return static_cast<int32_t>(tag);
    return -1;
}

void RegisterMacroWindow(int32_t number, const MacroWindowEntry& entry)
{
    if (number >= 0 && number < kMacroWindowCount)
        MacroWindows()[static_cast<size_t>(number)] = entry;
}

const MacroWindowEntry& FindMacroWindow(int32_t number)
{
    static const MacroWindowEntry none{};
    if (number < 0 || number >= kMacroWindowCount)
        return none;
    return MacroWindows()[static_cast<size_t>(number)];
}
