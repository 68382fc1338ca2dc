/*
 * Sends speech as Unicode packets, adding keyword ids when the text matches the keyword table, and
 * holds lines back while the speech allowance is used up. SendUnicodeSpeech and
 * SendSpeechThrottled are the throttled entries: they send and charge the counter, or report and
 * queue. FlushSpeechQueue later feeds queued lines through the same two functions, oldest first.
 * 8-bit text is widened and then takes the Unicode path. SendUnicodeSpeechPacket and
 * SendSpeechAscii neither test nor charge the allowance, so that is left to their callers.
 */
#include "ui/SpeechQueue.h"

#include "core/CharacterData.h"
#include "core/Config.h"
#include "core/Language.h"
#include "core/SpeechKeywords.h"
#include "net/GameConnection.h"
#include "ui/SpeechLine.h"
#include "ui/WindowServices.h"

#include <algorithm>
#include <cctype>
#include <deque>

namespace {

// The unicode flag says which of the two strings holds the line; the other stays empty.
struct SpeechQueueEntry {
    bool unicode = false;
    std::u16string wide;
    std::string narrow;
    int32_t type = 0;
    size_t Length() const { return unicode ? wide.size() : narrow.size(); }
};

std::deque<SpeechQueueEntry>& Queue()
{
    static std::deque<SpeechQueueEntry> queue;
    return queue;
}

int32_t SpamLimitAtLeastOne() { return std::max<int32_t>(1, GetSpamLimit()); }

std::u16string_view UpToNul(std::u16string_view text)
{
    size_t end = text.find(u'\0');
    return end == std::u16string_view::npos ? text : text.substr(0, end);
}

// The text is cut at the first NUL before trimming, so spaces in front of that NUL go too. A text
// of nothing but spaces becomes empty.
std::u16string_view TrimTrailingSpaces(std::u16string_view text)
{
    text = UpToNul(text);
    while (!text.empty() && text.back() == u' ')
        text.remove_suffix(1);
    return text;
}

std::u16string Widen(std::string_view text)
{
    std::u16string wide;
    wide.reserve(text.size());
    for (char c : text) {
        if (c == '\0')
            break;
        // The step through uint8_t keeps a byte such as 0xE9 at U+00E9; where char is signed, a
        // direct cast would give 0xFFE9.
        wide.push_back(static_cast<char16_t>(static_cast<uint8_t>(c)));
    }
    return wide;
}

std::string LanguageCode()
{
    const char* code = GetLanguageCode();
    return code != nullptr && code[0] != '\0' ? std::string(code) : std::string("enu");
}

void StyleFor(int32_t type, uint16_t& hue, uint16_t& font)
{
    const SpeechStyle& style = GetSpeechStyle();
    // The low six bits hold the kind of speech, so an emote is still recognised with the keyword
    // bits set: 0xC2 & 0x3F is 2.
    bool emote = (type & 0x3F) == 2;
    hue = emote ? style.currentEmoteHue : style.currentSpeechHue;
    font = emote ? style.emoteFont : style.speechFont;
}

PacketWriter SpeechHeader(uint8_t type, uint16_t hue, uint16_t font, std::string_view language)
{
    PacketWriter writer(PacketId::UnicodeSpeechRequest);
    writer.U8(type).U16(hue).U16(font);
    // The language field is always four bytes: at most three characters, then zeros, so "enu" is
    // followed by one zero.
    char code[4] = {};
    for (size_t i = 0; i < 3 && i < language.size(); ++i)
        code[i] = language[i];
    writer.Bytes(code, 4);
    return writer;
}

bool IsWordEdge(char c)
{
    auto u = static_cast<unsigned char>(c);
    // Bytes of 0x80 and above belong to multi-byte UTF-8 characters, so they count as parts of a
    // word and never reach the locale-dependent tests.
    return u < 0x80 && (std::isspace(u) != 0 || std::ispunct(u) != 0);
}

// The stars choose the test: "bank" must equal the whole text, "*bank" must end it, "bank*" must
// start it, and "*bank*" must stand in it as a separate word. With more than two stars nothing
// matches.
bool KeywordMatches(std::string_view lower, std::string_view keyword)
{
    auto stars = std::count(keyword.begin(), keyword.end(), '*');
    if (stars == 0)
        return lower == keyword;
    if (stars == 1) {
        if (keyword.front() == '*') {
            std::string_view rest = keyword.substr(1);
            return lower.size() >= rest.size() && lower.substr(lower.size() - rest.size()) == rest;
        }
        std::string_view rest = keyword.substr(0, keyword.size() - 1);
        return lower.substr(0, std::min(lower.size(), rest.size())) == rest && lower.size() >= rest.size();
    }
    if (stars == 2)
        return MatchSpeechKeyword(lower, keyword);
    return false;
}

} // namespace

