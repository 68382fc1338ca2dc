// Light: the light data files and the light pass over the scene.
//
// After the world pass has drawn a dirty rectangle, the light pass darkens it in blocks of
// 64 x 48 pixels: every pixel starts at the ambient darkness (the world's light level less the
// player's personal light, 0 = untouched, 31 = black), every light source of the world's light
// list whose light image meets the block subtracts the image from that darkness, per channel
// after its colour type (coloured pass) or evenly (grey pass), and the darkening table turns the
// darkness into the pixel's new colour. Light images come from "lightidx.mul" (12-byte records:
// offset, length, width, height) and "light.mul" (one byte per pixel), mapped at start-up; a
// record that does not lie inside "light.mul" is no light at all, and light bytes above 31 count
// as 31. Main thread only.
#pragma once

#include "graphics/ScreenRect.h"

#include <cstdint>
#include <span>

class WorldObject;
class StaticObject;

void LoadLightData();
void FreeLightData();
// A light source entered or left the scene: the rectangle it lights redraws.
void InvalidateLightRect(const WorldObject* object);
// The light pass over one dirty rectangle of the view (view coordinates) once its world pass is
// drawn into the current blit target: coloured ("ColoredLighting") or grey.
// tests only: tests reach this step alone; the program reaches it inside a larger one or through a sibling.
void LightPass(const ScreenRect& rect);
// tests only: tests reach this step alone; the program reaches it inside a larger one or through a sibling.
void LightPassGrey(const ScreenRect& rect);
// The light pass over the view's dirty rectangles (each in one block of the ring) once their
// world pass is drawn, each lit where it lies in the back buffer; the sources and the ambient
// darkness are looked up once for all of them.
void LightViewRects(std::span<const ScreenRect> rects, bool colored);

// A light image of the mapped files: width x height bytes; null pixels when there is none.
struct LightImage {
    const uint8_t* pixels = nullptr;
    int32_t width = 0;
    int32_t height = 0;
};
// Light ids 0..99 only; any other id, a missing file or a record outside "light.mul" gives none.
LightImage GetLightImage(int32_t lightId);

// Colour types of light sources: white, 1 green, 2 blue, 6 violet, 30 orange, 31 dim orange,
// 40 red, 60 yellow, 61 soft yellow, 62 soft white.
inline constexpr int32_t kLightWhite = 0;
int32_t LightColorType(int32_t graphic);
// The per-channel subtraction of a light byte v (0..31) under a colour type.
struct LightChannels {
    uint8_t red, green, blue;
};
LightChannels LightColorAmounts(int32_t colorType, int32_t v);

// The ambient darkness of the passes (0..31) from the world and personal light levels, the
// "DarkNights" option and the player's death.
int32_t AmbientDarkness(bool colored);
