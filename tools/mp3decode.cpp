// Decodes an MP3 (or any MPEG-1/2 Layer I, II or III) file to 16-bit PCM for checking by ear and
// by script: raw little-endian samples, or a WAV file when the output name ends in ".wav" or
// --wav is given. Prints the frames decoded, the sample rate and the channel count.
#include "media/Mp3StreamReader.h"

#include <cstdio>
#include <cstring>
#include <strings.h>
#include <string>
#include <vector>

namespace {

// Appends the lowest `bytes` bytes of the value, low byte first whatever the host's byte order:
// 44100 (0xAC44) in 4 bytes becomes 44 AC 00 00. `bytes` may be at most 4, since a wider shift of
// a 32-bit value is undefined.
void PutLe(std::vector<uint8_t>& out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i) {
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
    }
}

std::vector<uint8_t> WavHeader(uint32_t dataBytes, int32_t rate, int32_t channels)
{
    std::vector<uint8_t> h;
    h.insert(h.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size leaves out its own 8-byte chunk header: 4 for "WAVE", 24 for the format chunk
    // and 8 for the data chunk's header make 36.
    PutLe(h, 36 + dataBytes, 4);
    h.insert(h.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    PutLe(h, 16, 4);
    PutLe(h, 1, 2);
    PutLe(h, static_cast<uint32_t>(channels), 2);
    PutLe(h, static_cast<uint32_t>(rate), 4);
    // Bytes per second, then bytes per sample frame: 44100 Hz stereo gives 176400 and 4.
    PutLe(h, static_cast<uint32_t>(rate * channels * 2), 4);
    PutLe(h, static_cast<uint32_t>(channels * 2), 2);
    PutLe(h, 16, 2);
    h.insert(h.end(), {'d', 'a', 't', 'a'});
    PutLe(h, dataBytes, 4);
    return h;
}

} // namespace

int main(int argc, char** argv)
{
    bool wav = false;
    bool raw = false;
    std::vector<const char*> names;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--wav") == 0) {
            wav = true;
        } else if (std::strcmp(argv[i], "--raw") == 0) {
            raw = true;
        } else {
            names.push_back(argv[i]);
        }
    }
    if (names.empty() || names.size() > 2) {
        std::fprintf(stderr, "usage: mp3decode [--wav|--raw] <input> [output]\n");
        return 2;
    }
    // --raw only turns off the check of the name's ending; an explicit --wav still gets a header.
    if (names.size() == 2 && !raw) {
        std::string out = names[1];
        // The length test keeps the pointer inside the string for names shorter than four
        // characters.
        wav = wav || (out.size() >= 4 && strcasecmp(out.c_str() + out.size() - 4, ".wav") == 0);
    }
    MappedFileReader reader;
    if (!reader.Open(names[0])) {
        std::fprintf(stderr, "mp3decode: %s: no MPEG audio stream\n", names[0]);
        return 1;
    }
    // All samples are collected before writing, because the WAV header in front of them holds
    // their total size.
    std::vector<uint8_t> pcm;
    std::vector<uint8_t> chunk(65536);
    for (;;) {
        int32_t n = reader.Read(chunk.data(), static_cast<int32_t>(chunk.size()));
        if (n <= 0) {
            break;
        }
        pcm.insert(pcm.end(), chunk.begin(), chunk.begin() + n);
    }
    // Samples are counted per channel: 4608 bytes of stereo are 1152.
    std::printf("frames %lld rate %d channels %d samples %zu\n",
                static_cast<long long>(reader.Decoder().FramesDecoded()), reader.SampleRate(),
                reader.ChannelCount(), pcm.size() / 2 / static_cast<size_t>(reader.ChannelCount()));
    if (names.size() == 2) {
        FILE* f = std::fopen(names[1], "wb");
        if (f == nullptr) {
            std::fprintf(stderr, "mp3decode: cannot write %s\n", names[1]);
            return 1;
        }
        bool ok = true;
        if (wav) {
            std::vector<uint8_t> h = WavHeader(static_cast<uint32_t>(pcm.size()), reader.SampleRate(), reader.ChannelCount());
            ok = std::fwrite(h.data(), 1, h.size(), f) == h.size();
        }
        ok = ok && std::fwrite(pcm.data(), 1, pcm.size(), f) == pcm.size();
        // fclose comes first in the expression so the file is closed even after a failed write;
        // its result counts because buffered data may only fail to reach the disk here.
        ok = (std::fclose(f) == 0) && ok;
        if (!ok) {
            std::fprintf(stderr, "mp3decode: cannot write %s\n", names[1]);
            return 1;
        }
    }
    return 0;
}
