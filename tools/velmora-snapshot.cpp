// Draws one headless frame of the scene and writes it as a PNG, to look at and to compare.
//
//   velmora-snapshot --generated scene.png [--seed N] [--flat] [--small] [--night LEVEL] [--grey] [--mobiles]
//   velmora-snapshot -r DATA --at X,Y world.png [--small]
//   velmora-snapshot --html page.html --width N [--flags F] page.png
//
// --generated builds the scene data set in a temporary folder and fills the view with the
// scene generator (land at varying altitudes, statics, items); --flat keeps the land at z 0 and
// --small draws the 640 x 480 view instead of 800 x 600; --night sets the light level (0 day ..
// 31 black), under which the lamps light the ground, and --grey uses the grey pass; --mobiles
// adds the demo bodies around the player: humans standing, walking, running, at war, seated and
// riding, an animal, a monster and a corpse, some of them dressed and hued. -r draws the world of
// a data folder (facet 0) around tile (X, Y) through the terrain, as the client would after a
// login there, with the houses of the demo data set placed as multis. --html draws a UTF-8 page
// in the demo fonts as an HTML view of that width would (F: the view's style flags, decimal or
// 0x hex), as tall as the page measures, white text on a dark background unless BODY sets one.
#include "core/DataFiles.h"
#include "core/Utf16.h"
#include "fixtures/FontWriters.h"
#include "graphics/UnicodeFonts.h"
#include "core/FileManager.h"
#include "core/MulFiles.h"
#include "fixtures/AnimWriters.h"
#include "fixtures/ArtWriters.h"
#include "fixtures/ClientFolder.h"
#include "fixtures/GraphicsWriters.h"
#include "fixtures/SceneWriters.h"
#include "fixtures/TerrainWriters.h"
#include "graphics/BackBuffer.h"
#include "graphics/ColorTables.h"
#include "core/Options.h"
#include "graphics/Hues.h"
#include "html/Html.h"
#include "world/Light.h"
#include "graphics/Screen.h"
#include "world/BodyTables.h"
#include "world/ItemOperations.h"
#include "world/Items.h"
#include "world/Mobile.h"
#include "world/Multis.h"
#include "world/ObjectPools.h"
#include "world/SceneGrid.h"
#include "world/Terrain.h"
#include "world/View.h"
#include "world/WorldHooks.h"
#include "world/WorldLists.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

int Usage()
{
    std::fprintf(stderr, "usage: velmora-snapshot --generated <out.png> [--seed N] [--flat] [--small] [--night LEVEL] [--grey] [--mobiles]\n"
                         "       velmora-snapshot -r <data folder> --at X,Y <out.png> [--small]\n"
                         "       velmora-snapshot --html <page.html> --width N [--flags F] <out.png>\n");
    return 2;
}

Item* Wear(Mobile* mobile, int32_t layer, int32_t graphic, uint16_t hue, uint32_t serial)
{
    Item* item = CreateItem(serial, graphic, 0);
    item->m_hue = hue;
    item->SetGraphic(graphic);
    EquipOnLayer(item, mobile, layer);
    return item;
}

// The land altitude of the generated scene at (x, y).
fixtures::SceneSpec g_spec;
int32_t GroundZ(int32_t x, int32_t y) { return g_spec.altitudes ? fixtures::SceneAltitude(g_spec.seed, x, y) : 0; }

Mobile* PlaceMobile(uint32_t serial, int32_t body, int32_t x, int32_t y, int32_t, int32_t direction)
{
    int32_t z = GroundZ(x, y);
    auto* mobile = new Mobile(serial, body, 0);
    mobile->m_direction = static_cast<uint8_t>(direction);
    mobile->m_drawZ = z;
    mobile->m_standing = 1;
    mobile->PlaceAt(PackXY(x, y), z);
    return mobile;
}

void Dress(Mobile* mobile, uint16_t tunicHue, uint16_t hatHue, uint32_t serial)
{
    Wear(mobile, 5, fixtures::kDemoTunicItem, tunicHue, serial);
    Wear(mobile, 6, fixtures::kDemoHatItem, hatHue, serial + 1);
}

