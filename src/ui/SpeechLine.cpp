#include "ui/SpeechLine.h"

#include "core/Placeholder.h"

#include "core/Config.h"
#include "platform/Platform.h"

#include <memory>

uint8_t PromptPending = 0;
int32_t SpeechCounter = 0;
uint32_t SpeechReference = 0;

namespace {
std::unique_ptr<SpeechLine>& Line()
{
    static std::unique_ptr<SpeechLine> line;
    return line;
}
} // namespace

void SpeechLine::SendSpeechLine(int32_t, const char*) { PromptPending = 0; }

SpeechLine* GetSpeechLine() { return Line().get(); }
void SetSpeechLine(SpeechLine* line) { Line().reset(line); }

bool IsSpeechAllowed() { return SpeechCounter < GetSpamLimit(); }
void AddSpeechCost(int32_t length) { SpeechCounter += length; }
void FlushSpeechQueue() { VELMORA_PLACEHOLDER("speech line"); }

void DecaySpeechCounter()
{
    uint32_t now = platform::GetTickCount();
    uint32_t decay = (now - SpeechReference) * static_cast<uint32_t>(GetSpamLimit()) / 1000u;
    int64_t counter = static_cast<int64_t>(SpeechCounter) - static_cast<int64_t>(decay);
    SpeechCounter = counter < 0 ? 0 : static_cast<int32_t>(counter);
    SpeechReference = now;
}
