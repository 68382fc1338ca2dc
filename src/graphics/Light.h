// Light: the light data files and the light pass over the scene.
#pragma once

#include "graphics/ScreenRect.h"

class WorldObject;

void LoadLightData();
void FreeLightData();
// A light source entered or left the scene: the rectangle it lights redraws.
void InvalidateLightRect(const WorldObject* object);
// The light pass over one dirty rectangle of the view (view coordinates) once its world pass is
// drawn into the current blit target: coloured ("ColoredLighting") or grey.
void LightPass(const ScreenRect& rect);
void LightPassGrey(const ScreenRect& rect);
