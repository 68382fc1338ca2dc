// The video gumps: each video of the start-up sequence (media/VideoSequence.h) is a full-screen
// gump at the top level of the tree that plays its video straight into the back buffer. They
// belong to the login because the sequence runs up to the main menu and the main menu's intro
// button plays the intro again; the start-up (app) only starts the sequence.
//
// The gump answers every hit, so a click anywhere reaches it through the mouse dispatch; it
// takes the keyboard focus when made and at every draw, so keys reach it through the focus. A
// click, a right click or a key ends a skippable video. Once the video is done (last frame,
// skip, screen too small, or a file that did not open) the next per-tick update deletes the
// gump (not the draw itself: the tree's draw walk must not lose the gump it stands on), and the
// destructor runs the next step, whose gump plays from the following frame.
//
// Deleting the gump in any other way goes through the same destructor: it closes the video,
// restores music and releases the focus. While gumps are torn down in bulk (the teardown flag)
// the next step is not run, so nothing new is made in a tree being emptied.
#pragma once

#include "media/VideoSequence.h"
#include "ui/Gump.h"

#include <cstdint>
#include <memory>
#include <string>

class VideoGump : public Gump {
public:
    // Attaches itself at the top level and opens the video (see VideoScreen).
    VideoGump(VideoSequenceHost& host, const std::string& name, int32_t nextStep, bool skippable,
              bool subtitles = false);
    ~VideoGump() override;

    void Draw(const ScreenRect& clip) override;
    bool HitTest(int32_t, int32_t) override { return true; }
    void OnLeftButtonDown(int32_t, int32_t) override { m_screen->OnUserInput(); }
    void OnLeftButtonUp(int32_t, int32_t) override {}
    void OnRightButtonDown(int32_t, int32_t) override { m_screen->OnUserInput(); }
    void OnRightButtonUp(int32_t, int32_t) override {}
    void OnMouseDrag(int32_t, int32_t) override {}
    void OnMouseTick() override {}
    void SetSize(int32_t, int32_t, int32_t) override {}
    void OnKeyDown(int32_t) override { m_screen->OnUserInput(); }
    void Update() override;
    void OnButton(int32_t) override {}
    bool HasTransparency() override { return true; }
    bool IsClosable() override { return true; }

    const VideoScreen& Screen() const { return *m_screen; }

private:
    VideoSequenceHost& m_host;
    std::unique_ptr<VideoScreen> m_screen;
    bool m_ended = false;
};

// The intro with its subtitles.
class IntroSequenceGump : public VideoGump {
public:
    IntroSequenceGump(VideoSequenceHost& host, int32_t nextStep, bool skippable);
};

// Runs a step of the sequence: a new video gump, the main menu, or nothing.
void RunVideoGumpStep(VideoSequenceHost& host, const VideoStepAction& action);
void RunVideoGumpStep(VideoSequenceHost& host, int32_t step);

// The program's side of the videos lives with the main menu the sequence ends in (LoginScreens.cpp),
// so the video gumps call no login screen back.
//
// The host of the program's video gumps (the client's music, back buffer, fonts and main menu).
VideoSequenceHost& GetVideoHost();

// The start-up: the maker's logo, then the intro when "ShowIntroAnim" is on or this is the first
// launch, then the main menu.
void StartVideoSequence(bool showIntroAnim, bool firstLaunch);
// The intro with subtitles (the main menu's intro button).
void OpenIntroSequenceGump(int32_t nextStep, int32_t skippable);
