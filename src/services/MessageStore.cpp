// The message and address stores and their text formats.
#include "services/MessageStore.h"

#include "core/Utf16.h"
#include "html/Html.h"
#include "services/MessengerLinks.h"

#include <algorithm>
#include <ctime>
#include <memory>
#include <vector>

namespace {

using Lock = std::lock_guard<std::recursive_mutex>;

// Built on first use. The records sit behind unique_ptr, so a pointer from MessageAt survives
// insertions and removals of other records, which move only the owning pointers. Takes no lock
// itself; callers hold MessengerLock.
std::vector<std::unique_ptr<MessageRecord>>& Messages()
{
    static std::vector<std::unique_ptr<MessageRecord>> messages;
    return messages;
}

// Held the same way as the messages: an AddressEntry keeps its place in memory until it is erased
// itself.
std::vector<std::unique_ptr<AddressEntry>>& Addresses()
{
    static std::vector<std::unique_ptr<AddressEntry>> addresses;
    return addresses;
}

// Folds A to Z only ('A' is 65 and becomes 97); accented letters compare as they are.
char16_t Lower(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; }

bool StartsWithNoCase(std::u16string_view text, std::u16string_view prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (Lower(text[i]) != Lower(prefix[i]))
            return false;
    return true;
}

// A decimal number at the start: each '-' flips the sign, '+' is skipped, reading stops at the
// first other character. Saturates instead of overflowing.
int32_t LeadingNumber(std::u16string_view text)
{
    size_t i = 0;
    bool negative = false;
    for (; i < text.size() && (text[i] == u'-' || text[i] == u'+'); ++i)
        if (text[i] == u'-')
            negative = !negative;
    // Sixty-four bits leave room for INT32_MAX times 10 plus 9, so each step can be clamped after
    // the arithmetic.
    int64_t value = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i)
        value = std::min<int64_t>(value * 10 + (text[i] - u'0'), INT32_MAX);
    return static_cast<int32_t>(negative ? -value : value);
}

// The line at the start of text (without its end) and the text after its CR, LF or CR LF.
std::u16string_view TakeLine(std::u16string_view& text)
{
    size_t end = 0;
    while (end < text.size() && text[end] != u'\r' && text[end] != u'\n')
        ++end;
    std::u16string_view line = text.substr(0, end);
    // CR is tried before LF, so CR LF goes as one line end, while LF CR leaves the CR behind as an
    // empty line. At least one unit is consumed unless text is empty, which lets the loops that
    // call this finish.
    if (end < text.size() && text[end] == u'\r')
        ++end;
    if (end < text.size() && text[end] == u'\n')
        ++end;
    text.remove_prefix(end);
    return line;
}

std::u16string Delimited(std::u16string_view line, char16_t opening)
{
    // The extractor takes a terminated string, which a view does not promise, hence the copy. The
    // buffer has one unit more than the field limit for the terminator. Callers choose the part by
    // its opening character: '<' the address, '"' the name, '(' the description.
    std::u16string copy(line);
    char16_t out[kMessengerFieldLimit + 1] = {};
    ExtractDelimited(out, copy.c_str(), opening, kMessengerFieldLimit + 1);
    return CleanHeaderField(out);
}

// The stored date text and timestamp of a mail date; a date the parser refuses is "?" at time 0.
void ApplyDate(MessageRecord& record, std::u16string_view date)
{
    std::string narrow;
    for (char16_t c : date)
        narrow.push_back(static_cast<char>(c & 0xFF));
    std::tm t{};
    if (ParseMailDate(&t, narrow.c_str()) != 0) {
        record.dateText.assign(1, u'?');
        record.timestamp = 0;
        return;
    }
    // tm_year counts from 1900 and tm_mon from 0: March 7, 2005 has 105 and 2, which gives 105 %
    // 100 = 5 and the text "3/7/05". Adding 100 before the second remainder keeps years before
    // 1900 from going negative.
    int32_t year = ((t.tm_year % 100) + 100) % 100;
    std::string text = std::to_string(t.tm_mon + 1) + "/" + std::to_string(t.tm_mday) + "/" + (year < 10 ? "0" : "") +
                       std::to_string(year);
    record.dateText = WidenBytes(text);
    // Widened before the multiplications, because 105 years of 365 days are already more than 3.3
    // billion seconds, too many for 32 bits.
    record.timestamp = ((int64_t{t.tm_year} * 365 + t.tm_yday) * 24 + t.tm_hour) * 3600 + int64_t{t.tm_min} * 60 +
                       t.tm_sec;
}

