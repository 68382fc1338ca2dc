// Helpers shared by the MPEG audio tests: whole-stream decoding, PCM comparison, and the
// encoders that make test streams at test time.
#pragma once

#include "media/mpeg/MpegAudioDecoder.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace mpegtest {

inline std::vector<uint8_t> ReadBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline std::filesystem::path TestDataDir()
{
    return std::filesystem::path(VELMORA_SOURCE_DIR) / "tests" / "data" / "mpeg-audio";
}

// Everything the decoder delivers through Read, in pieces of an odd size.
inline std::vector<int16_t> DecodeAll(MpegAudioDecoder& decoder)
{
    std::vector<int16_t> pcm;
    std::vector<int16_t> chunk(2000);
    for (;;) {
        int32_t n = decoder.Read(chunk.data(), 3998);
        pcm.insert(pcm.end(), chunk.begin(), chunk.begin() + n / 2);
        if (n < 3998) {
            return pcm;
        }
    }
}

struct Difference {
    double rms = 0;
    int32_t max = 0;
    size_t compared = 0;
};

// Ours against the reference from `offset` samples on, over the samples both have.
inline Difference Compare(const std::vector<int16_t>& ours, const std::vector<int16_t>& reference, size_t offset)
{
    Difference d;
    if (offset >= reference.size()) {
        return d;
    }
    d.compared = std::min(ours.size(), reference.size() - offset);
    double sum = 0;
    for (size_t i = 0; i < d.compared; ++i) {
        int32_t e = ours[i] - reference[i + offset];
        sum += double(e) * e;
        d.max = std::max(d.max, std::abs(e));
    }
    d.rms = d.compared ? std::sqrt(sum / double(d.compared)) : 0;
    return d;
}

// ISO/IEC 11172-4 limited accuracy: 2^-11 / sqrt(12) of a full scale of 32,768, in LSB.
inline const double kLimitedAccuracyLsb = 16.0 / std::sqrt(12.0);

inline bool HaveProgram(const char* name)
{
    std::string command = std::string("command -v ") + name + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

inline void WriteWav(const std::filesystem::path& path, const std::vector<int16_t>& samples, int32_t rate, int32_t channels)
{
    std::ofstream out(path, std::ios::binary);
    auto put = [&](uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) {
            out.put(static_cast<char>(v >> (8 * i)));
        }
    };
    uint32_t data = static_cast<uint32_t>(samples.size() * 2);
    out.write("RIFF", 4);
    put(36 + data, 4);
    out.write("WAVEfmt ", 8);
    put(16, 4);
    put(1, 2);
    put(static_cast<uint32_t>(channels), 2);
    put(static_cast<uint32_t>(rate), 4);
    put(static_cast<uint32_t>(rate * channels * 2), 4);
    put(static_cast<uint32_t>(channels * 2), 2);
    put(16, 2);
    out.write("data", 4);
    put(data, 4);
    out.write(reinterpret_cast<const char*>(samples.data()), static_cast<std::streamsize>(data));
}

} // namespace mpegtest
