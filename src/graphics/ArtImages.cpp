/*
 * Hands out art records as views into the mapped art pair, replaces single entries when a patch
 * arrives and keeps the table of animation steps. A patch is checked, written and then announced
 * to the registered observers, so they find the new entry when they look it up. The step table
 * holds the defaults until LoadAnimInfo fills it.
 */
#include "graphics/ArtImages.h"

#include "core/DataFiles.h"
#include "core/FileManager.h"
#include "core/LittleEndian.h"
#include "core/MulFiles.h"
#include "platform/Platform.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <vector>

namespace {

std::array<AnimStep, kAnimInfoCount> g_animInfo;
// Not owned; each pointer stands here at most once, so a patch reaches it once.
std::vector<ArtPatchObserver*> g_patchObservers;

} // namespace

ArtRecord GetArtImage(int32_t artNumber)
{
    int32_t length = 0;
    const uint8_t* bytes = GetMulEntry(kMulArtIdx, kMulArt, artNumber, &length, nullptr);
    // An entry of length 0 counts as missing too, so callers need to test only bytes for null.
    if (bytes == nullptr || length <= 0)
        return {};
    return {bytes, static_cast<size_t>(length)};
}

uint16_t GetArtPixel(const ArtRecord& art, int32_t x, int32_t y) { return ArtRecordPixel(art, x, y); }

ArtRecord GetLandArtOrDefault(int32_t landId)
{
    // The mask drops bit 15 and above: 0x8003 fetches art 3.
    ArtRecord art = GetArtImage(landId & 0x7FFF);
    return art.bytes != nullptr ? art : GetArtImage(0);
}

int32_t PatchArtTile(const uint8_t* data, int32_t artNumber, int32_t length, int32_t extra)
{
    if (artNumber < 0 || artNumber > 0xFFFF)
        return 0;
    if (length == -1) {
        PatchMulEntry(kMulArtIdx, kMulArt, artNumber, extra, nullptr, 0);
    } else {
        // The record's own size decides how much is written; it must lie inside what was sent.
        int64_t recordLength = kLandTileRecordSize;
        if (artNumber >= kLandArtCount) {
            // The sizes are read at offsets 0 and 6, so 8 bytes must be present first.
            if (data == nullptr || length < 8)
                return 0;
            // With 100 at offset 0 and 44 at offset 6 the record is 8 + 88 + 100 = 196 bytes: a
            // length of 200 writes 196, a length of 190 is refused.
            recordLength = 8 + 2 * static_cast<int64_t>(ReadLe16(data + 6)) + ReadLe32(data);
        }
        if (data == nullptr || recordLength > length)
            return 0;
        PatchMulEntry(kMulArtIdx, kMulArt, artNumber, extra, data, static_cast<int32_t>(recordLength));
    }
    // Looping over a copy lets an observer add or remove entries while it is called. One removed
    // midway is still called in this round, so it must outlive it.
    const std::vector<ArtPatchObserver*> observers = g_patchObservers;
    for (ArtPatchObserver* observer : observers)
        observer->OnArtPatched(artNumber);
    return 1;
}

void AddArtPatchObserver(ArtPatchObserver* observer)
{
    if (observer != nullptr &&
        std::find(g_patchObservers.begin(), g_patchObservers.end(), observer) == g_patchObservers.end())
        g_patchObservers.push_back(observer);
}

void RemoveArtPatchObserver(ArtPatchObserver* observer)
{
    g_patchObservers.erase(std::remove(g_patchObservers.begin(), g_patchObservers.end(), observer),
                           g_patchObservers.end());
}

void LoadAnimInfo()
{
    // Filled first so that a missing file leaves the defaults even after an earlier load.
    g_animInfo.fill(AnimStep{});
    std::optional<std::vector<uint8_t>> bytes = ReadDataFile("animinfo.mul", 1u << 20);
    if (!bytes)
        return;
    bool bad = false;
    for (size_t i = 0; i < g_animInfo.size(); ++i) {
        // A short file leaves the bytes 0, which marks the record bad like a stored 0.
        uint8_t first = 2 * i < bytes->size() ? (*bytes)[2 * i] : 0;
        uint8_t second = 2 * i + 1 < bytes->size() ? (*bytes)[2 * i + 1] : 0;
        if (first == 0 || second == 0) {
            bad = true;
            g_animInfo[i] = AnimStep{};
        } else {
            // The bytes are signed steps: 0xFF becomes -1.
            g_animInfo[i] = {static_cast<int8_t>(first), static_cast<int8_t>(second)};
        }
    }
    if (bad)
        platform::GetBackend().ShowMessageBox(
            "Your \"animinfo.mul\" file is corrupted!\n"
            "Please copy this file again from your installation disc.\n\n"
            "Defaulting settings temporarily...",
            "File Error", platform::MessageBoxIcon::Warning);
}

AnimStep GetAnimInfo(int32_t body)
{
    if (body < 0 || body >= kAnimInfoCount)
        return AnimStep{};
    return g_animInfo[static_cast<size_t>(body)];
}

// Clamped before narrowing, as 256 would otherwise wrap to 0 instead of giving 3.
void SelectAnimSet(int32_t set) { SetAnimSetSelection(static_cast<uint8_t>(std::clamp(set, 0, 3))); }
