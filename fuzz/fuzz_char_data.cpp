// "chardata.mul" from arbitrary bytes: the speech and emote hues of each character slot.
#include "core/CharacterData.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    LoadCharacterDataFromBytes(std::string_view(reinterpret_cast<const char*>(data), size));
    const SpeechStyle& style = GetSpeechStyle();
    const size_t slot = CurrentCharacterSlot();
    if (slot >= kCharacterSlots || style.currentSpeechHue != style.speechHues[slot] ||
        style.currentEmoteHue != style.emoteHues[slot])
        std::abort();
    return 0;
}
