/*
 * Each weather call only passes one shared label to VELMORA_PLACEHOLDER.
 */
#include "graphics/Weather.h"

#include "core/Placeholder.h"

void ResetWeatherState() { VELMORA_PLACEHOLDER("weather"); }
void ReleaseWeatherParticles() { VELMORA_PLACEHOLDER("weather"); }
void TickWeather() { VELMORA_PLACEHOLDER("weather"); }
