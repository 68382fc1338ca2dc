// The messenger's windows.
#include "services/MessengerWindows.h"

#include "core/Config.h"
#include "core/Memory.h"
#include "core/Utf16.h"
#include "html/Html.h"
#include "media/Sound.h"
#include "services/Messenger.h"
#include "services/MessengerLinks.h"
#include "services/MessengerLists.h"
#include "services/ServiceSocket.h"
#include "ui/Controls.h"
#include "ui/Desktop.h"
#include "ui/GumpManager.h"

#include <algorithm>

namespace {

// The values repeat MessengerWindow::PartKind, so one number names the part to add, the slot
// Disable looks up in parts and the id an OnButton handler compares. A change to one enum has to
// be made in the other.
enum Parts : int32_t {
    kOk = 3, kCancel = 4, kSend = 6, kReply = 7, kDelete = 8, kDeleteCard = 9, kForward = 10, kEditDescription = 11,
    kNew = 12, kAddressBook = 13, kInclude = 14,
};
// Both values lie above the part range 0 to 14, so they can share an OnButton test with the part
// ids. kPickRecipient serves twice: as the id of the To field, and as the CloseRequest type with
// which the picker hands its choice to the editor.
constexpr int32_t kReadAction = 49;
constexpr int32_t kPickRecipient = 50;
// The two subject sets differ in one bit, value 2: 309 + 2 = 311. The send window takes the second
// when its caller fixes the subject.
constexpr int32_t kToFieldFlags = 823, kSubjectFlags = 309, kFixedSubjectFlags = 311;

// One slot per kind of window. A constructor enters itself here and the destructor takes itself
// out; the slots do not own the windows, which are freed with delete.
struct OpenWindows {
    MessageListWindow* list = nullptr;
    AddressBookWindow* book = nullptr;
    AddressPickerWindow* picker = nullptr;
    MessageEditorWindow* editor = nullptr;
    ReadMessageWindow* read = nullptr;
};
// A local static is built on first use, so the slots are ready whatever order the program's other
// globals are initialised in.
OpenWindows& Open()
{
    static OpenWindows open;
    return open;
}

// Turns a kept pointer into one that may be used: null stays null, and a pointer that fails the
// object check becomes null as well. The getters below all go through it, so their callers test
// for null alone.
template <class T>
T* Alive(T* window)
{
    return window != nullptr && IsValidObject(window) ? window : nullptr;
}

std::u16string Decimal(int32_t value) { return WidenBytes(std::to_string(value)); }

// Asks for the size the window already has, which redraws the frame and places the parts again.
// Null is accepted, so the result of a getter can be passed straight in.
void Relayout(MessengerWindow* window)
{
    if (Alive(window) != nullptr)
        ResizeMessengerWindow(window, window->m_width, window->m_height);
}

// A part that was not added has a null slot and is skipped, so a RefreshButtons method need not
// know which parts its window carries.
void Disable(MessengerWindow* window, int32_t part, bool disabled)
{
    if (ButtonGump* button = window->parts[part])
        button->disabled = disabled ? 1 : 0;
}

// The frame's three corner parts every messenger window has.
void AddCornerParts(MessengerWindow* window, bool minimise)
{
    if (minimise)
        window->AddFramePart(MessengerWindow::kPartMinimise, 0);
    window->AddFramePart(MessengerWindow::kPartClose, 0);
    window->AddFramePart(MessengerWindow::kPartGrip, 0);
}

// A confirmation over the asking window (260 by 190, centred in it).
void Ask(MessengerWindow* window, int32_t type, std::u16string_view text)
{
    // 130 and 95 are half of 260 and 190: in a window of 400 by 300 the prompt stands at 70, 55.
    // The type comes back in the window's PromptAnswered or CloseRequest and is how the answer is
    // matched to its question.
    new MessengerPromptWindow(window, window->m_width / 2 - 130, window->m_height / 2 - 95, 260, 190, type, text, 0);
}

// Type 0 is one that none of the CloseRequest handlers below acts on, so confirming a notice
// changes nothing in the asking window.
void Tell(MessengerWindow* window, std::u16string_view text)
{
    new MessengerNoticeWindow(window, window->m_width / 2 - 130, window->m_height / 2 - 95, 260, 190, 0, text);
}

std::u16string Field(std::u16string_view text) { return CleanHeaderField(text); }

// The entry's index in the address store by its text, or -1.
int32_t FindEntry(const std::u16string& text)
{
    // The lock spans the count and all the reads, so the store cannot change halfway through the
    // search. It is released on return: the index holds only until the store next changes. Of two
    // entries with the same text the first is found.
    std::lock_guard<std::recursive_mutex> lock(MessengerLock());
    for (int32_t i = 0; i < AddressCount(); ++i)
        if (FormatAddressEntry(*AddressAt(i)) == text)
            return i;
    return -1;
}

std::u16string GreetingCardQuestion(std::u16string_view name)
{
    return u"This will permanently delete the greeting card you gave " + std::u16string(name) +
           u". Are you sure you want to do this?";
}

// Deletes the messages that are still stored ("/o " each), then refreshes.
void DeleteMessages(const std::vector<int32_t>& ids)
{
    // The list holds ids, not indices, and each id is looked up afresh, because removing one
    // message can move the others. A message that has gone in the meantime is passed over, and the
    // windows are refreshed once after the loop.
    for (int32_t id : ids) {
        int32_t index = FindMessageById(id);
        if (index < 0)
            continue;
        QueueMessengerCommand(8, Decimal(id));
        RemoveMessage(index);
    }
    RefreshMessengerGumps();
}

// Deletes the greeting cards of the messages: the sender's address entry goes ("/v "), the message
// leaves the store; then one new list is asked for.
void DeleteGreetingCards(const std::vector<int32_t>& ids)
{
    // Each message is taken out of the store first and its sender's address entry after it. When
    // two cards come from one sender, the second finds no entry unless the store holds another for
    // that address; its message is removed all the same.
    for (int32_t id : ids) {
        std::u16string sender;
        {
            // Finding, reading and removing happen under one lock, so the index still belongs to
            // this id when it is used. The sender is copied out first, since the record is gone
            // after RemoveMessage.
            std::lock_guard<std::recursive_mutex> lock(MessengerLock());
            int32_t index = FindMessageById(id);
            if (index < 0)
                continue;
            sender = MessageAt(index)->senderAddress;
            RemoveMessage(index);
        }
        int32_t entry = FindAddress(sender);
        if (entry >= 0) {
            // The command text is built from the entry, so it has to be queued before
            // RemoveAddress takes the entry away.
            QueueMessengerCommand(5, FormatAddressEntry(*AddressAt(entry)));
            RemoveAddress(entry);
        }
    }
    RefreshMessengerGumps();
    RedrawAddressPanels();
    QueueMessengerCommand(9, u"");
}

// Reply, forward or read of a message: at once when its body is here, else after "/r".
void ActOnMessage(MessengerWindow* asker, int32_t action, int32_t id, bool fromList)
{
    // An id whose message has left the store yields no record, and the call ends without opening
    // anything.
    int32_t index = FindMessageById(id);
    MessageRecord* record = MessageAt(index);
    if (record == nullptr)
        return;
    // The request notes what to do and which kind of window asked; OpenPendingMessageWindow picks
    // it up later. There is one such record, so asking for a second message before the first is
    // answered overwrites the first request.
    if (record->bodyLoaded == 0) {
        PendingMessageRequest& pending = GetPendingMessageRequest();
        pending.action = action;
        pending.askedByList = fromList;
        pending.askedByReadWindow = !fromList;
        QueueMessengerCommand(6, Decimal(id));
        return;
    }
    // The compose window takes the message in its reply or its forward argument and -1 in the
    // other: a reply to index 3 passes -1, 3, -1, the first -1 meaning that no address entry was
    // chosen.
    if (action == kReadAction)
        new ReadMessageWindow(asker, 0, 0, asker->m_width, asker->m_height, index);
    else
        new ComposeMessageWindow(asker, 5, 5, asker->m_width, asker->m_height, -1, action == kReply ? index : -1,
                                 action == kForward ? index : -1);
}

// Has to run before SetSize, which raises the size to the minimum set here: a list window opened
// 260 wide with a minimum of 400 becomes 400 wide.
void Setup(MessengerWindow* window, int32_t x, int32_t y, int32_t minWidth, int32_t minHeight,
           std::u16string_view title)
{
    // Every messenger window but the popups stands at the top level, so x, y are screen places and
    // the window that opened it only lends its size.
    window->m_x = x;
    window->m_y = y;
    window->minimumWidth = minWidth;
    window->minimumHeight = minHeight;
    window->SetTitle(title);
}

} // namespace

