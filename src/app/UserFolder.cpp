#include "app/UserFolder.h"

#include "core/DataFiles.h"
#include "core/FileManager.h"
#include "core/MulFiles.h"
#include "platform/Platform.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <set>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Default files are small text files; anything larger is not one.
constexpr size_t kMaxDefaultFileSize = 1u << 20;
// Desktop/<account>/<shard>/<character>/<file>: the deepest files the client writes.
constexpr int32_t kTempFileDepth = 5;

const char kNotInstalled[] =
    "Velmora Online does not appear to be installed correctly on your system.\n\nPlease re-install QV by running "
    "the setup.exe program located on your QV CD-ROM";

std::string Lower(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// The data files come from Windows installs: their names are matched without case.
std::set<std::string> LowerCaseNamesIn(const std::filesystem::path& folder)
{
    std::set<std::string> names;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        names.insert(Lower(it->path().filename().string()));
    return names;
}

std::optional<std::filesystem::path> FindNoCase(const std::filesystem::path& folder, const std::string& name)
{
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (Lower(it->path().filename().string()) == name)
            return it->path();
    return std::nullopt;
}

// The files start-up ends on when they are missing: the required rows of the data-file table
// and the ASCII fonts.
std::vector<std::string> RequiredDataFiles()
{
    std::vector<std::string> names;
    for (int32_t row = 0; row < kMulRowCount; ++row)
        if (const DataFileRow* entry = GetDataFileRow(row); entry != nullptr && entry->required)
            names.push_back(Lower(entry->name));
    // Loose files without which the world draws broken: texts, hues and the tile flags.
    for (const char* loose : {"fonts.mul", "hues.mul", "tiledata.mul"})
        names.emplace_back(loose);
    return names;
}

int Refuse(const std::string& text)
{
    platform::GetBackend().ShowMessageBox(text, "ERROR", platform::MessageBoxIcon::Error);
    return 1;
}

} // namespace

std::string EnterUserFolder(const std::string& folder)
{
    if (folder.empty())
        return "There is no folder for your files: neither HOME nor XDG_CONFIG_HOME is set. Name one with "
               "--user-dir FOLDER or VELMORA_USER_DIR.";
    platform::CreateParentFolders(folder + "/");
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0)
        return "The folder for your files \"" + folder + "\" cannot be created: " + std::strerror(errno) + ".";
    if (!S_ISDIR(st.st_mode))
        return "The folder for your files \"" + folder + "\" is not a folder.";
    if (::chdir(folder.c_str()) != 0)
        return "The folder for your files \"" + folder + "\" cannot be entered: " + std::strerror(errno) + ".";
    return {};
}

std::string DataFolderFromExePath(const std::string& exePath)
{
    std::error_code ec;
    if (std::filesystem::is_directory(exePath, ec))
        return exePath;
    size_t cut = exePath.find_last_of("\\/");
    return cut == std::string::npos ? std::string(".") : exePath.substr(0, cut + 1);
}

std::string CheckDataFolder(const std::string& folder, bool checkFiles, const std::string& origin)
{
    const std::string quoted = "\"" + folder + "\"" + (origin.empty() ? "" : " (" + origin + ")");
    std::error_code ec;
    std::filesystem::file_status status = std::filesystem::status(folder, ec);
    if (!std::filesystem::exists(status))
        return "The data folder " + quoted + " does not exist.";
    if (!std::filesystem::is_directory(status))
        return "The data folder " + quoted + " is not a folder.";
    std::set<std::string> present = LowerCaseNamesIn(folder);
    if (present.empty())
        return "The data folder " + quoted + " is empty: it needs the game's data files (map0.mul, art.mul, "
               "fonts.mul and the others).";
    if (!checkFiles)
        return {};
    std::vector<std::string> missing;
    for (const std::string& name : RequiredDataFiles())
        if (present.count(name) == 0)
            missing.push_back(name);
    if (missing.empty())
        return {};
    std::string list;
    for (const std::string& name : missing)
        list += (list.empty() ? "" : ", ") + name;
    return "The data folder " + quoted + " is missing " + std::to_string(missing.size()) +
           (missing.size() == 1 ? " file" : " files") + " the client needs: " + list + ".";
}

std::vector<std::string> CopyDefaultUserFiles(const std::filesystem::path& dataFolder)
{
    std::vector<std::string> copied;
    for (const char* name : {"qv.cfg", "login.cfg"}) {
        struct stat st {};
        // Anything under the name (even a broken link or a FIFO) is the user's and is kept.
        if (::lstat(name, &st) == 0 || errno != ENOENT)
            continue;
        std::optional<std::filesystem::path> source = FindNoCase(dataFolder, name);
        if (!source)
            continue;
        std::optional<std::string> bytes = ReadTextFile(*source, kMaxDefaultFileSize);
        if (!bytes)
            continue;
        if (WriteFileAtomically(name, *bytes))
            copied.emplace_back(name);
        else
            // Without the copy every setting of this run is lost at exit; the player must know why.
            std::fprintf(stderr, "velmora: could not copy %s into the user folder (%s); settings will not be saved\n",
                         name, std::strerror(errno));
    }
    return copied;
}

std::optional<int> PrepareLaunchFolders(const LaunchOptions& options)
{
    if (!options.userDirectory.empty())
        platform::SetUserConfigDirectory(options.userDirectory);
    if (std::string problem = EnterUserFolder(platform::UserConfigDirectory()); !problem.empty())
        return Refuse(problem);
    // A killed save leaves its temporary file behind; a running client may be writing one now.
    if (!platform::NamedLock::IsHeldElsewhere("QvClientApp"))
        RemoveLeftoverTempFiles(".", kTempFileDepth);

    std::string dataFolder;
    bool fromCommandLine = !options.dataDirectory.empty();
    if (fromCommandLine) {
        // The installed program lives in the data folder; with "-r" no installation is needed.
        dataFolder = options.dataDirectory;
        std::string exePath = dataFolder;
        if (exePath.back() != '/')
            exePath += '/';
        platform::SetSettingOverride(kInstallKey, "ExePath", exePath + "velmora");
        SetExeDirectory(dataFolder);
    } else {
        std::optional<std::string> exePath = platform::ReadSettingValue(kInstallKey, "ExePath");
        if (!exePath)
            exePath = platform::ReadSettingValue(kInstallKeyEmberfall, "ExePath");
        if (!exePath || exePath->empty())
            return Refuse(std::string(kNotInstalled) +
                          "\n\nName the game's data folder with -r DATA_FOLDER, or as ExePath=DATA_FOLDER in the "
                          "section [" + kInstallKey + "] of the settings file \"" + platform::SettingsFilePath() +
                          "\".");
        dataFolder = DataFolderFromExePath(*exePath);
    }
    // Files found on an install disc are beyond this check; the folder itself still has to be there.
    std::optional<std::string> disc = platform::ReadSettingValue(kInstallKey, "InstCDPath");
    bool checkFiles = !disc || disc->empty();
    if (std::string problem = CheckDataFolder(dataFolder, checkFiles, fromCommandLine ? "given with -r" : "ExePath in \"" + platform::SettingsFilePath() + "\"");
        !problem.empty())
        return Refuse(problem);

    CopyDefaultUserFiles(dataFolder);
    return std::nullopt;
}
