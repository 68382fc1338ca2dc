// The weather state: 70 particle slots, the weather kind (255 none), the particle count, the
// temperature and the pending counters.
#pragma once

// Empties the slots: kind 255, count 0, temperature 72, pending counters 0.
void ResetWeatherState();
// Exit handler: deletes the particles still in the gump list and clears the others.
void ReleaseWeatherParticles();
void TickWeather();
