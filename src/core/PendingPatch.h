// The pending-patch hand-off. The starter program (which downloads patches) leaves the files it
// could not replace as commands in "patpat.def" in the install folder (the working directory).
// Before anything else at start-up the client looks for that file; when it exists the client
// waits for the starter to end (ending it after 15 seconds), carries out the commands, deletes
// the command file, starts the starter again in its own folder and ends itself. The command
// file is deleted on every pass that opened it, also when the wait fails and the client ends
// with a fatal report, so a leftover file stops at most one start.
//
// Commands: "moveandreplacefile target source" renames source over target (atomically, and only
// when both exist); "changepatchnumber name number" sets the number of every "verinfo" entry of
// that name. Paths in the command file are outside input: they must stay inside the install
// folder (no "..", no absolute path elsewhere); other lines are ignored.
//
// The operating-system side (process list, ending a process, sleeping, starting the starter) is
// behind PatchEnvironment so that it can be replaced; the default one uses /proc and only ever
// looks at processes of the current user.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class PatchEnvironment {
public:
    virtual ~PatchEnvironment() = default;
    // The starter's full path (setting "StartExePath"), or nothing.
    virtual std::optional<std::string> ReadStartExePath();
    // Calls visit(process id, executable file name) for each running process of this user,
    // stopping when visit returns false.
    virtual void EnumerateProcesses(const std::function<bool(int32_t pid, const std::string& exeName)>& visit);
    virtual bool HasProcessEnded(int32_t pid);
    virtual void TerminateProcess(int32_t pid);
    virtual void Sleep(uint32_t milliseconds);
    // True while a starter program runs (its named object "QvStarterApp" is held).
    virtual bool StarterMappingExists();
    // Starts the program at path with the path as its only argument, in folder.
    virtual bool StartProgram(const std::string& path, const std::string& folder);
};

// The default environment of this system.
PatchEnvironment& DefaultPatchEnvironment();

struct VerInfoEntry {
    std::string skipped; // the fields before the name of an entry that starts with "0"; kept
    std::string name;
    int32_t number = 0;
};

// True when "patpat.def" in the working directory can be opened for reading.
bool HasPendingPatch();
// True when a pending patch was handled (the program then ends); false when there was none.
bool ApplyPendingPatch();
// The same in the given install folder with the given environment.
bool ApplyPendingPatchIn(const std::string& folder, PatchEnvironment& environment);

// True when no process of the starter's executable name runs any more.
bool WaitForStarterExit(PatchEnvironment& environment);

// Reads "verinfo"; nothing when the file cannot be read.
std::optional<std::vector<VerInfoEntry>> ReadVerInfoEntries(const std::string& path);
// Writes "verinfo" through a temporary file renamed over the old one.
[[nodiscard]] bool WriteVerInfoEntries(const std::string& path, const std::vector<VerInfoEntry>& entries);

// The path of a name from the command file inside folder (matched without case), or nothing
// when the name would leave the folder.
// tests only: tests reach this step alone; the program reaches it inside a larger one or through a sibling.
std::optional<std::string> ResolvePatchPath(const std::string& folder, const std::string& name);
// The folder's absolute path with its links followed, or nothing; a pass that resolves many names
// follows them once and resolves each name against it with ResolvePatchPathIn (an empty base
// resolves nothing).
std::optional<std::string> PatchFolderBase(const std::string& folder);
std::optional<std::string> ResolvePatchPathIn(const std::string& folderBase, const std::string& name);