// Each 16-bit unit is encoded by itself into one to three bytes, which is why three times the
// length is reserved. U+00E9 becomes C3 A9.
std::string Utf8EncodeWide(std::u16string_view text)
{
    std::string out;
    out.reserve(text.size() * 3);
    for (char16_t unit : text) {
        uint32_t u = unit;
        if (u < 0x80) {
            out.push_back(static_cast<char>(u));
        } else if (u < 0x800) {
            out.push_back(static_cast<char>(0xC0 | u >> 6));
            out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xE0 | u >> 12));
            out.push_back(static_cast<char>(0x80 | ((u >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
        }
    }
    return out;
}

bool MatchSpeechKeyword(std::string_view lowerText, std::string_view keyword)
{
    if (keyword.size() < 2)
        return false;
    // The first and last characters are dropped without a look, so the keyword must come with both
    // stars.
    std::string_view word = keyword.substr(1, keyword.size() - 2);
    if (word.empty())
        return false;
    // A hit inside a longer word does not end the search: for "*bank*" in "bankers bank" the first
    // hit fails on the "e" after it, and the second one matches.
    for (size_t at = lowerText.find(word); at != std::string_view::npos; at = lowerText.find(word, at + 1)) {
        size_t end = at + word.size();
        bool startOk = at == 0 || IsWordEdge(lowerText[at - 1]);
        bool endOk = end == lowerText.size() || IsWordEdge(lowerText[end]);
        if (startOk && endOk)
            return true;
    }
    return false;
}

std::vector<uint16_t> FindSpeechKeywordIds(std::string_view lowerText)
{
    std::vector<uint16_t> ids;
    for (const SpeechKeyword& keyword : GetSpeechKeywords()) {
        if (KeywordMatches(lowerText, keyword.text))
            ids.push_back(keyword.id);
    }
    // Several keywords may share an id, and unique removes neighbouring duplicates only, so the
    // sort has to come first.
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return ids;
}

Packet BuildUnicodeSpeech(uint8_t type, uint16_t hue, uint16_t font, std::string_view language,
                          std::u16string_view text)
{
    PacketWriter writer = SpeechHeader(type, hue, font, language);
    writer.Utf16BigEndian(text).U16(0);
    return writer.Finish();
}

Packet BuildKeywordSpeech(uint8_t type, uint16_t hue, uint16_t font, std::string_view language,
                          const std::vector<uint16_t>& ids, std::string_view utf8)
{
    // The two high bits of the type announce that packed keyword ids and UTF-8 text follow in
    // place of UTF-16 text.
    PacketWriter writer = SpeechHeader(static_cast<uint8_t>(type | 0xC0), hue, font, language);
    std::vector<uint16_t> values;
    // The count goes first, as a 12-bit value like the ids. One id 0x123 gives the values 001 and
    // 123, packed as 00 11 23; a second id 0x045 makes it 00 21 23 04 50.
    values.push_back(static_cast<uint16_t>(ids.size() & 0xFFF));
    for (uint16_t id : ids)
        values.push_back(static_cast<uint16_t>(id & 0xFFF));
    // Two 12-bit values fill three bytes; an odd last value leaves the low half of its second
    // byte zero.
    for (size_t i = 0; i < values.size(); i += 2) {
        uint16_t a = values[i];
        writer.U8(static_cast<uint8_t>(a >> 4));
        if (i + 1 < values.size()) {
            uint16_t b = values[i + 1];
            writer.U8(static_cast<uint8_t>((a & 0xF) << 4 | b >> 8));
            writer.U8(static_cast<uint8_t>(b & 0xFF));
        } else {
            writer.U8(static_cast<uint8_t>((a & 0xF) << 4));
        }
    }
    writer.Bytes(utf8.data(), utf8.size()).U8(0);
    return writer.Finish();
}

bool SendSpeechWithKeywords(std::u16string_view text, int32_t type)
{
    std::u16string_view trimmed = TrimTrailingSpaces(text);
    std::string utf8 = Utf8EncodeWide(trimmed);
    // The lower-cased copy is for matching alone; the packet carries the text as typed. Changing
    // only A-Z leaves the multi-byte characters whole.
    std::string lower = utf8;
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    std::vector<uint16_t> ids = FindSpeechKeywordIds(lower);
    // False means nothing was sent, and the caller then sends the plain form.
    if (ids.empty())
        return false;
    uint16_t hue = 0, font = 0;
    StyleFor(type, hue, font);
    SendPacket(BuildKeywordSpeech(static_cast<uint8_t>(type), hue, font, LanguageCode(), ids, utf8));
    return true;
}

void SendUnicodeSpeechPacket(std::u16string_view text, int32_t type)
{
    std::u16string_view trimmed = TrimTrailingSpaces(text);
    uint16_t hue = 0, font = 0;
    StyleFor(type, hue, font);
    // Emotes are wrapped in stars, "waves" becoming "*waves*", and return before the keyword
    // search, so they never carry ids.
    if (type == 2) {
        std::u16string emote(1, u'*');
        emote.append(trimmed);
        emote.push_back(u'*');
        SendPacket(BuildUnicodeSpeech(2, hue, font, LanguageCode(), emote));
        return;
    }
    if (SendSpeechWithKeywords(trimmed, type))
        return;
    SendPacket(BuildUnicodeSpeech(static_cast<uint8_t>(type), hue, font, LanguageCode(), trimmed));
}

void SendUnicodeSpeech(std::u16string_view text, int32_t type)
{
    text = UpToNul(text);
    if (IsSpeechAllowed()) {
        SendUnicodeSpeechPacket(text, type);
        // The cost is the length up to the NUL, trailing spaces included, although the packet
        // leaves those out.
        AddSpeechCost(static_cast<int32_t>(text.size()));
        return;
    }
    // The report comes before the queueing because its estimate adds up the lines already waiting,
    // without this one.
    ReportSpeechQueued();
    QueueSpamSpeech(text, type);
}

void SendSpeechAscii(std::string_view text, int32_t type) { SendUnicodeSpeechPacket(Widen(text), type); }

void SendSpeechThrottled(std::string_view text, int32_t type)
{
    size_t end = text.find('\0');
    if (end != std::string_view::npos)
        text = text.substr(0, end);
    if (IsSpeechAllowed()) {
        SendSpeechAscii(text, type);
        AddSpeechCost(static_cast<int32_t>(text.size()));
        return;
    }
    ReportSpeechQueued();
    QueueSpeech(text, type);
}

namespace {
// Also tells the player that the line is dropped, so callers simply return on false.
bool RoomInQueue()
{
    if (static_cast<int32_t>(Queue().size()) < kMaxQueuedSpeech)
        return true;
    GetTextOutput().SystemText(0, 3, "[Speech queue full, line dropped]");
    return false;
}
} // namespace

void QueueSpamSpeech(std::u16string_view text, int32_t type)
{
    if (!RoomInQueue())
        return;
    SpeechQueueEntry entry;
    entry.unicode = true;
    entry.wide = std::u16string(UpToNul(text));
    entry.type = type;
    Queue().push_back(std::move(entry));
}

void QueueSpeech(std::string_view text, int32_t type)
{
    if (!RoomInQueue())
        return;
    // The unicode flag keeps its default of false, which makes the flush take the narrow string.
    SpeechQueueEntry entry;
    entry.narrow = std::string(text.substr(0, text.find('\0')));
    entry.type = type;
    Queue().push_back(std::move(entry));
}

void ReportSpeechQueued()
{
    int64_t sum = 0;
    for (const SpeechQueueEntry& entry : Queue())
        sum += static_cast<int64_t>(entry.Length());
    int64_t limit = SpamLimitAtLeastOne();
    // Estimates the time until the counter and the waiting lines have decayed to the limit. With
    // counter 250, 100 characters queued and limit 100 it is (250 + 100 - 100) / 100, or 2
    // seconds.
    int64_t seconds = (static_cast<int64_t>(SpeechCounter) + sum - limit) / limit;
    std::string message = "[Spam detected, speech queued for " + std::to_string(seconds) + " seconds]";
    GetTextOutput().SystemText(0, 3, message.c_str());
}

void FlushSpeechQueue()
{
    std::deque<SpeechQueueEntry>& queue = Queue();
    // The allowance is tested again for each line, since every send raises the counter: at limit
    // 100 and counter 0, the first of two 128-character lines goes out and the second waits.
    while (!queue.empty() && IsSpeechAllowed()) {
        // The entry is moved out before the pop, which destroys the queue's own element.
        SpeechQueueEntry entry = std::move(queue.front());
        queue.pop_front();
        if (entry.unicode)
            SendUnicodeSpeech(entry.wide, entry.type);
        else
            SendSpeechThrottled(entry.narrow, entry.type);
    }
}

int32_t QueuedSpeechCount() { return static_cast<int32_t>(Queue().size()); }
void ClearSpeechQueue() { Queue().clear(); }
