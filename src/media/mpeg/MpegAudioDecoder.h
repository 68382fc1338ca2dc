// The MPEG audio decoder: an MPEG-1 or MPEG-2 low-sampling-frequency audio elementary stream held
// in memory (Layers I, II and III) turned into 16-bit PCM, one frame at a time, on demand.
//
// The stream is read in place; only Layer III main data is copied, into the bit reservoir. The
// first header fixes the stream's version, layer, sample rate and the PCM's channel count: a
// later header that is not valid or differs in version, layer or sample rate is not trusted, and
// decoding goes on at the next valid header that agrees (the reservoir starts empty there).
// Channel mode, bit rate and padding may change between frames; a frame of the other channel
// count is mixed down or copied to both channels. A Layer III frame whose main data begins
// before the bytes the reservoir holds is silent. Free-format and MPEG-2.5 streams
// are refused; CRC words are skipped, not checked. The first 545 (Layer I), 481 (Layer II) or
// 1,105 (Layer III) samples per channel of a stream are dropped once per Open, so that the PCM
// starts where the encoder's input did.
//
// PCM: signed 16-bit samples in host order (little-endian here), channels interleaved left,
// right; one channel for single-channel streams. Every field read from the stream is bounded:
// damaged data gives damaged sound, never a read outside the data.
//
// InitSynthesisTables must have run once before any decoder decodes (the program runs it at
// start-up; the decoder's constructor runs it too, so forgetting it costs only time). One decoder
// per thread; the constant tables are shared and read-only once built.
#pragma once

#include <cstdint>
#include <memory>

namespace mpeg {
struct Layer3State;
struct SynthesisState;
} // namespace mpeg

// Builds the synthesis window tables of both filters and the decoder's other computed tables.
// Safe to call more than once and from several threads.
void InitSynthesisTables();

class MpegAudioDecoder {
public:
    static constexpr int32_t kMaxPcmBytesPerFrame = 4608;

    MpegAudioDecoder();
    ~MpegAudioDecoder();
    MpegAudioDecoder(const MpegAudioDecoder&) = delete;
    MpegAudioDecoder& operator=(const MpegAudioDecoder&) = delete;

    // 0 when the first four bytes are a valid frame header, -1 otherwise. The data must stay
    // valid and unchanged until Close. Closes a stream that was open first.
    int32_t Open(const uint8_t* data, uint32_t length);
    // Bytes of PCM written to the buffer: `bytes` unless the stream ended on the way.
    int32_t Read(void* buffer, int32_t bytes);
    // Decoding restarts at the first frame, from its first sample (no second drop).
    void Rewind();
    void Close();
    // The destructor's work: closes the stream when open.
    void Release();

    // Parses the header at the start of the data; 0 or -1 as ParseHeader.
    int32_t ReadFirstHeader();
    // Finds the next frame to decode and steps past it; -1 when no frame remains.
    int32_t NextFrame();
    // 0 and the stream parameters set from the 32-bit big-endian header, or -1 and nothing
    // changed (bad sync, layer code 0, free format, bitrate index 15, sample-rate index 3).
    int32_t ParseHeader(uint32_t header);
    // Decodes the next frame into `output` (PcmBytesPerFrame bytes); -1 when the stream ended.
    int32_t DecodeFrame(int16_t* output);
    // The next `count` (0 to 32) bits of the current frame, most significant first; zeros past
    // the end of the data.
    uint32_t ReadBits(int32_t count);

    // The current frame in its own channel layout.
    int32_t DecodeLayer(int16_t* output);
    int32_t DecodeLayer1(int16_t* output);
    int32_t DecodeLayer2(int16_t* output);
    int32_t DecodeLayer3(int16_t* output);

