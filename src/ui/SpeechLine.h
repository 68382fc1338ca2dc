// The speech entry line at the bottom of the game area, and the speech allowance that throttles
// what it sends. One speech line exists from start-up to shutdown; the window procedure hands
// it the keys and characters no focus gump takes.
//
// The line holds at most 128 characters (116 for a party line), narrower than 600 pixels in the
// speech font. Typed 8-bit text keeps characters 0-255 only. A mode is chosen on an empty line
// (or by a one-character prefix and a space) and holds for one line: Enter sends the line in its
// mode (say, emote, whisper, yell, guild, alliance, GM chat), answers a pending server prompt,
// runs a game master's command line or a party command, and returns to mode 0. The label
// (gumps/interaction SpeechLabel) previews the line with its mode's prefix.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

inline constexpr int32_t kSpeechLineMax = 128;
inline constexpr int32_t kPartyLineMax = 116;
inline constexpr int32_t kSpeechLineWidth = 600;
inline constexpr int32_t kGameMasterBody = 987;

class SpeechLine {
public:
    virtual ~SpeechLine() = default;
    // 1 when the line used the key (walk keys, Ctrl+Q, and every key while typing), 0 when the
    // window procedure goes on with it.
    virtual int32_t OnKeyDown(uint32_t virtualKey, uint32_t keyFlags);
    // Printable characters, backspace and enter.
    virtual void OnChar(char16_t character);
    // Answers the server's pending text prompt (kind 0 cancels) and empties the line.
    void SendSpeechLine(int32_t replyKind, const char* text);

    // Appends one character when the length, width and glyph limits allow.
    void AddChar(char16_t character);
    void AnswerPrompt(int32_t replyType, std::u16string_view text);
    void UpdateSpeechLabel();
    // The party line on Enter in mode 11.
    void ParseSlashCommand();
    // The GM command line; true when the first word was a command.
    bool RunGmLineCommand();
    // The party gump's direct write: the text and mode 11.
    void SetPartyLine(std::u16string_view text);

    const std::u16string& Text() const { return m_text; }
    int32_t Mode() const { return m_mode; }
    // The label text built by the last UpdateSpeechLabel (prefix, line, caret).
    // tests only: tests reach this step alone; the program reaches it inside a larger one or through a sibling.
    const std::u16string& LabelText() const { return m_label; }

private:
    void Enter();
    void SetMode(int32_t mode);
    bool FitsWidth(std::u16string_view text) const;
    void Append(char16_t character, bool needGlyph);

    std::u16string m_text;
    int32_t m_mode = 0;
    std::u16string m_history;
    int32_t m_historyMode = 0;
    bool m_swallowNext = false;
    std::u16string m_label;
};

// The one speech line, or null before start-up step 42 and after shutdown.
SpeechLine* GetSpeechLine();
// Installs a new speech line (owning it) or, with null, deletes the current one.
void SetSpeechLine(SpeechLine* line);

// The pending server prompt (set by the prompt packets): whether one waits, whether it came as
// 0xC2, and the serial and id its answer carries.
extern uint8_t PromptPending;
extern uint8_t PromptIsUnicode;
extern uint32_t PromptSerial;
extern uint32_t PromptId;
// The server's text prompts, answered by the next line sent (Escape cancels): 0x9A sets the
// pending prompt with its serial and id, 0xC2 also marks it Unicode. Their text is not shown.
void HandleTextPrompt(std::span<const uint8_t> packet);    // 0x9A
void HandleUnicodePrompt(std::span<const uint8_t> packet); // 0xC2
// Installs both with the dispatcher.
void RegisterPromptHandlers();
// On while GM chat is open: set by received speech of type 15, cleared by type 16.
extern uint8_t GmChatSwitch;

// The amount of speech sent recently and the tick-source time it was last lowered at.
extern int32_t SpeechCounter;
extern uint32_t SpeechReference;
// Lowers the counter by SpamLimit per second since the reference (the game tick's 76 ms step).
void DecaySpeechCounter();

// True while the speech counter is below the configuration value SpamLimit (at least 1).
bool IsSpeechAllowed();
// Adds the length of a sent text in characters to the speech counter.
void AddSpeechCost(int32_t length);
// Sends held speech lines while speech is allowed.
void FlushSpeechQueue();

// Sends the help request 0x9B.
void SendHelpRequest();
// Skips leading spaces of source, copies the next word (A-Z lower-cased) into word and returns
// the position after it, one further when a character follows.
size_t NextLowerWord(std::string_view source, std::string& word);
