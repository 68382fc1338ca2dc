// The conference chat's packets: the server's events and lines, the client's lines and open
// request, the placeholders of the chat texts and the table of typed command words.
#include "services/Chat.h"

#include "core/Language.h"
#include "core/Options.h"
#include "core/StringTable.h"
#include "core/TranslationServer.h"
#include "core/WString.h"
#include "net/Dispatcher.h"
#include "net/GameConnection.h"
#include "net/Packet.h"
#include "net/PacketBuilders.h"
#include "services/ServiceSocket.h"

#include <algorithm>
#include <cstring>

namespace {

// What a buffer of 1,024 units holds: longer arguments and lines are cut.
constexpr size_t kChatArgumentUnits = 1023;

// The typed command words: chat text, command letter, in matching order.
constexpr std::pair<int32_t, char16_t> kCommandTable[] = {
    {65, u'b'}, {66, u'c'}, {67, u'd'}, {68, u'e'}, {69, u'f'}, {70, u'g'}, {71, u'h'}, {72, u'i'},
    {73, u'j'}, {74, u'k'}, {75, u'l'}, {76, u'm'}, {77, u'n'}, {78, u'o'}, {79, u'p'}, {80, u'q'},
    {81, u'r'}, {82, u's'}, {83, u't'}, {84, u'u'}, {85, u'v'}, {86, u'w'}, {87, u'x'}, {88, u'y'},
    {89, u'z'}, {92, u'z'}, {93, u'z'}, {90, u'A'},
};

// Folds just A to Z; other letters, accented ones among them, must match exactly.
char16_t AsciiLower(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; }

bool StartsWithIgnoringAsciiCase(std::u16string_view text, std::u16string_view word)
{
    if (word.size() > text.size())
        return false;
    // The length test above keeps text[i] inside the typed line.
    for (size_t i = 0; i < word.size(); ++i)
        if (AsciiLower(text[i]) != AsciiLower(word[i]))
            return false;
    return true;
}

// A text argument read to its 0 unit (or the packet's end) and cut to what the buffer holds.
std::u16string ReadArgument(PacketReader& r)
{
    std::u16string text = r.Utf16UpToNul();
    // Cutting after the read leaves the reader past the whole argument, so a long first argument
    // does not spill into the second.
    if (text.size() > kChatArgumentUnits)
        text.resize(kChatArgumentUnits);
    return text;
}

// Kind 5 selects the system colour for text and name alike; the two -1 mean that no part of the
// line is a name.
void AddSystemLine(ChatWindowGump* window, std::u16string_view text)
{
    window->AddMessage(text, 5, -1, -1, nullptr);
}

// A translated speaker line: value carries the event code and the kind.
void OnChatTranslated(void*, int32_t value, const char16_t* prefix, const char16_t* text)
{
    // The answer comes back through a callback, and the window may have been closed since the
    // request.
    ChatWindowGump* window = CurrentChatWindow();
    if (window == nullptr)
        return;
    int32_t start = -1, end = -1;
    // Undoes the packing of AddSpeakerLine: 628 is 39 * 16 + 4, so event 39 picks text 59 and kind
    // 4 picks the colours.
    std::u16string line = FormatChatText(ChatText(value / 16 + 20), prefix != nullptr ? prefix : u"",
                                         text != nullptr ? text : u"", &start, &end);
    window->AddMessage(line, value % 16, start, end, nullptr);
}

// The first argument is a kind digit followed by the name: "1Bob" gives kind 1 and name Bob. The
// reader's own name overrides the digit with kind 4. The line is shown here at once unless a
// translation was requested, in which case OnChatTranslated adds it.
void AddSpeakerLine(ChatWindowGump* window, int32_t code, const std::u16string& first, const std::u16string& second,
                    const char* language)
{
    int32_t kind = first.empty() ? 0 : static_cast<int32_t>(first[0]) - u'0';
    std::u16string name = first.empty() ? std::u16string() : first.substr(1);
    if (name == window->OwnName())
        kind = 4;
    if (TranslationServer::IsAutomatic() && TranslationServer::SetSourceLanguage(language)) {
        // The kind has to fit below 16 to survive the packing. One outside that range becomes 0,
        // which has the same default colours.
        const int32_t value = code * 16 + (kind >= 0 && kind < 16 ? kind : 0);
        if (TranslationServer::RequestTranslation(name.c_str(), second.c_str(), OnChatTranslated, nullptr, value) >= 0)
            return;
    }
    // Reached also when the request is refused (a negative result), so the line is not lost. It
    // keeps its language, which a later click on it needs for translating.
    int32_t start = -1, end = -1;
    std::u16string line = FormatChatText(ChatText(code + 20), name, second, &start, &end);
    window->AddMessage(line, kind, start, end, language);
}

void OpenNameDialog()
{
    const std::u16string_view label = ChatText(17);
    new ChatDialogGump(nullptr, -1, ChatText(16), label, nullptr);
}

// The argument is a status digit and the name, with the digits meaning the same as in
// ChatKindColours: 1 and 3 take the operator colour, 2 the muted one, the rest the plain name
// colour. The list is keyed by the bare name, as the removals by event 3 and 1007 expect.
void UpdateUser(ChatWindowGump* window, const std::u16string& argument)
{
    // substr(1) on an empty string would throw.
    if (argument.empty())
        return;
    const std::u16string name = argument.substr(1);
    int32_t colour = GetOption(ColorOpt::ChatColorName);
    if (argument[0] == u'1' || argument[0] == u'3')
        colour = GetOption(ColorOpt::ChatColorOpsName);
    else if (argument[0] == u'2')
        colour = GetOption(ColorOpt::ChatColorMutedName);
    window->users->UpdateLine(name.c_str(), colour, colour, -1, -1, nullptr);
}

void SetConferenceLabel(ChatWindowGump* window, std::u16string_view text)
{
    const int32_t colour = GetOption(ColorOpt::ChatColorMenuOption);
    window->conferenceLabel->ClearLines();
    AddTextLine(window->conferenceLabel, std::u16string(text).c_str(), colour, colour, -1, -1, nullptr);
}

} // namespace

