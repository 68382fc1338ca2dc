// Weather: rain and snow falling over the game view, storms with lightning and thunder.
//
// The weather packet 0x65 (ApplyWeather) starts rain (type 0; 1 a storm) or snow (type 2), or
// brews a storm without weather (type 3). Up to 70 particles of 3 x 3 pixels move across the game
// area each tick and are placed anew at random when they leave it or their life ends; rain rolls
// thunder and lightning, snow gusts of wind. A weather spell ends by itself: every 361 ticks its
// fade target drops by 2, and at 0 the weather stops. Particles are drawn over the repainted
// world (DrawWeatherParticles) and repaint the world where they were when they move. The option
// "FilterWeather" ignores weather packets entirely. Randomness comes from the process sequence
// (core/Random.h), so a seeded run repeats. Main thread only.
#pragma once

#include <cstdint>

inline constexpr int32_t kWeatherSlots = 70;
inline constexpr uint8_t kWeatherNone = 255;
inline constexpr uint8_t kWeatherRain = 0;
inline constexpr uint8_t kWeatherSnow = 2;

// One rain drop or snow flake.
class WeatherParticleGump {
public:
    WeatherParticleGump(bool snow, int32_t slot);
    ~WeatherParticleGump();
    WeatherParticleGump(const WeatherParticleGump&) = delete;
    WeatherParticleGump& operator=(const WeatherParticleGump&) = delete;
    bool IsInGameArea() const { return true; }
    // New position, steps and life (and for snow a new picture).
    void PlaceAnew();

    int32_t m_x = 0, m_y = 0;
    int32_t m_life = 0;
    int32_t m_stepX = 0;
    int32_t m_stepY = 0;
    bool m_snow = false;
    int32_t m_slot = -1;
    uint16_t m_picture[9] = {};
};

// Start-up: state none, slots empty, counts 0.
void ResetWeatherState();
// Exit handler: deletes the particles.
void ReleaseWeatherParticles();
// The 0x65 packet.
void ApplyWeather(uint8_t type, uint8_t count, int8_t temperature);
// Once per game tick.
void TickWeather();
// Deletes every particle and ends the weather (the player update).
void ResetWeather();
// The view scrolled after a walk step.
void ShiftWeatherParticles(int32_t dx, int32_t dy);
// Draws the particles over the game area of the back buffer (after the world's repaint).
void DrawWeatherParticles();

// The state for the tick, the tests and the fuzzer.
struct WeatherInfo {
    uint8_t state = kWeatherNone;
    uint8_t wanted = 0;
    int8_t fadeTarget = 0;
    int32_t particles = 0;
    int32_t fadeCounter = 0;
    int32_t thunderCounter = 0;
    bool gust = false;
};
WeatherInfo GetWeatherInfo();
const WeatherParticleGump* GetWeatherParticle(int32_t slot);
