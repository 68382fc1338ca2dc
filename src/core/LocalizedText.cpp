/*
 * Holds the numbered messages of the client and fills in their arguments. Load reads a file and
 * hands its bytes to LoadBytes, which stores the texts as UTF-8 by number; GetLocalizedString
 * decodes one into a WString. FormatLocalizedArgs then splits a tab-separated argument text and
 * passes the parts to FormatLocalizedTokens, which rewrites that same WString, so the message must
 * be fetched before it is formatted. Failures of lookup and formatting show up as error text in
 * the output, not as return values.
 */
#include "core/LocalizedText.h"

#include "core/DataFiles.h"
#include "core/LittleEndian.h"
#include "core/Report.h"
#include "core/Utf16.h"
#include "core/WString.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr size_t kHeaderBytes = 6;
constexpr size_t kRecordHeaderBytes = 7;
// Longer texts keep this many bytes; the rest of the record is skipped.
constexpr size_t kMaxTextBytes = 4080;
// UTF-16 units of one decoded message, terminator included.
constexpr size_t kMaxMessageUnits = 8192;
constexpr int32_t kMaxArguments = 32;
constexpr int32_t kFirstMessage = 500000;
constexpr int32_t kLastMessage = 1999999;

// Messages whose arguments are shown as given even when they begin with "#".
constexpr int32_t kRawMessages[] = {1041473, 1041509, 1041601, 1043305, 1046414, 1050045, 1060802,
                                    1060804, 1060805, 1060806, 1061112, 1061639, 1062449, 1062452,
                                    1062453, 1062454, 1062481, 1062498, 1070722};

bool IsMessageNumber(int64_t number) { return number >= kFirstMessage && number <= kLastMessage; }

// Reads decimal digits at position i, moving i past them. Saturates instead of overflowing.
int64_t ReadDecimal(std::u16string_view text, size_t& i)
{
    int64_t value = 0;
    while (i < text.size() && IsWideDigit(text[i])) {
        // Digits past the limit are still consumed. INT32_MAX lies above kLastMessage, so a
        // saturated value fails the range check, and values that pass fit the later cast to
        // int32_t.
        value = std::min<int64_t>(value * 10 + (text[i] - u'0'), INT32_MAX);
        ++i;
    }
    return value;
}

std::u16string ErrorText(const char* prefix, int64_t offending, int32_t number)
{
    char text[96];
    std::snprintf(text, sizeof text, "%s%lld : %d", prefix, static_cast<long long>(offending), number);
    WString wide(text);
    return std::u16string(wide.View());
}

} // namespace

MegaCliloc& GetMegaCliloc()
{
    static MegaCliloc table;
    return table;
}

bool MegaCliloc::Load(std::string_view fileName)
{
    auto bytes = ReadDataFile(fileName);
    if (!bytes) {
        ReportError("Couldn't open file (%.*s)!", static_cast<int>(fileName.size()), fileName.data());
        return false;
    }
    LoadBytes(*bytes);
    return true;
}

// Adds to what the table holds, and a number already present takes the new text. This is what lets
// a second file be laid over the first.
void MegaCliloc::LoadBytes(std::span<const uint8_t> bytes)
{
    size_t at = kHeaderBytes;
    while (at + kRecordHeaderBytes <= bytes.size()) {
        const uint8_t* p = bytes.data() + at;
        int32_t number = static_cast<int32_t>(ReadLe32(p));
        // The record header is the number in 4 bytes, one byte not used here, then the text length
        // in 2 bytes.
        size_t length = ReadLe16(p + 5);
        at += kRecordHeaderBytes;
        // The loop condition keeps at within the buffer, so the subtraction cannot wrap. A record
        // cut off by the end of the file ends the loading, and the earlier ones stay.
        if (length > bytes.size() - at)
            break;
        const char* text = reinterpret_cast<const char*>(bytes.data() + at);
        m_texts[number].assign(text, std::min(length, kMaxTextBytes));
        // Moves by the full length, not the kept part: a text of 5000 bytes stores 4080 but the
        // next record starts after all 5000.
        at += length;
    }
}

// The result points into the table, so a later Clear or Load may remove or change it.
const std::string* MegaCliloc::Find(int32_t number) const
{
    auto it = m_texts.find(number);
    return it == m_texts.end() ? nullptr : &it->second;
}