// The view points into the string table's own text, so callers that keep it make a copy. A missing
// table or entry gives an empty view rather than a failure.
std::u16string_view ChatText(int32_t number)
{
    const StringTable* table = GetStringTable("chat", GetLanguageCode(), "chat", false, false, false);
    const WString* text = table != nullptr ? table->GetString(number) : nullptr;
    if (text == nullptr || text->GetText() == nullptr)
        return {};
    return std::u16string_view(text->GetText());
}

ChatColours ChatKindColours(int32_t kind)
{
    switch (kind) {
    case 1:
    case 3: return {GetOption(ColorOpt::ChatColorOpsText), GetOption(ColorOpt::ChatColorOpsName)};
    case 2: return {GetOption(ColorOpt::ChatColorMutedText), GetOption(ColorOpt::ChatColorMutedName)};
    case 4: return {GetOption(ColorOpt::ChatColorSelfText), GetOption(ColorOpt::ChatColorSelfName)};
    case 5: return {GetOption(ColorOpt::ChatColorSystemMessage), GetOption(ColorOpt::ChatColorSystemMessage)};
    default: return {GetOption(ColorOpt::ChatColorText), GetOption(ColorOpt::ChatColorName)};
    }
}

// Replaces %1 by first and a % before any other character by second. The name range covers the
// first %1 and its end is inclusive: "%1: %2" with Bob and hi gives "Bob: hi", start 0, end 2.
// Without a %1, or with an empty first, both stay -1.
std::u16string FormatChatText(std::u16string_view pattern, std::u16string_view first, std::u16string_view second,
                              int32_t* nameStart, int32_t* nameEnd)
{
    std::u16string out;
    int32_t start = -1, end = -1;
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != u'%') {
            out.push_back(pattern[i]);
            continue;
        }
        // A lone % at the end of the pattern is dropped.
        if (i + 1 >= pattern.size())
            break;
        if (pattern[++i] == u'1') {
            if (start < 0 && !first.empty()) {
                start = static_cast<int32_t>(out.size());
                end = start + static_cast<int32_t>(first.size()) - 1;
            }
            out += first;
        } else {
            out += second;
        }
    }
    if (nameStart != nullptr)
        *nameStart = start;
    if (nameEnd != nullptr)
        *nameEnd = end;
    return out;
}

