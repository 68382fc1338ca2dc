// The service record protocol: which window each record from the server goes to (the windows
// register a handler per record letter), the commands the client sends, the messenger state, the
// GM chat invitation and the pending message request.
#include "services/ServiceSocket.h"

#include "core/Config.h"
#include "services/MessengerWindow.h"
#include "ui/WindowServices.h"

#include <map>
#include <string>

namespace {

// One instance lives for the whole program. GetGMChatInvitation and GetPendingMessageRequest
// return references into it, so a write through them is a write to the shared state.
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

// The windows' handlers by the lower-case record letter.
std::map<char16_t, ServiceRecordHandler>& RecordHandlers()
{
    // Built on first use, so a window may register its handler at start-up without depending on
    // the order in which other statics are set up.
    static std::map<char16_t, ServiceRecordHandler> handlers;
    return handlers;
}

// Folds ASCII letters alone and ignores the locale: 'P' (80) becomes 'p' (112), while digits and
// accented letters pass unchanged.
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

std::u16string Widen(std::string_view text)
{
    std::u16string out;
    out.reserve(text.size());
    // The step through unsigned char matters where char is signed: byte 0xE9 becomes unit 0x00E9,
    // not 0xFFE9.
    for (char c : text)
        out.push_back(static_cast<char16_t>(static_cast<unsigned char>(c)));
    return out;
}

std::u16string Decimal(int64_t value) { return Widen(std::to_string(value)); }

// Shows the first line of a "/k" record. The text is taken from the fourth unit, one earlier than
// the argument the handlers get, so "/k Hello" shows "Hello".
void ShowSystemRecord(std::u16string_view record)
{
    size_t cut = record.find_first_of(u"\r\n");
    if (cut != std::u16string_view::npos)
        record = record.substr(0, cut);
    GetTextOutput().SystemBark(43, 3, ArgumentFrom(record, 3));
}

} // namespace

int32_t GetMessengerState() { return Protocol().messengerState; }
void SetMessengerState(int32_t state) { Protocol().messengerState = state; }
GMChatInvitation& GetGMChatInvitation() { return Protocol().invitation; }
PendingMessageRequest& GetPendingMessageRequest() { return Protocol().pending; }
void ClearPendingMessageRequest() { Protocol().pending = PendingMessageRequest{}; }

void SetServiceRecordHandler(char16_t letter, ServiceRecordHandler handler)
{
    if (handler != nullptr)
        RecordHandlers()[Lower(letter)] = handler;
    else
        RecordHandlers().erase(Lower(letter));
}

void HandleServiceRecord(std::u16string_view record)
{
    size_t nul = record.find(u'\0');
    if (nul != std::u16string_view::npos)
        record = record.substr(0, nul);
    // Framing lets through records far longer than this, so an over-long one is dropped whole here
    // and not shortened.
    if (record.size() > static_cast<size_t>(kMaxServiceRecordUnits))
        return;
    const std::u16string_view argument = ArgumentFrom(record, 4);
    // "/p" and "/k" are tested before the map, so a handler registered for either letter is not
    // reached. "/p" is answered with command 9, which goes out as "/s " and CR LF; the state
    // becomes 1 even when there is no socket to answer on.
    if (IsCommand(record, u'p')) {
        SetMessengerState(1);
        SendServiceCommandW(9, u"");
    } else if (IsCommand(record, u'k')) {
        ShowSystemRecord(record);
    } else if (record.size() >= 2 && record[0] == u'/') {
        const auto found = RecordHandlers().find(Lower(record[1]));
        if (found != RecordHandlers().end())
            found->second(argument);
    }
}

// The size test comes before the first append, which is what leaves buffer unchanged on failure.
// With an empty buffer and type 1, a text of 31994 units still fits: 3 + 31994 + 2 + 1 = 32000.
bool FormatServiceCommand(std::u16string& buffer, int32_t type, std::u16string_view text)
{
    static constexpr const char16_t* kPrefixes[] = {
        u"ECHO: ", u"/g ", u"/b ", u"/a ", u"/d ", u"/v ", u"/r ", u"/x\r\n",
        u"/o ", u"/s ", u"/i ", u"/e ", u"/m ", u"/y ", u"/j ", u"/q ",
    };
    // A type outside 1 to 15 falls back to the "ECHO: " prefix and is still sent.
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
    // Set once the command is formatted, whether or not QueueText then finds room for it.
    if (type == 9)
        SetMessengerState(1);
    // The result counts bytes with the terminator: command 9 is 5 units and a NUL, so 12.
    return socket->QueueText(command.c_str());
}

int32_t SendServiceCommand(int32_t type, std::string_view text)
{
    // Bounds the copy Widen makes. A text cut here is still too long once its prefix is added, so
    // FormatServiceCommand refuses it unless it has an earlier NUL or the type carries no text.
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
    // The cut falls on the joined string, so a long name costs the end of the shard first.
    return display.substr(0, kMessengerFieldUnits);
}

std::u16string OwnMessengerAddress()
{
    return Decimal(GetMessengerUserNumber()) + u"@" + Widen(GetConfigSettings().serviceMailDomain);
}
