#include "app/Startup.h"

#include "app/Application.h"
#include "app/GameTick.h"
#include "core/Config.h"
#include "core/ConfigKeys.h"
#include "core/DefTables.h"
#include "core/ExitHandlers.h"
#include "core/FileManager.h"
#include "core/Language.h"
#include "app/MainLoop.h"
#include "app/MainWindow.h"
#include "core/Memory.h"
#include "core/MulFiles.h"
#include "core/Options.h"
#include "core/PendingPatch.h"
#include "core/ProgramState.h"
#include "core/Report.h"
#include "core/StepTrace.h"
#include "core/SystemInfo.h"
#include "core/TranslationServer.h"
#include "core/TextConsole.h"
#include "core/WordFilters.h"
#include "graphics/AsciiFonts.h"
#include "graphics/BackBuffer.h"
#include "graphics/ColorTables.h"
#include "graphics/Hues.h"
#include "world/EffectPackets.h"
#include "world/Effects.h"
#include "world/Light.h"
#include "media/SoundPackets.h"
#include "net/Dispatcher.h"
#include "world/ServerPresentation.h"
#include "world/WorldPackets.h"
#include "ui/Targeting.h"
#include "graphics/Screen.h"
#include "graphics/UnicodeFonts.h"
#include "world/Weather.h"
#include "gumps/character/CharacterGumps.h"
#include "gumps/interaction/InteractionGumps.h"
#include "gumps/interaction/SystemMessages.h"
#include "house/HouseCustomization.h"
#include "gumps/interaction/InteractionPackets.h"
#include "login/LoginFlow.h"
#include "media/Music.h"
#include "media/Sound.h"
#include "login/VideoGump.h"
#include "media/Video.h"
#include "net/GameConnection.h"
#include "world/MultiPreview.h"
#include "net/Socket.h"
#include "platform/Platform.h"
#include "services/Help.h"
#include "services/Browser.h"
#include "services/ServiceSocket.h"
#include "ui/Cursor.h"
#include "ui/DragGump.h"
#include "ui/GumpManager.h"
#include "ui/Macros.h"
#include "ui/MapGump.h"
#include "ui/NameBars.h"
#include "ui/SpeechLine.h"
#include "ui/UiHooks.h"
#include "world/AnimData.h"
#include "core/BodyConversion.h"
#include "world/BodyTables.h"
#include "world/Mobile.h"
#include "world/Pathfinding.h"
#include "world/SceneGrid.h"
#include "world/Terrain.h"
#include "world/Tiledata.h"
#include "world/WorldHooks.h"
#include "world/WorldLists.h"

#include <cstdio>

namespace {

// The socket library stays started from its start-up step until shutdown.
std::unique_ptr<WinsockStartup> g_winsock;

platform::NamedLock& SingleInstance()
{
    static platform::NamedLock lock;
    return lock;
}

bool g_menuLoaded = false; // the resources hold no menu; kept for the order of its handlers

template <typename Fn>
void Step(const char* name, Fn fn)
{
    TraceStep(name);
    fn();
}

void Box(const char* text, const char* caption, platform::MessageBoxIcon icon)
{
    platform::GetBackend().ShowMessageBox(text, caption, icon);
}

// The frame showing a lost connection's message is drawn before the client waits a moment.
class LossFrame final : public ConnectionObserver {
public:
    void OnConnectionLossReported() override { DrawFrame(); }
};

bool WindowSizeIs(const std::string& text, int32_t width, int32_t height)
{
    int w = 0, h = 0;
    return std::sscanf(text.c_str(), "%dx%d", &w, &h) == 2 && w == width && h == height;
}

// The layers below hear the ones above through observers; these are registered before any module
// starts, so the first back buffer and the first frame already have them.
void RegisterLayerObservers()
{
    RegisterWorldHooks();
    RegisterUiHooks();
}

} // namespace

void ReleaseSingleInstance() { SingleInstance().Close(); }

void CreateStartGumps()
{
    // The main menu is created by the video sequence's last step (login/VideoGump.h).
    CreateMapGump();
    CreateGameAreaEdges();
    // The screens before the world (the videos, the login screens) are 640 x 480 whatever game
    // size the settings chose, which entering the world reads again: the window, made at that
    // size, shows them pixel for pixel from the first frame.
    SetBackBufferSize(640, 480);
    SetGameAreaSize(640, 480);
}

void RegisterWindowFolders()
{
    RegisterMacroFiles();
    RegisterCharacterWindows();
    RegisterInteractionWindows();
    RegisterServiceWindows();
    RegisterHouseDesigner();
    RegisterLoginSession();
}

