// What the layout scanner and the elements of a server-described window both read: the image
// limit, the localized texts and the item art with its remap. Main thread only.
#pragma once

#include "gumps/interaction/GenericGump.h"

#include "core/CheckedMath.h"
#include "core/DefTables.h"
#include "core/LocalizedText.h"
#include "core/WString.h"
#include "graphics/ArtImages.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>

namespace generic_gump {

constexpr int32_t kLimit = kGenericImageLimit;

inline int32_t ClampSize(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, 0, kLimit)); }

inline std::u16string Localized(int32_t number)
{
    WString text;
    GetLocalizedString(text, number, true);
    return text.GetText() != nullptr ? std::u16string(text.GetText()) : std::u16string();
}

// The art-definition remap of an item graphic: the id to draw and the entry's hue (0 without
// an entry).
inline std::pair<int32_t, int32_t> RemapItemArt(int32_t id)
{
    const DefTable* table = GetDefTable(kDefArt);
    // The id is the server's: any 32-bit value.
    const int32_t full = CheckedAdd(id, int32_t{0x4000}).value_or(-1);
    if (table == nullptr || full < 0 || full > 0xFFFF || !table->IsRemapped(static_cast<uint16_t>(full)))
        return {id, 0};
    const uint16_t to = TranslateId(table, static_cast<uint16_t>(full), 0);
    return {static_cast<int32_t>(to) - 0x4000, table->GetValue(static_cast<uint16_t>(full))};
}

inline ArtRecord ItemArt(int32_t id)
{
    if (id < 0 || id > 0xFFFF - 0x4000)
        return {};
    return GetArtImage(id + 0x4000);
}

} // namespace generic_gump
