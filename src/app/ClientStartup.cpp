// ClientStartup and its exit handler: the client's defaults, the installation folder, the
// configuration files and the map-file scan.
#include "app/Application.h"
#include "core/CharacterData.h"
#include "core/Config.h"
#include "core/ConfigProblems.h"
#include "core/FileManager.h"
#include "core/SpeechKeywords.h"

#include "app/GameTick.h"
#include "ui/SpeechLine.h"
#include "app/MainWindow.h"
#include "login/LoginFlow.h"
#include "platform/Platform.h"
#include "services/Help.h"
#include "services/ServiceSocket.h"
#include "ui/Macros.h"
#include "world/WarMode.h"

#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <new>
#include <set>
#include <string>

namespace {

// Set by the last step of ClientStartup and cleared by ClientShutdown; both test it on entry, so
// neither repeats its work.
bool g_clientStarted = false;
std::string g_installFolder;

// Installed as the new handler, which operator new calls again after each failed attempt for as
// long as the handler returns. This one ends the process with code 1 through _Exit, so static
// destructors and atexit handlers do not run.
void OutOfMemory()
{
    // Showing the box may itself need memory; a failure there must end the process, not call
    // this handler again without end.
    static bool showing = false;
    if (showing)
        std::_Exit(1);
    showing = true;
    platform::GetBackend().ShowMessageBox(
        "There is not enough memory to continue execution.  If you do not have virtual memory enabled, this "
        "could be the problem. Otherwise, you may be low on disk space, or may need to increase the amount of "
        "space allocated for virtual memory.",
        "Out of memory", platform::MessageBoxIcon::None);
    std::_Exit(1);
}

std::string Lower(std::string text)
{
    // Changes ASCII letters only, whatever the locale; the other bytes of a name pass through as
    // they are.
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// The data files come from Windows installs, so their names are matched without case.
std::set<std::string> LowerCaseNamesIn(const std::string& folder)
{
    std::set<std::string> names;
    DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
    // A folder that cannot be opened gives an empty set, which ScanMapFiles turns into a mask of
    // 0.
    if (dir == nullptr)
        return names;
    while (dirent* entry = readdir(dir))
        names.insert(Lower(entry->d_name));
    closedir(dir);
    return names;
}

// Builds the mask from one reading of the folder instead of probing for sixteen files. With
// "MAP0.MUL" and "map2.mul" present the result is 1 | 2 | 4 = 7; with "map2.mul" alone it is 4,
// because bit 1 is decided while only map 0 has been looked at.
uint32_t ScanMapFiles()
{
    const char* dataFolder = GetExeDirectory();
    std::string folder = dataFolder != nullptr ? dataFolder : "";
    std::set<std::string> names = LowerCaseNamesIn(folder);
    uint32_t mask = 0;
    for (uint32_t n = 0; n < 16; ++n) {
        if (n == 1) {
            // Map 1 is map 0's twin and is never looked for.
            if (mask != 0)
                mask |= 2u;
            continue;
        }
        char name[16];
        std::snprintf(name, sizeof name, "map%u.mul", n);
        if (names.count(name) != 0)
            mask |= 1u << n;
    }
    return mask;
}

} // namespace

const char* GetInstallFolder() { return g_installFolder.c_str(); }
bool IsClientStarted() { return g_clientStarted; }

void ClientStartup()
{
    if (g_clientStarted)
        return;
    std::set_new_handler(OutOfMemory);
    CreateMouseTimerLock();

    // The defaults go in before ReadConfigFile runs below; resetting the settings after it would
    // wipe what the files gave.
    ResetConfigSettings();
    GetConfigSettings().playerName = "QV Player";
    GetConfigSettings().hdUsageMax = 1;
    ResetSpeechStyle();
    SetStoredPlayerSerial(0);
    FrameInterval = 50;
    SetGameClock({});

    std::optional<std::string> exePath = platform::ReadSettingValue(kInstallKey, "ExePath");
    if (!exePath)
        exePath = platform::ReadSettingValue(kInstallKeyEmberfall, "ExePath");
    if (!exePath) {
        platform::GetBackend().ShowMessageBox(
            "Velmora Online does not appear to be installed correctly on your system.\n\nPlease re-install QV "
            "by running the setup.exe program located on your QV CD-ROM",
            "ERROR", platform::MessageBoxIcon::Error);
        return;
    }
    // Either slash counts as a separator, and cut + 1 keeps it: "C:\QV\client.exe" gives "C:\QV\".
    // A bare file name gives an empty folder.
    size_t cut = exePath->find_last_of("\\/");
    g_installFolder = cut == std::string::npos ? std::string() : exePath->substr(0, cut + 1);

    GetConfigSettings().nextLoginKey = 0;
    GetConfigSettings().defaultChar = 0;
    ReadConfigFile("qv.cfg", true);
    // The name is asked for after qv.cfg has been read, and "login.cfg" stands in when there is
    // none. CheckLoginServerNamed gets the same name that was read.
    const std::string loginFile = GetLoginServerFile().empty() ? std::string("login.cfg") : GetLoginServerFile();
    ReadConfigFile(loginFile.c_str(), false);
    CheckLoginServerNamed(loginFile);

    LoadCharacterData();
    LoadMacros();
    LoadSpeechKeywords();

    ResetLoginFlowLists();
    SetFightingStyleValues({4, 0, 0});
    SpeechCounter = 0;
    SpeechReference = platform::GetTickCount();

    SetMapFileMask(ScanMapFiles());
    // Comes last, so IsClientStarted stays false after the early return for a missing
    // installation.
    g_clientStarted = true;
}

void ClientShutdown()
{
    if (!g_clientStarted)
        return;
    // The mouse timer must be stopped before this: its callback works with a plain pointer to the
    // lock.
    DeleteMouseTimerLock();
    FreeLoginFlowLists();
    g_clientStarted = false;
    FreeWebHistory();
    FreeMacroLists();
}

void ResetClientStartupForTesting()
{
    g_clientStarted = false;
    g_installFolder.clear();
    SetMapFileMask(0);
}
