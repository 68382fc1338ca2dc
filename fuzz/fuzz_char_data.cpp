// "chardata.mul" from arbitrary bytes: the speech and emote hues of each character slot.
#include "FuzzChecks.h"
#include "core/CharacterData.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {
fuzzchecks::Rule g_currentHues("current hues are the slot's");
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    LoadCharacterDataFromBytes(std::string_view(reinterpret_cast<const char*>(data), size));
    const SpeechStyle& style = GetSpeechStyle();
    const size_t slot = CurrentCharacterSlot();
    g_currentHues.Require(slot < kCharacterSlots && style.currentSpeechHue == style.speechHues[slot] &&
                          style.currentEmoteHue == style.emoteHues[slot]);
    return 0;
}
