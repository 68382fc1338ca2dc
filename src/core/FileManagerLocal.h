// State shared by the file manager's own .cpp files only.
#pragma once

#include "core/FileManager.h"

#include <vector>

struct OpenFileRecord {
    std::string name;     // as the caller gave it
    std::string fullPath; // where the file was found
    std::string mode;     // of the first open
    FILE* stream = nullptr;
    bool open = false;
    int32_t openCount = 0;
    int32_t size = 0;
    int32_t readCount = 0;
};

struct FileManagerState {
    bool started = false;
    bool initialised = false;
    std::string commandLineDirectory; // from SetExeDirectory; survives shutdown
    bool hasExeDirectory = false;
    std::string exeDirectory;
    std::string discDirectory;
    std::vector<SearchPathEntry> searchPaths;
    std::vector<OpenFileRecord> openFiles;
    std::string pathBuffer;
};

FileManagerState& FileManagerData();
// Starts the module when it is neither started nor initialised.
void EnsureFileManager();
// Size of a file by stat, clamped to 32 bits; 0 when stat fails.
int32_t StatSize32(const std::string& path);
