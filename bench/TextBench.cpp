// Message lookup with argument substitution, and the case-insensitive searches, each against a
// plain baseline run in the same process: a linear scan of the records, and memmem.
#include "core/LocalizedText.h"
#include "core/Utf16.h"
#include "core/WString.h"

#include "fixtures/TextWriters.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int32_t kFirst = 500000;
constexpr int32_t kMessages = 20000;

std::vector<std::pair<int32_t, std::string>> Messages()
{
    std::vector<std::pair<int32_t, std::string>> messages;
    for (int32_t i = 0; i < kMessages; ++i)
        messages.emplace_back(kFirst + i, "Message " + std::to_string(i) + ": ~1_NAME~ gives ~2_ITEM~ to you.");
    return messages;
}

void LoadTable()
{
    static bool loaded = false;
    if (loaded)
        return;
    std::string bytes = fixtures::MessageTableBytes(Messages());
    GetMegaCliloc().LoadBytes({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
    loaded = true;
}

void MessageLookupWithSubstitution(benchmark::State& state)
{
    LoadTable();
    WString out;
    int32_t i = 0;
    for (auto _ : state) {
        int32_t number = kFirst + (i++ * 7919) % kMessages;
        GetLocalizedString(out, number, false);
        FormatLocalizedArgs(out, u"Mira\tan apple", number, false);
        benchmark::DoNotOptimize(out.GetText());
    }
}
BENCHMARK(MessageLookupWithSubstitution);

// Baseline: the records in file order, found by a linear scan, the text replaced by hand.
void MessageLookupLinearScanBaseline(benchmark::State& state)
{
    auto messages = Messages();
    int32_t i = 0;
    for (auto _ : state) {
        int32_t number = kFirst + (i++ * 7919) % kMessages;
        std::string text;
        for (const auto& [n, t] : messages)
            if (n == number) {
                text = t;
                break;
            }
        text.replace(text.find("~1_NAME~"), 8, "Mira");
        text.replace(text.find("~2_ITEM~"), 8, "an apple");
        benchmark::DoNotOptimize(text.data());
    }
}
BENCHMARK(MessageLookupLinearScanBaseline);

std::string Haystack()
{
    std::string text;
    while (text.size() < 4000)
        text += "the quick brown fox jumps over the lazy dog and then some ";
    return text + "OBSCENE";
}

void WideSearchNoCase(benchmark::State& state)
{
    std::string narrow = Haystack();
    std::u16string text(narrow.begin(), narrow.end());
    for (auto _ : state)
        benchmark::DoNotOptimize(WideFindNoCase(u"obscene", text.c_str()));
}
BENCHMARK(WideSearchNoCase);

void NarrowSearchNoCase(benchmark::State& state)
{
    std::string text = Haystack();
    for (auto _ : state)
        benchmark::DoNotOptimize(FindNoCase("obscene", text.c_str()));
}
BENCHMARK(NarrowSearchNoCase);

// Baseline: the C library's exact byte search over the same text.
void MemmemBaseline(benchmark::State& state)
{
    std::string text = Haystack();
    for (auto _ : state)
        benchmark::DoNotOptimize(memmem(text.data(), text.size(), "OBSCENE", 7));
}
BENCHMARK(MemmemBaseline);

} // namespace
