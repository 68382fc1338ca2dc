// The decoder's stream layer: headers, frame stepping and resynchronisation, PCM delivery.
#include "media/mpeg/MpegAudioDecoder.h"

#include "media/mpeg/MpegLocal.h"

#include <algorithm>
#include <cstring>

using namespace mpeg;

namespace {

// The fields of a header that decide whether it can be decoded, without touching a decoder.
struct HeaderFields {
    bool valid = false;
    bool lsf = false;
    int32_t layer = 0;
    int32_t bitrateIndex = 0;
    int32_t sampleRateIndex = 0;
    int32_t padding = 0;
    int32_t mode = 0;
};

HeaderFields SplitHeader(uint32_t header)
{
    HeaderFields f;
    int32_t layerCode = static_cast<int32_t>((header >> 17) & 3);
    f.bitrateIndex = static_cast<int32_t>((header >> 12) & 15);
    f.sampleRateIndex = static_cast<int32_t>((header >> 10) & 3);
    // Twelve sync bits: an MPEG-2.5 header (bit 20 clear) fails here.
    if ((header >> 20) != 0xFFF || layerCode == 0 || f.bitrateIndex == 0 || f.bitrateIndex == 15 ||
        f.sampleRateIndex == 3) {
        return f;
    }
    f.valid = true;
    f.lsf = ((header >> 19) & 1) == 0;
    f.layer = 4 - layerCode;
    f.padding = static_cast<int32_t>((header >> 9) & 1);
    f.mode = static_cast<int32_t>((header >> 6) & 3);
    return f;
}

int32_t FrameLengthFromFields(const HeaderFields& f)
{
    int32_t bitrate = kBitrates[f.lsf ? 1 : 0][f.layer - 1][f.bitrateIndex];
    int32_t rate = kSampleRates[f.lsf ? 1 : 0][f.sampleRateIndex];
    if (f.layer == 1) {
        return (12000 * bitrate / rate + f.padding) * 4 - 4;
    }
    int32_t slots = 144000 * bitrate / rate;
    if (f.layer == 3 && f.lsf) {
        slots /= 2;
    }
    return slots + f.padding - 4;
}

// Samples per channel dropped at the start of a stream: the decoder's delay plus the
// encoder's usual padding, so that the PCM starts with the encoder's first input sample.
constexpr int32_t kDropSamples[3] = {545, 481, 1105};

} // namespace

MpegAudioDecoder::MpegAudioDecoder()
    : m_layer3(std::make_unique<Layer3State>()), m_synthesis(std::make_unique<SynthesisState>())
{
    InitSynthesisTables();
}

MpegAudioDecoder::~MpegAudioDecoder()
{
    Release();
}

void MpegAudioDecoder::Release()
{
    if (m_open) {
        Close();
    }
}

void MpegAudioDecoder::Close()
{
    m_open = false;
    m_data = nullptr;
    m_length = 0;
}

int32_t MpegAudioDecoder::Open(const uint8_t* data, uint32_t length)
{
    if (m_open) {
        Close();
    }
    m_open = true;
    m_data = data;
    m_length = length;
    m_ended = true;
    if (data == nullptr || length < 4 || ReadFirstHeader() != 0) {
        return -1;
    }
    m_firstHeader = HeaderAt(0);
    *m_synthesis = SynthesisState{};
    m_firstFrameDone = false;
    m_framesDecoded = 0;

    int32_t samplesPerChannel = m_layer == 1 ? 384 : (m_layer == 3 && m_lsf) ? 576 : 1152;
    m_outputChannels = m_channels;
    m_lastFrameChannels = m_channels;
    m_pcmBytesPerFrame = m_outputChannels * 2 * samplesPerChannel;
    m_granules = m_lsf ? 1 : 2;
    ResetStreamState();
    Rewind();
    return 0;
}

void MpegAudioDecoder::ResetStreamState()
{
    Layer3State& l3 = *m_layer3;
    l3.reservoirBytes = 0;
    std::memset(l3.reservoir, 0, Layer3State::kReservoirPadding);
    l3.nonzero[0] = l3.nonzero[1] = 576;
    std::memset(l3.overlap, 0, sizeof(l3.overlap));
}