MessageListWindow* GetMessageListWindow() { return Alive(Open().list); }
AddressBookWindow* GetAddressBookWindow() { return Alive(Open().book); }
AddressPickerWindow* GetAddressPickerWindow() { return Alive(Open().picker); }
MessageEditorWindow* GetMessageEditorWindow() { return Alive(Open().editor); }
ReadMessageWindow* GetReadMessageWindow() { return Alive(Open().read); }

bool IsMessageListWindowOpen() { return GetMessageListWindow() != nullptr; }

// --- The message list.

MessageListWindow::MessageListWindow(int32_t x, int32_t y, int32_t width, int32_t height) : MessengerWindow(0)
{
    // The old window is looked up before this one enters its slot; afterwards the getter would
    // return the new window itself. Deleting the old one also closes the editor, read window,
    // address book and picker through its destructor.
    if (MessageListWindow* old = GetMessageListWindow())
        delete old;
    Open().list = this;
    // Drops a request left waiting by an earlier window, so a late answer does not open a message
    // the player asked for there.
    ClearPendingMessageRequest();
    Setup(this, x, y, 400, 300, u"Messages");
    AddCornerParts(this, true);
    AddFramePart(kNew, 1);
    AddFramePart(kReply, 6);
    AddFramePart(kDeleteCard, 7);
    AddFramePart(kForward, 8);
    AddFramePart(kDelete, 9);
    AddFramePart(kAddressBook, 5);
    // One gump under two pointers: panel keeps the exact type for reading the selection, while
    // messageList is the frame's own field. Both are set before SetSize.
    panel = new MessageListGump(this);
    messageList = panel;
    SetSize(width, height, 0);
    AttachGump(this, nullptr);
    PlaySoundEffect(81, 0, 0, 0, 0, 0);
}

