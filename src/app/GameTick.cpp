/*
 * Runs the client's periodic work from one clock reading per call, so the gates of a tick agree on
 * the time. GameTick refreshes the shared clocks, compares the reading with the time each gate
 * last opened, and runs the steps of the open gates in a fixed order. Drawing comes after the
 * speech, walking and world steps of the same gate, so DrawFrame shows their results. The game
 * clock is advanced here once a second and overwritten whenever the server sends its own time.
 */
#include "app/GameTick.h"

#include "app/MainWindow.h"
#include "core/Clock.h"
#include "core/Config.h"
#include "core/StepTrace.h"
#include "graphics/BackBuffer.h"
#include "graphics/ColorTables.h"
#include "graphics/Hues.h"
#include "graphics/Screen.h"
#include "gumps/character/CharacterGumps.h"
#include "gumps/interaction/InteractionGumps.h"
#include "media/Music.h"
#include "media/Sound.h"
#include "media/Video.h"
#include "net/GameConnection.h"
#include "net/Packet.h"
#include "net/PacketBuilders.h"
#include "platform/Platform.h"
#include "ui/Desktop.h"
#include "ui/GumpManager.h"
#include "services/Browser.h"
#include "ui/Macros.h"
#include "ui/SpeechLine.h"
#include "world/AnimationTicker.h"
#include "world/Effects.h"
#include "world/ObjectUpdates.h"
#include "world/Pathfinding.h"
#include "world/UpdateRange.h"
#include "world/View.h"
#include "world/Walking.h"
#include "world/Weather.h"

namespace {

// When each gate last opened. A gate restarts from the current reading instead of adding its
// period, so lost time is not made up: with ticks at 0, 50 and 100 ms, the 76 ms gate that opened
// at 0 opens next at 100.
uint32_t g_last33 = 0, g_lastSecond = 0, g_last76 = 0;
GameClockTime g_gameClock;

template <typename Fn>
void Step(const char* name, Fn fn)
{
    // Traced before the call, so the trace already names a step that does not return.
    TraceStep(name);
    fn();
}

void AdvanceGameClock()
{
    // Each unit carries into the next only when it is full: hour 23, minute 59, tick 19 becomes 0,
    // 0, 0.
    if (++g_gameClock.tick < 20)
        return;
    g_gameClock.tick = 0;
    if (++g_gameClock.minute < 60)
        return;
    g_gameClock.minute = 0;
    if (++g_gameClock.hour >= 24)
        g_gameClock.hour = 0;
}

} // namespace

GameClockTime GetGameClock() { return g_gameClock; }
void SetGameClock(GameClockTime time) { g_gameClock = time; }

void HandleGameTime(std::span<const uint8_t> packet)
{
    PacketReader r(packet);
    GameClockTime time;
    time.hour = r.U8();
    time.minute = r.U8();
    time.tick = r.U8();
    // The fields are read into a local first, so a packet that is too short leaves the running
    // clock whole. The order on the wire is hour, minute, tick, the reverse of the struct.
    if (r.ok())
        g_gameClock = time;
}

void ResetGameTickState()
{
    SetTickClocks(0, 0);
    g_last33 = g_lastSecond = g_last76 = 0;
    g_gameClock = {};
}

void GameTick(bool noDraw)
{
    // The file time counts units of 100 ns, so dividing by 10000 gives milliseconds. The 32-bit
    // value wraps about every 49.7 days; the unsigned differences at the gates stay right across
    // the wrap.
    SetTickClocks(static_cast<uint32_t>(platform::GetSystemTimeAsFileTime() / 10000u),
                  static_cast<int32_t>(platform::GetCalendarSeconds()));
    const uint32_t clockMs = GetClockMs();

    if (clockMs - g_last33 >= 33) {
        g_last33 = clockMs;
        bool secondPassed = false;
        // Tested only when the 33 ms gate opens. After a long stall the game clock still moves by
        // a single tick.
        if (clockMs - g_lastSecond >= 1000) {
            g_lastSecond = clockMs;
            AdvanceGameClock();
            secondPassed = true;
        }
        Step("UpdateMouseHover", UpdateMouseHover);
        Step("UpdateGumps", UpdateGumps);
        // The effects are top-level gumps in all but name: they step with the gumps.
        UpdateEffects();
        if (secondPassed)
            Step("AgePendingOverheadTexts", AgePendingOverheadTexts);
    }

    if (clockMs - g_last76 >= 76) {
        g_last76 = clockMs;
        DecaySpeechCounter();
        Step("FlushSpeechQueue", FlushSpeechQueue);
        Step("StepAlongPath", StepAlongPath);
        Step("UpdateMidiFade", UpdateMidiFade);
        Step("UpdateSoundFades", UpdateSoundFades);
        Step("WalkTick", WalkTick);
        Step("WorldObjectsTick", WorldObjectsTick);
        Step("TickWeather", TickWeather);
        Step("RunMacroStep", RunMacroStep);
        Step("UpdateRangeTick", UpdateRangeTick);
        Step("UpdateWeaponAbilities", UpdateWeaponAbilities);
        Step("RequestObjectProperties", RequestObjectProperties);
        // Counted down after RunMacroStep has seen the value, once per opening of this gate, and
        // held at 0.
        if (MacroWaitCounter != 0)
            --MacroWaitCounter;
        if (!noDraw)
            Step("DrawFrame", DrawFrame);
        Step("SendKeepAlive", SendKeepAlive);
        // Browsers the player opened: none is left a zombie, and a missing tool is reported.
        ReapBrowserChildren();
        if (!IsContainerRestoreDone())
            Step("ProcessPendingContainerOpens", ProcessPendingContainerOpens);
    } else if (IsVideoPlaying()) {
        TraceStep("PresentScreenRect");
        PresentScreenRect(ScreenRect{0, 0, ScreenWidth, ScreenHeight}, 1);
    }
}

void DrawFrame()
{
    if (GetMainConnection() == nullptr)
        return;
    if (DeathFadeCounter == 0) {
        RepaintDirtyRects();
        DrawWeatherParticles();
    } else {
        DarkenViewArea();
        // Counts fade frames: started at 1, it reaches 16 on the 15th frame and 32 on the 31st.
        // The step back to 0 returns to normal drawing, which repaints dirty areas only, so the
        // whole view is invalidated to replace the darkened picture.
        ++DeathFadeCounter;
        if (DeathFadeCounter == 16)
            ShowBarkText("You are dead.", 0, 3);
        if (DeathFadeCounter >= 32) {
            DeathFadeCounter = 0;
            InvalidateWholeView();
            if (GetMainConnection() != nullptr)
                SendPacket(BuildDeathReply(2));
        }
    }
    // Server-requested actions step once per presented frame.
    TickAnimations();
    PresentScreenRect(ScreenRect{0, 0, BackBuffer.width, BackBuffer.height}, 1);
    // With the frame counter on, the speech line's label shows the rate of the frames drawn.
    RefreshSpeechLabel();
}