    // One slot of synthesis: 32 subband samples per channel (channel c at samples + 32 c) in,
    // 32 samples per channel out, interleaved. Fixed point: samples with 14 fraction bits.
    // tests only: tests reach this step alone; the program reaches it inside a larger one or through a sibling.
    void SynthesizeFixed(int16_t* output, const int16_t* samples);
    // The fixed-point filter over `slots` (up to 18) slots at once, from the float subband samples
    // of a Layer III granule ([channel][subband][slot], channels `stride` floats apart, at least
    // 16 readable floats past 576), which it converts to 14 fraction bits as SynthesizeFixed
    // takes them; the same output as one SynthesizeFixed per slot, with the matrixing of eight
    // slots done side by side.
    void SynthesizeFixedGranule(int16_t* output, const float* subbands, int32_t stride, int32_t slots);
    // SynthesizeFixedGranule's work through the floating-point filter, for a granule whose
    // values overload the 16-bit path; the fixed filter's history is carried over both ways.
    void SynthesizeOverloadedGranule(int16_t* output, const float* subbands, int32_t stride, int32_t slots);
    // Floating point; output may be null (the slot only moves the filter on).
    void SynthesizeFloat(int16_t* output, const float* samples);

    bool IsOpen() const { return m_open; }
    int32_t SampleRate() const { return m_sampleRate; }
    // Channels of the PCM, as the first header gives them.
    int32_t ChannelCount() const { return m_outputChannels; }
    int32_t Layer() const { return m_layer; }
    // Bytes of the frame after its four header bytes, as the last valid header gives it.
    // tests only: lets a test read what the program keeps.
    int32_t FrameLength() const { return m_frameLength; }
    // tests only: tests reach this step alone; the program reaches it inside a larger one or through a sibling.
    int32_t PcmBytesPerFrame() const { return m_pcmBytesPerFrame; }
    // Frames decoded since Open (the dropped ones included).
    // tests only: tests reach this step alone; the program reaches it inside a larger one or through a sibling.
    int64_t FramesDecoded() const { return m_framesDecoded; }

private:
    bool FrameFits(uint64_t bytePos, int32_t frameLength) const;
    bool AgreesWithFirst(uint32_t header) const;
    int32_t FrameLengthOf(uint32_t header) const;
    uint32_t HeaderAt(uint64_t bytePos) const;
    void ResetStreamState();

    // Layer III steps.
    void ReadSideInfo();
    void ReadScalefactors(int32_t channel, int32_t granule);
    void ReadScalefactorsLsf(int32_t channel, int32_t granule);
    void DecodeHuffman(int32_t channel, int32_t granule, int32_t* values, uint64_t part2Start);
    void Requantize(float* spectrum, int32_t channel, int32_t granule, const int32_t* values);
    void ProcessStereo(int32_t granule, float* left, float* right);
    void Reorder(float* spectrum, int32_t channel, int32_t granule);
    void ReduceAliases(float* spectrum, int32_t channel, int32_t granule);
    void Hybrid(float* spectrum, int32_t channel, int32_t granule);

    // Data block and positions.
    const uint8_t* m_data = nullptr;
    uint64_t m_length = 0;
    uint64_t m_nextFrameBit = 0;
    uint64_t m_headerEndBit = 0;
    uint64_t m_bitPos = 0;      // ReadBits position within the data
    uint64_t m_frameEndBit = 0; // end of the current frame
    int32_t m_pcmPos = 0;
    bool m_open = false;
    bool m_ended = false;
    bool m_firstFrameDone = false;
    int64_t m_framesDecoded = 0;

    // Stream parameters of the last valid header.
    bool m_lsf = false;
    int32_t m_layer = 0;
    bool m_crc = false;
    int32_t m_bitrateIndex = 0;
    int32_t m_bitrate = 0;
    int32_t m_sampleRateIndex = 0;
    int32_t m_sampleRate = 0;
    int32_t m_padding = 0;
    int32_t m_mode = 0;
    int32_t m_modeExtension = 0;
    int32_t m_flags = 0;
    int32_t m_channels = 0;       // of the current frame
    int32_t m_outputChannels = 0; // of the PCM
    int32_t m_lastFrameChannels = 0;
    int32_t m_frameLength = 0;

    // Geometry fixed by the first header.
    uint32_t m_firstHeader = 0;
    int32_t m_pcmBytesPerFrame = 0;
    int32_t m_granules = 0;

    alignas(32) int16_t m_frame[kMaxPcmBytesPerFrame / 2] = {};
    std::unique_ptr<mpeg::Layer3State> m_layer3;
    std::unique_ptr<mpeg::SynthesisState> m_synthesis;
};
