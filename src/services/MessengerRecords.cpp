// The messenger's records from the service channel: the address book ("/b"), the message list
// ("/s"), a message body ("/r"), and the game master's chat invitation ("/i") and its end ("/e"),
// both asked and told in the messenger's popups; and the stores it drops with the socket.
#include "services/ServiceSocket.h"

#include "graphics/BackBuffer.h"
#include "services/GMChatGump.h"
#include "services/MessageStore.h"
#include "services/MessengerLinks.h"
#include "services/MessengerWindow.h"
#include "services/MessengerWindows.h"
#include "ui/WindowServices.h"

#include <string>

namespace {

// A decimal number at the start: '-' flips the sign, '+' is skipped, the first other character
// ends it. Saturates instead of overflowing.
int32_t LeadingNumber(std::u16string_view text, size_t* end = nullptr)
{
    int64_t value = 0;
    bool negative = false;
    size_t i = 0;
    for (; i < text.size(); ++i) {
        if (text[i] == u'-')
            negative = !negative;
        else if (text[i] != u'+')
            break;
    }
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i)
        if (value < 0x7FFFFFFF)
            value = value * 10 + (text[i] - u'0');
    if (value > 0x7FFFFFFF)
        value = 0x7FFFFFFF;
    if (end != nullptr)
        *end = i;
    return static_cast<int32_t>(negative ? -value : value);
}

void ShowInvitation(std::u16string_view argument)
{
    if (GetGMChatGump() != nullptr)
        return;
    GMChatInvitation& invitation = GetGMChatInvitation();
    invitation.number = LeadingNumber(argument);
    invitation.name.clear();
    size_t blank = argument.find(u' ');
    if (blank != std::u16string_view::npos)
        invitation.name = std::u16string(argument.substr(blank + 1, kMessengerFieldUnits));
    const int32_t x = (static_cast<int32_t>(BackBuffer.width) - 150) / 2;
    const int32_t y = (static_cast<int32_t>(BackBuffer.height) - 100) / 2;
    new MessengerPromptWindow(nullptr, x > 0 ? x : 0, y > 0 ? y : 0, 150, 100, 51,
                              u"A GM is requesting a chat session.", 0);
}

void EndGMChat()
{
    GMChatGump* chat = GetGMChatGump();
    if (chat == nullptr)
        return;
    const int32_t x = chat->m_x + chat->m_width / 2 - 75;
    const int32_t y = chat->m_y + chat->m_height / 2 - 50;
    new MessengerNoticeWindow(nullptr, x > 0 ? x : 0, y > 0 ? y : 0, 150, 100, 0,
                              u"The GM has ended this chat session.");
    delete chat;
}

void ShowMessageList(std::u16string_view argument)
{
    ResetMessageStore();
    ParseMessageList(argument);
    SetMessengerState(2);
    RefreshMessengerGumps();
    if (CountUnreadMessages() > 0)
        GetTextOutput().SystemText(0, 3, "You have a new message.");
}

void AttachBody(std::u16string_view argument)
{
    if (!IsMessageListWindowOpen())
        return;
    int32_t index = AttachMessageBody(argument);
    if (index >= 0)
        OpenPendingMessageWindow(index);
}

void ShowAddressBook(std::u16string_view argument)
{
    ResetAddressStore();
    ParseAddressList(argument);
}

class MessengerChannelObserver final : public ServiceChannelObserver {
public:
    void OnServiceSocketRecreated() override
    {
        FreeMessageStore();
        FreeAddressStore();
    }
};

} // namespace

void RegisterMessengerRecords()
{
    SetServiceRecordHandler(u'e', [](std::u16string_view) { EndGMChat(); });
    SetServiceRecordHandler(u'i', ShowInvitation);
    SetServiceRecordHandler(u'b', ShowAddressBook);
    SetServiceRecordHandler(u's', ShowMessageList);
    SetServiceRecordHandler(u'r', AttachBody);
    static MessengerChannelObserver observer;
    AddServiceChannelObserver(&observer);
}
