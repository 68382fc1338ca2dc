#include "services/Help.h"

#include "core/Placeholder.h"

void LoadHelpIndex() { VELMORA_PLACEHOLDER("help and context help"); }
void OpenHelpTopic(int32_t, bool) { VELMORA_PLACEHOLDER("help and context help"); }
void PassContextHelpLink(std::u16string_view) { VELMORA_PLACEHOLDER("help and context help"); }
void ShowCurrentHelpPage(std::u16string& text)
{
    VELMORA_PLACEHOLDER("help and context help");
    text.clear();
}
Gump* GetContextHelpGump()
{
    VELMORA_PLACEHOLDER("help and context help");
    return nullptr;
}
Gump* OpenContextHelpGump(const std::u16string&)
{
    VELMORA_PLACEHOLDER("help and context help");
    return nullptr;
}
void FreeWebPageHistory() { VELMORA_PLACEHOLDER("help and context help"); }

