// Art images (land tiles and the images of statics and items) and the small start-up data that
// sits beside them: the per-body animation steps of "animinfo.mul" and the animation-set choice.
//
// Art number n below 0x4000 is a land tile (2048 bytes: 1012 raw pixels of the 44-row diamond,
// LandTileRows of graphics/ColorTables.h); 0x4000 + graphic is the run-length image of a static
// or item (graphics/RleBlit.h draws it). Records are views into the mapped "art.mul"; they stay
// valid until PatchArtTile maps the pair again. Nothing is cached.
#pragma once

#include "graphics/RleBlit.h"

#include <cstdint>

inline constexpr int32_t kLandArtCount = 0x4000;
inline constexpr int32_t kLandTileRecordSize = 2048;

// The record of art number n; bytes null when the entry is missing.
ArtRecord GetArtImage(int32_t artNumber);
// Colour of pixel (x, y) of an item image: 0 when transparent, outside or when art is empty.
uint16_t GetArtPixel(const ArtRecord& art, int32_t x, int32_t y);
// GetArtImage(landId & 0x7FFF), or art 0 when that is missing.
ArtRecord GetLandArtOrDefault(int32_t landId);

// Rewrites art entry n from a server packet (length -1 removes it), then tells the observers so
// that what shows it is refreshed. Returns 1; 0 (nothing written) when n is outside 0..0xFFFF or
// the data is shorter than the record it describes.
int32_t PatchArtTile(const uint8_t* data, int32_t artNumber, int32_t length, int32_t extra);
// Hears each patched art number: the scene redraws the land tiles of a land number and re-sorts
// the objects of an item number (registered at its start-up).
class ArtPatchObserver {
public:
    virtual ~ArtPatchObserver() = default;
    virtual void OnArtPatched(int32_t artNumber) {}
};
// Adding one that is already there changes nothing.
void AddArtPatchObserver(ArtPatchObserver* observer);
// tests only: a test takes its observer out again; the program keeps its observers for the run.
void RemoveArtPatchObserver(ArtPatchObserver* observer);

// The two animation steps of a body (signed bytes); the walking code picks one.
struct AnimStep {
    int8_t first = 4;
    int8_t second = 2;
};
inline constexpr int32_t kAnimInfoCount = 1000;
// Start-up (end of LoadPalette): reads "animinfo.mul"; a missing file gives the defaults (4, 2)
// silently; a record with a 0 byte gets the defaults and the "File Error" box is shown once.
void LoadAnimInfo();
// The steps of body 0..999; the defaults for any other body.
AnimStep GetAnimInfo(int32_t body);
// 0 none, 1 "anim2", 2 "anim3", 3 "anim4": used by the next animation-index lookup only.
void SelectAnimSet(int32_t set);
