// Light: the light data files and the light pass over the scene.
#pragma once

class WorldObject;

void LoadLightData();
void FreeLightData();
// A light source entered or left the scene: the rectangle it lights redraws.
void InvalidateLightRect(const WorldObject* object);
