/*
 * Turns elapsed time and waiting input into game ticks until a quit message arrives. Each pass of
 * MainLoopPass handles a pending signal, drains the window messages, pumps the network and lets
 * PaceFrames decide how many ticks are due; the two Run functions repeat it and sleep in IdleWait
 * when no frame was counted. Ending a run takes two stages: EndRun posts the quit message, and a
 * later read of the message queue returns its code. The pacing reference and the frame counter are
 * shared by these functions and belong to the main thread.
 */
#include "app/MainLoop.h"

#include "app/Application.h"
#include "app/GameTick.h"
#include "core/Memory.h"
#include "core/Options.h"
#include "core/ProgramState.h"
#include "core/ServerConfigFiles.h"
#include "core/TranslationServer.h"
#include "app/WindowProc.h"
#include "media/Sound.h"
#include "net/GameConnection.h"
#include "net/Socket.h"
#include "platform/Platform.h"
#include "ui/Cursor.h"
#include "ui/Desktop.h"
#include "world/Mobile.h"
#include "world/WorldLists.h"

#include <algorithm>
#include <cstdio>
#include <atomic>
#include <csignal>

namespace {

// The tick count from which the current frame interval is measured; PaceFrames moves it on and
// IdleWaitMs reads it.
uint32_t g_pacingReference = 0;
int32_t g_passCounter = 100;
uint64_t g_drawnFrames = 0;
// The one variable here that a signal handler writes, hence its type. Saving the desktop is not
// allowed inside a handler, so MainLoopPass does that work when it sees the flag.
volatile std::sig_atomic_t g_quitRequested = 0;

// Ctrl+C, a termination request and the end of a counted run finish as closing the window
// does: the character's desktop is kept, and the connections closing are no loss to report.
void EndRun(uint32_t code)
{
    SaveDesktop();
    SetNetworkQuitting(true);
    platform::GetBackend().PostQuitMessage(code);
}

GameTickRunner* g_tickRunner = nullptr;

void Tick(bool noDraw)
{
    if (g_tickRunner != nullptr)
        g_tickRunner->RunTick(noDraw);
    else
        GameTick(noDraw);
    // Counts ticks that were asked to draw, whether they went to the runner or to GameTick; the
    // frame limits are measured with it.
    if (!noDraw)
        ++g_drawnFrames;
}

} // namespace

uint32_t GetPacingReference() { return g_pacingReference; }
void SetPacingReference(uint32_t reference) { g_pacingReference = reference; }
uint64_t DrawnFrameCount() { return g_drawnFrames; }
void RequestQuitFromSignal() { g_quitRequested = 1; }
void SetGameTickRunner(GameTickRunner* runner) { g_tickRunner = runner; }

void ResetMainLoopState()
{
    g_pacingReference = 0;
    g_passCounter = 100;
    g_drawnFrames = 0;
    g_quitRequested = 0;
}

uint32_t IdleWaitMs()
{
    // An interval of 0 or less counts as 1 ms. With 50, a wait asked for 30 ms after the reference
    // is 20 ms, and one asked for after 70 ms is 0.
    uint32_t interval = static_cast<uint32_t>(FrameInterval > 0 ? FrameInterval : 1);
    uint32_t elapsed = platform::GetTickCount() - g_pacingReference;
    return elapsed < interval ? interval - elapsed : 0;
}

// Until the next frame is due, the window's messages and the connections' sockets are waited on
// together: the loop wakes for input, for bytes from a server, or for the frame.
void IdleWait()
{
    std::vector<platform::WaitHandle> sockets = NetworkWaitHandles();
    uint32_t wait = IdleWaitMs();
    // A negative handle in the first entry turns the wait into a zero timeout, so the loop polls
    // instead of sleeping.
    if (!sockets.empty() && sockets.front().handle < 0)
        wait = 0;
    platform::GetBackend().WaitForMessagesOrSockets(wait, sockets);
}

