/*
 * Collects typed characters into one line and keeps a mode that decides where Enter sends it: to a
 * pending prompt, the GM commands, the party commands or ordinary speech. OnKeyDown sees a key
 * first and can set a flag that makes OnChar drop the next character. After a change of text or
 * mode, UpdateSpeechLabel rebuilds the preview from both. The prompt handlers fill the Prompt
 * globals that AnswerPrompt reads when it replies. The speech counter is raised by AddSpeechCost,
 * lowered with time by DecaySpeechCounter and compared with the limit by IsSpeechAllowed.
 */
#include "ui/SpeechLine.h"

#include "core/CharacterData.h"
#include "core/Config.h"
#include "core/Language.h"
#include "core/Options.h"
#include "core/ProgramState.h"
#include "core/Session.h"
#include "core/Utf16.h"
#include "graphics/AsciiFonts.h"
#include "graphics/TextStyle.h"
#include "graphics/UnicodeFonts.h"
#include "net/Dispatcher.h"
#include "net/GameConnection.h"
#include "net/Packet.h"
#include "net/PacketBuilders.h"
#include "platform/Platform.h"
#include "ui/Gump.h"
#include "ui/GumpManager.h"
#include "ui/SpeechQueue.h"
#include "ui/WindowServices.h"
#include "world/Mobile.h"
#include "world/View.h"
#include "world/Walking.h"
#include "world/WorldLists.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

uint8_t PromptPending = 0;
uint8_t PromptIsUnicode = 0;
uint32_t PromptSerial = 0;
uint32_t PromptId = 0;
uint8_t GmChatSwitch = 0;
int32_t SpeechCounter = 0;
uint32_t SpeechReference = 0;

namespace {

// The owner is a function-local static, so it is built on the first call and does not depend on
// the order in which other globals are initialised.
std::unique_ptr<SpeechLine>& Line()
{
    static std::unique_ptr<SpeechLine> line;
    return line;
}

bool UnicodeSpeechOn() { return GetOption(AdvancedOpt::UnicodeSpeech); }

// Without a player the result is -1, which never equals kGameMasterBody, so the GM checks fail
// without a null test of their own.
int32_t PlayerBody() { return ThePlayer != nullptr ? ThePlayer->m_graphic : -1; }

// Characters of 0x80 and above are left out, not replaced, so the result can be shorter than the
// text.
std::string Narrow(std::u16string_view text)
{
    std::string out;
    for (char16_t c : text) {
        if (c < 0x80)
            out.push_back(static_cast<char>(c));
    }
    return out;
}

// Bytes 0-255 as they stand (an 8-bit line keeps its Latin-1 characters).
std::string Latin1(std::u16string_view text)
{
    std::string out;
    for (char16_t c : text)
        out.push_back(static_cast<char>(c & 0xFF));
    return out;
}

// The member number of a "t<n>" party line (1-10), or 0; digits is set to how many were read.
int32_t TellNumber(std::string_view line, size_t& digits)
{
    digits = 0;
    if (line.empty() || (line[0] != 't' && line[0] != 'T'))
        return 0;
    int32_t value = 0;
    size_t i = 1;
    // At most three digits are read: "t1234" gives 123 with digits 3. The range is not checked
    // here, so callers test the number before using it as a member.
    while (i < line.size() && line[i] >= '0' && line[i] <= '9' && i < 4)
        value = value * 10 + (line[i++] - '0');
    digits = i - 1;
    return digits > 0 ? value : 0;
}

// The message of a private party line: after the "t", the spaces right after it and the digits.
std::u16string TellMessage(std::u16string_view line, int32_t member)
{
    size_t i = 1;
    while (i < line.size() && line[i] == u' ')
        ++i;
    // The number takes two characters from 10 up, otherwise one: "t10hello" with member 10 leaves
    // "hello", and "t3 hi" with member 3 leaves " hi" with its space.
    i += member >= 10 ? 2 : 1;
    return i < line.size() ? std::u16string(line.substr(i)) : std::u16string();
}

// The line is shown through the local text output; nothing is sent.
void NoteToSelf(std::u16string_view text)
{
    std::string line = "Note to self: " + Latin1(text);
    GetTextOutput().SystemText(0, 3, line.c_str());
}

struct SlashCommand {
    int32_t type;
    const char* word;
};
// ParseSlashCommand acts on types 220 to 236 alone and stops at the -1 row. The rows "t1" to "t10"
// must keep consecutive types from 227, because the member index is computed from the type.
constexpr SlashCommand kSlashCommandTable[] = {
    {216, "con"}, {217, "sw"}, {218, "next"}, {219, "done"}, {238, "dis"}, {11, "where"},
    {201, "fullscreen"}, {199, "action"}, {202, "helpme"}, {203, "version"}, {220, "rem"}, {221, "add"},
    {222, "quit"}, {223, "accept"}, {224, "decline"}, {225, " "}, {226, "list"}, {227, "t1"}, {228, "t2"},
    {229, "t3"}, {230, "t4"}, {231, "t5"}, {232, "t6"}, {233, "t7"}, {234, "t8"}, {235, "t9"}, {236, "t10"},
    {245, "spawn_unload"}, {246, "spawn_load"}, {-1, nullptr},
};

} // namespace