void MpegAudioDecoder::Rewind()
{
    m_lastFrameChannels = m_outputChannels;
    m_nextFrameBit = 0;
    m_headerEndBit = 0;
    m_pcmPos = m_pcmBytesPerFrame;
    m_ended = !m_open || m_pcmBytesPerFrame == 0;
}

uint32_t MpegAudioDecoder::HeaderAt(uint64_t bytePos) const
{
    if (m_data == nullptr || bytePos + 4 > m_length) {
        return 0;
    }
    const uint8_t* p = m_data + bytePos;
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

int32_t MpegAudioDecoder::ReadFirstHeader()
{
    if (m_data == nullptr || m_length < 4) {
        return -1;
    }
    return ParseHeader(HeaderAt(0));
}

int32_t MpegAudioDecoder::ParseHeader(uint32_t header)
{
    HeaderFields f = SplitHeader(header);
    if (!f.valid) {
        return -1;
    }
    m_lsf = f.lsf;
    m_layer = f.layer;
    m_crc = ((header >> 16) & 1) == 0;
    m_bitrateIndex = f.bitrateIndex;
    m_bitrate = kBitrates[f.lsf ? 1 : 0][f.layer - 1][f.bitrateIndex];
    m_sampleRateIndex = f.sampleRateIndex;
    m_sampleRate = kSampleRates[f.lsf ? 1 : 0][f.sampleRateIndex];
    m_padding = f.padding;
    m_mode = f.mode;
    m_modeExtension = static_cast<int32_t>((header >> 4) & 3);
    m_flags = static_cast<int32_t>((header >> 2) & 3);
    m_channels = f.mode == 3 ? 1 : 2;
    m_frameLength = FrameLengthFromFields(f);
    return 0;
}

int32_t MpegAudioDecoder::FrameLengthOf(uint32_t header) const
{
    return FrameLengthFromFields(SplitHeader(header));
}

bool MpegAudioDecoder::AgreesWithFirst(uint32_t header) const
{
    HeaderFields f = SplitHeader(header);
    if (!f.valid) {
        return false;
    }
    // Version, layer and sample rate; channel mode, bit rate and padding may change from frame
    // to frame.
    constexpr uint32_t kFixedBits = (1u << 19) | (3u << 17) | (3u << 10);
    return (header & kFixedBits) == (m_firstHeader & kFixedBits);
}

bool MpegAudioDecoder::FrameFits(uint64_t bytePos, int32_t frameLength) const
{
    return frameLength >= 0 && bytePos + 4 + static_cast<uint64_t>(frameLength) <= m_length;
}

int32_t MpegAudioDecoder::NextFrame()
{
    uint64_t pos = m_nextFrameBit / 8;
    if (!m_open || pos + 4 > m_length) {
        return -1;
    }
    uint32_t header = HeaderAt(pos);
    if (!AgreesWithFirst(header)) {
        // A damaged or foreign header: its frame length cannot be trusted, so look for the next
        // header that agrees with the stream and whose frame fits, and start the reservoir anew
        // there (main data of frames before the gap is gone).
        uint64_t found = m_length;
        for (uint64_t p = pos + 1; p + 4 <= m_length; ++p) {
            // The next byte that can start a header, found by the library's search.
            const void* sync = std::memchr(m_data + p, 0xFF, static_cast<size_t>(m_length - 3 - p));
            if (sync == nullptr) {
                break;
            }
            p = static_cast<uint64_t>(static_cast<const uint8_t*>(sync) - m_data);
            uint32_t candidate = HeaderAt(p);
            if (AgreesWithFirst(candidate) && FrameFits(p, FrameLengthOf(candidate))) {
                found = p;
                break;
            }
        }
        if (found == m_length) {
            return -1;
        }
        pos = found;
        header = HeaderAt(pos);
        m_layer3->reservoirBytes = 0;
        std::memset(m_layer3->reservoir, 0, Layer3State::kReservoirPadding);
    }
    if (!FrameFits(pos, FrameLengthOf(header))) {
        return -1;
    }
    ParseHeader(header);
    m_headerEndBit = pos * 8 + 32;
    m_nextFrameBit = m_headerEndBit + 8 * static_cast<uint64_t>(m_frameLength);
    m_bitPos = m_headerEndBit;
    m_frameEndBit = m_nextFrameBit;
    return 0;
}

uint32_t MpegAudioDecoder::ReadBits(int32_t count)
{
    if (count <= 0) {
        return 0;
    }
    uint64_t byte = m_bitPos >> 3;
    uint64_t window = 0;
    if (byte + 5 <= m_length) {
        // Inside the stream, the usual case: no test per byte.
        const uint8_t* p = m_data + byte;
        window = (uint64_t{p[0]} << 32) | (uint64_t{p[1]} << 24) | (uint64_t{p[2]} << 16) | (uint64_t{p[3]} << 8) | p[4];
    } else {
        for (int32_t i = 0; i < 5; ++i) {
            window <<= 8;
            if (byte + i < m_length) {
                window |= m_data[byte + i];
            }
        }
    }
    int32_t shift = 40 - static_cast<int32_t>(m_bitPos & 7) - count;
    m_bitPos += static_cast<uint64_t>(count);
    return static_cast<uint32_t>((window >> shift) & ((uint64_t{1} << count) - 1));
}

int32_t MpegAudioDecoder::DecodeFrame(int16_t* output)
{
    if (NextFrame() != 0) {
        m_ended = true;
        return -1;
    }
    if (m_crc) {
        m_bitPos += 16;
    }
    ++m_framesDecoded;
    if (m_channels == 2 && m_lastFrameChannels == 1) {
        // The second channel comes back (or first appears): its filters start from the first
        // channel's, as a mono signal would have left them, instead of from old or no history.
        SynthesisState& s = *m_synthesis;
        std::memcpy(s.fixedRing[1], s.fixedRing[0], sizeof s.fixedRing[0]);
        std::memcpy(s.floatRing[1], s.floatRing[0], sizeof s.floatRing[0]);
        std::memcpy(m_layer3->overlap[1], m_layer3->overlap[0], sizeof m_layer3->overlap[0]);
        m_layer3->nonzero[1] = m_layer3->nonzero[0];
    }
    m_lastFrameChannels = m_channels;
    if (m_channels == m_outputChannels) {
        return DecodeLayer(output);
    }
    // A frame in the other channel mode is decoded in its own layout, then mixed down to one
    // channel or copied to both, so that the PCM keeps the first frame's layout.
    alignas(32) int16_t frame[kMaxPcmBytesPerFrame / 2];
    DecodeLayer(frame);
    const int32_t samples = m_pcmBytesPerFrame / (2 * m_outputChannels);
    for (int32_t i = 0; i < samples; ++i) {
        if (m_outputChannels == 1) {
            output[i] = static_cast<int16_t>((int32_t{frame[2 * i]} + int32_t{frame[2 * i + 1]}) / 2);
        } else {
            output[2 * i] = output[2 * i + 1] = frame[i];
        }
    }
    return 0;
}

int32_t MpegAudioDecoder::DecodeLayer(int16_t* output)
{
    switch (m_layer) {
    case 1:
        return DecodeLayer1(output);
    case 2:
        return DecodeLayer2(output);
    default:
        return DecodeLayer3(output);
    }
}

int32_t MpegAudioDecoder::Read(void* buffer, int32_t bytes)
{
    if (!m_open || bytes <= 0 || m_pcmBytesPerFrame == 0) {
        return 0;
    }
    auto* out = static_cast<uint8_t*>(buffer);
    int32_t delivered = 0;
    while (delivered < bytes) {
        if (m_pcmPos >= m_pcmBytesPerFrame) {
            if (DecodeFrame(m_frame) != 0) {
                break;
            }
            if (!m_firstFrameDone) {
                m_firstFrameDone = true;
                int32_t drop = m_outputChannels * 2 * kDropSamples[m_layer - 1];
                bool ended = false;
                while (drop > m_pcmBytesPerFrame) {
                    if (DecodeFrame(m_frame) != 0) {
                        ended = true;
                        break;
                    }
                    drop -= m_pcmBytesPerFrame;
                }
                if (ended) {
                    // The stream is shorter than the drop: nothing of it is heard.
                    m_pcmPos = m_pcmBytesPerFrame;
                    break;
                }
                m_pcmPos = drop;
            } else {
                m_pcmPos = 0;
            }
        }
        int32_t n = std::min(bytes - delivered, m_pcmBytesPerFrame - m_pcmPos);
        std::memcpy(out + delivered, reinterpret_cast<const uint8_t*>(m_frame) + m_pcmPos,
                    static_cast<size_t>(n));
        delivered += n;
        m_pcmPos += n;
    }
    return delivered;
}