MessageListWindow::~MessageListWindow()
{
    // The slot is emptied only while it names this window, so destroying one window cannot
    // unregister another. It goes first, so nothing run by the deletions below can reach this
    // half-destroyed window through the getter.
    if (Open().list == this)
        Open().list = nullptr;
    ClearPendingMessageRequest();
    // The editor goes without asking: the messenger as a whole is closing.
    if (MessageEditorWindow* editor = GetMessageEditorWindow())
        delete editor;
    if (ReadMessageWindow* read = GetReadMessageWindow())
        delete read;
    if (AddressBookWindow* book = GetAddressBookWindow())
        delete book;
    // An editor deletes the picker it opened, so after the deletion above the getter usually has
    // nothing left to return here.
    if (AddressPickerWindow* picker = GetAddressPickerWindow())
        delete picker;
    // Queued whenever a list window goes, also when the constructor replaces an old one with a new
    // one.
    QueueMessengerCommand(13, u"");
}

void MessageListWindow::OnMessengerRefresh() { Relayout(this); }

void MessageListWindow::OnButton(int32_t id)
{
    // The selection is copied at the start. Reply, forward and read act on its first message
    // alone, while the two delete parts take all of it.
    std::vector<int32_t> ids = panel->SelectedIds();
    switch (id) {
    case kNew:
        new ComposeMessageWindow(this, 5, 5, m_width, m_height, -1, -1, -1);
        break;
    case kAddressBook:
        new AddressBookWindow(this, m_width / 4, m_height / 4, m_width / 2, m_height / 2);
        break;
    case kReply:
    case kForward:
    case kReadAction:
        if (!ids.empty())
            ActOnMessage(this, id, ids.front(), true);
        break;
    case kDelete:
        if (ids.empty())
            break;
        // The ids are fixed when the question is asked, so a selection changed while the prompt
        // stands open does not alter what the confirmation deletes.
        promptIds = ids;
        // Types 8 and 47 are the single and the plural form of the same question, as 9 and 48 are
        // for greeting cards. CloseRequest treats both of a pair alike; only the wording differs.
        Ask(this, ids.size() > 1 ? 47 : 8,
            ids.size() > 1 ? u"Are you sure you want to delete these messages?"
                           : u"Are you sure you want to delete this message?");
        break;
    case kDeleteCard:
        if (ids.empty())
            break;
        promptIds = ids;
        if (ids.size() > 1) {
            Ask(this, 48, u"This will permanently delete all of these greeting cards. Are you sure you want to do this?");
        } else {
            MessageRecord* record = MessageAt(FindMessageById(ids.front()));
            Ask(this, 9, GreetingCardQuestion(record != nullptr ? record->senderName : u""));
        }
        break;
    default: break;
    }
}

// Runs the deletion the prompt confirmed. Returning true lets the prompt close, as this window
// stays.
bool MessageListWindow::CloseRequest(int32_t type, int32_t, int32_t)
{
    // The ids leave the member before anything is deleted, so a repeated confirmation finds an
    // empty list and deletes nothing.
    std::vector<int32_t> ids = std::move(promptIds);
    promptIds.clear();
    if (type == 8 || type == 47)
        DeleteMessages(ids);
    else if (type == 9 || type == 48)
        DeleteGreetingCards(ids);
    return true;
}

// New, reply and forward are off while an editor is open because a new editor deletes the old one,
// and with it the unsent text. The delete parts depend on the selection alone.
void MessageListWindow::RefreshButtons()
{
    bool editor = GetMessageEditorWindow() != nullptr;
    bool selected = panel != nullptr && !panel->SelectedIds().empty();
    Disable(this, kReply, editor || !selected);
    Disable(this, kForward, editor || !selected);
    Disable(this, kDelete, !selected);
    Disable(this, kDeleteCard, !selected);
    Disable(this, kNew, editor);
}

// --- The address book.

