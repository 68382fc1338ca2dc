/*
 * Each light function here expands the same placeholder macro with the tag "light"; the object and
 * rectangles passed in are unread.
 */
#include "graphics/Light.h"

#include "core/Placeholder.h"

void LoadLightData() { VELMORA_PLACEHOLDER("light"); }
void FreeLightData() { VELMORA_PLACEHOLDER("light"); }
void InvalidateLightRect(const WorldObject*) { VELMORA_PLACEHOLDER("light"); }
void LightPass(const ScreenRect&) { VELMORA_PLACEHOLDER("light"); }
void LightPassGrey(const ScreenRect&) { VELMORA_PLACEHOLDER("light"); }
