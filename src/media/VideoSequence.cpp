#include "media/VideoSequence.h"

#include "media/Video.h"

#include <cstdio>
#include <strings.h>

namespace {

struct Geometry {
    const char* prefix;
    int32_t x, y, width, height;
};

// Where each video goes: the intro as a band across the middle, the logos full screen.
constexpr Geometry kGeometry[] = {
    {"intro", 0, 54, 640, 320},
    {"zhlogo", 0, 0, 640, 480},
    {"tvklogo", 0, 0, 640, 480},
};

const Geometry* FindGeometry(const std::string& name)
{
    for (const Geometry& g : kGeometry)
        if (strncasecmp(name.c_str(), g.prefix, std::char_traits<char>::length(g.prefix)) == 0)
            return &g;
    return nullptr;
}

bool IsStudioLogo(const std::string& name)
{
    return strncasecmp(name.c_str(), "tvklogo", 7) == 0;
}

// The brand line under the studio's logo is the product's own text.
constexpr char16_t kBrandLine[] = u"Velmora Online";
constexpr int32_t kBrandFirstFrame = 86;
constexpr int32_t kBrandLastFrame = 144;
// Subtitles start after the intro's opening titles; their ids run 554 ahead of the frames.
constexpr int32_t kSubtitleFirstFrame = 127;
constexpr int32_t kSubtitleIdOffset = 554;

} // namespace

namespace {

// A damaged file can claim a rate of one frame in many seconds or hours of frames, and the logos
// cannot be skipped: such a video is not played, and the sequence goes on.
constexpr double kLongestFrameMs = 1000.0;
constexpr double kLongestIntroMs = 5 * 60 * 1000.0;
constexpr double kLongestLogoMs = 30 * 1000.0;

} // namespace

bool WithinPlayLimits(const std::string& name, bool intro)
{
    const double frameMs = GetVideoFrameMs();
    const double lengthMs = GetVideoLengthMs();
    const double longest = intro ? kLongestIntroMs : kLongestLogoMs;
    if (frameMs > kLongestFrameMs) {
        std::fprintf(stderr, "video %s not played: %.3f frames a second is below one\n", name.c_str(),
                     1000.0 / frameMs);
        return false;
    }
    if (lengthMs > longest) {
        std::fprintf(stderr, "video %s not played: %.0f s is longer than %.0f s\n", name.c_str(), lengthMs / 1000.0,
                     longest / 1000.0);
        return false;
    }
    return true;
}

VideoScreen::VideoScreen(VideoSequenceHost& host, std::string name, int32_t nextStep, bool skippable,
                         bool subtitles)
    : m_host(host), m_savedMusic(host.MusicOption()), m_skippable(skippable), m_subtitles(subtitles),
      m_nextStep(nextStep), m_name(std::move(name))
{
    const Geometry* g = FindGeometry(m_name);
    if (g == nullptr)
        return;  // neither playing nor done: the first draw removes it
    m_x = g->x, m_y = g->y, m_width = g->width, m_height = g->height;
    InitVideoSound();
    int32_t opened = OpenVideo(m_host.VideoPath(m_name).c_str(), m_width / 2, m_height / 2, 1, 0);
    if (opened == 0 && !WithinPlayLimits(m_name, m_subtitles)) {
        CloseVideo();
        opened = -5;
    }
    if (opened == 0) {
        m_playing = true;
        m_done = false;
        m_host.SetMusicEnabled(false);
    } else {
        m_playing = false;
        m_done = true;
    }
}

bool VideoScreen::Draw()
{
    const int32_t screenWidth = m_host.ScreenWidth();
    const int32_t screenHeight = m_host.ScreenHeight();
    if (screenWidth < m_x + m_width || screenHeight < m_y + m_height)
        m_done = true;
    if (!m_playing || m_done)
        return false;

    m_host.ClearBackBuffer();
    const int32_t result = PlayVideoFrame(m_host.BackBuffer(), screenWidth * 2, screenHeight, m_x, m_y);
    const int32_t frame = GetVideoFrameNumber();
    if (IsStudioLogo(m_name) && frame >= kBrandFirstFrame && frame <= kBrandLastFrame) {
        m_host.DrawText(1, kBrandLine, 190, 460, screenWidth - 80, false);
        m_host.DrawText(2, u"TM", 230, 457, screenWidth - 80, false);
        m_host.DrawText(2, u"TM", 410, 457, screenWidth - 80, false);
    }
    if (m_subtitles && frame >= kSubtitleFirstFrame) {
        const std::u16string line = m_host.Subtitle(frame + kSubtitleIdOffset);
        if (!line.empty())
            m_host.DrawText(0, line, 40, 400, screenWidth - 80, true);
    }
    if (result == 3)
        m_done = true;
    return true;
}

void VideoScreen::OnUserInput()
{
    if (m_skippable)
        m_done = true;
}

int32_t VideoScreen::Finish(bool bulkTeardown)
{
    if (m_finished)
        return kVideoStepNone;
    m_finished = true;
    // A bulk teardown still leaves the player closed and the music as it was; only the next
    // video is not started.
    if (m_playing)
        CloseVideo();
    m_name.clear();
    m_host.SetMusicEnabled(m_savedMusic);
    return bulkTeardown ? kVideoStepNone : m_nextStep;
}

VideoStepAction DescribeVideoStep(int32_t step)
{
    switch (step) {
    case kVideoStepStudioLogo: return {VideoStepAction::kVideo, "tvklogo.bik", kVideoStepIntro, false, false};
    case kVideoStepIntro: return {VideoStepAction::kVideo, "intro.bik", kVideoStepMainMenu, true, true};
    case kVideoStepMainMenu: return {VideoStepAction::kMainMenu};
    case kVideoStepStudioLogoOnly: return {VideoStepAction::kVideo, "tvklogo.bik", kVideoStepMainMenu, false, false};
    default: return {};
    }
}

VideoStepAction DescribeVideoStart(bool showIntroAnim, bool firstLaunch)
{
    return {VideoStepAction::kVideo, "zhlogo.bik",
            showIntroAnim || firstLaunch ? kVideoStepStudioLogo : kVideoStepStudioLogoOnly, false, false};
}