SpeechLine* GetSpeechLine() { return Line().get(); }
void SetSpeechLine(SpeechLine* line) { Line().reset(line); }

// The counter is tested before a line's own length is added, so one line may pass the limit: at
// limit 100 and counter 99, a line of 128 still goes out and leaves 227, and the next has to wait
// for the decay.
bool IsSpeechAllowed() { return SpeechCounter < std::max<int32_t>(1, GetSpamLimit()); }
void AddSpeechCost(int32_t length)
{
    // The sum is made in 64 bits and capped, so a long run of speech cannot wrap the counter to a
    // negative value that would allow everything.
    int64_t counter = static_cast<int64_t>(SpeechCounter) + std::max<int32_t>(0, length);
    SpeechCounter = static_cast<int32_t>(std::min<int64_t>(counter, INT32_MAX));
}

void DecaySpeechCounter()
{
    uint32_t now = platform::GetTickCount();
    // The subtraction is done in 32-bit unsigned arithmetic before widening, so the elapsed time
    // stays right when the tick count wraps past zero.
    uint64_t elapsed = now - SpeechReference;
    // At limit 100, 76 ms give 7600 / 1000, which lowers the counter by 7; the fraction is
    // dropped.
    uint64_t decay = elapsed * static_cast<uint64_t>(std::max<int32_t>(1, GetSpamLimit())) / 1000u;
    int64_t counter = static_cast<int64_t>(SpeechCounter) - static_cast<int64_t>(std::min<uint64_t>(decay, INT32_MAX));
    SpeechCounter = counter < 0 ? 0 : static_cast<int32_t>(counter);
    SpeechReference = now;
}

// For " con abc" the word is "con" and the result 5, where "abc" begins. A NUL ends the word as a
// space does, and a source of spaces gives an empty word.
size_t NextLowerWord(std::string_view source, std::string& word)
{
    word.clear();
    size_t i = 0;
    while (i < source.size() && source[i] == ' ')
        ++i;
    while (i < source.size() && source[i] != ' ' && source[i] != '\0') {
        char c = source[i++];
        word.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
    }
    if (i < source.size())
        ++i;
    return i;
}

void SendHelpRequest() { SendPacket(BuildHelpRequest(0, "")); }