void GetLocalizedString(WString& out, int32_t number, bool quiet)
{
    const std::string* text = GetMegaCliloc().Find(number);
    if (text == nullptr) {
        if (quiet) {
            out.AssignWide(u"");
        } else {
            out.AssignAscii("Error (MegaCliloc) : StringId Not Found : ");
            out.AppendInt(number);
        }
        return;
    }
    // A UTF-8 text never decodes to more units than it has bytes.
    std::vector<char16_t> wide(std::min(text->size() + 1, kMaxMessageUnits));
    Utf8ToWide(wide.data(), text->c_str(), wide.size());
    out.AssignWide(wide.data());
}

void FormatLocalizedArgs(WString& out, const char16_t* arguments, int32_t number, bool raw)
{
    // Without arguments the message stays as it is, placeholders included.
    if (arguments == nullptr || arguments[0] == 0)
        return;
    std::vector<std::u16string> parts;
    std::u16string_view rest(arguments);
    // An empty part between two tabs counts as an argument, but one after a last tab does not:
    // "a", tab gives one part. Parts beyond the 32nd are dropped.
    while (!rest.empty() && static_cast<int32_t>(parts.size()) < kMaxArguments) {
        size_t tab = rest.find(u'\t');
        parts.emplace_back(rest.substr(0, tab));
        rest = tab == std::u16string_view::npos ? std::u16string_view() : rest.substr(tab + 1);
    }
    // Collected only once parts is complete, since a growing vector may move its strings and leave
    // earlier pointers dangling.
    std::vector<const char16_t*> pointers;
    for (const std::u16string& part : parts)
        pointers.push_back(part.c_str());
    FormatLocalizedTokens(out, pointers.data(), static_cast<int32_t>(pointers.size()), number, raw);
}

// Copies the message and replaces each placeholder: "Hello ~1_NAME~!" with "Bob" becomes "Hello
// Bob!". Indexes start at 1, and text after the number up to the closing "~" is ignored. Inserted
// text is not searched for placeholders. Any error replaces the whole output.
void FormatLocalizedTokens(WString& out, const char16_t* const* arguments, int32_t count, int32_t number,
                           bool raw)
{
    if (std::find(std::begin(kRawMessages), std::end(kRawMessages), number) != std::end(kRawMessages))
        raw = true;
    // A copy, because out is overwritten at the end and on each error.
    const std::u16string message(out.View());
    std::u16string result;
    WString nested;
    for (size_t i = 0; i < message.size();) {
        char16_t c = message[i];
        // A "~" after a backslash is plain text; the backslash was already copied and stays in the
        // result.
        if (c != u'~' || (i > 0 && message[i - 1] == u'\\')) {
            result += c;
            ++i;
            continue;
        }
        ++i;
        const char16_t* value = nullptr;
        int64_t offending = 0;
        // "~#" names a message directly and uses no argument. An unknown number within the range
        // inserts the not-found text, as the lookup is not quiet.
        if (i < message.size() && message[i] == u'#') {
            ++i;
            int64_t nestedNumber = ReadDecimal(message, i);
            if (!IsMessageNumber(nestedNumber)) {
                out.AssignWide(ErrorText("Error (TID): Token Out of Range : ", nestedNumber, number).c_str());
                return;
            }
            GetLocalizedString(nested, static_cast<int32_t>(nestedNumber), false);
            value = nested.GetText();
            offending = nestedNumber;
        } else {
            int64_t index = ReadDecimal(message, i);
            // A "~" without digits reads as index 0 and is refused here as well.
            if (index < 1 || index > count) {
                out.AssignWide(ErrorText("Error (TID): Token Out of Range : ", index, number).c_str());
                return;
            }
            value = arguments[index - 1];
            offending = index;
            // An argument such as "#1011000" stands for that message; anything after its digits is
            // dropped. A "#" without digits reads as 0 and fails the range check.
            if (!raw && value != nullptr && value[0] == u'#') {
                std::u16string_view argument(value + 1);
                size_t at = 0;
                int64_t nestedNumber = ReadDecimal(argument, at);
                if (!IsMessageNumber(nestedNumber)) {
                    out.AssignWide(
                        ErrorText("Error (TID): Provided Token Out of Range : ", nestedNumber, number).c_str());
                    return;
                }
                GetLocalizedString(nested, static_cast<int32_t>(nestedNumber), false);
                value = nested.GetText();
            }
        }
        if (value == nullptr) {
            out.AssignWide(ErrorText("Error (TID): Null Token : ", offending, number).c_str());
            return;
        }
        // Must be appended before the next placeholder, which may reuse nested and change what
        // value points at.
        result += value;
        size_t close = message.find(u'~', i);
        // Without a closing "~" the rest of the message is dropped.
        i = close == std::u16string::npos ? message.size() : close + 1;
    }
    out.AssignWide(result.c_str());
}
