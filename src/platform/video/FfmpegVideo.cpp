// The video backend over FFmpeg: libavformat reads the file, libavcodec decodes the picture and
// the sound, libswscale scales the picture to 5-6-5 and libswresample turns the sound into the
// audio device's stereo 16-bit stream. The libraries are opened when the first video is about to
// play, not linked: their loading and relocation would otherwise weigh on every start of the
// program, while videos play only at start-up and only when their files exist.
#include "platform/Audio.h"
#include "platform/Video.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <dlfcn.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <mutex>
#include <vector>

namespace platform {

namespace {

#define VELMORA_STRINGIFY_(x) #x
#define VELMORA_STRINGIFY(x) VELMORA_STRINGIFY_(x)

// Each library by the major version the headers were written for: another major may lay out the
// structures this file reads differently.
#define VELMORA_FFMPEG_LIBRARIES(X)                                                                  \
    X(avutil, "libavutil.so." VELMORA_STRINGIFY(LIBAVUTIL_VERSION_MAJOR))                            \
    X(swresample, "libswresample.so." VELMORA_STRINGIFY(LIBSWRESAMPLE_VERSION_MAJOR))                \
    X(swscale, "libswscale.so." VELMORA_STRINGIFY(LIBSWSCALE_VERSION_MAJOR))                         \
    X(avcodec, "libavcodec.so." VELMORA_STRINGIFY(LIBAVCODEC_VERSION_MAJOR))                         \
    X(avformat, "libavformat.so." VELMORA_STRINGIFY(LIBAVFORMAT_VERSION_MAJOR))

#define VELMORA_FFMPEG_FUNCTIONS(X)                                                                  \
    X(avutil, av_dict_free)                                                                          \
    X(avutil, av_dict_set)                                                                           \
    X(avutil, av_frame_alloc)                                                                        \
    X(avutil, av_frame_free)                                                                         \
    X(avutil, av_frame_unref)                                                                        \
    X(avutil, av_log_set_level)                                                                      \
    X(avcodec, av_packet_alloc)                                                                      \
    X(avcodec, av_packet_free)                                                                       \
    X(avcodec, av_packet_unref)                                                                      \
    X(avcodec, avcodec_alloc_context3)                                                               \
    X(avcodec, avcodec_find_decoder)                                                                 \
    X(avcodec, avcodec_free_context)                                                                 \
    X(avcodec, avcodec_open2)                                                                        \
    X(avcodec, avcodec_parameters_to_context)                                                        \
    X(avcodec, avcodec_receive_frame)                                                                \
    X(avcodec, avcodec_send_packet)                                                                  \
    X(avformat, av_find_best_stream)                                                                 \
    X(avformat, av_guess_frame_rate)                                                                 \
    X(avformat, av_read_frame)                                                                       \
    X(avformat, avformat_close_input)                                                                \
    X(avformat, avformat_find_stream_info)                                                           \
    X(avformat, avformat_open_input)                                                                 \
    X(swresample, swr_alloc_set_opts2)                                                               \
    X(swresample, swr_convert)                                                                       \
    X(swresample, swr_free)                                                                          \
    X(swresample, swr_get_out_samples)                                                               \
    X(swresample, swr_init)                                                                          \
    X(swscale, sws_freeContext)                                                                      \
    X(swscale, sws_getCachedContext)                                                                 \
    X(swscale, sws_scale)

// The entry points under the libraries' own names: found before the global declarations by every
// call in this namespace, so the code below reads as plain FFmpeg. Set once, before first use.
#define VELMORA_FFMPEG_POINTER(library, name) decltype(&::name) name = nullptr;
VELMORA_FFMPEG_FUNCTIONS(VELMORA_FFMPEG_POINTER)
#undef VELMORA_FFMPEG_POINTER

// Opens the libraries and finds every entry point, once; false (for good) when any is missing.
// The handles stay open for the rest of the run.
bool LoadFfmpeg()
{
    static const bool loaded = [] {
#define VELMORA_FFMPEG_OPEN(library, soname)                                                         \
    void* library = dlopen(soname, RTLD_NOW | RTLD_LOCAL);                                           \
    if (library == nullptr)                                                                          \
        return false;
        VELMORA_FFMPEG_LIBRARIES(VELMORA_FFMPEG_OPEN)
#undef VELMORA_FFMPEG_OPEN
#define VELMORA_FFMPEG_FIND(library, name)                                                           \
    name = reinterpret_cast<decltype(&::name)>(dlsym(library, #name));                               \
    if (name == nullptr)                                                                             \
        return false;
        VELMORA_FFMPEG_FUNCTIONS(VELMORA_FFMPEG_FIND)
#undef VELMORA_FFMPEG_FIND
        return true;
    }();
    return loaded;
}

// The video's sound waiting for the mixer. The decoder runs a little ahead of the picture (the
// file interleaves sound before the frames it goes with), so the queue is bounded: more than a
// few seconds means nobody is listening, and the oldest sound goes.
class SoundQueue final : public AudioStream {
public:
    explicit SoundQueue(uint32_t rate) : m_limit(static_cast<size_t>(rate) * 2 * 4) {}

    void Render(int16_t* out, uint32_t frames) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const size_t wanted = static_cast<size_t>(frames) * 2;
        const size_t n = std::min(wanted, m_samples.size());
        std::copy_n(m_samples.begin(), n, out);
        m_samples.erase(m_samples.begin(), m_samples.begin() + static_cast<std::ptrdiff_t>(n));
        std::fill(out + n, out + wanted, int16_t{0});
    }

    void Push(const int16_t* samples, size_t count)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_samples.insert(m_samples.end(), samples, samples + count);
        if (m_samples.size() > m_limit)
            m_samples.erase(m_samples.begin(), m_samples.begin() + static_cast<std::ptrdiff_t>(m_samples.size() - m_limit));
    }

private:
    std::mutex m_mutex;
    std::deque<int16_t> m_samples;
    size_t m_limit;
};

struct FormatCloser {
    void operator()(AVFormatContext* f) const { avformat_close_input(&f); }
};
struct CodecCloser {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct FrameFree {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketFree {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct ScaleFree {
    void operator()(SwsContext* s) const { sws_freeContext(s); }
};
struct ResampleFree {
    void operator()(SwrContext* s) const { swr_free(&s); }
};
using FormatPtr = std::unique_ptr<AVFormatContext, FormatCloser>;
using CodecPtr = std::unique_ptr<AVCodecContext, CodecCloser>;

FormatPtr OpenFormat(const std::string& path)
{
    // Only plain files: a name must never reach another of the library's protocols.
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    AVFormatContext* raw = nullptr;
    const int opened = avformat_open_input(&raw, path.c_str(), nullptr, &options);
    av_dict_free(&options);
    if (opened < 0)
        return nullptr;
    FormatPtr format(raw);
    if (avformat_find_stream_info(format.get(), nullptr) < 0)
        return nullptr;
    return format;
}

CodecPtr OpenDecoder(AVStream* stream)
{
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (codec == nullptr)
        return nullptr;
    CodecPtr context(avcodec_alloc_context3(codec));
    if (!context || avcodec_parameters_to_context(context.get(), stream->codecpar) < 0 ||
        avcodec_open2(context.get(), codec, nullptr) < 0)
        return nullptr;
    return context;
}

// Containers do not all record the number of frames; counting the picture's packets does.
uint32_t CountFrames(const std::string& path, int32_t streamIndex)
{
    FormatPtr format = OpenFormat(path);
    if (!format)
        return 0;
    std::unique_ptr<AVPacket, PacketFree> packet(av_packet_alloc());
    uint32_t count = 0;
    while (av_read_frame(format.get(), packet.get()) >= 0) {
        count += packet->stream_index == streamIndex;
        av_packet_unref(packet.get());
    }
    return count;
}

class FfmpegVideo final : public VideoPlayer {
public:
    FfmpegVideo(int32_t width, int32_t height) : m_width(width), m_height(height) {}