// Returns the letter of the first table entry whose word begins the typed line, and what follows
// as the argument. No word boundary is asked for, so where one word begins another the table order
// decides.
ChatCommand ParseChatCommand(std::u16string_view typed)
{
    for (const auto& [number, letter] : kCommandTable) {
        const std::u16string_view text = ChatText(number);
        // The word is the text without its last character; an empty word would match anything.
        if (text.size() < 2)
            continue;
        const std::u16string_view word(text.data(), text.size() - 1);
        if (!StartsWithIgnoringAsciiCase(typed, word))
            continue;
        std::u16string_view rest = typed.substr(word.size());
        // One separating space goes; further ones belong to the argument.
        if (!rest.empty() && rest[0] == u' ')
            rest.remove_prefix(1);
        return {letter, std::u16string(rest)};
    }
    // No command word: the whole line goes out under the letter of ordinary speech.
    return {u'a', std::u16string(typed)};
}

void SendChatLine(char16_t letter, std::u16string_view text)
{
    if (GetMainConnection() == nullptr)
        return;
    SendPacket(BuildChatText(GetLanguageCode(), letter, text));
}

void SendChatOpen(std::u16string_view name)
{
    if (GetMainConnection() == nullptr)
        return;
    SendPacket(BuildChatOpen(name));
}

void SendChatOpen() { SendChatOpen(std::u16string_view()); }

// The packet holds a 16-bit event code, four language bytes and two texts. Events 1003 and 1005
// are handled before the window is looked up because they work without one; the others are dropped
// when no window is open.
void HandleChatMessage(std::span<const uint8_t> packet)
{
    PacketReader r(packet);
    const int32_t code = r.U16();
    if (!r.ok())
        return;
    // The language is read with bounds: a short packet leaves it empty.
    char language[5] = {};
    // Four bytes go into a zeroed buffer of five, so the language stays terminated.
    if (r.Remaining() >= 4)
        std::memcpy(language, r.Bytes(4).data(), 4);
    else
        r.Skip(r.Remaining());
    const std::u16string first = ReadArgument(r);
    const std::u16string second = ReadArgument(r);

    if (code == 1003) {
        OpenNameDialog();
        return;
    }
    if (code == 1005) {
        OpenChatWindow(first);
        return;
    }
    ChatWindowGump* window = CurrentChatWindow();
    if (window == nullptr)
        return;
    // Event codes map to chat texts at an offset of 20: event 3 shows text 23 and also takes the
    // user off the list. Codes 37 to 39 are left out because their first argument starts with a
    // kind digit.
    if ((code >= 1 && code <= 36) || code == 40 || code == 41) {
        AddSystemLine(window, FormatChatText(ChatText(code + 20), first, second));
        if (code == 3)
            window->users->RemoveLine(first.c_str());
        return;
    }
    switch (code) {
    case 39:
        // Lights the minimised picture once; the line itself is then added like the other speaker
        // lines.
        if (window->m_minimised != 0 && !window->IsAlerted())
            window->Alert();
        [[fallthrough]];
    case 37:
    case 38: AddSpeakerLine(window, code, first, second, language); return;
    case 1000: window->AddConference(first, !second.empty() && second[0] == u'1'); return;
    case 1001: window->RemoveConference(first); return;
    // The destructor clears the current window, so later events find none.
    case 1004: delete window; return;
    case 1006: UpdateUser(window, first); return;
    case 1007: window->users->RemoveLine(first.c_str()); return;
    // Returns the user list and the label to their state before a conference was joined.
    case 1008:
        window->users->ClearLines();
        SetConferenceLabel(window, ChatText(1));
        return;
    case 1009:
        SetConferenceLabel(window, first);
        AddSystemLine(window, FormatChatText(ChatText(95), first, u""));
        return;
    default: window->AddMessage(u"Error", 0, -1, -1, nullptr); return;
    }
}

void HandleChatText(std::span<const uint8_t> packet)
{
    ChatWindowGump* window = CurrentChatWindow();
    if (window == nullptr)
        return;
    PacketReader r(packet);
    // These four bytes are passed over unused. The kind after them goes on as sent, and an unknown
    // one gets the default colours.
    r.Skip(4);
    const int32_t kind = r.U16();
    if (!r.ok())
        return;
    const std::u16string text = ReadArgument(r);
    window->AddMessage(text, kind, -1, -1, nullptr);
}

void RegisterChatHandlers()
{
    SetPacketHandler(PacketId::ChatMessage, HandleChatMessage);
    SetPacketHandler(PacketId::ChatText, HandleChatText);
}
