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

void SetPopupHelpShown(bool) { VELMORA_PLACEHOLDER("popup help"); }
void SetPopupHelpFirstUse(bool) { VELMORA_PLACEHOLDER("popup help"); }
void SetPopupHelpSticky(bool) { VELMORA_PLACEHOLDER("popup help"); }
void SetPopupHelpPersistent(bool) { VELMORA_PLACEHOLDER("popup help"); }
void SetPopupHelpDelay(int32_t) { VELMORA_PLACEHOLDER("popup help"); }
void SetPopupHelpFont(int32_t) { VELMORA_PLACEHOLDER("popup help"); }
void SetPopupHelpColor(int32_t) { VELMORA_PLACEHOLDER("popup help"); }
