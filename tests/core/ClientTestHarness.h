// A clean client for one test: a fresh headless backend, a private runtime folder (named locks)
// and settings file, a tick count and system time that the test moves, and a step trace.
#pragma once

#include "core/Application.h"
#include "core/Config.h"
#include "core/FileManager.h"
#include "core/Options.h"
#include "core/MainLoop.h"
#include "core/StepTrace.h"
#include "fixtures/DemoData.h"
#include "fixtures/TempDir.h"
#include "platform/Platform.h"
#include "platform/headless/HeadlessBackend.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace fixtures {

class ClientHarness {
public:
    ClientHarness()
    {
        platform::SetRuntimeDirectoryForTesting((m_dir / "run").string());
        setenv("VELMORA_SETTINGS_FILE", (m_dir / "settings.ini").c_str(), 1);
        auto backend = platform::CreateHeadlessBackend();
        m_backend = backend.get();
        platform::SetBackend(std::move(backend));
        platform::SetTickSourceForTesting([this] { return now; });
        platform::SetSystemTimeSourceForTesting([this] { return static_cast<uint64_t>(clockMs) * 10000u; });
        platform::SetCalendarSourceForTesting([this] { return static_cast<int64_t>(clockMs / 1000); });
        ResetApplicationForTesting();
        // A fresh client starts from the default options (the demo "qv.cfg" is written from them).
        ResetOptionTablesForTesting();
        ResetConfigSettings();
        // Every test client gets the demo data set, so the real start-up finds its files.
        WriteDemoDataSet(m_dir.Path());
        SetStepTraceForTesting([this](const std::string& step) { trace.push_back(step); });
    }

    ~ClientHarness()
    {
        SetStepTraceForTesting(nullptr);
        SetGameTickForTesting(nullptr);
        ResetApplicationForTesting();
        platform::SetTickSourceForTesting(nullptr);
        platform::SetSystemTimeSourceForTesting(nullptr);
        platform::SetCalendarSourceForTesting(nullptr);
        platform::SetBackend(nullptr);
        platform::SetRuntimeDirectoryForTesting({});
        unsetenv("VELMORA_SETTINGS_FILE");
        SetExeDirectory({});
    }

    platform::HeadlessBackend& Backend() { return *m_backend; }
    const TempDir& Dir() const { return m_dir; }

    // The data folder as "-r" gives it.
    void InstallAt(const std::filesystem::path& folder)
    {
        platform::SetSettingOverride(kInstallKey, "ExePath", (folder / "velmora").string());
        SetExeDirectory(folder.string());
    }

    uint32_t now = 1000;       // tick source, ms
    uint64_t clockMs = 5000000; // system time, ms
    std::vector<std::string> trace;

private:
    TempDir m_dir;
    // Its own working folder: "qv.cfg" is read from and written to the working directory.
    ScopedWorkingDirectory m_cwd{m_dir.Path()};
    platform::HeadlessBackend* m_backend = nullptr;
};

} // namespace fixtures
