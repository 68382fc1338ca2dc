// What the benchmarks share in one process: the client folder the data files open from, the data
// file table, the hue table, the fonts, the world and its cell grid. A benchmark whose figure
// reads any of them installs it at its own start (outside the timing), so the figure is the same
// whichever benchmarks ran before it: scripts/bench --goals runs the repetitions in a random order.
#pragma once

#include "fixtures/ClientFolder.h"
#include "fixtures/GraphicsWriters.h"
#include "graphics/Hues.h"
#include "ui/GumpManager.h"
#include "world/SceneGrid.h"
#include "world/WorldLists.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace benchstate {

// The client's folder is the last ClientFolder made or restarted: the data file table opens its
// files from there, and the settings come from the file the environment names. A folder made once
// and kept is made the client's folder again before its files are opened.
inline void UseClientFolder(fixtures::ClientFolder& folder)
{
    setenv("VELMORA_SETTINGS_FILE", (folder / "settings.ini").c_str(), 1);
    folder.Restart();
}

// The hue table every drawing benchmark reads: one gradient hue at kHue. Hues a scene asks for
// beyond it are drawn as the table leaves them, the same in every run.
inline constexpr int32_t kHue = 5;

inline void LoadBenchHues()
{
    static const std::string bytes = fixtures::MakeHuesMul({fixtures::GradientHue(kHue, 0x7C1F, "Bench")});
    LoadHuesFromBytes({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
}

// Whatever world an earlier benchmark left is released whole: its gumps, every object placed or
// not, the land in its cells and its tables. A world built over another's leftovers would draw
// them, search them or find their serials, and the leftovers would stay in the registry of live
// objects that every validity check reads.
inline void ReleaseWorld()
{
    DeleteAllGumps();
    FlushCellGrid();
    WorldModelShutdown();
    ClearCellGrid();
}

} // namespace benchstate
