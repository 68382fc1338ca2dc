// The speech entry line at the bottom of the game area, and the speech allowance that throttles
// what it sends. One speech line exists from start-up to shutdown.
#pragma once

#include <cstdint>

class SpeechLine {
public:
    virtual ~SpeechLine() = default;
    // Non-zero when the line handled the key (walk keys, shortcuts).
    virtual int32_t OnKeyDown(uint32_t virtualKey, uint32_t keyFlags) { return 0; }
    // Printable characters, backspace and enter.
    virtual void OnChar(char16_t character) {}
    // Answers the server's pending text prompt (kind 0 cancels) and empties the line.
    virtual void SendSpeechLine(int32_t replyKind, const char* text);
};

// The one speech line, or null before start-up step 42 and after shutdown.
SpeechLine* GetSpeechLine();
// Installs a new speech line (owning it) or, with null, deletes the current one.
void SetSpeechLine(SpeechLine* line);

// Set by the prompt packets while a server text prompt waits for an answer.
extern uint8_t PromptPending;

// The amount of speech sent recently and the tick-source time it was last lowered at.
extern int32_t SpeechCounter;
extern uint32_t SpeechReference;
// Lowers the counter by SpamLimit per second since the reference (the game tick's 76 ms step).
void DecaySpeechCounter();

// True while the speech counter is below the configuration value SpamLimit.
bool IsSpeechAllowed();
// Adds the length of a sent text in characters to the speech counter.
void AddSpeechCost(int32_t length);
// Sends held speech lines while speech is allowed.
void FlushSpeechQueue();