AddressBookWindow::AddressBookWindow(Gump* parent, int32_t x, int32_t y, int32_t width, int32_t height)
    : MessengerWindow(0)
{
    if (AddressBookWindow* old = GetAddressBookWindow())
        delete old;
    Open().book = this;
    Setup(this, x, y, 400, 400, u"Addresses");
    AddCornerParts(this, false);
    AddFramePart(kSend, 1);
    AddFramePart(kDeleteCard, 2);
    AddFramePart(kEditDescription, 5);
    panel = new AddressListGump(this, 0);
    addressList = panel;
    SetSize(width, height, 0);
    AttachGump(this, nullptr);
    // A quarter into the list and raised to its minimum size, it would reach below the screen
    // with its buttons.
    ClampGumpToScreen(this);
}

AddressBookWindow::~AddressBookWindow()
{
    if (Open().book == this)
        Open().book = nullptr;
}

void AddressBookWindow::OnButton(int32_t id)
{
    // Without a selection there is no entry, and every part of this window is ignored. The tests
    // on fixed repeat what RefreshButtons disables, so such an entry can be written to but neither
    // deleted nor edited.
    int32_t index = panel->SelectedIndex();
    AddressEntry* entry = AddressAt(index);
    if (entry == nullptr)
        return;
    if (id == kSend) {
        new ComposeMessageWindow(this, 5, 5, m_width, m_height, index, -1, -1);
    } else if (id == kDeleteCard && entry->fixed == 0) {
        // The entry is remembered by its text, not its index, because the store may change while
        // the question is open. FindEntry turns the text back into an index when the answer comes.
        promptEntry = FormatAddressEntry(*entry);
        Ask(this, 9, GreetingCardQuestion(AddressDisplayText(*entry)));
    } else if (id == kEditDescription && entry->fixed == 0) {
        promptEntry = FormatAddressEntry(*entry);
        new EditDescriptionWindow(this, m_width / 2 - 125, m_height / 2 - 75, 250, 150, 11, entry->name,
                                  entry->description);
    }
}

// Overridden because CloseRequest has no argument for the edited text. Type 11, the description
// editor, is handled here; other types go on to CloseRequest as they do in the base class.
bool AddressBookWindow::PromptAnswered(int32_t type, std::u16string_view text, int32_t extra)
{
    if (type != 11)
        return CloseRequest(type, 0, extra);
    // If the entry has vanished or changed its text since the editor opened, it is not found. The
    // edit is then dropped, and true still lets the popup close.
    int32_t index = FindEntry(promptEntry);
    AddressEntry* entry = AddressAt(index);
    if (entry == nullptr || entry->fixed != 0)
        return true;
    entry->description = Field(text);
    // The selection follows the entry under its new text.
    if (panel != nullptr && panel->selectedEntry == promptEntry)
        panel->selectedEntry = FormatAddressEntry(*entry);
    // Formatted after the description was replaced, so the command carries the new text, preceded
    // by the player's own address in angle brackets.
    QueueMessengerCommand(3, u"<" + OwnMessengerAddress() + u"> " + FormatAddressEntry(*entry));
    RedrawAddressPanels();
    return true;
}

// Looks the entry up again by its remembered text. The command comes before the removal because it
// is built from the entry; when no entry matches, nothing is queued and the prompt just closes.
bool AddressBookWindow::CloseRequest(int32_t type, int32_t, int32_t)
{
    if (type != 9)
        return true;
    int32_t index = FindEntry(promptEntry);
    if (AddressEntry* entry = AddressAt(index)) {
        QueueMessengerCommand(5, FormatAddressEntry(*entry));
        RemoveAddress(index);
        QueueMessengerCommand(9, u"");
        RedrawAddressPanels();
    }
    return true;
}

// The selected index is read anew each time, with -1 standing for no panel. Writing is off while
// an editor is open, since opening another would discard it.
void AddressBookWindow::RefreshButtons()
{
    const AddressEntry* entry = AddressAt(panel != nullptr ? panel->SelectedIndex() : -1);
    Disable(this, kSend, GetMessageEditorWindow() != nullptr || entry == nullptr);
    Disable(this, kDeleteCard, entry == nullptr || entry->fixed != 0);
    Disable(this, kEditDescription, entry == nullptr || entry->fixed != 0);
}

// --- The address picker.

AddressPickerWindow::AddressPickerWindow(Gump* callingEditor, int32_t x, int32_t y, int32_t width, int32_t height)
    : MessengerWindow(0), editor(callingEditor)
{
    if (AddressPickerWindow* old = GetAddressPickerWindow())
        delete old;
    Open().picker = this;
    Setup(this, x, y, 400, 200, u"Addresses");
    AddCornerParts(this, false);
    AddFramePart(kOk, 1);
    AddFramePart(kCancel, 5);
    panel = new AddressListGump(this, 1);
    addressList = panel;
    SetSize(width, height, 0);
    AttachGump(this, nullptr);
}

AddressPickerWindow::~AddressPickerWindow()
{
    if (Open().picker == this)
        Open().picker = nullptr;
}

