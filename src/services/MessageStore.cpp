// The messenger's stores and windows as the service channel reaches them, until the messenger is
// built: empty stores and no windows.
#include "services/MessageStore.h"

#include "core/Placeholder.h"
#include "services/ServiceSocket.h"

void ResetMessageStore()
{
    VELMORA_PLACEHOLDER("messenger windows");
    SetMessengerState(3);
}
void ParseMessageList(std::u16string_view) { VELMORA_PLACEHOLDER("messenger windows"); }
int32_t AttachMessageBody(std::u16string_view)
{
    VELMORA_PLACEHOLDER("messenger windows");
    return -1;
}
int32_t CountUnreadMessages()
{
    VELMORA_PLACEHOLDER("messenger windows");
    return 0;
}
void FreeMessageStore() { VELMORA_PLACEHOLDER("messenger windows"); }
void ResetAddressStore() { VELMORA_PLACEHOLDER("messenger windows"); }
void ParseAddressList(std::u16string_view) { VELMORA_PLACEHOLDER("messenger windows"); }
void FreeAddressStore() { VELMORA_PLACEHOLDER("messenger windows"); }
void RefreshMessengerGumps() { VELMORA_PLACEHOLDER("messenger windows"); }
bool IsMessageListWindowOpen()
{
    VELMORA_PLACEHOLDER("messenger windows");
    return false;
}
void OpenPendingMessageWindow(int32_t) { VELMORA_PLACEHOLDER("messenger windows"); }

Gump* OpenMessengerWindow()
{
    VELMORA_PLACEHOLDER("messenger windows");
    SendServiceCommand(9, "");
    return nullptr;
}

void OpenMessageListWindow()
{
    VELMORA_PLACEHOLDER("messenger windows");
    SendServiceCommand(9, "");
}
