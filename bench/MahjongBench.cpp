// A frame of the open mahjong board (136 tiles, four of them gliding, the dice, the indicators and
// the text panel) drawn over the world, next to a memcpy of the board's 670 x 670 pixels. The goal
// is within 4x.
#include "fixtures/ArtWriters.h"
#include "fixtures/ClientFolder.h"
#include "fixtures/DialogArt.h"
#include "fixtures/FontWriters.h"
#include "fixtures/MahjongArt.h"
#include "fixtures/WindowNotices.h"
#include "core/DataFiles.h"
#include "graphics/AsciiFonts.h"
#include "graphics/BackBuffer.h"
#include "graphics/UnicodeFonts.h"
#include "gumps/interaction/InteractionGumps.h"
#include "gumps/interaction/Journal.h"
#include "gumps/interaction/Mahjong.h"
#include "gumps/interaction/MahjongBoard.h"
#include "net/GameConnection.h"
#include "platform/Platform.h"
#include "platform/headless/HeadlessBackend.h"
#include "ui/GumpManager.h"
#include "ui/UiHooks.h"
#include "world/WorldHooks.h"
#include "world/WorldLists.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

// Builds one headless client holding an open, fully laid out mahjong board, then times redrawing
// the board's rectangle against a plain copy of as many bytes. The scene is made once, on the
// first call of Scene(), and stays for the whole process. The frame benchmark reaches the tiles
// through the global game object and the board through the scene, so Scene() has to run before
// GetMahjongGame() is used. It times its own copies just before the frames, so the reported factor
// comes from one run.
class MahjongScene {
public:
    MahjongScene()
    {
        auto backend = platform::CreateHeadlessBackend();
        backend->SetFrameHistory(0);
        backend->CreateMainWindow("Velmora Online", 1024, 768);
        platform::SetBackend(std::move(backend));
        std::map<int32_t, fixtures::GumpArtSpec> art = fixtures::DemoMahjongGumpArt();
        // merge() leaves entries already in the map alone, so where both sets hold the same id the
        // mahjong art wins. The art has to be on disk before the data files are opened below.
        art.merge(fixtures::DemoDialogWindowGumpArt());
        fixtures::WriteGumpArt(m_folder.Path(), art);
        m_files = std::make_unique<fixtures::OpenedDataFiles>(m_folder.Path());
        SetDataDirectory(m_folder.Path());
        fixtures::StartWindowFramework(1024, 768);
        std::vector<std::optional<fixtures::AsciiFontSpec>> fonts(10, fixtures::PatternAsciiFont(0x7C00));
        // The loader gets a pointer into m_fonts, which is why the bytes are kept in a member and
        // not in a local.
        m_fonts = fixtures::MakeFontsMul(fonts);
        (void)LoadAsciiFontsFromBytes(reinterpret_cast<const uint8_t*>(m_fonts.data()), m_fonts.size());
        m_unifont = fixtures::MakeUnicodeFont(fixtures::PatternUnicodeGlyphs());
        for (int32_t font = 0; font < kUnicodeFontCount; ++font)
            SetUnicodeFontData(font, reinterpret_cast<const uint8_t*>(m_unifont.data()), m_unifont.size());
        JournalInit();
        // Static, because its address is handed out and must stay valid after the constructor
        // returns. It drops what the client sends, as no server is there.
        static struct : SentPacketSink {
            void OnPacketSent(std::span<const uint8_t>) override {}
        } dropSent;
        SetSentPacketSink(&dropSent);
        OpenMahjongBoard(0x40000777);
        MahjongGame* game = GetMahjongGame();
        // Four walls of stacked pairs, face down, and a few tiles face up in the middle.
        for (int32_t n = 0; n < kMahjongTileCount; ++n) {
            // Each wall takes 34 tiles in 17 columns of two, with n % 2 as the level in the stack.
            // Tile 75 is in wall 2, column 3 (75 % 34 = 7, 7 / 2 = 3), so it lies at x 120, y 165
            // + 60 = 225, level 1.
            const int32_t wall = n / 34, column = (n % 34) / 2;
            MahjongPos p{static_cast<int16_t>(165 + 20 * column), static_cast<int16_t>(wall % 2 == 0 ? 490 : 150),
                         static_cast<int16_t>(n % 2)};
            uint8_t orientation = 1;
            if (wall >= 2) {
                p = {static_cast<int16_t>(wall == 2 ? 120 : 520), static_cast<int16_t>(165 + 20 * column),
                     static_cast<int16_t>(n % 2)};
                orientation = 0;
            }
            // The values run from 1 to 34, so each occurs four times among 136 tiles. Every ninth
            // tile is face up, which includes tiles 0, 9, 18 and 27, the ones the frame benchmark
            // moves.
            game->SetTile(n, static_cast<uint8_t>(n % 34 + 1), p, orientation, n % 9 == 0 ? kMahjongFaceUp : 0);
        }
        board = GetMahjongBoard();
        for (int32_t n = 0; n < kMahjongTileCount; ++n) {
            auto* gump = static_cast<MahjongTileGump*>(game->FindTile(n)->gump);
            // Puts each tile's gump straight at its tile's place with no slide start, so that only
            // the four tiles the benchmark picks are gliding.
            gump->slideStart = 0;
            gump->m_x = game->FindTile(n)->pos.x;
            gump->m_y = game->FindTile(n)->pos.y;
        }
    }
    MahjongBoardGump* board = nullptr;

private:
    // Members are destroyed in reverse order, so the opened files are released before the folder
    // they were read from.
    fixtures::ClientFolder m_folder;
    std::unique_ptr<fixtures::OpenedDataFiles> m_files;
    std::string m_fonts;
    std::string m_unifont;
};

