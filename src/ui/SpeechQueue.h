// Speech leaving for the server: the Unicode speech request 0xAD in its plain form and in its
// keyword form (the ids of the "speech.mul" keywords the text matches, packed 12 bits each),
// the speech allowance that throttles it, and the queue of lines held while the allowance is
// spent. Lines leave the queue in the order they came, one at a time, from the game tick.
//
// Every sender trims trailing spaces on its own copy: the caller's text is never changed.
// Main thread only.
#pragma once

#include "net/Packet.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// At most this many lines wait in the queue; a line beyond it is dropped with a system line.
inline constexpr int32_t kMaxQueuedSpeech = 64;

// Each UTF-16 unit on its own (a surrogate is encoded like any other unit), 1 to 3 bytes.
std::string Utf8EncodeWide(std::u16string_view text);
// A keyword with "*" at both ends: the part between them occurs in lowerText as a whole word
// (bounded by the text's ends, spaces or punctuation).
bool MatchSpeechKeyword(std::string_view lowerText, std::string_view keyword);
// The sorted, distinct ids of the table's keywords that the lower-cased UTF-8 text matches.
std::vector<uint16_t> FindSpeechKeywordIds(std::string_view lowerText);

// 0xAD plain: type, hue, font, language (three letters), the text big-endian with its 0 unit.
[[nodiscard]] Packet BuildUnicodeSpeech(uint8_t type, uint16_t hue, uint16_t font, std::string_view language,
                                        std::u16string_view text);
// 0xAD keyword form: type | 0xC0, the 12-bit block (count, then the ids) and the UTF-8 text.
[[nodiscard]] Packet BuildKeywordSpeech(uint8_t type, uint16_t hue, uint16_t font, std::string_view language,
                                        const std::vector<uint16_t>& ids, std::string_view utf8);

// Builds and sends 0xAD now, without the allowance: emotes between asterisks, other types with
// keywords when any match.
void SendUnicodeSpeechPacket(std::u16string_view text, int32_t type);
// The keyword form; false when no keyword matched (nothing sent).
bool SendSpeechWithKeywords(std::u16string_view text, int32_t type);
// Sends under the allowance, or holds the line and says how long it waits.
void SendUnicodeSpeech(std::u16string_view text, int32_t type);
// The same for 8-bit text (widened byte by byte).
void SendSpeechThrottled(std::string_view text, int32_t type);
// 8-bit text widened and sent at once, without the allowance.
void SendSpeechAscii(std::string_view text, int32_t type);

void QueueSpamSpeech(std::u16string_view text, int32_t type);
void QueueSpeech(std::string_view text, int32_t type);
// "[Spam detected, speech queued for N seconds]" for the lines held so far.
void ReportSpeechQueued();
// tests only: lets a test read what the program keeps.
int32_t QueuedSpeechCount();
// tests only: a test sets up the state directly.
void ClearSpeechQueue();
