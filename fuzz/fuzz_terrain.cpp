// Map, statics and multi data of arbitrary length and content through the terrain's window load,
// a step across the seam and the multi build; and arbitrary "Multicache.dat" text through
// MultiCache::Load. The input is cut into five parts by the lengths in its first ten bytes.
#include "core/DataFiles.h"
#include "core/MulFiles.h"
#include "fixtures/ArtWriters.h"
#include "fixtures/ClientFolder.h"
#include "fixtures/MulWriters.h"
#include "fixtures/SceneWriters.h"
#include "graphics/BackBuffer.h"
#include "ui/UiHooks.h"
#include "world/Items.h"
#include "world/Mobile.h"
#include "world/Multis.h"
#include "world/SceneGrid.h"
#include "world/Terrain.h"
#include "world/WorldHooks.h"
#include "world/WorldLists.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/uio.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr const char* kNames[] = {"map0.mul", "staidx0.mul", "statics0.mul", "multi.idx", "multi.mul", "Multicache.dat"};

struct Folder {
    Folder()
    {
        fixtures::WriteSceneData(client.Path());
        fixtures::WriteDemoDataFiles(client.Path());
        SetDataDirectory(client.Path());
        std::filesystem::current_path(client.Path());
        WorldModelStartup();
        BuildDrawOrder();
        ClearCellGrid();
        ResetSceneFlags();
        RegisterWorldHooks();
        RegisterUiHooks();
        SetBackBufferSize(640, 480);
        SetGameAreaSize(640, 480);
        // The table is opened once: its other rows are the fixture's, and each input maps the
        // rows of its own five files again.
        PrepareDataFileTable();
        OpenMulFiles();
        for (size_t i = 0; i < std::size(kNames); ++i)
            paths[i] = (client.Path() / kNames[i]).string();
    }
    fixtures::ClientFolder client;
    // The files each input writes, with the bytes they were last written with (known when that
    // write succeeded); their paths made once, not for every file of every input.
    std::string paths[6];
    std::vector<uint8_t> written[6];
    bool known[6] = {};
};

// Writes the file unless it was last written with the same bytes (last holds them); true when it
// was written. Most inputs are a small change of the one before and leave the other files as
// they were, and each file written again was also read again by the client.
bool Write(const std::string& path, const uint8_t* data, size_t size, std::vector<uint8_t>& last, bool& known)
{
    if (known && std::equal(data, data + size, last.begin(), last.end()))
        return false;
    // A data file is never empty: an empty file cannot be mapped. Written in one call, without a
    // stream and its buffer made for every file of every input.
    known = false;
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return true;
    const uint8_t zero = 0;
    iovec parts[2] = {{const_cast<uint8_t*>(&zero), 1}, {const_cast<uint8_t*>(data), size}};
    known = writev(fd, parts, 2) == static_cast<ssize_t>(size + 1);
    close(fd);
    if (known)
        last.assign(data, data + size);
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Folder folder;
    if (size < 10)
        return 0;
    size_t at = 10, rest = size - 10;
    const uint8_t* parts[6];
    size_t lengths[6];
    for (int i = 0; i < 5; ++i) {
        size_t wanted = static_cast<size_t>(data[2 * i] | data[2 * i + 1] << 8);
        lengths[i] = rest ? wanted % (rest + 1) : 0;
        parts[i] = data + at;
        at += lengths[i];
        rest -= lengths[i];
    }
    parts[5] = data + at;
    lengths[5] = rest;
    const int32_t rows[] = {kMulMap0, kMulStaIdx0, kMulStatics0, kMulMultiIdx, kMulMulti};
    for (int i = 0; i < 5; ++i) {
        if (Write(folder.paths[i], parts[i], lengths[i], folder.written[i], folder.known[i]))
            ReopenMulFile(rows[i]);
    }

    CurrentFacet = 0;
    ResetView();
    PlayerMobile* player = CreatePlayerObject(0x00000ABC);
    // One plain step west, then one across the seam; more plain steps only repeated the first.
    player->PlaceAt(PackXY(1, 10), 0);
    SetMapPosition(1, 10, 0, 0);
    MoveView(-1, 0, 0);
    MoveView(-1, 1, 0);
    for (int32_t id = 0; id < 4; ++id) {
        Item* house = CreateItem(0x40000100u + static_cast<uint32_t>(id), 0x4000 + id, 0);
        PlaceMulti(house, PackXY(5117 + id, 12), 0, id);
    }
    ReleaseAllWorldObjects();
    FlushObjectGrid();
    FlushCellGrid();
    while (Item* item = WorldObjectList.head)
        item->Release();
    player->Release();

    Write(folder.paths[5], parts[5], lengths[5], folder.written[5], folder.known[5]);
    MultiCache::Load();
    (void)MultiCache::SaveToText();
    MultiCache::Clear();
    return 0;
}