// The demo bodies around the player at (cx, cy, z).
void PlaceDemoMobiles(PlayerMobile* player, int32_t cx, int32_t cy, int32_t z)
{
    player->RemoveFromCellGrid();
    player->SetGraphic(fixtures::kDemoHumanBody);
    player->m_direction = 3;
    player->m_drawZ = z;
    player->m_standing = 1;
    player->PlaceInCellGrid();
    Dress(player, 3, 4, 0x40001000);

    Mobile* standing = PlaceMobile(0x100, fixtures::kDemoHumanBody, cx - 3, cy + 1, z, 4);
    Dress(standing, 2, 0, 0x40001010);
    Mobile* walking = PlaceMobile(0x101, fixtures::kDemoHumanBody, cx + 2, cy - 3, z, 2);
    walking->m_standing = 0;
    walking->m_walkFrame = 2;
    Dress(walking, 2, 5, 0x40001020);
    Mobile* running = PlaceMobile(0x102, fixtures::kDemoHumanBody, cx - 1, cy - 4, z, 1);
    running->m_standing = 0;
    running->m_running = 1;
    running->m_walkFrame = 4;
    Mobile* war = PlaceMobile(0x103, fixtures::kDemoHumanBody, cx + 3, cy + 2, z, 6);
    war->m_war = 1;
    Dress(war, 5, 2, 0x40001030);

    StaticObject* chair = AllocStaticObject(fixtures::kDemoChair);
    chair->PlaceAt(PackXY(cx - 4, cy - 2), GroundZ(cx - 4, cy - 2));
    Mobile* seated = PlaceMobile(0x104, fixtures::kDemoHumanBody, cx - 4, cy - 2, z, 2);
    Dress(seated, 4, 0, 0x40001040);

    Mobile* rider = PlaceMobile(0x105, fixtures::kDemoHumanBody, cx + 4, cy - 1, z, 2);
    Wear(rider, 25, fixtures::kDemoMountItem, 0, 0x40001050);
    Dress(rider, 6, 3, 0x40001051);
    rider->RemoveFromCellGrid();
    rider->PlaceInCellGrid();

    PlaceMobile(0x106, fixtures::kDemoAnimalBody, cx + 1, cy + 4, z, 5);
    Mobile* monster = PlaceMobile(0x107, fixtures::kDemoMonsterBody, cx - 2, cy + 5, z, 7);
    monster->m_standing = 0;
    monster->m_walkFrame = 3;

    auto* corpse = new Corpse(0x40001060, 0x2006);
    corpse->m_amount = fixtures::kDemoHumanBody;
    corpse->m_direction = 0x82;
    corpse->PlaceAt(PackXY(cx + 2, cy), GroundZ(cx + 2, cy));
}

// The view's pixels, unrolled from the ring, as 8-bit RGB rows.
std::vector<uint8_t> ViewAsRgb(int32_t width, int32_t height)
{
    std::vector<uint8_t> rgb;
    rgb.reserve(size_t(width) * height * 3);
    int64_t n = int64_t{BackBuffer.width} * BackBuffer.height;
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            uint16_t p = BackBuffer.pixels[(int64_t{y} * BackBuffer.width + x + ViewWrapOffset) % n];
            int32_t r = (p >> 10) & 31, g = (p >> 5) & 31, b = p & 31;
            rgb.push_back(uint8_t(r << 3 | r >> 2));
            rgb.push_back(uint8_t(g << 3 | g >> 2));
            rgb.push_back(uint8_t(b << 3 | b >> 2));
        }
    return rgb;
}

bool WritePng(const std::string& path, const std::vector<uint8_t>& rgb, int32_t width, int32_t height)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    bool ok = png && info;
    if (ok && setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, file);
        png_set_IHDR(png, info, uint32_t(width), uint32_t(height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        for (int32_t y = 0; y < height; ++y)
            png_write_row(png, rgb.data() + size_t(y) * width * 3);
        png_write_end(png, nullptr);
    } else {
        ok = false;
    }
    png_destroy_write_struct(&png, &info);
    return std::fclose(file) == 0 && ok;
}