    ~FfmpegVideo() override
    {
        if (m_device && m_sound)
            m_device->DetachStream(m_sound.get());
    }

    bool Open(const std::string& path, AudioDevice* sound)
    {
        m_format = OpenFormat(path);
        if (!m_format)
            return false;
        m_videoIndex = av_find_best_stream(m_format.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        if (m_videoIndex < 0)
            return false;
        AVStream* video = m_format->streams[m_videoIndex];
        m_video = OpenDecoder(video);
        if (!m_video)
            return false;
        const AVRational rate = av_guess_frame_rate(m_format.get(), video, nullptr);
        if (rate.num > 0 && rate.den > 0)
            m_rate = rate;
        m_frameCount = video->nb_frames > 0 ? static_cast<uint32_t>(video->nb_frames) : FramesFromDuration(video);
        if (m_frameCount == 0)
            m_frameCount = CountFrames(path, m_videoIndex);
        if (m_frameCount == 0)
            return false;

        m_packet.reset(av_packet_alloc());
        m_frame.reset(av_frame_alloc());
        m_picture.assign(static_cast<size_t>(m_width) * m_height, 0);
        if (sound != nullptr)
            OpenSound(sound);
        return m_packet && m_frame;
    }

    uint32_t FrameCount() const override { return m_frameCount; }
    uint32_t CurrentFrame() const override { return m_current; }
    double FrameMs() const override { return 1000.0 * m_rate.den / m_rate.num; }

    bool FrameDue() override { return Elapsed() >= DueMs(m_current); }

    uint32_t FramesLate() override
    {
        const double elapsed = Elapsed();
        uint32_t late = 0;
        while (m_current + late + 1 < m_frameCount && DueMs(m_current + late + 1) <= elapsed)
            ++late;
        return late;
    }

    bool DecodeFrame() override { return Receive(true); }

    void SkipFrame() override
    {
        Receive(false);
        NextFrame();
    }

    void NextFrame() override
    {
        if (m_current + 1 < m_frameCount)
            ++m_current;
    }

    void CopyToBuffer(uint16_t* destination, int32_t pitchBytes, int32_t height, int32_t x, int32_t y,
                      PixelFormat format) const override
    {
        if (!m_havePicture || destination == nullptr || pitchBytes < 2 || height <= 0)
            return;
        const int32_t width = pitchBytes / 2;
        for (int32_t row = 0; row < m_height * 2; ++row) {
            const int32_t dy = y + row;
            if (dy < 0 || dy >= height)
                continue;
            const uint16_t* src = m_picture.data() + static_cast<size_t>(row / 2) * m_width;
            uint16_t* dst = destination + static_cast<size_t>(dy) * width;
            const int32_t first = std::max(0, -x);
            const int32_t last = std::min(m_width * 2, width - x);
            for (int32_t col = first; col < last; ++col) {
                const uint16_t p = src[col / 2];
                dst[x + col] = format == PixelFormat::Rgb565 ? p : static_cast<uint16_t>(((p >> 1) & 0x7FE0) | (p & 0x1F));
            }
        }
    }

private:
    // Whole milliseconds stay whole (frame 3 of 15 per second is due at 200, not 199.99...).
    // The stream's (or else the file's) duration at the frame rate: reading every packet to
    // count them takes seconds on a long file, and the .bik container never records a count.
    uint32_t FramesFromDuration(const AVStream* video) const
    {
        double seconds = 0.0;
        if (video->duration > 0 && video->time_base.den > 0)
            seconds = static_cast<double>(video->duration) * video->time_base.num / video->time_base.den;
        else if (m_format->duration > 0)
            seconds = static_cast<double>(m_format->duration) / AV_TIME_BASE;
        // Many containers give the last frame's start as the duration: one frame more is counted,
        // which at worst holds the last picture for one frame time where the file has none.
        if (!(seconds > 0.0))
            return 0;
        const double frames = seconds * m_rate.num / m_rate.den + 1.0;
        return frames < 4.0e9 ? static_cast<uint32_t>(frames + 0.5) : 0;
    }

    double DueMs(uint32_t frame) const { return static_cast<double>(frame) * 1000.0 * m_rate.den / m_rate.num; }

    // Frames fall due from the first question on, not from the open: the caller may open well
    // before it starts drawing.
    double Elapsed()
    {
        const uint32_t now = GetTickCount();
        if (!m_started) {
            m_started = true;
            m_start = now;
        }
        return static_cast<double>(now - m_start);
    }

    void OpenSound(AudioDevice* device)
    {
        const int32_t index = av_find_best_stream(m_format.get(), AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
        if (index < 0)
            return;
        CodecPtr decoder = OpenDecoder(m_format->streams[index]);
        if (!decoder)
            return;
        AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
        SwrContext* raw = nullptr;
        if (swr_alloc_set_opts2(&raw, &stereo, AV_SAMPLE_FMT_S16, static_cast<int>(device->OutputRate()),
                                &decoder->ch_layout, decoder->sample_fmt, decoder->sample_rate, 0, nullptr) < 0)
            return;
        std::unique_ptr<SwrContext, ResampleFree> resampler(raw);
        if (swr_init(resampler.get()) < 0)
            return;
        m_audio = std::move(decoder);
        m_resampler = std::move(resampler);
        m_audioIndex = index;
        m_audioFrame.reset(av_frame_alloc());
        m_sound = std::make_unique<SoundQueue>(device->OutputRate());
        m_device = device;
        m_device->AttachStream(m_sound.get());
    }

    void DecodeSound(const AVPacket* packet)
    {
        if (!m_audio || !m_audioFrame || avcodec_send_packet(m_audio.get(), packet) < 0)
            return;
        while (avcodec_receive_frame(m_audio.get(), m_audioFrame.get()) == 0) {
            const int capacity = swr_get_out_samples(m_resampler.get(), m_audioFrame->nb_samples);
            if (capacity > 0) {
                m_soundBuffer.resize(static_cast<size_t>(capacity) * 2);
                uint8_t* out = reinterpret_cast<uint8_t*>(m_soundBuffer.data());
                const int n = swr_convert(m_resampler.get(), &out, capacity,
                                          const_cast<const uint8_t**>(m_audioFrame->extended_data),
                                          m_audioFrame->nb_samples);
                if (n > 0)
                    m_sound->Push(m_soundBuffer.data(), static_cast<size_t>(n) * 2);
            }
            av_frame_unref(m_audioFrame.get());
        }
    }

    // Reads packets until the picture decoder gives a frame; sound met on the way goes to the
    // device. With `convert` the frame becomes the picture.
    bool Receive(bool convert)
    {
        for (;;) {
            const int got = avcodec_receive_frame(m_video.get(), m_frame.get());
            if (got == 0) {
                if (convert)
                    Convert();
                av_frame_unref(m_frame.get());
                return true;
            }
            if (got != AVERROR(EAGAIN) || m_endOfFile)
                return false;
            if (av_read_frame(m_format.get(), m_packet.get()) < 0) {
                m_endOfFile = true;
                avcodec_send_packet(m_video.get(), nullptr);
                continue;
            }
            if (m_packet->stream_index == m_videoIndex)
                avcodec_send_packet(m_video.get(), m_packet.get());
            else if (m_packet->stream_index == m_audioIndex)
                DecodeSound(m_packet.get());
            av_packet_unref(m_packet.get());
        }
    }

    void Convert()
    {
        m_scaler.reset(sws_getCachedContext(m_scaler.release(), m_frame->width, m_frame->height,
                                            static_cast<AVPixelFormat>(m_frame->format), m_width, m_height,
                                            AV_PIX_FMT_RGB565LE, SWS_BILINEAR, nullptr, nullptr, nullptr));
        if (!m_scaler)
            return;
        uint8_t* planes[4] = {reinterpret_cast<uint8_t*>(m_picture.data()), nullptr, nullptr, nullptr};
        const int strides[4] = {m_width * 2, 0, 0, 0};
        if (sws_scale(m_scaler.get(), m_frame->data, m_frame->linesize, 0, m_frame->height, planes, strides) > 0)
            m_havePicture = true;
    }

    int32_t m_width;
    int32_t m_height;
    FormatPtr m_format;
    CodecPtr m_video;
    CodecPtr m_audio;
    int32_t m_videoIndex = -1;
    int32_t m_audioIndex = -1;
    std::unique_ptr<AVPacket, PacketFree> m_packet;
    std::unique_ptr<AVFrame, FrameFree> m_frame;
    std::unique_ptr<AVFrame, FrameFree> m_audioFrame;
    std::unique_ptr<SwsContext, ScaleFree> m_scaler;
    std::unique_ptr<SwrContext, ResampleFree> m_resampler;
    std::vector<uint16_t> m_picture;
    std::vector<int16_t> m_soundBuffer;
    bool m_havePicture = false;
    bool m_endOfFile = false;
    uint32_t m_frameCount = 0;
    uint32_t m_current = 0;
    AVRational m_rate{15, 1};
    bool m_started = false;
    uint32_t m_start = 0;
    std::unique_ptr<SoundQueue> m_sound;
    AudioDevice* m_device = nullptr;
};

} // namespace

bool HasVideoBackend()
{
    return true;
}

std::unique_ptr<VideoPlayer> OpenVideoWithBackend(const std::string& path, int32_t width, int32_t height,
                                                  AudioDevice* sound)
{
    // A missing file is passed over without loading the libraries.
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error) || !LoadFfmpeg())
        return nullptr;
    av_log_set_level(AV_LOG_QUIET);
    auto video = std::make_unique<FfmpegVideo>(width, height);
    if (!video->Open(path, sound))
        return nullptr;
    return video;
}

} // namespace platform