void AddressPickerWindow::OnButton(int32_t id)
{
    if (id != kOk && id != kCancel)
        return;
    int32_t index = panel->SelectedIndex();
    // The editor may have closed while the picker stood open, so it is checked before the call. OK
    // without a selection just closes the picker and leaves the recipient as it was.
    if (id == kOk && index >= 0 && editor != nullptr && IsValidObject(editor))
        editor->CloseRequest(kPickRecipient, 0, index);
    // The editor's code has run in between, so the picker checks that it still exists before
    // deleting itself. Both parts end here, and no member may be touched afterwards.
    if (IsValidObject(this))
        delete this;
}

// --- The editors.

MessageEditorWindow::MessageEditorWindow() : MessengerWindow(0)
{
    // Registration sits in the base constructor, so the compose and the send window share one slot
    // and at most one editor is registered. An older editor is gone, with its picker, before the
    // derived constructor starts.
    if (MessageEditorWindow* old = GetMessageEditorWindow())
        delete old;
    Open().editor = this;
}

MessageEditorWindow::~MessageEditorWindow()
{
    if (Open().editor == this)
        Open().editor = nullptr;
    // A picker that belongs to another editor is left open; the pointer it was opened with
    // decides.
    if (AddressPickerWindow* picker = GetAddressPickerWindow(); picker != nullptr && picker->editor == this)
        delete picker;
}

void MessageEditorWindow::OnLeftButtonDown(int32_t x, int32_t y)
{
    MessengerWindow::OnLeftButtonDown(x, y);
    // The picker comes forward with its editor, but not over the editor's open question.
    if (HoldsMessengerPopup(this))
        return;
    if (AddressPickerWindow* picker = GetAddressPickerWindow())
        picker->BringToFront(0);
}

// Needs a recipient and a body the player has changed. The text is compared as well as the flag
// because the compose window writes the placeholder text without setting the flag itself. A
// missing subject does not stop sending.
bool MessageEditorWindow::CanSend() const
{
    if (!recipient || bodyField == nullptr || bodyField->placeholder != 0)
        return false;
    return bodyField->Text() != kMessengerBodyPlaceholder;
}

// The entry is copied, so later changes to the address store do not reach this mail. accountName
// has to be set before fromText, which is derived from it. A reply has no To field, hence the null
// test.
void MessageEditorWindow::SetRecipient(const AddressEntry& entry)
{
    recipient = entry;
    direct = false;
    accountName = entry.fixed != 0;
    if (toField != nullptr) {
        SetHtmlText(toField, AddressDisplayText(entry), 1);
        toField->placeholder = 0;
    }
    fromText = MessengerSenderDisplay(accountName);
    Relayout(this);
}

// False means the mail was not queued and the window must stay open; OnButton closes the editor
// only on true.
bool MessageEditorWindow::Send()
{
    if (!CanSend())
        return false;
    // A subject field still showing its placeholder sends an empty subject, not the placeholder's
    // words.
    std::u16string subject =
        subjectField != nullptr && subjectField->placeholder == 0 ? subjectField->Text() : std::u16string();
    std::u16string body = bodyField->Text();
    // The quoted mail is kept apart from the typed text and joined here in the form the compose
    // window displays: typed "Hi" and quoted "Yes" give "Hi<BQ>Yes", a line break and "</BQ>".
    if (includeQuoted && !quoted.empty())
        body += u"<BQ>" + quoted + u"\n</BQ>";
    std::u16string text = BuildMailText(recipient->address, recipient->name, recipient->description,
                                        OwnMessengerAddress(), fromText, subject, body);
    // When the queue refuses the text, the editor stays with everything typed in it, so the player
    // can shorten the message and try again.
    if (!QueueMessengerCommand(7, text)) {
        Tell(this, u"The message is too long to send. Shorten it and send it again.");
        return false;
    }
    return true;
}

// After a successful send the window deletes itself, so nothing may follow this chain of branches
// that uses a member. Cancel asks first, even when nothing has been typed.
void MessageEditorWindow::OnButton(int32_t id)
{
    if (id == kSend) {
        if (Send())
            delete this;
    } else if (id == kCancel) {
        Ask(this, 4, u"You have not sent this message. Are you sure you want to discard it?");
    } else if (id == kInclude) {
        includeQuoted = !includeQuoted;
        // The quoted mail leaves the editor with the box and comes back with it; what the
        // player typed above it stays.
        if (bodyField != nullptr) {
            // Taking the quoted mail out sets kHtmlFirstRunOnly, bringing it back clears it. The
            // document keeps flags of its own, so both are changed before the redraw.
            bodyField->flags = includeQuoted ? bodyField->flags & ~kHtmlFirstRunOnly : bodyField->flags | kHtmlFirstRunOnly;
            if (bodyField->document)
                bodyField->document->SetFlags(bodyField->flags);
            bodyField->Redraw();
        }
        Relayout(this);
    } else if (id == kPickRecipient) {
        new AddressPickerWindow(this, m_width / 4, m_height / 4, m_width / 2, m_height / 2);
    }
}

