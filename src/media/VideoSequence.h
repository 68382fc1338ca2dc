// The start-up video sequence: the maker's logo, the studio's logo, optionally the intro with
// subtitles, then the main menu; and the intro replayed from the main menu.
//
// Each video is one full-screen `VideoScreen`, held by a video gump (login/VideoGump.h). It plays
// until its last frame, a skip (only the intro is skippable) or a screen too small for it; when
// its video cannot be opened, or is refused by WithinPlayLimits, it is done at once. The first draw after it is done ends it, and
// its end runs the next step of the sequence:
//   1 studio logo, then step 2; 2 intro, then step 3; 3 main menu; 4 studio logo, then step 3.
// Music is off while a video plays and set back to the option's value from before afterwards.
//
// Everything the sequence touches outside the player goes through `VideoSequenceHost`, so the
// sequence runs the same in the program and under test.
#pragma once

#include <cstdint>
#include <string>

enum VideoStep : int32_t {
    kVideoStepNone = 0,
    kVideoStepStudioLogo = 1,      // studio logo, then the intro
    kVideoStepIntro = 2,           // the intro, then the main menu
    kVideoStepMainMenu = 3,
    kVideoStepStudioLogoOnly = 4,  // studio logo, then the main menu
};

class VideoSequenceHost {
public:
    virtual ~VideoSequenceHost() = default;
    // The "Music" option, and switching music on and off.
    virtual bool MusicOption() = 0;
    virtual void SetMusicEnabled(bool enabled) = 0;
    // The full path of a video under the client's "music" folder.
    virtual std::string VideoPath(const std::string& name) = 0;
    virtual int32_t ScreenWidth() = 0;
    virtual int32_t ScreenHeight() = 0;
    // The 16-bit image of ScreenWidth x ScreenHeight pixels the video is drawn into.
    virtual uint16_t* BackBuffer() = 0;
    virtual void ClearBackBuffer() = 0;
    // Draws white text with a Unicode font within (0, 0)-(640, 480), wrapped to `wrapWidth`
    // (centred when asked), leaving the current font as it was.
    virtual void DrawText(int32_t font, const std::u16string& text, int32_t x, int32_t y, int32_t wrapWidth,
                          bool centre) = 0;
    // The intro's subtitle whose id range holds `id`, or empty.
    virtual std::u16string Subtitle(int32_t id) = 0;
    // The last step: the main menu, created when there is none, else the login's focus.
    virtual void ShowMainMenu() = 0;
};

// Whether the open video may play: a frame rate of at least one a second, and no longer than
// 5 minutes for the intro or 30 s for a logo. Says on stderr, in one line, why not.
bool WithinPlayLimits(const std::string& name, bool intro);

// One video of the sequence.
class VideoScreen {
public:
    // Opens the video by its name's prefix ("intro", "zhlogo", "tvklogo"; any other name opens
    // nothing and the screen goes at its first draw). `subtitles` marks the intro.
    VideoScreen(VideoSequenceHost& host, std::string name, int32_t nextStep, bool skippable, bool subtitles);
    VideoScreen(const VideoScreen&) = delete;
    VideoScreen& operator=(const VideoScreen&) = delete;

    // Plays one frame; false when the screen is to be removed.
    bool Draw();
    // A click, a right click or a key: ends a skippable video.
    void OnUserInput();
    // The end: closes the video and restores music. Returns the step to run next, or none when
    // the screens are being torn down in bulk.
    int32_t Finish(bool bulkTeardown);

    bool IsPlaying() const { return m_playing; }
    bool IsDone() const { return m_done; }
    const std::string& Name() const { return m_name; }

private:
    VideoSequenceHost& m_host;
    bool m_playing = false;
    bool m_done = false;
    bool m_savedMusic = false;
    bool m_skippable = false;
    bool m_subtitles = false;
    bool m_finished = false;
    int32_t m_nextStep = kVideoStepNone;
    int32_t m_x = 0, m_y = 0, m_width = 0, m_height = 0;
    std::string m_name;
};

// What a sequence step opens: a video screen, the main menu, or nothing.
struct VideoStepAction {
    enum Kind { kNothing, kVideo, kMainMenu } kind = kNothing;
    const char* name = nullptr;  // the video under "music"
    int32_t nextStep = kVideoStepNone;
    bool skippable = false;
    bool subtitles = false;  // the intro
};
VideoStepAction DescribeVideoStep(int32_t step);
// The start-up's first step: the maker's logo, followed by the intro when "ShowIntroAnim" is on
// or this is the first launch, else straight to the main menu after the studio's logo.
VideoStepAction DescribeVideoStart(bool showIntroAnim, bool firstLaunch);
