// The weather's particles: moved and drawn, pixel by pixel, each tick and frame. Only positions,
// steps and lives the client drew at random and the game area's size are tested here, which the
// fuzz build leaves untraced; how many particles there are, what the weather packets ask for, is
// decided in Weather.cpp.
#include "world/Weather.h"
#include "world/WeatherLocal.h"

#include "core/Random.h"
#include "graphics/BackBuffer.h"
#include "graphics/ColorTables.h"
#include "world/View.h"

int32_t WeatherRandom(int32_t below) { return below > 0 ? RandomNext() % below : 0; }

void MoveWeatherParticles(WeatherParticleGump* const* slots, int32_t (*gust)())
{
    const int32_t width = GetGameAreaWidth(), height = GetGameAreaHeight();
    for (int32_t slot = 0; slot < kWeatherSlots; ++slot) {
        WeatherParticleGump* p = slots[slot];
        if (p == nullptr)
            continue;
        const int32_t push = gust != nullptr ? gust() : 0;
        InvalidateRect({p->m_x, p->m_y, p->m_x + 3, p->m_y + 3});
        --p->m_life;
        p->m_x -= p->m_stepX + push;
        p->m_y += p->m_stepY;
        if (p->m_snow && WeatherRandom(10) == 2)
            p->m_stepX += WeatherRandom(2) - 1;
        if (p->m_life < 1 || p->m_x < 0 || p->m_y < 0 || p->m_x >= width || p->m_y >= height)
            p->PlaceAnew();
    }
}

void DrawWeatherParticles()
{
    if (BackBuffer.pixels == nullptr || GetWeatherInfo().particles == 0)
        return;
    const int64_t ring = int64_t{BackBuffer.width} * BackBuffer.height;
    const int32_t width = GetGameAreaWidth(), height = GetGameAreaHeight();
    const bool is565 = IsUse565();
    for (int32_t slot = 0; slot < kWeatherSlots; ++slot) {
        const WeatherParticleGump* p = GetWeatherParticle(slot);
        if (p == nullptr)
            continue;
        for (int32_t r = 0; r < 3; ++r)
            for (int32_t c = 0; c < 3; ++c) {
                const int32_t x = p->m_x + c, y = p->m_y + r;
                const uint16_t colour = p->m_picture[r * 3 + c];
                if (colour == 0 || x < 0 || y < 0 || x >= width || y >= height)
                    continue;
                int64_t at = (int64_t{y} * BackBuffer.width + x + ViewWrapOffset) % ring;
                if (at < 0)
                    at += ring;
                BackBuffer.pixels[at] = is565 ? Convert555To565(colour) : colour;
            }
    }
}
