#include "login/VideoGump.h"

#include "core/FileManager.h"
#include "core/Language.h"
#include "core/Options.h"
#include "core/StringTable.h"
#include "core/WString.h"
#include "graphics/BackBuffer.h"
#include "graphics/TextStyle.h"
#include "graphics/UnicodeFonts.h"
#include "login/LoginFlow.h"
#include "media/Music.h"
#include "ui/GumpManager.h"

#include <algorithm>

VideoGump::VideoGump(VideoSequenceHost& host, const std::string& name, int32_t nextStep, bool skippable,
                     bool subtitles)
    : m_host(host)
{
    AttachGump(this, nullptr);
    m_screen = std::make_unique<VideoScreen>(host, name, nextStep, skippable, subtitles);
    // Keys go to the focus gump: the video takes it from whatever had it.
    if (m_screen->IsPlaying() || m_screen->IsDone()) {
        ReleaseFocus();
        SetFocusGump(this);
    }
}

VideoGump::~VideoGump()
{
    // Even in a bulk teardown the player is closed and the music set back; only the next step,
    // which would make a new gump in a tree being emptied, is left out.
    const bool bulk = TeardownInProgress != 0;
    const int32_t next = m_screen->Finish(bulk);
    if (bulk)
        return;
    if (GetKeyboardFocusGump() == this)
        ReleaseFocus();
    RunVideoGumpStep(m_host, next);
}

void VideoGump::Draw(const ScreenRect& clip)
{
    // The presenter may hand the tree down in several pieces (the ring's wrap): the video plays
    // once per presentation, in the piece at the screen's top-left.
    if (m_ended || clip.left != 0 || clip.top != 0)
        return;
    BringToFront(1);
    if (GetKeyboardFocusGump() != this)
        SetFocusGump(this);
    if (!m_screen->Draw())
        m_ended = true;
}

void VideoGump::Update()
{
    if (m_ended)
        delete this;
}

IntroSequenceGump::IntroSequenceGump(VideoSequenceHost& host, int32_t nextStep, bool skippable)
    : VideoGump(host, "intro.bik", nextStep, skippable, true)
{
}

void RunVideoGumpStep(VideoSequenceHost& host, const VideoStepAction& action)
{
    switch (action.kind) {
    case VideoStepAction::kVideo:
        if (action.subtitles)
            new IntroSequenceGump(host, action.nextStep, action.skippable);
        else
            new VideoGump(host, action.name, action.nextStep, action.skippable);
        break;
    case VideoStepAction::kMainMenu: host.ShowMainMenu(); break;
    case VideoStepAction::kNothing: break;
    }
}

void RunVideoGumpStep(VideoSequenceHost& host, int32_t step)
{
    RunVideoGumpStep(host, DescribeVideoStep(step));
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