// Receives two kinds of answer: type 4 from the discard question, and the picker's choice with the
// entry's index in extra. An index without an entry changes nothing.
bool MessageEditorWindow::CloseRequest(int32_t type, int32_t, int32_t extra)
{
    if (type == 4) {
        delete this;
        return false; // the prompt went with the window
    }
    if (type == kPickRecipient) {
        // Held until SetRecipient has copied the entry, because the reference points into the
        // address store.
        std::lock_guard<std::recursive_mutex> lock(MessengerLock());
        if (const AddressEntry* entry = AddressAt(extra))
            SetRecipient(*entry);
    }
    return true;
}

void MessageEditorWindow::OnTabKey()
{
    if (bodyField != nullptr)
        bodyField->BeginEditing();
}

void MessageEditorWindow::OnMessengerRefresh() { Relayout(this); }

void MessageEditorWindow::RefreshButtons() { Disable(this, kSend, !CanSend()); }

// Reply wins over forward when both indices are given, and -1 means none. An index whose record is
// missing counts as neither, and the window becomes a plain send window that may still have a
// recipient from addressIndex.
ComposeMessageWindow::ComposeMessageWindow(Gump* parent, int32_t x, int32_t y, int32_t width, int32_t height,
                                           int32_t addressIndex, int32_t replyIndex, int32_t forwardIndex)
{
    int32_t messageIndex = replyIndex >= 0 ? replyIndex : forwardIndex;
    // The record is copied under the lock, and everything below works from the copy, whatever
    // happens to the store meanwhile.
    std::optional<MessageRecord> message;
    {
        std::lock_guard<std::recursive_mutex> lock(MessengerLock());
        if (const MessageRecord* record = MessageAt(messageIndex))
            message = *record;
    }
    bool reply = replyIndex >= 0 && message.has_value();
    bool forward = !reply && forwardIndex >= 0 && message.has_value();
    Setup(this, x, y, 450, 300, reply ? u"Reply To Message" : forward ? u"Forward Message" : u"Send Message");
    titleCentred = 1;
    AddCornerParts(this, true);
    if (reply) {
        AddFramePart(kInclude, 1);
        AddFramePart(kSend, 4);
        checkboxLabel = u"Include Original Message";
    } else {
        AddFramePart(kSend, 1);
    }
    AddFramePart(kCancel, 5);

    // A reply goes to the entry of the sender, or straight to the sender when the book has none.
    std::optional<AddressEntry> to;
    if (reply) {
        // Three choices in order: the book's entry for the sender, the entry passed by index, then
        // an entry made up from the message itself. The last one keeps a reply possible for a
        // sender the book does not know.
        int32_t entry = FindAddress(message->senderAddress, &message->senderName);
        if (entry >= 0)
            to = *AddressAt(entry);
        else if (addressIndex >= 0 && AddressAt(addressIndex) != nullptr)
            to = *AddressAt(addressIndex);
        else
            to = AddressEntry{message->senderAddress, message->senderName, u"dummy", 0};
        direct = entry < 0;
    } else if (const AddressEntry* entry = AddressAt(addressIndex)) {
        to = *entry;
    }
    showTo = showFrom = showSubject = 1;
    // A reply shows its recipient as a fixed line. Otherwise there is a field whose id is
    // kPickRecipient, the id for which OnButton opens the picker; its placeholder flag is set
    // while no recipient is known.
    if (reply) {
        toText = !to ? std::u16string() : direct ? to->name : AddressDisplayText(*to);
    } else {
        toField = new HtmlGump(this, kPickRecipient, kToFieldFlags, 0, true);
        SetHtmlText(toField, to ? AddressDisplayText(*to) : std::u16string(kMessengerRecipientPlaceholder), 1);
        toField->placeholder = to ? 0 : 1;
    }
    // Without an entry the recipient stays empty, and CanSend refuses until the picker supplies
    // one.
    if (to) {
        recipient = to;
        accountName = to->fixed != 0;
    }
    fromText = MessengerSenderDisplay(accountName);

    subjectField = new HtmlGump(this, 0, kSubjectFlags, 0, true);
    if (message && (reply || forward)) {
        SetHtmlText(subjectField, Field((reply ? u"Re: " : u"Fwd: ") + message->subject), 1);
        subjectField->placeholder = 0;
    } else {
        SetHtmlText(subjectField, kMessengerSubjectPlaceholder, 1);
    }

    // Quoted mail never carries live links, whoever wrote it.
    bodyField = new HtmlGump(this, 0, kHtmlNoLinks, 0, true);
    // reply and forward are true only when the message was found, so message can be read here. A
    // body that is not loaded leaves quoted empty; Send then adds no quotation even though
    // includeQuoted is on.
    if ((reply || forward) && parent != nullptr) {
        std::u16string text = std::u16string(kMessengerBodyPlaceholder) + u"\n";
        if (message->bodyLoaded != 0) {
            quoted = message->body;
            text += u"<BQ>" + quoted + u"\n</BQ>";
        }
        SetHtmlText(bodyField, text, 1);
        includeQuoted = true;
    } else {
        SetHtmlText(bodyField, kMessengerBodyPlaceholder, 1);
    }
    SetSize(width, height, 0);
    AttachGump(this, nullptr);

    // The casts give four window types one common type for the loop. Windows that are not open
    // come back null, and Relayout skips them.
    for (MessengerWindow* other : {static_cast<MessengerWindow*>(GetMessageListWindow()),
                                   static_cast<MessengerWindow*>(GetReadMessageWindow()),
                                   static_cast<MessengerWindow*>(GetAddressBookWindow()),
                                   static_cast<MessengerWindow*>(GetAddressPickerWindow())})
        Relayout(other);
    if (message && (reply || forward))
        MarkMessageRead(message->id);
}

