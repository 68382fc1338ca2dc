// The messenger's windows on the messenger frame: the message list (the messenger's root), the
// address book and picker, the editors (compose and send, one at a time) and the read window.
// At most one window of each kind; opening another replaces it. Closing the message list closes
// the others and tells the server.
//
// Windows, selections and prompts hold message ids (and address entries by their text) and look
// them up again before acting, so a list that arrives in between never makes an action reach
// another message. Private to services.
#pragma once

#include "services/MessageStore.h"
#include "services/MessengerWindow.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class MessageListGump;
class AddressListGump;

inline constexpr std::u16string_view kMessengerBodyPlaceholder = u"[Enter message body here.]\n";
inline constexpr std::u16string_view kMessengerSubjectPlaceholder = u"[Enter message subject here.]";
inline constexpr std::u16string_view kMessengerRecipientPlaceholder = u"[Click here to select recipient.]";

class MessageListWindow final : public MessengerWindow {
public:
    static constexpr GumpKind kKind = GumpKind::MessengerList;
    GumpKind Kind() const override { return kKind; }
    MessageListWindow(int32_t x, int32_t y, int32_t width, int32_t height);
    ~MessageListWindow() override;
    void OnButton(int32_t id) override;
    void RefreshButtons() override;
    bool CloseRequest(int32_t type, int32_t value, int32_t extra) override;
    void OnMessengerRefresh() override;

    MessageListGump* panel = nullptr;
    // The messages a delete prompt asked about.
    std::vector<int32_t> promptIds;
};

class AddressBookWindow final : public MessengerWindow {
public:
    static constexpr GumpKind kKind = GumpKind::MessengerAddressBook;
    GumpKind Kind() const override { return kKind; }
    AddressBookWindow(Gump* parent, int32_t x, int32_t y, int32_t width, int32_t height);
    ~AddressBookWindow() override;
    void OnButton(int32_t id) override;
    void RefreshButtons() override;
    bool CloseRequest(int32_t type, int32_t value, int32_t extra) override;
    bool PromptAnswered(int32_t type, std::u16string_view text, int32_t extra) override;

    AddressListGump* panel = nullptr;
    std::u16string promptEntry; // the entry a prompt asked about, as FormatAddressEntry writes it
};

class AddressPickerWindow final : public MessengerWindow {
public:
    static constexpr GumpKind kKind = GumpKind::MessengerAddressPicker;
    GumpKind Kind() const override { return kKind; }
    AddressPickerWindow(Gump* editor, int32_t x, int32_t y, int32_t width, int32_t height);
    ~AddressPickerWindow() override;
    void OnButton(int32_t id) override;

    Gump* editor = nullptr;
    AddressListGump* panel = nullptr;
};

// What the two editors share: the recipient, the fields, sending and the cancel prompt.
class MessageEditorWindow : public MessengerWindow {
public:
    static constexpr GumpKind kKind = GumpKind::MessengerEditor;
    GumpKind Kind() const override { return kKind; }
    MessageEditorWindow();
    ~MessageEditorWindow() override;
    void OnButton(int32_t id) override;
    void RefreshButtons() override;
    bool CloseRequest(int32_t type, int32_t value, int32_t extra) override;
    void OnTabKey() override;
    void OnLeftButtonDown(int32_t x, int32_t y) override;
    void OnMessengerRefresh() override;

    // A recipient, and a body that is not the placeholder.
    bool CanSend() const;
    // Builds and queues the mail; false (the window stays, the player is told) when the send
    // buffer cannot take it.
    bool Send();
    void SetRecipient(const AddressEntry& entry);

    std::optional<AddressEntry> recipient;
    // The recipient is given straight (no address entry): its description is "dummy".
    bool direct = false;
    bool accountName = false;
    bool includeQuoted = false;
    std::u16string quoted; // the original message's body, sent in a quoted block when included
};

class ComposeMessageWindow final : public MessageEditorWindow {
public:
    ComposeMessageWindow(Gump* parent, int32_t x, int32_t y, int32_t width, int32_t height, int32_t addressIndex,
                         int32_t replyIndex, int32_t forwardIndex);
    void OnButton(int32_t id) override;
};

class SendMessageWindow final : public MessageEditorWindow {
public:
    SendMessageWindow(Gump* parent, int32_t x, int32_t y, int32_t width, int32_t height, bool picker,
                      std::u16string_view address, std::u16string_view name, bool accountName, bool editableSubject,
                      std::u16string_view subject, bool editableBody, std::u16string_view body,
                      std::u16string_view title);
};

class ReadMessageWindow final : public MessengerWindow {
public:
    static constexpr GumpKind kKind = GumpKind::MessengerRead;
    GumpKind Kind() const override { return kKind; }
    ReadMessageWindow(Gump* parent, int32_t x, int32_t y, int32_t width, int32_t height, int32_t messageIndex);
    ~ReadMessageWindow() override;
    void OnButton(int32_t id) override;
    void RefreshButtons() override;
    bool CloseRequest(int32_t type, int32_t value, int32_t extra) override;
    void OnMessengerRefresh() override;

    int32_t messageId = 0;
};

// The open windows (null when closed).
MessageListWindow* GetMessageListWindow();
AddressBookWindow* GetAddressBookWindow();
AddressPickerWindow* GetAddressPickerWindow();
MessageEditorWindow* GetMessageEditorWindow();
ReadMessageWindow* GetReadMessageWindow();

// The send window filled in with the given values, parented by the message list window when one
// is open; null when it cannot open.
Gump* OpenSendMessageWindow(bool recipientPicker, std::u16string_view recipientAddress,
                            std::u16string_view recipientName, bool accountName, bool editableSubject,
                            std::u16string_view subject, bool editableBody, std::u16string_view body,
                            std::u16string_view title);