std::optional<int> RunStartup()
{
    platform::Backend& backend = platform::GetBackend();

    // 1. A patch left by the patcher is applied before anything else runs.
    if (HasPendingPatch()) {
        TraceStep("ApplyPendingPatch");
        if (ApplyPendingPatch())
            return 0;
    }

    Step("StartReporting", StartReporting);
    RegisterExitHandler("StopReporting", StopReporting);
    RegisterLayerObservers();

    // 3. A client window already open.
    if (platform::NamedLock::IsHeldElsewhere(WindowMarkerName())) {
        Box("Another copy of QV is already running!", "", platform::MessageBoxIcon::Information);
        return 1;
    }

    Step("TextConsoleCreate", [] {
        TextConsoleCreate();
        TextConsoleSetMode(2);
    });
    Step("InitFileManager", InitFileManager);
    RegisterExitHandler("ShutdownFileManager", ShutdownFileManager);
    Step("BuildSpellTable", BuildSpellTable);
    RegisterCharacterWorldNotices();
    Step("InitCursors", InitCursors);
    RegisterExitHandler("ShutdownCursors", ShutdownCursors);
    Step("LoadPalette", LoadPalette);
    RegisterExitHandler("FreePalette", FreePalette);
    Step("ClearCellGrid", [] {
        BuildDrawOrder();
        ClearCellGrid();
        ResetSceneFlags();
    });
    Step("JournalInit", JournalInit);
    RegisterInteractionWorldNotices();
    RegisterExitHandler("JournalShutdown", JournalShutdown);
    Step("ResetView", ResetView);
    Step("LoadHues", LoadHues);
    Step("InitAsciiFonts", InitAsciiFonts);
    RegisterExitHandler("FreeAsciiFonts", [] {
        FreeAsciiFonts();
        UnloadUnicodeFonts();
    });
    Step("PrepareDataFileTable", PrepareDataFileTable);
    RegisterExitHandler("CloseDataFileTable", CloseDataFileTable);
    Step("OpenMulFiles", OpenMulFiles);
    Step("WorldModelStartup", WorldModelStartup);
    RegisterExitHandler("WorldModelShutdown", WorldModelShutdown);
    Step("LoadBodyConversion", LoadBodyConversion);
    // The tables ask the body conversion loaded just before them; tiledata, loaded with the world
    // model, then follows the art table's remaps.
    Step("LoadDefTables", [] {
        LoadDefTables();
        ApplyArtDefinitionsToTiledata(GetDefTable(kDefArt));
    });
    RegisterExitHandler("UnloadDefTables", UnloadDefTables);
    Step("InitGumpManager", InitGumpManager);
    RegisterUiWorldNotices();
    RegisterExitHandler("ShutdownGumpManager", ShutdownGumpManager);
    RegisterWindowFolders();
    RegisterDisplayModes();
    RegisterExitHandler("DestroyWindowMenu", [] { g_menuLoaded = false; });

    // 17. The thread's component library has nothing to initialise here; the window state does.
    Step("ResetWindowState", ResetWindowState);
    RegisterExitHandler("CoUninitialize", [] {});

    // The modules that act on options hear the configuration from its first file on.
    RegisterGraphicsConfigObserver();
    RegisterMediaConfigObserver();
    RegisterWorldConfigObserver();
    RegisterHelpConfigObserver();
    RegisterInteractionGumpConfigObserver();
    RegisterCharacterGumpConfigObserver();
    Step("ClientStartup", ClientStartup);
    RegisterExitHandler("ClientShutdown", ClientShutdown);
    Step("InitSoundState", InitSoundState);
    RegisterExitHandler("ReleaseSound", ReleaseSound);
    RegisterExitHandler("CloseMidi", CloseMidi);
    Step("InitPathfinding", InitPathfinding);
    RegisterExitHandler("ShutdownPathfinding", ShutdownPathfinding);
    Step("ResetTrackedList", ResetTrackedList);
    Step("ResetWeatherState", ResetWeatherState);
    // The storm's lightning and every other effect leave with the particles, before the world.
    RegisterExitHandler("ReleaseWeatherParticles", [] {
        ReleaseWeatherParticles();
        DeleteAllEffects();
    });
    Step("LoadAnimData", LoadAnimData);
    RegisterExitHandler("FreeAnimData", FreeAnimData);
    Step("LoadLightData", LoadLightData);
    RegisterExitHandler("FreeLightData", FreeLightData);
    // The handlers of the presentation packets.
    RegisterNetPacketHandlers();
    RegisterEffectPacketHandlers();
    RegisterSoundPacketHandlers();
    RegisterWorldPresentationHandlers();
    RegisterWorldPacketHandlers();
    RegisterInteractionPacketHandlers();
    RegisterServicePacketHandlers();
    RegisterCharacterPacketHandlers();
    RegisterHousePacketHandlers();
    RegisterTargetingHandlers();
    RegisterNameBarPackets();
    RegisterPromptHandlers();
    // The command scrolls reach the target cursor, the war flag and a new target the windows.
    RegisterTargetingObservers();
    RegisterPlayerDisplayObservers();
    RegisterLoginPacketHandlers();
    // A lost connection: login switches or shows the loss, the program draws the frame.
    RegisterLoginConnectionObserver();
    static LossFrame lossFrame;
    AddConnectionObserver(&lossFrame);
    // The game clock is the game tick's own state.
    SetPacketHandler(PacketId::GameTime, HandleGameTime);
    Step("LoadMobTypes", LoadMobTypes);
    Step("InitHelp", InitHelp);

    // 27. One client per user; never beside a running patcher.
    TraceStep("SingleInstanceCheck");
    switch (SingleInstance().Create("QvClientApp")) {
    case platform::NamedLockResult::Failed:
        // When the lock itself is the problem (a folder that cannot be made or used), that is
        // what the user needs to read, not a guess about another client.
        if (!SingleInstance().FailureReason().empty())
            Box(("The client cannot take its single-instance lock: " + SingleInstance().FailureReason() + ".").c_str(),
                "ERROR", platform::MessageBoxIcon::None);
        else
            Box("Another instance of QV may already be running.", "ERROR", platform::MessageBoxIcon::None);
        return 1;
    case platform::NamedLockResult::AlreadyExists:
        Box("Another instance of QV is already running.", "ERROR", platform::MessageBoxIcon::None);
        return 1;
    case platform::NamedLockResult::Created:
        break;
    }
    if (platform::NamedLock::IsHeldElsewhere("QvPatchApp")) {
        Box("An instance of QV Patch is already running.", "ERROR", platform::MessageBoxIcon::None);
        return 1;
    }

    TraceStep("ColorDepthCheck");
    if (backend.GetDesktopInfo().bitsPerPixel < 16) {
        Box("ERROR: Velmora Online requires that Windows be in 16-bit color mode in order to run.\n\n"
            "Please go to the Windows Display Settings in the Control Panel and change the color setting "
            "before attempting to run QV.",
            "Error: Color Mode", platform::MessageBoxIcon::None);
        return 1;
    }

    RegisterExitHandler("StopMouseTimer", StopMouseTimer);
    Step("MultiPreview::Init", MultiPreview::Init);
    RegisterHouseWorldNotices();
    Step("LoadWordLists", LoadWordLists);

    // 32. On a desktop no larger than the game area the window may not be resized.
    {
        platform::DesktopInfo desktop = backend.GetDesktopInfo();
        if ((desktop.width == 640 && desktop.height == 480) ||
            (desktop.width == 800 && desktop.height == 600 &&
             WindowSizeIs(GetOption(StringOpt::GamePlayWindowSize), 800, 600)))
            GetConfigSettings().allowWindowResize = 0;
    }

    Step("LoadCursorImages", LoadCursorImages);
    Step("CreatePlayerObject", [] { CreatePlayerObject(GetStoredPlayerSerial()); });
    // Picking an item up makes its drag gump through the factory the ui gives the world.
    RegisterDragGumps();
    Step("BuildMacroCommandTable", BuildMacroCommandTable);

    TraceStep("CreateMainWindow");
    if (!CreateMainWindow()) {
        Box("The main window could not be created.", "ERROR", platform::MessageBoxIcon::Error);
        return 1;
    }
    if (SystemCursorShown != 0) {
        SystemCursorShown = 0;
        backend.ShowSystemCursor(false);
    }

    Step("EnableSoftwareCursor", [] {
        EnableSoftwareCursor(1);
        CreateSoundDevice();
        InitMidiState();
    });
    Step("WinsockStartup", [] { g_winsock = std::make_unique<WinsockStartup>(); });
    Step("InitLanguage", [] {
        InitLanguage();
        TranslationServer::Start(GetLanguageCode());
        InitSystemInfo();
    });
    Step("VideoGump", [] {
        bool firstLaunch = IsClientFirstLaunch();
        StartVideoSequence(GetOption(BoolOpt::ShowIntroAnim), firstLaunch);
        if (firstLaunch)
            WriteConfigKey(ConfigKey::ClientFirstLaunch, "no");
    });
    Step("CGMSSock", [] {
        RecreateServiceSocket();
        RegisterServiceSocketObserver();
    });
    RegisterExitHandler("FreeWebHistory", FreeWebHistory);
    Step("CreateStartGumps", CreateStartGumps);
    Step("SpeechLine", [] { SetSpeechLine(new SpeechLine); });
    Step("CreateGameConnection", [] { CreateGameConnection(); });

    // One interval back: the first frame is due the moment start-up ends, not an interval later.
    SetPacingReference(platform::GetTickCount() - static_cast<uint32_t>(FrameInterval > 0 ? FrameInterval : 1));
    RegisterExitHandler("ProgramEnding", [] { SetProgramEnding(true); });
    return std::nullopt;
}

int RunShutdown(uint32_t quitCode)
{
    ShutdownLanguage();
    StopMouseTimer();
    CloseRegisteredWindows();
    g_menuLoaded = false;
    if (IsValidObject(ThePlayer))
        ThePlayer->Release();
    ThePlayer = nullptr;
    SetSpeechLine(nullptr);
    ShutdownConnections();
    g_winsock.reset();
    CloseVideo();
    CloseJournalSaveFile();
    MultiPreview::Release();
    DeleteServiceSocket();
    // The window may still exist when the quit came from elsewhere than its destruction.
    DestroyMainWindowHandle();
    ReleaseSingleInstance();
    return static_cast<int>(quitCode);
}
