// The service record protocol: what each record from the server does, the commands the client
// sends, the messenger state, the GM chat invitation and the pending message request.
#include "services/ServiceSocket.h"

#include "core/Config.h"
#include "graphics/BackBuffer.h"
#include "services/GMChatGump.h"
#include "services/MessageStore.h"
#include "services/MessengerWindow.h"
#include "services/WebPageWindow.h"
#include "ui/GumpManager.h"
#include "ui/WindowServices.h"

#include <string>

namespace {

struct ProtocolState {
    int32_t messengerState = 0;
    GMChatInvitation invitation;
    PendingMessageRequest pending;
};
ProtocolState& Protocol()
{
    static ProtocolState state;
    return state;
}

char16_t Lower(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; }

bool IsCommand(std::u16string_view record, char16_t letter)
{
    return record.size() >= 2 && record[0] == u'/' && Lower(record[1]) == letter;
}

// The argument from an offset; a record shorter than that has an empty one.
std::u16string_view ArgumentFrom(std::u16string_view record, size_t offset)
{
    return record.size() > offset ? record.substr(offset) : std::u16string_view{};
}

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

std::u16string Widen(std::string_view text)
{
    std::u16string out;
    out.reserve(text.size());
    for (char c : text)
        out.push_back(static_cast<char16_t>(static_cast<unsigned char>(c)));
    return out;
}

std::u16string Decimal(int64_t value) { return Widen(std::to_string(value)); }

void ShowInvitation(std::u16string_view argument)
{
    if (GetGMChatGump() != nullptr)
        return;
    GMChatInvitation& invitation = Protocol().invitation;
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

// "/m": the chat number and the sender's name come before the text; the log shows
// "name: text" (the whole argument when the two words are missing).
void AddChatRecord(std::u16string_view argument)
{
    if (GetGMChatGump() == nullptr)
        return;
    size_t first = argument.find(u' ');
    size_t second = first == std::u16string_view::npos ? first : argument.find(u' ', first + 1);
    std::u16string line;
    if (second == std::u16string_view::npos) {
        line = std::u16string(argument);
    } else {
        line = std::u16string(argument.substr(first + 1, second - first - 1));
        line += u": ";
        line += argument.substr(second + 1);
    }
    AddGMChatLine(line, 0, -1, -1, nullptr);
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

void ShowSystemRecord(std::u16string_view record)
{
    size_t cut = record.find_first_of(u"\r\n");
    if (cut != std::u16string_view::npos)
        record = record.substr(0, cut);
    GetTextOutput().SystemBark(43, 3, ArgumentFrom(record, 3));
}

void AttachBody(std::u16string_view argument)
{
    if (!IsMessageListWindowOpen())
        return;
    int32_t index = AttachMessageBody(argument);
    if (index >= 0)
        OpenPendingMessageWindow(index);
}

} // namespace

int32_t GetMessengerState() { return Protocol().messengerState; }
void SetMessengerState(int32_t state) { Protocol().messengerState = state; }
GMChatInvitation& GetGMChatInvitation() { return Protocol().invitation; }
PendingMessageRequest& GetPendingMessageRequest() { return Protocol().pending; }
void ClearPendingMessageRequest() { Protocol().pending = PendingMessageRequest{}; }

void HandleServiceRecord(std::u16string_view record)
{
    size_t nul = record.find(u'\0');
    if (nul != std::u16string_view::npos)
        record = record.substr(0, nul);
    if (record.size() > static_cast<size_t>(kMaxServiceRecordUnits))
        return;
    const std::u16string_view argument = ArgumentFrom(record, 4);
    if (IsCommand(record, u'h')) {
        if (GetWebPageWindow() != nullptr)
            SetWebPageHtml(argument);
    } else if (IsCommand(record, u'f')) {
        if (GetWebPageWindow() != nullptr)
            SetWebPageHtml(u"Cannot load the requested page.");
    } else if (IsCommand(record, u'e')) {
        EndGMChat();
    } else if (IsCommand(record, u'i')) {
        ShowInvitation(argument);
    } else if (IsCommand(record, u'm')) {
        AddChatRecord(argument);
    } else if (IsCommand(record, u'p')) {
        SetMessengerState(1);
        SendServiceCommandW(9, u"");
    } else if (IsCommand(record, u'b')) {
        ResetAddressStore();
        ParseAddressList(argument);
    } else if (IsCommand(record, u's')) {
        ShowMessageList(argument);
    } else if (IsCommand(record, u'k')) {
        ShowSystemRecord(record);
    } else if (IsCommand(record, u'r')) {
        AttachBody(argument);
    }
}

bool FormatServiceCommand(std::u16string& buffer, int32_t type, std::u16string_view text)
{
    static constexpr const char16_t* kPrefixes[] = {
        u"ECHO: ", u"/g ", u"/b ", u"/a ", u"/d ", u"/v ", u"/r ", u"/x\r\n",
        u"/o ", u"/s ", u"/i ", u"/e ", u"/m ", u"/y ", u"/j ", u"/q ",
    };
    const std::u16string_view prefix = type >= 1 && type <= 15 ? kPrefixes[type] : kPrefixes[0];
    // Commands that carry no text, whatever is passed.
    if (type == 2 || type == 9 || type == 13)
        text = {};
    // The terminator QueueText adds must fit too.
    if (buffer.size() + prefix.size() + text.size() + 2 + 1 > kServiceCommandUnits)
        return false;
    buffer += prefix;
    buffer += text;
    buffer += u"\r\n";
    return true;
}

int32_t SendServiceCommandW(int32_t type, std::u16string_view text)
{
    CGMSSock* socket = GetServiceSocket();
    if (socket == nullptr)
        return 0;
    // A text with a NUL in it would cut the record short: it ends there.
    size_t nul = text.find(u'\0');
    if (nul != std::u16string_view::npos)
        text = text.substr(0, nul);
    std::u16string command;
    if (!FormatServiceCommand(command, type, text))
        return 0;
    if (type == 9)
        SetMessengerState(1);
    return socket->QueueText(command.c_str());
}

int32_t SendServiceCommand(int32_t type, std::string_view text)
{
    if (text.size() > kServiceCommandUnits)
        text = text.substr(0, kServiceCommandUnits);
    return SendServiceCommandW(type, Widen(text));
}

int32_t SendServiceCommand(int32_t type, std::u16string_view text) { return SendServiceCommandW(type, text); }

std::u16string ServiceSenderDisplay()
{
    const ConfigSettings& settings = GetConfigSettings();
    std::u16string display = Widen(settings.characterName);
    display += u" of ";
    display += settings.shardName.empty() ? std::u16string(u"Nowhere") : Widen(settings.shardName);
    return display.substr(0, kMessengerFieldUnits);
}

std::u16string OwnMessengerAddress()
{
    return Decimal(GetMessengerUserNumber()) + u"@" + Widen(GetConfigSettings().serviceMailDomain);
}