void ComposeMessageWindow::OnButton(int32_t id) { MessageEditorWindow::OnButton(id); }

// With picker set, the recipient is chosen from the address book and the address and name
// arguments are unused. Otherwise the given recipient is set at once and shown as a fixed line,
// marked direct because it did not come from the book.
SendMessageWindow::SendMessageWindow(Gump* parent, int32_t x, int32_t y, int32_t width, int32_t height, bool picker,
                                     std::u16string_view address, std::u16string_view name, bool account,
                                     bool editableSubject, std::u16string_view subject, bool editableBody,
                                     std::u16string_view body, std::u16string_view title)
{
    Setup(this, x, y, 450, 300, title.empty() ? u"Send Message" : title);
    titleCentred = 1;
    AddCornerParts(this, true);
    AddFramePart(kSend, 1);
    AddFramePart(kCancel, 5);
    accountName = account;
    showTo = showFrom = showSubject = 1;
    if (picker) {
        toField = new HtmlGump(this, kPickRecipient, kToFieldFlags, 0, true);
        SetHtmlText(toField, kMessengerRecipientPlaceholder, 1);
        toField->placeholder = 0;
    } else {
        recipient = AddressEntry{Field(address), Field(name), u"dummy", 0};
        direct = true;
        toText = recipient->name;
    }
    fromText = MessengerSenderDisplay(accountName);
    subjectField = new HtmlGump(this, 0, editableSubject ? kSubjectFlags : kFixedSubjectFlags, 0, true);
    SetHtmlText(subjectField, subject.empty() ? kMessengerSubjectPlaceholder : Field(subject), 1);
    subjectField->placeholder = subject.empty() ? 1 : 0;
    // A text the game server wrote is shown plain: its markup and links do nothing in the editor.
    bodyField = new HtmlGump(this, 0, editableBody ? kHtmlNoLinks | kHtmlPlainText : kHtmlReadOnly | kHtmlPlainText,
                             0, true);
    SetHtmlText(bodyField, body.empty() ? kMessengerBodyPlaceholder : body, 1);
    bodyField->placeholder = body.empty() ? 1 : 0;
    SetSize(width, height, 0);
    AttachGump(this, nullptr);
}

Gump* OpenSendMessageWindow(bool recipientPicker, std::u16string_view recipientAddress,
                            std::u16string_view recipientName, bool accountName, bool editableSubject,
                            std::u16string_view subject, bool editableBody, std::u16string_view body,
                            std::u16string_view title)
{
    MessageListWindow* list = GetMessageListWindow();
    // An open list window lends its size and the editor opens at 0, 0; without one it is 450 by
    // 300 at 120, 90. A list 400 wide still gives an editor 450 wide, since that is the minimum
    // Setup records.
    int32_t width = list != nullptr ? list->m_width : 450, height = list != nullptr ? list->m_height : 300;
    int32_t x = list != nullptr ? 0 : 120, y = list != nullptr ? 0 : 90;
    return new SendMessageWindow(list, x, y, width, height, recipientPicker, recipientAddress, recipientName,
                                 accountName, editableSubject, subject, editableBody, body, title);
}

// --- The read window.

