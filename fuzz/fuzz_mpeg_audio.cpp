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
        for (int pass = 0; pass < 2; ++pass) {
            while (decoder.Read(pcm.data(), static_cast<int32_t>(pcm.size())) == static_cast<int32_t>(pcm.size())) {
            }
            decoder.Rewind();
        }
    }
    (void)ParseDigitalMusicConfig(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
