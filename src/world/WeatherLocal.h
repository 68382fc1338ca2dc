// What the weather's files share: the particles' motion each tick, apart from the weather's state.
#pragma once

#include <cstdint>

class WeatherParticleGump;

// Moves each particle of the slots one tick: its old place repainted, its life and place stepped
// (a snow flake pushed by the gust, which gives each particle's push in turn when not null), and
// placed anew when it leaves the game area or its life ends.
void MoveWeatherParticles(WeatherParticleGump* const* slots, int32_t (*gust)());
// A number below `below` from the process sequence (0 for none).
int32_t WeatherRandom(int32_t below);