// Places the record before the first one that sorts after it, so the store stays ordered without a
// separate sort. Records with equal name and time stay in order of arrival. GroupMessages depends
// on this order, since it compares neighbours only.
void InsertMessage(std::unique_ptr<MessageRecord> record)
{
    Lock lock(MessengerLock());
    auto& messages = Messages();
    auto at = std::find_if(messages.begin(), messages.end(), [&](const std::unique_ptr<MessageRecord>& m) {
        return m->recipientName > record->recipientName ||
               (m->recipientName == record->recipientName && m->timestamp > record->timestamp);
    });
    messages.insert(at, std::move(record));
}

// Fixed entries first; then by name, then by description.
bool AddressBefore(const AddressEntry& a, const AddressEntry& b)
{
    // The flag is 0 or 1, so the greater value goes first. Two equal entries give false either way
    // round, as a strict ordering must.
    if (a.fixed != b.fixed)
        return a.fixed > b.fixed;
    if (a.name != b.name)
        return a.name < b.name;
    return a.description < b.description;
}

// ParseMessageEntry compares the start of the From line with this text exactly, including case.
constexpr std::u16string_view kNoticeSender = u"\"0\"<0@0>(0)";

} // namespace

// Recursive because operations call each other while holding it: AttachMessageBody, for example,
// calls FindMessageById and MessageAt under its own lock.
std::recursive_mutex& MessengerLock()
{
    static std::recursive_mutex lock;
    return lock;
}

std::u16string CleanHeaderField(std::u16string_view text)
{
    std::u16string out;
    for (char16_t c : text) {
        if (c == u'\r' || c == u'\n' || c == 0)
            continue;
        // Tested after the skip, so removed characters do not use up the limit.
        if (out.size() == kMessengerFieldLimit)
            break;
        out.push_back(c);
    }
    return out;
}

void ResetMessageStore()
{
    // In state 3 the list panel's Redraw shows "Processing..." instead of rows.
    SetMessengerListState(3);
    Lock lock(MessengerLock());
    Messages().clear();
}

// Unlike ResetMessageStore, leaves the list state alone.
void FreeMessageStore()
{
    Lock lock(MessengerLock());
    Messages().clear();
}

int32_t MessageCount()
{
    Lock lock(MessengerLock());
    return static_cast<int32_t>(Messages().size());
}

// Index -1 gives null, so the result of FindMessageById can be passed straight in.
MessageRecord* MessageAt(int32_t index)
{
    Lock lock(MessengerLock());
    auto& messages = Messages();
    return index >= 0 && static_cast<size_t>(index) < messages.size() ? messages[static_cast<size_t>(index)].get()
                                                                       : nullptr;
}

int32_t FindMessageById(int32_t id)
{
    Lock lock(MessengerLock());
    auto& messages = Messages();
    for (size_t i = 0; i < messages.size(); ++i)
        if (messages[i]->id == id)
            return static_cast<int32_t>(i);
    return -1;
}

