// The folders a run starts from: the user's own folder and the game's data folder.
//
// The user's folder ($XDG_CONFIG_HOME/velmora, else ~/.config/velmora; --user-dir or
// $VELMORA_USER_DIR name another) holds every file the client keeps for the user: "qv.cfg",
// "login.cfg", "chardata.mul", the "Desktop" folders, the settings file and the password key.
// The client makes it its working directory before start-up, so every relative file name lands
// there whatever folder the client was started from. The data folder stays read-only; its
// "qv.cfg" and "login.cfg" are copied in as defaults when the user has none yet.
#pragma once

#include "app/Application.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// Creates the folder when missing (mode 0700) and makes it the working directory. Empty on
// success, else a message naming the folder and the cause.
std::string EnterUserFolder(const std::string& folder);

// The data folder named by a value of ExePath: the value itself when it is a folder, else the
// folder that holds the named program.
std::string DataFolderFromExePath(const std::string& exePath);

// Checks that the folder holds the data files start-up cannot do without. Empty when it does,
// else a message naming the folder and what is missing in it. With checkFiles false only the
// folder itself is checked (another search path, such as an install disc, may hold the files).
// The origin (where the folder was named) follows the folder's name in the message.
std::string CheckDataFolder(const std::string& folder, bool checkFiles, const std::string& origin = {});

// Copies "qv.cfg" and "login.cfg" from the data folder (names matched without case) into the
// working directory when it has no file of that name. Returns the names copied.
std::vector<std::string> CopyDefaultUserFiles(const std::filesystem::path& dataFolder);

// The whole preparation of RunClient: the user's folder entered, its leftover temporary files
// removed (unless another client runs), the data folder taken from -r or ExePath and checked,
// the defaults copied. nullopt to go on; otherwise a box was shown and this is the exit code.
std::optional<int> PrepareLaunchFolders(const LaunchOptions& options);