MahjongScene& Scene()
{
    static MahjongScene scene;
    return scene;
}

// Two bytes per pixel: 670 x 670 x 2 = 897800 bytes.
constexpr size_t kBoardBytes = 670u * 670u * 2u;

void BM_MahjongBoardMemcpy(benchmark::State& state)
{
    std::vector<uint8_t> from(kBoardBytes, 0x34), to(kBoardBytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), kBoardBytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kBoardBytes));
}
BENCHMARK(BM_MahjongBoardMemcpy);

void BM_MahjongBoardFrame(benchmark::State& state)
{
    // The scene is built here, ahead of both timings. The library may call this function several
    // times with growing iteration counts, and later calls find the scene ready.
    MahjongBoardGump* board = Scene().board;
    MahjongGame* game = GetMahjongGame();
    const ScreenRect rect{board->m_x, board->m_y, board->m_x + board->m_width, board->m_y + board->m_height};
    std::vector<uint8_t> from(kBoardBytes, 0x34), to(kBoardBytes);
    constexpr int kCopies = 500;
    auto copyStart = std::chrono::steady_clock::now();
    for (int i = 0; i < kCopies; ++i) {
        std::memcpy(to.data(), from.data(), kBoardBytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    // The mean of 500 copies, taken again on each call of the function.
    const double copyNs =
        std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - copyStart).count() / kCopies;
    int32_t frame = 0;
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        // Four tiles glide: each frame moves them a step along their one-second slide.
        for (int32_t k = 0; k < 4; ++k) {
            auto* gump = static_cast<MahjongTileGump*>(game->FindTile(9 * k)->gump);
            // Dates the start back by 1 to 900 ms: frame 0 gives 1, frame 899 gives 900 and frame
            // 900 gives 1 again. The slide is thus always under way and short of its full second,
            // however many frames run.
            gump->slideStart = platform::GetTickCount() - static_cast<uint32_t>(frame % 900) - 1;
            gump->slideFromX = 200;
            gump->slideFromY = 200;
            gump->slideToX = 450;
            gump->slideToY = 400;
        }
        PresentScreenRect(rect, 0);
        ++frame;
        benchmark::ClobberMemory();
    }
    // The clock spans the whole loop, so setting the four slides counts as part of a frame. The
    // lower bound of 1 keeps the division defined.
    const double frameNs = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() /
                           static_cast<double>(std::max<int64_t>(state.iterations(), 1));
    // Counts the board's bytes once per frame, however often a pixel is drawn over, so the
    // throughput compares directly with the memcpy benchmark.
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kBoardBytes));
    state.counters["tiles"] = kMahjongTileCount;
    // A frame of 200 us beside a copy of 50 us gives 4.
    state.counters["x_memcpy"] = copyNs > 0 ? frameNs / copyNs : 0;
}
BENCHMARK(BM_MahjongBoardFrame);

} // namespace