int32_t SpeechLine::OnKeyDown(uint32_t virtualKey, uint32_t keyFlags)
{
    uint8_t modifiers = platform::CurrentEventModifiers();
    // Alt with Tab or key 0x73 is handed back first, even while a line is being typed, so the
    // checks below cannot claim it.
    if ((modifiers & platform::kModifierAlt) != 0 && (virtualKey == 0x73 || virtualKey == platform::vk::Tab))
        return 0;
    // Past this point the line is empty, the player is in the world and no modal gump is open.
    // With text typed, the arrow and paging keys therefore do not walk, and Ctrl+Q cannot
    // overwrite the text.
    if (!IsInWorld() || ModalGump != nullptr || !m_text.empty())
        return 1;
    // Directions run clockwise from Up as 0 to Home as 7; -1 means the key is not a walk key.
    int32_t direction = -1;
    switch (virtualKey) {
    case platform::vk::Up: direction = 0; break;
    case platform::vk::Prior: direction = 1; break;
    case platform::vk::Right: direction = 2; break;
    case platform::vk::Next: direction = 3; break;
    case platform::vk::Down: direction = 4; break;
    case platform::vk::End: direction = 5; break;
    case platform::vk::Left: direction = 6; break;
    case platform::vk::Home: direction = 7; break;
    default: break;
    }
    if (direction >= 0) {
        PlayerWalkCommand(direction, static_cast<int32_t>(keyFlags));
        return 1;
    }
    if (virtualKey == 'Q' && (modifiers & platform::kModifierControl) != 0) {
        m_text = m_history;
        m_mode = m_historyMode;
        UpdateSpeechLabel();
        // The same key press also produces a character message, which would otherwise be handled
        // as typing on top of the recalled line.
        m_swallowNext = true;
        return 1;
    }
    return virtualKey == 'Q' || virtualKey == 'V' ? 1 : 0;
}

void SpeechLine::SetMode(int32_t mode)
{
    m_mode = mode;
    UpdateSpeechLabel();
}

// Measures the text without the mode's prefix or the caret. The test is strict: 599 pixels fit,
// 600 do not.
bool SpeechLine::FitsWidth(std::u16string_view text) const
{
    int32_t width = 0, height = 0, baseline = 0;
    std::u16string copy(text);
    if (UnicodeSpeechOn()) {
        GetUnicodeTextExtent(copy.c_str(), &width, &height, &baseline);
    } else {
        std::string bytes = Latin1(copy);
        GetAsciiTextExtent(3, bytes.c_str(), &width, &height, &baseline);
    }
    return width < kSpeechLineWidth;
}

// A character that breaks a limit is ignored silently and the line stays as it was. needGlyph is
// false for spaces and some of the prefix characters, which are accepted without a glyph in the
// font.
void SpeechLine::Append(char16_t character, bool needGlyph)
{
    int32_t limit = m_mode == 11 ? kPartyLineMax : kSpeechLineMax;
    if (static_cast<int32_t>(m_text.size()) >= limit)
        return;
    // 8-bit sending keeps the low byte alone, so U+0141 would go out as "A" (0x41) if it were let
    // in here.
    if (!UnicodeSpeechOn() && character > 0xFF)
        return;
    if (needGlyph) {
        bool glyph = UnicodeSpeechOn() ? HasUnicodeGlyph(character) : HasAsciiGlyph(3, character);
        if (!glyph)
            return;
    }
    // The candidate line is measured before it replaces m_text, so a rejected character needs no
    // undoing.
    std::u16string next = m_text + character;
    if (!FitsWidth(next))
        return;
    m_text = std::move(next);
    UpdateSpeechLabel();
}

void SpeechLine::AddChar(char16_t character) { Append(character, true); }

