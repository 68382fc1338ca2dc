// The messenger's windows.
#include "services/MessengerWindows.h"

#include "core/Placeholder.h"

Gump* OpenSendMessageWindow(bool, std::u16string_view, std::u16string_view, bool, bool, std::u16string_view, bool,
                            std::u16string_view, std::u16string_view)
{
    VELMORA_PLACEHOLDER("messenger windows");
    return nullptr;
}
