// The journal window's thumb dragged across a full journal of 100 entries (each move scrolls the
// view with OnScroll and redraws the window), one move per iteration, next to a memcpy of the
// window's pixels. The goal is within 10x: each entry's wrapped height is measured once and kept.
#include "fixtures/ArtWriters.h"
#include "fixtures/ClientFolder.h"
#include "fixtures/DialogArt.h"
#include "fixtures/FontWriters.h"
#include "fixtures/WindowNotices.h"
#include "core/DataFiles.h"
#include "graphics/AsciiFonts.h"
#include "graphics/BackBuffer.h"
#include "graphics/UnicodeFonts.h"
#include "gumps/interaction/InteractionGumps.h"
#include "gumps/interaction/Journal.h"
#include "gumps/interaction/TextGumps.h"
#include "platform/Platform.h"
#include "platform/headless/HeadlessBackend.h"
#include "ui/Controls.h"
#include "ui/GumpManager.h"
#include "ui/UiHooks.h"
#include "world/WorldHooks.h"

#include "MemcpyBaseline.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

namespace {

// Builds a journal window over a full journal and times single steps of its scroll thumb. The
// constructor sets up the headless backend, dialog art and fonts, then starts the journal,
// attaches the window and adds the lines, so the lines arrive while the window is already open.
// Both benchmarks take the window from one static scene. The drag benchmark also times its own
// memcpy loop first and reports the ratio of the two as a counter.
class JournalScene {
public:
    JournalScene()
    {
        auto backend = platform::CreateHeadlessBackend();
        backend->SetFrameHistory(0);
        backend->CreateMainWindow("Velmora Online", 640, 480);
        platform::SetBackend(std::move(backend));
        fixtures::WriteGumpArt(m_folder.Path(), fixtures::DemoDialogWindowGumpArt());
        m_files = std::make_unique<fixtures::OpenedDataFiles>(m_folder.Path());
        SetDataDirectory(m_folder.Path());
        fixtures::StartWindowFramework(640, 480);
        std::vector<std::optional<fixtures::AsciiFontSpec>> fonts(10, fixtures::PatternAsciiFont(0x7C00));
        m_fonts = fixtures::MakeFontsMul(fonts);
        (void)LoadAsciiFontsFromBytes(reinterpret_cast<const uint8_t*>(m_fonts.data()), m_fonts.size());
        m_unifont = fixtures::MakeUnicodeFont(fixtures::PatternUnicodeGlyphs());
        SetUnicodeFontData(1, reinterpret_cast<const uint8_t*>(m_unifont.data()), m_unifont.size());
        SetUnicodeFontData(0, reinterpret_cast<const uint8_t*>(m_unifont.data()), m_unifont.size());
        JournalInit();
        m_window = new TextGump(0, 0);
        AttachGump(m_window, nullptr);
        for (int32_t i = 0; i < kJournalMaxEntries; ++i) {
            std::string line = "Tester: line " + std::to_string(i) + " of the journal";
            if (i % 4 == 0)
                line += ", long enough to wrap onto a second line of the window's text area";
            // Copying char by char into UTF-16 is correct here because the line is plain ASCII.
            if (i % 3 == 0)
                AddJournalLineW(std::u16string(line.begin(), line.end()), 0x35);
            else
                AddJournalLine(line, 0x3B2);
        }
    }
    TextGump* m_window = nullptr;

private:
    // The files are declared after the folder and so are closed before it is destroyed.
    fixtures::ClientFolder m_folder;
    std::unique_ptr<fixtures::OpenedDataFiles> m_files;
    std::string m_fonts;
    std::string m_unifont;
};

JournalScene& Scene()
{
    static JournalScene scene;
    return scene;
}

void BM_JournalImageMemcpy(benchmark::State& state)
{
    TextGump* window = Scene().m_window;
    RunMemcpyBaseline(state, static_cast<size_t>(window->m_stride) * window->m_height * 2);
}
BENCHMARK(BM_JournalImageMemcpy);

void BM_JournalThumbDragMove(benchmark::State& state)
{
    TextGump* window = Scene().m_window;
    // Read once, before the loop, so the steps assume that the range stays the same while
    // scrolling.
    const int32_t range = window->thumb->Range();
    const size_t bytes = static_cast<size_t>(window->m_stride) * window->m_height * 2;
    // The baseline timed here too, so that the run prints the ratio beside the measurement.
    std::vector<uint8_t> from(bytes, 0x34), to(bytes);
    // The copy time is an average over 2,000 runs, since a single copy is too short to time well.
    // The benchmark library may call this function several times to settle its iteration count,
    // and the loop runs again on each call.
    constexpr int kCopies = 2000;
    auto copyStart = std::chrono::steady_clock::now();
    for (int i = 0; i < kCopies; ++i) {
        std::memcpy(to.data(), from.data(), bytes);
        // Together with the clobber below this keeps the compiler from dropping copies whose
        // result is not read.
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    const double copyNs =
        std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - copyStart).count() / kCopies;
    int32_t position = 0;
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        window->OnScroll(position, range, window->thumb);
        // Positions run from 0 to range, both included, then start again. With range 3 they are 0,
        // 1, 2, 3, 0, so one move in range + 1 is a jump back to the top. A range of 0 stays at 0.
        position = position >= range ? 0 : position + 1;
        benchmark::ClobberMemory();
    }
    // The floor of 1 avoids dividing by zero if no iteration ran.
    const double moveNs = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() /
                          static_cast<double>(std::max<int64_t>(state.iterations(), 1));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes));
    state.counters["entries"] = kJournalMaxEntries;
    // A move of 50,000 ns against a copy of 10,000 ns would show as 5. If the copy time came out
    // as zero, the counter is 0 instead of a division by zero.
    state.counters["x_memcpy"] = copyNs > 0 ? moveNs / copyNs : 0;
}
BENCHMARK(BM_JournalThumbDragMove);

} // namespace
