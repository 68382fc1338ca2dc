// The mixer's cost for one second of 44.1 kHz stereo output: eight effect voices (22,048 Hz mono,
// some pitched), two music voices (44.1 kHz stereo, as the digital player's tracks) and the MIDI
// stream, mixed in the 1,024-frame slices of the SDL callback; next to copying the same output
// bytes with memcpy. The MIDI stream is measured twice: as a plain copy from a rendered buffer
// (the mixer's own share) and as the real FluidSynth synthesizer (when a soundfont is installed).
#include "fixtures/AudioWriters.h"
#include "fixtures/TempDir.h"
#include "media/MidiSequencer.h"
#include "platform/Audio.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr uint32_t kRate = 44100;
constexpr uint32_t kSlice = 1024;

// A stream that copies from a rendered buffer: the mixer's side of a stream without the synth.
class BufferStream : public platform::AudioStream {
public:
    BufferStream() : m_samples(kRate * 2)
    {
        for (size_t i = 0; i < m_samples.size(); ++i)
            m_samples[i] = static_cast<int16_t>((i * 37) % 2000 - 1000);
    }
    void Render(int16_t* out, uint32_t frames) override
    {
        for (uint32_t i = 0; i < frames * 2; ++i) {
            out[i] = m_samples[m_at];
            m_at = (m_at + 1) % m_samples.size();
        }
    }

private:
    std::vector<int16_t> m_samples;
    size_t m_at = 0;
};

struct Scene {
    std::unique_ptr<platform::HeadlessAudioDevice> device = platform::CreateHeadlessAudioDevice(kRate);
    std::vector<std::unique_ptr<platform::AudioVoice>> voices;

    Scene()
    {
        for (int i = 0; i < 8; ++i)
            AddVoice({22048, 1}, 65536, static_cast<uint32_t>(i % 3 == 0 ? 22048 + 300 * i : 0), -300 * i, 250 * (i - 4));
        for (int i = 0; i < 2; ++i)
            AddVoice({44100, 2}, 131072, 0, -500 * i, 0);
    }

    void AddVoice(platform::AudioFormat format, uint32_t bytes, uint32_t frequency, int32_t volume, int32_t pan)
    {
        auto voice = device->CreateVoice(format, bytes);
        platform::AudioSpans spans;
        voice->Lock(0, 0, spans);
        auto* samples = reinterpret_cast<int16_t*>(spans.first);
        for (uint32_t i = 0; i < spans.firstBytes / 2; ++i)
            samples[i] = static_cast<int16_t>((i * 131) % 16000 - 8000);
        voice->Unlock(spans);
        voice->SetFrequency(frequency);
        voice->SetVolume(volume);
        voice->SetPan(pan);
        voice->Play(true);
        voices.push_back(std::move(voice));
    }

    void MixOneSecond(std::vector<int16_t>& out)
    {
        for (uint32_t done = 0; done < kRate; done += kSlice)
            platform::MixAudio(*device, out.data() + done * 2, std::min(kSlice, kRate - done));
    }
};

void BM_MixOneSecond_Voices11(benchmark::State& state)
{
    Scene scene;
    BufferStream midi;
    scene.device->AttachStream(&midi);
    std::vector<int16_t> out(kRate * 2);
    for (auto _ : state) {
        scene.MixOneSecond(out);
        benchmark::DoNotOptimize(out.data());
    }
    scene.device->DetachStream(&midi);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kRate * 4);
}
BENCHMARK(BM_MixOneSecond_Voices11)->Unit(benchmark::kMicrosecond);

void BM_MixOneSecond_Voices10WithFluidSynth(benchmark::State& state)
{
    Scene scene;
    fixtures::TempDir dir;
    std::vector<fixtures::MidiNote> notes;
    for (uint32_t i = 0; i < 64; ++i) {
        notes.push_back({i * 240, 220, static_cast<uint8_t>(60 + i % 12), 100, 0});
        notes.push_back({i * 240, 220, static_cast<uint8_t>(48 + i % 7), 90, 1});
    }
    fixtures::WriteFileBytes(dir / "bench.mid", fixtures::MidiFile(notes, 500000, {{0, 0}, {1, 48}}));
    auto sequencer = CreateMidiSequencer(scene.device.get());
    if (!sequencer->Open((dir / "bench.mid").string()) || !sequencer->Play()) {
        state.SkipWithError("no soundfont");
        return;
    }
    std::vector<int16_t> out(kRate * 2);
    for (auto _ : state) {
        scene.MixOneSecond(out);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kRate * 4);
}
BENCHMARK(BM_MixOneSecond_Voices10WithFluidSynth)->Unit(benchmark::kMicrosecond);

void BM_MixOneSecond_MemcpyBaseline(benchmark::State& state)
{
    std::vector<int16_t> in(kRate * 2, 3), out(kRate * 2);
    for (auto _ : state) {
        std::memcpy(out.data(), in.data(), out.size() * sizeof(int16_t));
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kRate * 4);
}
BENCHMARK(BM_MixOneSecond_MemcpyBaseline)->Unit(benchmark::kMicrosecond);

} // namespace
