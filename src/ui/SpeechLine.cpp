#include "ui/SpeechLine.h"

#include "core/Config.h"
#include "core/GameTick.h"

#include <memory>

uint8_t PromptPending = 0;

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
void FlushSpeechQueue() {}
