// The MP3 stream reader: one MP3 file, mapped read-only, turned into 16-bit PCM bytes in whatever
// amounts the caller asks for. It is the source of one digital-music track.
//
// Open maps the whole file, skips an ID3v2 tag (by the size its header gives) and anything else
// up to the first 0xFF byte, and opens the MPEG audio decoder on the rest; the decoder reads the
// mapped bytes in place for as long as the reader lives. The PCM is the decoder's: signed 16-bit
// samples, channels interleaved, at the stream's own rate, with the stream's channel count.
//
// The reader never loops by itself: Read returns 0 at the end and the owner calls Rewind when the
// loop option is set. Created and opened on one thread, then used by one thread at a time.
#pragma once

#include "media/mpeg/MpegAudioDecoder.h"

#include <cstddef>
#include <cstdint>

// A source of PCM bytes for a music track.
class AudioSource {
public:
    virtual ~AudioSource() = default;
    // True when the file is ready to deliver PCM.
    virtual bool Open(const char* path) = 0;
    // Bytes written, 0 at the end of the stream.
    virtual int32_t Read(void* buffer, int32_t bytes) = 0;
    // The next Read continues from the first frame.
    virtual void Rewind() = 0;
};

class MappedFileReader final : public AudioSource {
public:
    // Option 0 is the loop flag; the others do nothing.
    static constexpr int32_t kOptionLoop = 0;

    MappedFileReader() = default;
    ~MappedFileReader() override;
    MappedFileReader(const MappedFileReader&) = delete;
    MappedFileReader& operator=(const MappedFileReader&) = delete;

    // The path may be Windows-style (backslashes, any case). False when the file is missing,
    // empty, cannot be mapped, or its first frame header is not valid.
    [[nodiscard]] bool Open(const char* path) override;
    int32_t Read(void* buffer, int32_t bytes) override;
    void Rewind() override;
    void SetOption(int32_t option, uint8_t value);

    bool Loop() const { return m_loop != 0; }
    // -1 before a successful Open.
    int32_t SampleRate() const { return m_sampleRate; }
    int32_t ChannelCount() const { return m_decoder.ChannelCount(); }
    // Leading bytes before the first frame, and the bytes from there to the end of the file.
    uint32_t Skip() const { return m_skip; }
    // tests only: lets a test read what the program keeps.
    uint32_t DataSize() const { return m_dataSize; }
    // tests only: tests reach this step alone; the program reaches it inside a larger one or through a sibling.
    const MpegAudioDecoder& Decoder() const { return m_decoder; }

private:
    int32_t m_sampleRate = -1;
    uint8_t m_loop = 0;
    int m_fd = -1;
    const uint8_t* m_view = nullptr;
    size_t m_mappedBytes = 0;
    MpegAudioDecoder m_decoder;
    uint32_t m_dataSize = 0;
    uint32_t m_skip = 0;
};

// The size of an ID3v2 tag at the start of data (header, body and footer), or 0 when the data
// does not start with a well-formed tag header or the tag is longer than the data.
uint32_t Id3v2TagSize(const uint8_t* data, size_t size);
