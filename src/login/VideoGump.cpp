#include "login/VideoGump.h"

#include "core/FileManager.h"
#include "core/Language.h"
#include "core/Options.h"
#include "core/StringTable.h"
#include "core/WString.h"
#include "graphics/BackBuffer.h"
#include "graphics/TextStyle.h"
#include "graphics/UnicodeFonts.h"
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
