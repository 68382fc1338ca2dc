// Arbitrary bytes as an MPEG audio stream (every layer, damaged headers, reservoir references),
// and the same bytes as the digital music configuration file.
#include "media/DigitalMusicPlayer.h"
#include "media/mpeg/MpegAudioDecoder.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    MpegAudioDecoder decoder;
    if (decoder.Open(data, static_cast<uint32_t>(size)) == 0) {
        std::vector<uint8_t> pcm(8192);
        const int32_t bytes = static_cast<int32_t>(pcm.size());
        const auto full = [&] { return decoder.Read(pcm.data(), bytes) == bytes; };
        // A stream's first 64 buffers (over a hundred frames, some seconds): a long input of tiny
        // frames took a tenth of a second, and later frames meet the states earlier ones do (a
        // fault found late moves forward when the fuzzer cuts the bytes before it).
        for (int buffer = 0; buffer < 64 && full(); ++buffer) {
        }
        // After a rewind the reservoir and the filters still hold what the first pass left, which
        // only the first frames see; the frames after them decode as in the first pass (a second
        // whole pass had doubled the time of every input).
        decoder.Rewind();
        for (int buffer = 0; buffer < 2 && full(); ++buffer) {
        }
        decoder.Rewind();
    }
    (void)ParseDigitalMusicConfig(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