void SpeechLine::OnChar(char16_t character)
{
    if (!IsInWorld())
        return;
    if (m_swallowNext) {
        m_swallowNext = false;
        return;
    }
    bool empty = m_text.empty();
    switch (character) {
    case 8:
        if (!empty) {
            m_text.pop_back();
            // Deleting the last character ends modes such as yell or emote, but party, guild,
            // alliance and GM chat stay chosen for retyping.
            if (m_text.empty() && m_mode != 11 && m_mode != 13 && m_mode != 14 && m_mode != 15)
                m_mode = 0;
        } else if (m_mode == 11 || m_mode == 13 || m_mode == 14) {
            // With nothing left to delete, one more backspace leaves party, guild or alliance
            // mode.
            m_mode = 0;
        }
        UpdateSpeechLabel();
        return;
    case 10:
    case 13: Enter(); return;
    case u' ':
        // A single prefix character followed by a space is turned into a mode: "!" and a space
        // clear the line and set mode 9. This works from other modes too, so "'" and a space take
        // an empty party line back to plain speech. Any other first character leaves mode at -1
        // and the space is typed as text.
        if (m_text.size() == 1) {
            int32_t mode = -1;
            switch (m_text[0]) {
            case u'!': mode = 9; break;
            case u'\'': mode = 0; break;
            case u':': mode = 2; break;
            case u';': mode = 8; break;
            case u'\\': mode = 13; break;
            case u'|': mode = 14; break;
            case u'[': mode = GmChatSwitch != 0 ? 15 : -1; break;
            default: break;
            }
            if (mode >= 0) {
                m_text.clear();
                SetMode(mode);
                return;
            }
        }
        Append(character, false);
        return;
    case u'/':
        if (empty)
            SetMode(11);
        else
            Append(character, false);
        return;
    case u'.':
    case u'=':
        // For any other body "." and "=" are ordinary text, so a normal player can start a line
        // with them.
        if (empty && PlayerBody() == kGameMasterBody)
            SetMode(5);
        else
            Append(character, false);
        return;
    case u'\\':
        if (empty && !GetOption(BoolOpt::IgnoreGuildChat))
            SetMode(13);
        else
            AddChar(character);
        return;
    case u'|':
        if (empty && !GetOption(BoolOpt::IgnoreAllianceChat))
            SetMode(14);
        else
            AddChar(character);
        return;
    case u'[':
        if (empty && GmChatSwitch != 0)
            SetMode(15);
        else
            AddChar(character);
        return;
    default: AddChar(character); return;
    }
}

void SpeechLine::Enter()
{
    // Enter on an empty line just resets the mode: a pending prompt stays unanswered and the
    // recall history is kept.
    if (m_text.empty()) {
        SetMode(0);
        return;
    }
    // Saved before the line is dispatched and cleared, so Ctrl+Q can also bring back a prompt
    // answer or a command.
    m_history = m_text;
    m_historyMode = m_mode;
    // A pending prompt takes the line whatever its mode; AnswerPrompt clears the text and mode
    // itself.
    if (PromptPending != 0) {
        AnswerPrompt(1, m_text);
        return;
    }
    if (m_mode == 5) {
        if (PlayerBody() == kGameMasterBody && !RunGmLineCommand()) {
            // An unknown GM command goes out as speech. The character that opened mode 5 was never
            // stored in m_text, so "=" is put in front again.
            std::u16string line = u"=" + m_text;
            if (UnicodeSpeechOn())
                SendUnicodeSpeech(line, 0);
            else
                SendSpeechThrottled(Latin1(line), 0);
        }
    } else if (m_mode == 11) {
        ParseSlashCommand();
    } else if (UnicodeSpeechOn()) {
        SendUnicodeSpeech(m_text, m_mode);
    } else {
        SendSpeechThrottled(Latin1(m_text), m_mode);
    }
    m_text.clear();
    SetMode(0);
}

// Enter passes m_text itself as the view, so the reply has to be built before m_text is cleared
// below.
void SpeechLine::AnswerPrompt(int32_t replyType, std::u16string_view text)
{
    const char* language = GetLanguageCode();
    if (PromptIsUnicode != 0) {
        SendPacket(BuildUnicodePromptReply(PromptSerial, PromptId, static_cast<uint32_t>(replyType),
                                           language != nullptr ? language : "enu", text));
        PromptIsUnicode = 0;
    } else {
        // An 8-bit prompt cannot carry characters of 128 and above: they are dropped.
        SendPacket(BuildPromptReply(PromptSerial, PromptId, static_cast<uint32_t>(replyType), Narrow(text)));
    }
    PromptPending = 0;
    m_text.clear();
    SetMode(0);
}

