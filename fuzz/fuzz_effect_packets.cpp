// The presentation packets through the dispatcher's handlers with game ticks and frames in
// between (effects, drag effects, mobile actions, sounds, music, weather, personal light,
// sequences and the ignored packets), and light records through both light passes. Byte 0
// picks the part: even, the packet stream; odd, the light records.
#include "app/Startup.h"
#include "core/DataFiles.h"
#include "fixtures/ArtWriters.h"
#include "fixtures/ClientFolder.h"
#include "fixtures/SceneWriters.h"
#include "graphics/BackBuffer.h"
#include "ui/UiHooks.h"
#include "world/EffectChains.h"
#include "world/EffectPackets.h"
#include "world/Effects.h"
#include "world/Light.h"
#include "graphics/RleBlit.h"
#include "world/Weather.h"
#include "media/SoundPackets.h"
#include "net/Dispatcher.h"
#include "world/Mobile.h"
#include "world/ObjectPools.h"
#include "world/SceneGrid.h"
#include "world/Terrain.h"
#include "world/ServerPresentation.h"
#include "world/View.h"
#include "world/ViewLocal.h"
#include "world/WorldHooks.h"
#include "world/WorldLists.h"

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <vector>

namespace {

struct World {
    fixtures::ClientFolder folder;
    std::unique_ptr<fixtures::OpenedDataFiles> files;
    // The view as the scene draws it with nothing moving in it: every input starts from it.
    std::vector<uint16_t> drawnView;
};

World& TheWorld()
{
    static World* world = [] {
        auto* w = new World;
        fixtures::WriteSceneData(w->folder.Path());
        SetDataDirectory(w->folder.Path());
        w->files = std::make_unique<fixtures::OpenedDataFiles>(w->folder.Path());
        WorldModelStartup();
        BuildDrawOrder();
        ClearCellGrid();
        ResetSceneFlags();
        RegisterWorldHooks();
        RegisterUiHooks();
        RegisterWindowFolders();
        SetBackBufferSize(640, 480);
        SetGameAreaSize(640, 480);
        LoadLightData();
        ResetWeatherState();
        RegisterEffectPacketHandlers();
        RegisterSoundPacketHandlers();
        RegisterWorldPresentationHandlers();
        MapCenterX = MapCenterY = 100;
        MoveCellWindow();
        ViewOffset = {(100 - 100 + GetSceneFacetWidth()) * 22 - 320, 200 * 22 - 240};
        CreatePlayerObject(1)->PlaceAt(PackXY(100, 100), 0);
        GlobalLightLevel = 0;
        InvalidateWholeView();
        RepaintDirtyRects();
        w->drawnView.assign(BackBuffer.pixels, BackBuffer.pixels + size_t{640} * 480);
        return w;
    }();
    return *world;
}

constexpr uint8_t kIds[] = {0x70, 0xC0, 0xC7, 0x23, 0x6E, 0x54, 0x6D, 0x65, 0x4E, 0x7B, 0x73, 0xB5, 0x69, 0x6A, 0xBB, 0xC9};
constexpr uint16_t kLengths[] = {28, 36, 49, 26, 14, 12, 3, 4, 6, 2, 2, 64, 5, 3, 9, 6};

constexpr int32_t kRepaintsPerInput = 4;

// What an input leaves in the view the next must not see: its dirty rectangles (or a pending full
// redraw, once they overflowed), its pixels and its light levels. Left there, most inputs began
// by redrawing the whole view, and a finding depended on the input before it.
void ResetView(const World& w)
{
    view::ClearDirtyList();
    BackBuffer.viewDrawn = false;
    ViewWrapOffset = 0;
    std::copy(w.drawnView.begin(), w.drawnView.end(), BackBuffer.pixels);
    GlobalLightLevel = 0;
    PersonalLightLevel = 0;
}

// Mobiles 1..3 (serials 0x101..0x103) come and go.
Mobile* g_mobiles[3] = {};

void ToggleMobile(uint8_t which, uint8_t x, uint8_t y)
{
    Mobile*& m = g_mobiles[which % 3];
    if (m) {
        if (x & 1) {
            m->Release();
            m = nullptr;
        } else {
            m->MoveTo(PackXY(96 + x % 9, 96 + y % 9), static_cast<int8_t>(y) / 8);
        }
        return;
    }
    m = new Mobile(0x101u + which % 3, 400, 0);
    m->PlaceAt(PackXY(96 + x % 9, 96 + y % 9), 0);
}

void Packets(const uint8_t* data, size_t size)
{
    size_t i = 1;
    int32_t commands = 0;
    int32_t repaints = 0;
    while (i < size && ++commands < 400) {
        const uint8_t op = data[i++];
        switch (op % 6) {
        case 0:
        case 1: {
            const size_t kind = (op / 6) % std::size(kIds);
            std::vector<uint8_t> packet(kLengths[kind], 0);
            packet[0] = kIds[kind];
            // A short tail yields a truncated packet, as a hostile peer could not send but a
            // handler must still survive.
            for (size_t k = 1; k < packet.size() && i < size; ++k)
                packet[k] = data[i++];
            if (op & 0x80)
                packet.resize(1 + (packet.size() - 1) * (op & 0x7F) / 127);
            if (PacketHandler handler = GetPacketHandler(packet[0]))
                handler(packet);
            break;
        }
        case 2:
            UpdateEffects();
            break;
        case 3:
            TickWeather();
            break;
        case 4:
            GlobalLightLevel = op % 40 - 4;
            // A long input held hundreds of these, most of its time, each drawing the same
            // effects again a few steps on: the first few of an input draw (a frame of few
            // pieces, of many, and a whole view once the list overflowed are all reached by
            // then), later ones only set the light.
            if (++repaints <= kRepaintsPerInput) {
                RepaintDirtyRects();
                DrawWeatherParticles();
            }
            break;
        case 5:
            if (i + 2 <= size) {
                ToggleMobile(op / 6, data[i], data[i + 1]);
                i += 2;
            }
            break;
        }
    }
    DeleteAllEffects();
    ResetWeather();
    for (Mobile*& m : g_mobiles)
        if (m) {
            m->Release();
            m = nullptr;
        }
}

void LightRecords(const uint8_t* data, size_t size)
{
    if (size < 4)
        return;
    // The first bytes are the index, the rest the images; at most 8 records.
    const size_t indexBytes = std::min<size_t>(data[1] % 9 * 12, size - 2);
    const auto& folder = TheWorld().folder.Path();
    {
        std::ofstream(folder / "lightidx.mul", std::ios::binary)
            .write(reinterpret_cast<const char*>(data + 2), static_cast<std::streamsize>(indexBytes));
        std::ofstream(folder / "light.mul", std::ios::binary)
            .write(reinterpret_cast<const char*>(data + 2 + indexBytes),
                   static_cast<std::streamsize>(size - 2 - indexBytes));
    }
    LoadLightData();
    StaticObject* lamp = AllocStaticObject(fixtures::kSceneLamp);
    lamp->m_direction = static_cast<uint8_t>(data[2 % size] % 8);
    lamp->PlaceAt(PackXY(100 + data[3 % size] % 5, 100), 0);
    GlobalLightLevel = 25;
    std::vector<uint16_t> surface(96 * 80, 0x7FFF);
    SetBlitTarget(surface.data(), 96, 96, 80);
    const ScreenRect rect{static_cast<int32_t>(data[0] % 40), 0, 96, 80};
    LightPass(rect);
    LightPassGrey(rect);
    InvalidateLightRect(lamp);
    lamp->Release();
    SetBlitTarget(nullptr, 0, 0, 0);
    LoadLightData();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    TheWorld();
    if (data[0] & 1)
        LightRecords(data, size);
    else
        Packets(data, size);
    ResetView(TheWorld());
    return 0;
}