void PaceFrames()
{
    uint32_t now = platform::GetTickCount();
    uint32_t elapsed = now - g_pacingReference;
    uint32_t interval = static_cast<uint32_t>(FrameInterval > 0 ? FrameInterval : 1);
    if (elapsed < interval)
        return;
    // Less than one interval late: the reference moves by exactly one interval, so lateness does
    // not add up. With 50 ms and a tick at 70, the next is due 30 ms later.
    if (elapsed < 2 * interval) {
        Tick(false);
        g_pacingReference += interval;
        return;
    }
    if (GetOption(BoolOpt::FrameSkipping))
        Tick(true);
    Tick(false);
    // Two or more intervals late: the reference jumps to now and the missed frames are dropped.
    // Adding one interval instead would make the following passes run ticks back to back.
    g_pacingReference = now;
}

std::optional<uint32_t> MainLoopPass()
{
    if (--g_passCounter == 0) {
        // Every 100th pass compares the serials; a stored 0 means unknown and must not overwrite
        // the player's own.
        g_passCounter = 100;
        uint32_t stored = GetStoredPlayerSerial();
        if (IsValidObject(ThePlayer) && stored != 0 && stored != ThePlayer->Serial())
            ThePlayer->SetSerial(stored);
    }
    if (ServerConfigFiles::IsEnabled() && IsInWorld())
        ServerConfigFiles::Check(0);

    platform::Backend& backend = platform::GetBackend();
    if (g_quitRequested != 0) {
        g_quitRequested = 0;
        EndRun(0);
    }
    platform::Message message;
    while (backend.PeekMessage(message)) {
        // Returns at once: messages queued behind the quit message, the network and the frame
        // pacing are left alone.
        if (message.type == platform::MessageType::Quit)
            return message.a;
        TranslateAccelerator(message);
        WindowProc(message);
        UpdateSoundFades();
        TranslationServer::Poll();
    }
    // The mouse timer only notes cursor redraws; the window system is touched here.
    ServicePendingCursorRedraw();

    NetworkPump();
    UpdateSoundFades();
    PaceFrames();
    return std::nullopt;
}

uint32_t RunMainLoopInWorld(int64_t frameLimit, uint32_t worldDeadlineMs)
{
    g_drawnFrames = 0;
    bool quitPosted = false;
    const uint32_t start = platform::GetTickCount();
    uint64_t worldFrames = 0;
    bool reachedWorld = false;
    for (;;) {
        uint64_t framesBefore = g_drawnFrames;
        if (std::optional<uint32_t> quit = MainLoopPass())
            return *quit;
        if (IsInWorld()) {
            reachedWorld = true;
            // Adds just this pass's frames, and only if the world is entered when the pass ends. A
            // frameLimit of 0 is met by 0 frames, so it ends the run after the first pass, world
            // or not.
            worldFrames += g_drawnFrames - framesBefore;
        }
        if (!quitPosted && frameLimit >= 0 && worldFrames >= static_cast<uint64_t>(frameLimit)) {
            EndRun(0);
            quitPosted = true;
        }
        // Having been in the world once switches the deadline off for good, even if the world is
        // left again.
        if (!quitPosted && !reachedWorld && platform::GetTickCount() - start > worldDeadlineMs) {
            std::fprintf(stderr, "velmora: no world within %u seconds\n", worldDeadlineMs / 1000);
            EndRun(kNoWorldQuitCode);
            quitPosted = true;
        }
        if (g_drawnFrames == framesBefore)
            IdleWait();
    }
}

uint32_t RunMainLoop(int64_t frameLimit)
{
    g_drawnFrames = 0;
    bool quitPosted = false;
    for (;;) {
        uint64_t framesBefore = g_drawnFrames;
        if (std::optional<uint32_t> quit = MainLoopPass())
            return *quit;
        // The loop goes on after EndRun until the quit message is read; quitPosted keeps it from
        // being posted again on the passes between.
        if (frameLimit >= 0 && !quitPosted && g_drawnFrames >= static_cast<uint64_t>(frameLimit)) {
            EndRun(0);
            quitPosted = true;
        }
        // A pass without a frame waits for the next message until the next frame is due.
        if (g_drawnFrames == framesBefore)
            IdleWait();
    }
}