std::u16string_view ParseMessageEntry(std::u16string_view text, int32_t id, bool* newAddress)
{
    if (MessageCount() >= kMessengerStoreLimit)
        return {};
    auto record = std::make_unique<MessageRecord>();
    record->id = id;
    bool notice = false;
    std::u16string_view date;
    // A header line starts with a letter and reads as 0, so the loop stops at the next line that
    // begins with a positive number, which is the next entry's id. Lines with an unknown header
    // are consumed and ignored; a repeated header overwrites the earlier value.
    while (!text.empty() && LeadingNumber(text) <= 0) {
        std::u16string_view line = TakeLine(text);
        if (StartsWithNoCase(line, u"To: ")) {
            std::u16string_view rest = line.substr(4);
            record->recipientAddress = Delimited(rest, u'<');
            record->recipientName = Delimited(rest, u'"');
        } else if (StartsWithNoCase(line, u"From: ")) {
            std::u16string_view rest = line.substr(6);
            record->senderAddress = Delimited(rest, u'<');
            record->senderName = Delimited(rest, u'"');
            notice = rest.substr(0, kNoticeSender.size()) == kNoticeSender;
        } else if (StartsWithNoCase(line, u"Date: ")) {
            date = line.substr(6);
        } else if (StartsWithNoCase(line, u"Subject: ")) {
            record->subject = CleanHeaderField(line.substr(9));
        } else if (StartsWithNoCase(line, u"Read: ")) {
            // The one digit after the prefix: '0' gives 0, '1' gives 1. A line with nothing after
            // the prefix counts as unread.
            record->read = line.size() > 6 ? line[6] - u'0' : 0;
        }
    }
    // Both the sender and the subject must match. The record is then dropped without being stored,
    // and text already stands at the next entry.
    if (notice && StartsWithNoCase(record->subject, u"NEW_ADDRESS")) {
        QueueMessengerCommand(8, WidenBytes(std::to_string(id)));
        if (newAddress != nullptr)
            *newAddress = true;
        return text;
    }
    ApplyDate(*record, date.substr(0, kMessengerFieldLimit));
    InsertMessage(std::move(record));
    return text;
}

void ParseMessageList(std::u16string_view text)
{
    bool newAddress = false;
    while (!text.empty()) {
        // The id is read before its line is removed. A line without a positive number is skipped,
        // and a last line without LF ends the parsing.
        int32_t id = LeadingNumber(text);
        size_t lf = text.find(u'\n');
        if (lf == std::u16string_view::npos)
            break;
        text.remove_prefix(lf + 1);
        if (id > 0)
            text = ParseMessageEntry(text, id, &newAddress);
    }
    // The flag is only ever set inside the loop, so three notices in one list still lead to a
    // single address-list request.
    if (newAddress)
        QueueMessengerCommand(2, u"");
    RedrawMessagePanels();
}

int32_t AttachMessageBody(std::u16string_view text)
{
    int32_t index = -1;
    {
        // The block ends the lock before the command for a "DEAD" answer is queued below.
        Lock lock(MessengerLock());
        index = FindMessageById(LeadingNumber(text));
        if (index < 0)
            return -1;
        size_t crlf = text.find(u"\r\n");
        // The view starts at the CR LF that ends the id line, so a blank line directly after it is
        // found too: "12", CR LF, CR LF, "Hello" gives the body "Hello". With no blank line the
        // body is empty but still counts as loaded.
        std::u16string_view from = crlf == std::u16string_view::npos ? std::u16string_view() : text.substr(crlf);
        if (from.substr(0, 8) != u"\r\nDEAD\r\n") {
            size_t blank = from.find(u"\r\n\r\n");
            std::u16string body(blank == std::u16string_view::npos ? std::u16string_view() : from.substr(blank + 4));
            // Cuts the closing line with a single dot: "Hi", CR LF, ".", CR LF is 7 units and
            // becomes the 2 of "Hi".
            if (body.size() >= 5 && body.compare(body.size() - 5, 5, u"\r\n.\r\n") == 0)
                body.resize(body.size() - 5);
            MessageRecord* record = MessageAt(index);
            record->body = std::move(body);
            record->bodyLoaded = 1;
            return index;
        }
    }
    QueueMessengerCommand(9, u"");
    return -1;
}

// Later messages move down by one index, and a pointer to the removed record becomes invalid.
void RemoveMessage(int32_t index)
{
    Lock lock(MessengerLock());
    auto& messages = Messages();
    if (index >= 0 && static_cast<size_t>(index) < messages.size())
        messages.erase(messages.begin() + index);
}

