/*
 * Runs the client's periodic work in a fixed order behind time gates. GameTick reads both clocks
 * once at its start, and the gates compare that reading with the time each last opened, so the
 * steps of one tick share the same GetClockMs. The one-second gate sits inside the 33 ms gate, and
 * the extra present for a playing video happens only when the 76 ms gate stays shut. Clocks, gate
 * times and the game clock are state of this file that ResetGameTickState returns to zero.
 */
#include "core/GameTick.h"

#include "core/Config.h"
#include "core/MainWindow.h"
#include "core/StepTrace.h"
#include "graphics/BackBuffer.h"
#include "graphics/ColorTables.h"
#include "graphics/Hues.h"
#include "graphics/Screen.h"
#include "graphics/Weather.h"
#include "gumps/character/CharacterSteps.h"
#include "media/Music.h"
#include "media/Sound.h"
#include "media/Video.h"
#include "net/GameConnection.h"
#include "platform/Platform.h"
#include "ui/Desktop.h"
#include "ui/GumpManager.h"
#include "ui/Macros.h"
#include "ui/SpeechLine.h"
#include "world/ObjectUpdates.h"
#include "world/Pathfinding.h"
#include "world/UpdateRange.h"
#include "world/Walking.h"

int32_t SpeechCounter = 0;
uint32_t SpeechReference = 0;

namespace {

uint32_t g_clockMs = 0;
int32_t g_clockSeconds = 0;
uint32_t g_last33 = 0, g_lastSecond = 0, g_last76 = 0;
GameClockTime g_gameClock;

template <typename Fn>
void Step(const char* name, Fn fn)
{
    // Named before the call, so a step that does not return has already been announced.
    TraceStep(name);
    fn();
}

void AdvanceGameClock()
{
    // Runs once per passed second; from hour 23, minute 59, tick 19 the next call carries through
    // to 0, 0, 0.
    if (++g_gameClock.tick < 20)
        return;
    g_gameClock.tick = 0;
    if (++g_gameClock.minute < 60)
        return;
    g_gameClock.minute = 0;
    if (++g_gameClock.hour >= 24)
        g_gameClock.hour = 0;
}

void DecaySpeechCounter()
{
    uint32_t now = platform::GetTickCount();
    // With a limit of 50, 100 ms lower the counter by 100 * 50 / 1000 = 5.
    uint32_t decay = (now - SpeechReference) * static_cast<uint32_t>(GetSpamLimit()) / 1000u;
    // Subtracted as signed 64-bit values, so a decay larger than the counter ends at 0 instead of
    // wrapping.
    int64_t counter = static_cast<int64_t>(SpeechCounter) - static_cast<int64_t>(decay);
    SpeechCounter = counter < 0 ? 0 : static_cast<int32_t>(counter);
    SpeechReference = now;
}

} // namespace

uint32_t GetClockMs() { return g_clockMs; }
int32_t GetClockSeconds() { return g_clockSeconds; }

uint32_t ElapsedTicks(uint32_t later, uint32_t earlier)
{
    return later >= earlier ? later - earlier : later - earlier - 1u;
}

GameClockTime GetGameClock() { return g_gameClock; }
void SetGameClock(GameClockTime time) { g_gameClock = time; }

void ResetGameTickState()
{
    g_clockMs = 0;
    g_clockSeconds = 0;
    g_last33 = g_lastSecond = g_last76 = 0;
    g_gameClock = {};
}

void GameTick(bool noDraw)
{
    g_clockMs = static_cast<uint32_t>(platform::GetSystemTimeAsFileTime() / 10000u);
    g_clockSeconds = static_cast<int32_t>(platform::GetCalendarSeconds());

    // The unsigned difference stays right when the millisecond clock wraps. The gate time becomes
    // now, not the old time plus 33, so a late tick runs the steps once and does not make up the
    // missed ones.
    if (g_clockMs - g_last33 >= 33) {
        g_last33 = g_clockMs;
        bool secondPassed = false;
        if (g_clockMs - g_lastSecond >= 1000) {
            g_lastSecond = g_clockMs;
            AdvanceGameClock();
            secondPassed = true;
        }
        Step("UpdateMouseHover", UpdateMouseHover);
        Step("UpdateGumps", UpdateGumps);
        if (secondPassed)
            Step("AgePendingOverheadTexts", AgePendingOverheadTexts);
    }

    if (g_clockMs - g_last76 >= 76) {
        g_last76 = g_clockMs;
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
        // Counts 76 ms passes; a wait set during RunMacroStep already loses one in the same pass.
        if (MacroWaitCounter != 0)
            --MacroWaitCounter;
        if (!noDraw) {
            Step("DrawFrame", DrawFrame);
            // Until the gump tree draws the video screens, the frame's drawing ends with them;
            // the short ticks present what they drew.
            Step("DrawVideoGumps", DrawVideoGumps);
        }
        Step("SendKeepAlive", SendKeepAlive);
        if (ContainerRestoreDone == 0)
            Step("ProcessPendingContainerOpens", ProcessPendingContainerOpens);
    } else if (IsVideoPlaying()) {
        TraceStep("PresentScreenRect");
        PresentScreenRect(ScreenRect{0, 0, ScreenWidth, ScreenHeight}, 1);
    }
}
