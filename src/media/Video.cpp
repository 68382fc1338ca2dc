#include "media/Video.h"

#include "core/FileManager.h"
#include "core/Language.h"
#include "core/MessageBox.h"
#include "core/Options.h"
#include "core/StringTable.h"
#include "core/WString.h"
#include "graphics/BackBuffer.h"
#include "graphics/ColorTables.h"
#include "graphics/TextStyle.h"
#include "graphics/UnicodeFonts.h"
#include "login/LoginFlow.h"
#include "media/Music.h"
#include "media/Sound.h"
#include "media/VideoGump.h"
#include "platform/Video.h"

#include <algorithm>
#include <exception>
#include <memory>

namespace {

// The one video player.
struct PlayerState {
    bool soundChosen = false;
    bool open = false;
    bool framePending = false;
    bool finished = false;
    bool doubled = false;
    int32_t shownFrame = 0;
    platform::PixelFormat format = platform::PixelFormat::Rgb555;
    platform::AudioDevice* soundDevice = nullptr;
    std::unique_ptr<platform::VideoPlayer> video;
};

PlayerState& Player()
{
    static PlayerState state;
    return state;
}

} // namespace

void SetVideoSoundDevice(platform::AudioDevice* device)
{
    Player().soundDevice = device;
}

void InitVideoSound()
{
    // Asked at every open: the device may have come or gone since the last video.
    SetVideoSoundDevice(GetSoundDevice());
    Player().soundChosen = true;
}

int32_t OpenVideo(const char* path, int32_t halfWidth, int32_t halfHeight, uint8_t doubled, uint8_t)
{
    PlayerState& p = Player();
    if (!p.soundChosen || p.open)
        return -1;
    try {
        p.video = platform::OpenVideoFile(path ? path : "", halfWidth, halfHeight, p.soundDevice);
    } catch (const std::exception&) {
        p.video.reset();
        p.open = false;
        p.finished = true;
        return -4;
    }
    if (!p.video)
        return -2;
    p.open = true;
    p.framePending = true;
    p.finished = false;
    p.doubled = doubled != 0;
    p.shownFrame = 0;
    // The screen's mode when the video starts.
    p.format = IsUse565() ? platform::PixelFormat::Rgb565 : platform::PixelFormat::Rgb555;
    return 0;
}

int32_t PlayVideoFrame(uint16_t* destination, int32_t pitchBytes, int32_t height, int32_t x, int32_t y)
{
    PlayerState& p = Player();
    if (!p.open)
        return 0;
    if (p.finished)
        return 3;
    platform::VideoPlayer& video = *p.video;
    if (!p.framePending && video.FrameDue())
        p.framePending = true;
    const bool pending = p.framePending;
    if (pending) {
        // Frames whose time has gone are passed over, so the picture keeps up with the sound
        // even though the screen is drawn less often than the video's rate.
        for (uint32_t late = video.FramesLate(); late > 0; --late)
            video.SkipFrame();
        video.DecodeFrame();
    }
    video.CopyToBuffer(destination, pitchBytes, height, x, y, p.format);
    bool shownLast = false;
    if (pending) {
        p.shownFrame = static_cast<int32_t>(video.CurrentFrame()) + 1;
        shownLast = video.CurrentFrame() + 1 >= video.FrameCount();
        video.NextFrame();
        p.framePending = false;
    }
    if (shownLast) {
        p.finished = true;
        return 3;
    }
    return 1;
}

int32_t GetVideoFrameNumber()
{
    return Player().open ? Player().shownFrame : 0;
}

bool IsVideoOpen()
{
    return Player().open;
}

void CloseVideo()
{
    PlayerState& p = Player();
    if (!p.open)
        return;
    p.video.reset();
    p.open = false;
}

// --- The sequence in the program

namespace {

class ClientVideoHost final : public VideoSequenceHost {
public:
    bool MusicOption() override { return GetOption(BoolOpt::Music); }
    void SetMusicEnabled(bool enabled) override { ::SetMusicEnabled(enabled); }
    std::string VideoPath(const std::string& name) override
    {
        return ResolveFilePath(MakeExePath(("music\\" + name).c_str()));
    }
    int32_t ScreenWidth() override { return std::min(::ScreenWidth, ::BackBuffer.width); }
    int32_t ScreenHeight() override { return std::min(::ScreenHeight, ::BackBuffer.height); }
    uint16_t* BackBuffer() override { return ::BackBuffer.pixels; }
    void ClearBackBuffer() override { ::ClearBackBuffer(); }
    void DrawText(int32_t font, const std::u16string& text, int32_t x, int32_t y, int32_t wrapWidth,
                  bool centre) override
    {
        if (::BackBuffer.pixels == nullptr)
            return;
        const int32_t previous = SetUnicodeFont(font);
        const ScreenRect clip{0, 0, 640, 480};
        DrawUnicodeTextWrapped(::BackBuffer.pixels, wrapWidth, ::BackBuffer.width, text.c_str(), x, y, 0xFFFF, clip,
                               centre);
        SetUnicodeFont(previous);
    }
    std::u16string Subtitle(int32_t id) override
    {
        StringTable* table = GetStringTable("intro", GetLanguageCode(), "intro", false, false, false);
        int32_t index = -1;
        const WString* line = table ? table->FindByRange(id, index) : nullptr;
        return line && line->GetText() ? std::u16string(line->GetText(), static_cast<size_t>(line->GetLength())) : std::u16string();
    }
    void ShowMainMenu() override { ::ShowMainMenu(); }
};

VideoSequenceHost* g_testHost = nullptr;

} // namespace

VideoSequenceHost& GetVideoHost()
{
    static ClientVideoHost host;
    return g_testHost != nullptr ? *g_testHost : host;
}

void SetVideoHostForTesting(VideoSequenceHost* host)
{
    g_testHost = host;
}

void StartVideoSequence(bool showIntroAnim, bool firstLaunch)
{
    RunVideoGumpStep(GetVideoHost(), DescribeVideoStart(showIntroAnim, firstLaunch));
}

void OpenVideoGump(const char* fileName, int32_t nextStep, int32_t skippable)
{
    new VideoGump(GetVideoHost(), fileName ? fileName : "", nextStep, skippable != 0);
}

void OpenIntroSequenceGump(int32_t nextStep, int32_t skippable)
{
    new IntroSequenceGump(GetVideoHost(), nextStep, skippable != 0);
}

bool IsVideoPlaying()
{
    return IsVideoOpen();
}
