// The messenger's mail text and the game server's help-mail request.
#include "services/Messenger.h"

#include "core/Config.h"
#include "core/Utf16.h"
#include "net/Dispatcher.h"
#include "services/MessageStore.h"
#include "services/MessengerLinks.h"
#include "services/MessengerWindows.h"
#include "services/ServiceSocket.h"

#include <span>

namespace {

std::u16string Field(std::u16string_view text) { return CleanHeaderField(text); }

// An 8-bit field of width bytes: up to its NUL, its width or the end of the packet.
std::u16string FixedField(const uint8_t*& at, const uint8_t* end, size_t width)
{
    std::u16string out;
    const uint8_t* stop = at + std::min<size_t>(width, static_cast<size_t>(end - at));
    for (const uint8_t* p = at; p < stop && *p != 0; ++p)
        out.push_back(WidenByte(*p));
    at = stop;
    return out;
}

void HandleHelpMail(std::span<const uint8_t> body) { HandleHelpMailCommand(body.data(), body.size()); }

} // namespace

// The account name is never sent: a mail always shows the character (the account-name choice
// only says which sender the window would have shown).
std::u16string MessengerSenderDisplay(bool) { return Field(ServiceSenderDisplay()); }

std::u16string BuildMailText(std::u16string_view toAddress, std::u16string_view toName,
                             std::u16string_view description, std::u16string_view fromAddress,
                             std::u16string_view fromDisplay, std::u16string_view subject, std::u16string_view body)
{
    std::u16string text = u"To: <" + Field(toAddress) + u"> \"" + Field(toName) + u"\" (" + Field(description) + u")";
    text += u"\r\nFrom: <" + Field(fromAddress) + u"> \"" + Field(fromDisplay) + u"\"";
    text += u"\r\nSubject: " + Field(subject);
    text += u"\r\n\r\n";
    text += body;
    return text;
}

bool ComposeMessengerMail(bool recipientPicker, std::u16string_view recipientAddress,
                          std::u16string_view recipientName, bool accountName, bool editableSubject,
                          std::u16string_view subject, bool editableBody, std::u16string_view body,
                          std::u16string_view title, const char16_t* senderAddress)
{
    if (recipientPicker || editableSubject || editableBody)
        return OpenSendMessageWindow(recipientPicker, recipientAddress, recipientName, accountName, editableSubject,
                                     subject, editableBody, body, title) != nullptr;
    std::u16string from = senderAddress != nullptr ? std::u16string(senderAddress) : OwnMessengerAddress();
    std::u16string text =
        BuildMailText(recipientAddress, recipientName, u"dummy", from, MessengerSenderDisplay(accountName), subject, body);
    return QueueMessengerCommand(7, text);
}

void HandleHelpMailCommand(const uint8_t* body, size_t size)
{
    if (body == nullptr)
        return;
    const uint8_t* at = body;
    const uint8_t* end = body + size;
    std::u16string address = FixedField(at, end, 32);
    std::u16string name = FixedField(at, end, 32);
    std::u16string subject = FixedField(at, end, 32);
    std::u16string text = FixedField(at, end, 128);
    // The server's text waits for the player: the window opens filled in and the mail goes from
    // the player's own address only when the player sends it.
    ComposeMessengerMail(false, address, name, false, true, subject, true, text, u"Help Email", nullptr);
}

void RegisterMessengerPackets() { SetGeneralInfoHandler(GeneralInfoCommand::HelpMail, HandleHelpMail); }
