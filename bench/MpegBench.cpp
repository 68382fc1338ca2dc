// Layer III decoding of a 60-second 44.1 kHz stereo 128 kbit/s MP3 by the client's decoder next
// to libmpg123 on the same bytes in memory. The file is encoded by lame from a synthetic signal
// when the benchmarks start; without lame (or libmpg123) the benchmarks report an error. The
// third benchmark alternates both decoders and reports ours / libmpg123 as "ratio".
#include "media/mpeg/MpegAudioDecoder.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

#ifdef VELMORA_HAVE_MPG123
#include <mpg123.h>
#endif

namespace {

// Synthesises a WAV file, has lame turn it into an MP3 and times decoders on the result, held in
// memory. MinuteMp3() does the encoding once and shares the bytes with all the benchmarks; an
// empty vector is the sign that encoding failed, and each benchmark checks for it before its timed
// loop. Both decode functions write 16-bit stereo PCM into a buffer the caller reuses and return
// the total byte count, from which the length of audio is worked out. The decoder's synthesis
// tables are set up before timing starts.
void PutLe(std::ofstream& out, uint32_t v, int bytes)
{
    // Lowest byte first, as WAV wants it: 44100 (0xAC44) in four bytes is 44 AC 00 00.
    for (int i = 0; i < bytes; ++i) {
        out.put(static_cast<char>(v >> (8 * i)));
    }
}

// A minute of music-like stereo: notes with harmonics and vibrato, noise, and percussive bursts
// that make the encoder switch to short blocks now and then.
std::vector<uint8_t> EncodeMinute()
{
    const int32_t rate = 44100;
    const size_t frames = size_t(rate) * 60;
    namespace fs = std::filesystem;
    // The process id in the name keeps two runs at the same time out of each other's files.
    const fs::path dir = fs::temp_directory_path() / ("velmora-mpegbench-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    {
        // The enclosing block closes the stream, so the whole file is written out before lame
        // reads it.
        std::ofstream wav(dir / "in.wav", std::ios::binary);
        // Four bytes per frame, two channels of 16 bits: 2646000 frames make 10584000 bytes.
        const uint32_t data = static_cast<uint32_t>(frames * 4);
        wav.write("RIFF", 4);
        // The RIFF size leaves out its own 8-byte header: 4 for "WAVE", 24 for the format chunk
        // and 8 for the data chunk's header make 36.
        PutLe(wav, 36 + data, 4);
        wav.write("WAVEfmt ", 8);
        // The format chunk: 16 bytes long, PCM, two channels, the sample rate, bytes per second
        // (176400), bytes per frame and bits per sample.
        PutLe(wav, 16, 4);
        PutLe(wav, 1, 2);
        PutLe(wav, 2, 2);
        PutLe(wav, rate, 4);
        PutLe(wav, rate * 4, 4);
        PutLe(wav, 4, 2);
        PutLe(wav, 16, 2);
        wav.write("data", 4);
        PutLe(wav, data, 4);
        static const double kNotes[] = {220.0, 261.6, 329.6, 392.0, 440.0, 392.0, 329.6, 293.7};
        uint32_t noise = 1;
        for (size_t i = 0; i < frames; ++i) {
            double t = double(i) / rate;
            // A new note every half second, the eight repeating every 4 seconds: t = 1.6 picks
            // index 3, 392 Hz. The vibrato moves it by half a percent six times a second.
            double f = kNotes[size_t(t * 2) % 8] * (1.0 + 0.005 * std::sin(2 * M_PI * 6 * t));
            // The generator wraps at 32 bits and starts from a fixed value, so every run encodes
            // the same signal. Its upper 24 bits are scaled to -0.5 up to 0.5.
            noise = noise * 1664525u + 1013904223u;
            double n = double(noise >> 8) / double(1 << 24) - 0.5;
            // The first 10 ms of each half second carry noise twenty times as strong as the rest.
            double beat = std::fmod(t, 0.5) < 0.01 ? 0.6 * n : 0.03 * n;
            double l = 0.25 * std::sin(2 * M_PI * f * t) + 0.1 * std::sin(2 * M_PI * 2 * f * t) + beat;
            double r = 0.25 * std::sin(2 * M_PI * f * 1.5 * t) + 0.08 * std::sin(2 * M_PI * 3 * f * t) + beat;
            // The left peak is at most 0.25 + 0.1 + 0.3 = 0.65, or 19500 after scaling, and the
            // right is lower, so neither overflows 16 bits.
            PutLe(wav, static_cast<uint16_t>(static_cast<int16_t>(l * 30000)), 2);
            PutLe(wav, static_cast<uint16_t>(static_cast<int16_t>(r * 30000)), 2);
        }
    }
    const std::string command = "lame -t --quiet -b 128 -m j '" + (dir / "in.wav").string() + "' '" +
                                (dir / "out.mp3").string() + "' >/dev/null 2>&1";
    std::vector<uint8_t> mp3;
    // When the command fails, a missing lame included, mp3 stays empty. The directory is removed
    // either way.
    if (std::system(command.c_str()) == 0) {
        std::ifstream in(dir / "out.mp3", std::ios::binary);
        mp3.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    fs::remove_all(dir);
    return mp3;
}

const std::vector<uint8_t>& MinuteMp3()
{
    // A failed encoding is kept too, so later benchmarks report the error without trying again.
    static const std::vector<uint8_t> mp3 = EncodeMinute();
    return mp3;
}

size_t DecodeOurs(const std::vector<uint8_t>& mp3, std::vector<uint8_t>& pcm)
{
    MpegAudioDecoder decoder;
    if (decoder.Open(mp3.data(), static_cast<uint32_t>(mp3.size())) != 0) {
        return 0;
    }
    size_t total = 0;
    for (;;) {
        int32_t n = decoder.Read(pcm.data(), static_cast<int32_t>(pcm.size()));
        total += static_cast<size_t>(n);
        // A short read marks the end. If the audio fills the last buffer exactly, one more read
        // returning 0 ends the loop.
        if (n < static_cast<int32_t>(pcm.size())) {
            return total;
        }
    }
}

#ifdef VELMORA_HAVE_MPG123
size_t DecodeMpg123(const std::vector<uint8_t>& mp3, std::vector<uint8_t>& pcm)
{
    int error = 0;
    mpg123_handle* h = mpg123_new(nullptr, &error);
    mpg123_param(h, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
    // Clears the accepted formats and then allows just one, so the output has the 4 bytes per
    // frame the counters reckon with.
    mpg123_format_none(h);
    mpg123_format(h, 44100, MPG123_STEREO, MPG123_ENC_SIGNED_16);
    mpg123_open_feed(h);
    mpg123_feed(h, mp3.data(), mp3.size());
    size_t total = 0;
    for (;;) {
        size_t done = 0;
        int result = mpg123_read(h, pcm.data(), pcm.size(), &done);
        // Added before the result is looked at, since the read that ends the loop can still
        // deliver bytes. A new-format result only announces the stream's format, so reading goes
        // on; once the fed bytes are used up, the result is another one and the loop ends.
        total += done;
        if (result != MPG123_OK && result != MPG123_NEW_FORMAT) {
            break;
        }
    }
    mpg123_delete(h);
    return total;
}
#endif

void MpegDecodeLayer3(benchmark::State& state)
{
    InitSynthesisTables();
    const std::vector<uint8_t>& mp3 = MinuteMp3();
    if (mp3.empty()) {
        state.SkipWithError("lame could not make the test file");
        return;
    }
    std::vector<uint8_t> pcm(65536);
    size_t bytes = 0;
    for (auto _ : state) {
        bytes = DecodeOurs(mp3, pcm);
        benchmark::DoNotOptimize(pcm.data());
    }
    // 176400 bytes are one second, so a full minute shows as about 60, and a decoder that stopped
    // early shows at once.
    state.counters["audio_s"] = double(bytes) / (44100.0 * 4);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}
BENCHMARK(MpegDecodeLayer3)->Unit(benchmark::kMillisecond);

#ifdef VELMORA_HAVE_MPG123
void Mpg123DecodeLayer3(benchmark::State& state)
{
    const std::vector<uint8_t>& mp3 = MinuteMp3();
    if (mp3.empty()) {
        state.SkipWithError("lame could not make the test file");
        return;
    }
    std::vector<uint8_t> pcm(65536);
    size_t bytes = 0;
    for (auto _ : state) {
        bytes = DecodeMpg123(mp3, pcm);
        benchmark::DoNotOptimize(pcm.data());
    }
    state.counters["audio_s"] = double(bytes) / (44100.0 * 4);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}
BENCHMARK(Mpg123DecodeLayer3)->Unit(benchmark::kMillisecond);

// Both decoders in turn, several rounds, so that clock changes hit both alike.
void MpegRatioToMpg123(benchmark::State& state)
{
    InitSynthesisTables();
    const std::vector<uint8_t>& mp3 = MinuteMp3();
    if (mp3.empty()) {
        state.SkipWithError("lame could not make the test file");
        return;
    }
    std::vector<uint8_t> pcm(65536);
    using Clock = std::chrono::steady_clock;
    double ours = 0;
    double theirs = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        benchmark::DoNotOptimize(DecodeOurs(mp3, pcm));
        auto t1 = Clock::now();
        benchmark::DoNotOptimize(DecodeMpg123(mp3, pcm));
        auto t2 = Clock::now();
        ours += std::chrono::duration<double>(t1 - t0).count();
        theirs += std::chrono::duration<double>(t2 - t1).count();
    }
    // Ratio of the summed times: 0.8 s against 1.0 s gives 0.8, and below 1 means the client's
    // decoder is faster.
    state.counters["ratio"] = theirs > 0 ? ours / theirs : 0;
}
// A fixed count, so each run compares the same eight rounds.
BENCHMARK(MpegRatioToMpg123)->Unit(benchmark::kMillisecond)->Iterations(8);
#endif

} // namespace