int32_t CountUnreadMessages()
{
    Lock lock(MessengerLock());
    return static_cast<int32_t>(std::count_if(Messages().begin(), Messages().end(),
                                               [](const std::unique_ptr<MessageRecord>& m) { return m->read == 0; }));
}

bool MarkMessageRead(int32_t id)
{
    {
        Lock lock(MessengerLock());
        MessageRecord* record = MessageAt(FindMessageById(id));
        if (record == nullptr)
            return false;
        record->read = 1;
    }
    // For id 12 the text is "12 1". It is queued after the lock is released, and also when the
    // message was already read.
    QueueMessengerCommand(14, WidenBytes(std::to_string(id) + " 1"));
    RefreshMessengerGumps();
    return true;
}

void ResetAddressStore()
{
    Lock lock(MessengerLock());
    Addresses().clear();
}

void FreeAddressStore() { ResetAddressStore(); }

int32_t AddressCount()
{
    Lock lock(MessengerLock());
    return static_cast<int32_t>(Addresses().size());
}

AddressEntry* AddressAt(int32_t index)
{
    Lock lock(MessengerLock());
    auto& addresses = Addresses();
    return index >= 0 && static_cast<size_t>(index) < addresses.size() ? addresses[static_cast<size_t>(index)].get()
                                                                         : nullptr;
}

// Compares exactly, including case. With a null name the address alone decides.
int32_t FindAddress(std::u16string_view address, const std::u16string* name)
{
    Lock lock(MessengerLock());
    auto& addresses = Addresses();
    for (size_t i = 0; i < addresses.size(); ++i)
        if (addresses[i]->address == address && (name == nullptr || addresses[i]->name == *name))
            return static_cast<int32_t>(i);
    return -1;
}

void AddAddressEntry(std::u16string_view line)
{
    if (AddressCount() >= kMessengerStoreLimit)
        return;
    auto entry = std::make_unique<AddressEntry>();
    entry->address = Delimited(line, u'<');
    entry->name = Delimited(line, u'"');
    entry->description = Delimited(line, u'(');
    // These are control characters, not digits: '1' has code 49 and leaves the entry an ordinary
    // one.
    entry->fixed = !entry->description.empty() && entry->description[0] >= 1 && entry->description[0] <= 5;
    Lock lock(MessengerLock());
    auto& addresses = Addresses();
    // The new entry goes before the first that sorts after it, so a duplicate is kept and lands
    // behind its equal.
    auto at = std::find_if(addresses.begin(), addresses.end(),
                           [&](const std::unique_ptr<AddressEntry>& a) { return AddressBefore(*entry, *a); });
    addresses.insert(at, std::move(entry));
}

void ParseAddressList(std::u16string_view text)
{
    while (!text.empty()) {
        std::u16string_view line = TakeLine(text);
        if (!line.empty() && line[0] == u'.')
            break;
        // A blank line names nobody; it is not an entry.
        if (!line.empty())
            AddAddressEntry(line);
    }
    RedrawAddressPanels();
}

// Changes the local store only: no command is queued and no panel is redrawn here.
void RemoveAddress(int32_t index)
{
    Lock lock(MessengerLock());
    auto& addresses = Addresses();
    if (index >= 0 && static_cast<size_t>(index) < addresses.size())
        addresses.erase(addresses.begin() + index);
}

// The same layout that AddAddressEntry reads. AddressListGump also stores this text as its
// selection and compares it with each entry, so every field that identifies an entry has to appear
// in it.
std::u16string FormatAddressEntry(const AddressEntry& entry)
{
    return u"<" + entry.address + u"> \"" + entry.name + u"\" (" + entry.description + u")";
}

std::u16string AddressDisplayText(const AddressEntry& entry)
{
    // A fixed entry's description begins with a control character, so it is left out of the
    // display.
    if (entry.description.empty() || entry.fixed)
        return entry.name;
    return entry.name + u" (" + entry.description + u")";
}