// The world of a data folder around (x, y): the terrain loads land and statics as after a
// login there; the demo houses stand as multi items.
int DrawDataWorld(const std::string& data, int32_t x, int32_t y, int32_t width, int32_t height, const std::string& output)
{
    fixtures::ClientFolder settings; // keeps the user's settings out of it
    ShutdownFileManager();
    SetExeDirectory(data);
    InitFileManager();
    SetDataDirectory(data);
    PrepareDataFileTable();
    OpenMulFiles();
    WorldModelStartup();
    BuildDrawOrder();
    ClearCellGrid();
    ResetSceneFlags();
    ResetView();
    SetBackBufferSize(width, height);
    SetGameAreaSize(width, height);
    PlayerMobile* player = CreatePlayerObject(0x00000ABC);
    int32_t z = GetMapAltitude(x, y);
    player->PlaceAt(PackXY(x, y), z);
    SetMapPosition(x, y, z, 0);
    uint32_t serial = 0x40001000;
    for (const fixtures::DemoHouse& house : fixtures::DemoHouses()) {
        Item* item = CreateItem(serial++, 0x4000 + house.multiId, 0);
        PlaceMulti(item, PackXY(house.x, house.y), house.z, house.multiId);
    }
    UpdateCeilingZ();
    ClearViewBackdrop();
    RepaintDirtyRects();
    bool written = WritePng(output, ViewAsRgb(width, height), width, height);
    WorldModelShutdown();
    CloseDataFileTable();
    SetDataDirectory({});
    if (!written) {
        std::fprintf(stderr, "velmora-snapshot: cannot write %s\n", output.c_str());
        return 1;
    }
    return 0;
}