ReadMessageWindow::ReadMessageWindow(Gump* parent, int32_t x, int32_t y, int32_t width, int32_t height,
                                     int32_t messageIndex)
    : MessengerWindow(0)
{
    if (ReadMessageWindow* old = GetReadMessageWindow())
        delete old;
    Open().read = this;
    Setup(this, x, y, 450, 300, u"Read Message");
    AddCornerParts(this, true);
    AddFramePart(kReply, 1);
    AddFramePart(kForward, 3);
    AddFramePart(kDelete, 4);
    AddFramePart(kDeleteCard, 5);
    // Stays a default record when the index has no message, and the window then opens with that
    // record's values. Otherwise it is a copy made under the lock, so the store may change while
    // the window is built.
    MessageRecord message;
    {
        std::lock_guard<std::recursive_mutex> lock(MessengerLock());
        if (const MessageRecord* record = MessageAt(messageIndex))
            message = *record;
    }
    messageId = message.id;
    showTo = showFrom = showDate = showSubject = 1;
    // An empty recipientName shows the player's account name instead. The same test decides the
    // body's flags below: a message that names a recipient is shown without live links.
    toText = message.recipientName.empty() ? Field(WidenBytes(GetAccountName())) : message.recipientName;
    fromText = message.senderName;
    dateText = message.dateText;
    subjectText = message.subject;
    bodyField = new HtmlGump(this, 0, message.recipientName.empty() ? kHtmlReadOnly : kHtmlReadOnly | kHtmlNoLinks, 0,
                             true);
    SetHtmlBounds(bodyField, 0, 0, 450, 300);
    SetHtmlText(bodyField, message.body, 1);
    bodyField->placeholder = 0;
    SetSize(width, height, 0);
    AttachGump(this, nullptr);
    MarkMessageRead(messageId);
}

ReadMessageWindow::~ReadMessageWindow()
{
    if (Open().read == this)
        Open().read = nullptr;
}

// Once the message has left the store the parts do nothing. That test also backs the greeting card
// branch, which reads the record it looks up without testing it for null.
void ReadMessageWindow::OnButton(int32_t id)
{
    if (FindMessageById(messageId) < 0)
        return;
    if (id == kReply || id == kForward) {
        ActOnMessage(this, id, messageId, false);
    } else if (id == kDelete) {
        Ask(this, 8, u"Are you sure you want to delete this message?");
    } else if (id == kDeleteCard) {
        MessageRecord* record = MessageAt(FindMessageById(messageId));
        Ask(this, 9, GreetingCardQuestion(record->senderName));
    }
}

// The window goes with its message. False tells the prompt that it must not continue, as its owner
// has been deleted; other types return true and leave the window open.
bool ReadMessageWindow::CloseRequest(int32_t type, int32_t, int32_t)
{
    if (type == 8)
        DeleteMessages({messageId});
    else if (type == 9)
        DeleteGreetingCards({messageId});
    else
        return true;
    delete this;
    return false;
}

void ReadMessageWindow::OnMessengerRefresh() { Relayout(this); }

// Reply and forward are off while an editor is open, as starting another would replace it. The
// delete parts are left alone and stay usable.
void ReadMessageWindow::RefreshButtons()
{
    bool editor = GetMessageEditorWindow() != nullptr;
    Disable(this, kReply, editor);
    Disable(this, kForward, editor);
}

// --- Openers the service channel and the macros reach.

void OpenPendingMessageWindow(int32_t messageIndex)
{
    // Copied before the shared record is cleared, and cleared before any window opens, so one
    // request opens at most one window.
    PendingMessageRequest pending = GetPendingMessageRequest();
    ClearPendingMessageRequest();
    // The window that asked must still be open, as it lends its size to the new one. If it has
    // closed, or the message is gone, the request is dropped.
    MessengerWindow* asker = pending.askedByReadWindow ? static_cast<MessengerWindow*>(GetReadMessageWindow())
                                                       : static_cast<MessengerWindow*>(GetMessageListWindow());
    if (asker == nullptr || MessageAt(messageIndex) == nullptr)
        return;
    if (pending.action == kReply || pending.action == kForward)
        new ComposeMessageWindow(asker, 5, 5, asker->m_width, asker->m_height, -1,
                                 pending.action == kReply ? messageIndex : -1,
                                 pending.action == kForward ? messageIndex : -1);
    else if (pending.action == kReadAction && !pending.askedByReadWindow)
        new ReadMessageWindow(asker, 0, 0, asker->m_width, asker->m_height, messageIndex);
}

// Asks for a fresh list in either case. A list window already open is restored if minimised and
// brought forward, so its selection and the windows that depend on it survive.
Gump* OpenMessengerWindow()
{
    QueueMessengerCommand(9, u"");
    if (MessageListWindow* open = GetMessageListWindow()) {
        if (open->m_minimised != 0)
            open->Restore();
        open->BringToFront(0);
        return open;
    }
    const RememberedLayout& l = GetRememberedLayout(RememberedWindow::MessageList);
    // An x of -1 marks a layout that was not remembered; all four values then fall back to
    // defaults together.
    bool remembered = l.x != -1;
    auto* window = new MessageListWindow(remembered ? l.x : 120, remembered ? l.y : 90, remembered ? l.width : 400,
                                         remembered ? l.height : 400);
    MinimiseRestoredGump(window, remembered && l.minimised != 0);
    // The default place (120, 90) and height 400 reach 10 pixels below a 480-line screen, where
    // the window's buttons were out of reach: it is moved up onto the screen.
    if (!remembered)
        ClampGumpToScreen(window);
    return window;
}

void OpenMessageListWindow() { OpenMessengerWindow(); }