namespace {

// Serial and id come first in both prompts; the type and the text after them are the server's
// own and not shown.
bool TakePrompt(std::span<const uint8_t> packet)
{
    PacketReader r(packet);
    const uint32_t serial = r.U32();
    const uint32_t id = r.U32();
    // Both values are read before any global changes, so a packet too short for them leaves an
    // earlier prompt intact.
    if (!r.ok())
        return false;
    PromptSerial = serial;
    PromptId = id;
    PromptPending = 1;
    return true;
}

} // namespace

void HandleTextPrompt(std::span<const uint8_t> packet) { TakePrompt(packet); }

void HandleUnicodePrompt(std::span<const uint8_t> packet)
{
    if (TakePrompt(packet))
        PromptIsUnicode = 1;
}

void RegisterPromptHandlers()
{
    SetPacketHandler(PacketId::TextPrompt, HandleTextPrompt);
    SetPacketHandler(PacketId::UnicodePrompt, HandleUnicodePrompt);
}

void SpeechLine::SendSpeechLine(int32_t replyKind, const char* text)
{
    AnswerPrompt(replyKind, WidenBytes(text != nullptr ? std::string_view(text) : std::string_view()));
}

// Replaces whatever was typed and cuts the text to 116 characters. Dropping the swallow flag lets
// the next typed character count.
void SpeechLine::SetPartyLine(std::u16string_view text)
{
    m_text = std::u16string(text.substr(0, kPartyLineMax));
    m_mode = 11;
    m_swallowNext = false;
    UpdateSpeechLabel();
}

void SpeechLine::ParseSlashCommand()
{
    std::string line = Narrow(m_text);
    std::string word;
    NextLowerWord(line, word);
    size_t digits = 0;
    int32_t tell = TellNumber(line, digits);
    // With one digit the word is rewritten, so "t3hello", read as a single word, still finds the
    // "t3" row.
    if (tell >= 1 && tell <= 9) {
        word.assign(1, 't');
        word += std::to_string(tell);
    }
    PartyMemberTable& party = GetPartyMemberTable();
    const uint32_t player = ThePlayer != nullptr ? ThePlayer->Serial() : 0;
    // A missing player gives serial 0, which is ruled out first so that it cannot match an empty
    // slot of the table.
    const bool member = player != 0 && party.Contains(player);
    bool matched = false;
    for (const SlashCommand* row = kSlashCommandTable; row->type != -1; ++row) {
        // Words of the table outside 220 to 236 count as unmatched here: "where" typed on a party
        // line is sent to the party as chat.
        if (word != row->word || row->type < 220 || row->type > 236)
            continue;
        matched = true;
        switch (row->type) {
        case 220:
            if (member)
                SendPartyRemoveMember(0);
            else
                GetTextOutput().SystemText(0, 3, "You are not in a party.");
            break;
        case 221:
            if (!IsTargetCursorUp())
                SendPartyAddMember(0);
            break;
        // Leaving sends the player's own serial, while "rem" above sends 0.
        case 222: SendPartyRemoveMember(player); break;
        case 223:
            if (party.invitationPending != 0)
                SendPartyAccept();
            else
                GetTextOutput().SystemText(0, 3, member ? "You have already joined the party."
                                                        : "No one has invited you to be in a party.");
            // The invitation is used up by the answer, so a second "accept" or "decline" gets the
            // message instead of another packet.
            party.invitationPending = 0;
            break;
        case 224:
            if (party.invitationPending != 0)
                SendPartyDecline();
            else
                GetTextOutput().SystemText(0, 3, member ? "Too late to decline, you are already in the party. Try /quit."
                                                        : "No one has invited you to be in a party.");
            party.invitationPending = 0;
            break;
        case 225:
        // These rows do nothing but still count as matched, which keeps "list" from being sent as
        // party chat.
        case 226: break;
        default: {
            // "t3" has type 229, so k is 2: slot 2 of the table, and the number 3 to strip from
            // the message.
            const int32_t k = row->type - 227;
            const std::u16string message = TellMessage(m_text, k + 1);
            const uint32_t target = party.members[k].serial;
            // A member writing to someone else sends a private message, or nothing when the slot
            // is empty. Outside a party, or when the slot is the player's own, the text becomes a
            // note to self.
            if (member && target != player) {
                if (target != 0)
                    SendPartyPrivateMessage(message, target);
            } else {
                NoteToSelf(message);
            }
            break;
        }
        }
    }
    if (matched)
        return;
    // No command matched, so the whole line, first word included, is the message.
    if (member)
        SendPartyMessage(m_text);
    else
        NoteToSelf(m_text);
}