// An HTML page in the demo fonts, as tall as it measures (at most 4096 rows).
int DrawHtmlPage(const std::string& page, int32_t width, int32_t flags, const std::string& output)
{
    std::ifstream in(page, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "velmora-snapshot: cannot read %s\n", page.c_str());
        return 1;
    }
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<char16_t> wide(bytes.size() + 1);
    Utf8ToWide(wide.data(), bytes.c_str(), wide.size());
    fixtures::ClientFolder folder;
    fixtures::WriteDemoFonts(folder.Path());
    SetDataDirectory(folder.Path());
    HtmlDocument document(wide.data(), flags, 0x7FFF);
    int32_t widest = 0, height = 0;
    document.Measure(width, &widest, &height, 0, 0, false);
    height = std::min(std::max(height, 18), 4096);
    std::vector<uint16_t> pixels(static_cast<size_t>(width) * height, document.backgroundColour != 0 ? 0 : 0x0C63);
    int32_t drawn = document.Render(pixels.data(), width, height, nullptr, 0, -1, -1, document.backgroundColour != 0);
    UnloadUnicodeFonts();
    SetDataDirectory({});
    if (drawn == 0) {
        std::fprintf(stderr, "velmora-snapshot: no Unicode font to draw with\n");
        return 1;
    }
    std::vector<uint8_t> rgb;
    rgb.reserve(pixels.size() * 3);
    for (uint16_t p : pixels) {
        int32_t r = (p >> 10) & 31, g = (p >> 5) & 31, b = p & 31;
        rgb.push_back(uint8_t(r << 3 | r >> 2));
        rgb.push_back(uint8_t(g << 3 | g >> 2));
        rgb.push_back(uint8_t(b << 3 | b >> 2));
    }
    if (!WritePng(output, rgb, width, height)) {
        std::fprintf(stderr, "velmora-snapshot: cannot write %s\n", output.c_str());
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // As the client's start-up does: the scene hears the back buffer's re-creation.
    RegisterWorldHooks();
    std::string output;
    fixtures::SceneSpec spec;
    spec.staticsPer10Cells = 2;
    bool small = false;
    std::string data;
    int atX = -1, atY = -1;
    int32_t night = 0;
    bool grey = false;
    bool mobiles = false;
    std::string html;
    long htmlWidth = 0, htmlFlags = 0;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--html" && i + 1 < argc)
            html = argv[++i];
        else if (arg == "--width" && i + 1 < argc)
            htmlWidth = std::strtol(argv[++i], nullptr, 10);
        else if (arg == "--flags" && i + 1 < argc)
            htmlFlags = std::strtol(argv[++i], nullptr, 0);
        else if (!html.empty() && output.empty() && arg[0] != '-')
            output = arg;
        else if (arg == "--generated" && i + 1 < argc)
            output = argv[++i];
        else if (arg == "--seed" && i + 1 < argc)
            spec.seed = static_cast<uint32_t>(std::strtoul(argv[++i], nullptr, 10));
        else if (arg == "--flat")
            spec.altitudes = false;
        else if (arg == "--small")
            small = true;
        else if (arg == "-r" && i + 1 < argc)
            data = argv[++i];
        else if (arg == "--at" && i + 1 < argc && std::sscanf(argv[i + 1], "%d,%d", &atX, &atY) == 2)
            ++i;
        else if (!data.empty() && output.empty() && arg[0] != '-')
            output = arg;
        else if (arg == "--night" && i + 1 < argc)
            night = static_cast<int32_t>(std::strtol(argv[++i], nullptr, 10));
        else if (arg == "--grey")
            grey = true;
        else if (arg == "--mobiles")
            mobiles = true;
        else
            return Usage();
    }
    if (!html.empty()) {
        if (output.empty() || htmlWidth < 1 || htmlWidth > 4096)
            return Usage();
        return DrawHtmlPage(html, static_cast<int32_t>(htmlWidth), static_cast<int32_t>(htmlFlags), output);
    }
    if (!data.empty()) {
        if (output.empty() || atX < 0 || atY < 0)
            return Usage();
        try {
            return DrawDataWorld(data, atX, atY, small ? 640 : 800, small ? 480 : 600, output);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "velmora-snapshot: %s\n", e.what());
            return 1;
        }
    }
    if (output.empty())
        return Usage();
    try {
        spec.viewWidth = small ? 640 : 800;
        spec.viewHeight = small ? 480 : 600;
        spec.radius = 31;
        fixtures::ClientFolder folder;
        fixtures::WriteSceneData(folder.Path());
        fixtures::WriteDemoGraphicsData(folder.Path());
        SetDataDirectory(folder.Path());
        LoadHues();
        {
            fixtures::OpenedDataFiles files(folder.Path());
            WorldModelStartup();
            LoadLightData();
            SetBoolOption(u"ColoredLighting", !grey);
            GlobalLightLevel = night;
            LoadMobTypesFromText(fixtures::MakeMobTypes(fixtures::DemoMobTypes()));
            BuildDrawOrder();
            ClearCellGrid();
            ResetSceneFlags();
            SetBackBufferSize(spec.viewWidth, spec.viewHeight);
            SetGameAreaSize(spec.viewWidth, spec.viewHeight);
            {
                if (mobiles)
                    spec.staticsPer10Cells = 1;
                fixtures::GeneratedScene scene(spec);
                g_spec = spec;
                if (mobiles)
                    PlaceDemoMobiles(scene.Player(), spec.centerX, spec.centerY, scene.Player()->m_z);
                ClearViewBackdrop();
                RepaintDirtyRects();
                if (!WritePng(output, ViewAsRgb(spec.viewWidth, spec.viewHeight), spec.viewWidth, spec.viewHeight)) {
                    std::fprintf(stderr, "velmora-snapshot: cannot write %s\n", output.c_str());
                    return 1;
                }
            }
            WorldModelShutdown();
            FreeLightData();
            FreeMobTypes();
        }
        SetDataDirectory({});
    } catch (const std::exception& e) {
        std::fprintf(stderr, "velmora-snapshot: %s\n", e.what());
        return 1;
    }
    return 0;
}