// Enter calls this before sending: true means the line has been dealt with, false makes it go out
// as speech. The first word picks the command in any letter case; "next" and "con" also pass on
// the rest, so "con abc" hands over "abc".
bool SpeechLine::RunGmLineCommand()
{
    std::string line = Narrow(m_text);
    std::string word;
    size_t restAt = NextLowerWord(line, word);
    std::string rest = line.substr(std::min(restAt, line.size()));
    if (word == "next") {
        SendPacket(BuildTextCommand(218, rest));
        return true;
    }
    if (word == "con") {
        GetSessionActions().ConnectToShard(rest);
        return true;
    }
    if (word == "dis") {
        GetSessionActions().DropShard();
        return true;
    }
    if (word == "sw") {
        GetSessionActions().SwitchShard();
        return true;
    }
    return false;
}

void SpeechLine::UpdateSpeechLabel()
{
    const SpeechStyle& style = GetSpeechStyle();
    uint16_t hue = style.currentSpeechHue;
    uint16_t font = style.speechFont;
    std::u16string prefix;
    std::u16string body = m_text;
    // A mode without a case, such as 0, keeps the speech hue and font and shows no prefix.
    switch (m_mode) {
    case 2:
        prefix = u"Emote: ";
        hue = style.currentEmoteHue;
        font = style.emoteFont;
        break;
    case 5: prefix = u"C: "; hue = 995; break;
    case 8: prefix = u"Whisper: "; break;
    case 9: prefix = u"Yell: "; break;
    case 11: {
        hue = 1153;
        size_t digits = 0;
        int32_t tell = TellNumber(Narrow(m_text), digits);
        // The range test guards the table index, so "t11" is previewed as a plain party line.
        if (tell >= 1 && tell <= 10) {
            const PartyMember& member = GetPartyMemberTable().members[tell - 1];
            // The length is bounded to 30 because a name that fills its field may have no
            // terminating zero.
            prefix = u"Tell [" + WidenBytes(std::string(member.name, strnlen(member.name, 30))) + u"]: ";
            body = TellMessage(m_text, tell);
        } else {
            prefix = u"Party: ";
        }
        break;
    }
    case 13: prefix = u"Guild: "; hue = static_cast<uint16_t>(GetOption(ColorOpt::GuildChatColor)); break;
    case 14: prefix = u"Alliance: "; hue = static_cast<uint16_t>(GetOption(ColorOpt::AllianceChatColor)); break;
    case 15: prefix = u"GM: "; hue = 34; break;
    default: break;
    }
    m_label = prefix + body;
    // The caret appears while no gump has the keyboard focus. It goes into the label alone, never
    // into the text that is sent.
    if (GetKeyboardFocusGump() == nullptr)
        m_label += u'_';
    GetTextOutput().SpeechLabel(m_label, UnicodeSpeechOn(), hue, font);
}
