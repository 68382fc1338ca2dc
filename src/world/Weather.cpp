/*
 * Runs the rain and snow over the game area, with its thunder, lightning and gusts. ApplyWeather
 * takes a weather message, picks the state and creates or deletes particles; TickWeather then
 * steers their number, counts the weather down to its end and moves them. All of it shares
 * g_weather, whose slots own the particles: a particle enters its slot in its constructor and
 * clears it in its destructor, which keeps the count in step. Ending the weather only changes the
 * state, and the next tick deletes what is left.
 */
#include "world/Weather.h"
#include "world/WeatherLocal.h"

#include "core/Config.h"
#include "graphics/BackBuffer.h"
#include "world/Effects.h"
#include "graphics/GumpArt.h"
#include "world/WorldObserversLocal.h"
#include "media/Sound.h"
#include "world/Mobile.h"
#include "world/View.h"
#include "world/WorldLists.h"

#include <algorithm>

namespace {

// Nine pixels are a 3 by 3 picture, the size RectOf and PlaceAnew also assume.
constexpr uint16_t kRainPicture[9] = {0x01A5, 0x001E, 0x001E, 0x01A5, 0x001E, 0x01A5, 0x001E, 0x001E, 0x01A5};
constexpr uint16_t kSnowPicture[9] = {0x001E, 0x7FFF, 0x001E, 0x7FFF, 0x7FFF, 0x7FFF, 0x001E, 0x7FFF, 0x001E};

struct Gust {
    bool active = false;
    int32_t strongest = 0;
    int32_t push = 0;
    int32_t step = 2;
    int32_t length = 0;
    int32_t tick = 0;
};

struct State {
    uint8_t state = kWeatherNone;
    // The number of particles asked for, capped at kWeatherSlots; TickWeather moves count towards
    // it.
    uint8_t wanted = 0;
    // Measures how long the weather still lasts, not how many particles exist: TickWeather lowers
    // it step by step and ends the weather at 0.
    int8_t fadeTarget = 0;
    WeatherParticleGump* slots[kWeatherSlots] = {};
    int32_t count = 0;
    int32_t fadeCounter = 0;
    int32_t thunderCounter = 0;
    Gust gust;
};
State g_weather;

int32_t Random(int32_t below) { return WeatherRandom(below); }

ScreenRect RectOf(const WeatherParticleGump& p) { return {p.m_x, p.m_y, p.m_x + 3, p.m_y + 3}; }

void MakeParticle(bool snow)
{
    if (g_weather.fadeTarget > kWeatherSlots)
        return;
    if (snow && GetGumpSize(6001, nullptr, nullptr) == 0)
        return;
    for (int32_t slot = 0; slot < kWeatherSlots; ++slot)
        if (g_weather.slots[slot] == nullptr) {
            // The result is not kept because the constructor stores the particle in the slot
            // itself.
            new WeatherParticleGump(snow, slot);
            return;
        }
}

void DeleteFirstParticles(int32_t n)
{
    for (int32_t slot = 0; slot < kWeatherSlots && n > 0; ++slot)
        if (WeatherParticleGump* p = g_weather.slots[slot]) {
            delete p;
            --n;
        }
}

void DeleteAllParticles()
{
    for (WeatherParticleGump*& p : g_weather.slots)
        delete p; // the destructor empties the slot
}

// Storms happen around the player, where they can be seen and heard.
void NearPlayer(int32_t& x, int32_t& y, int32_t& z)
{
    // With r from 0 to 29, r / 3 adds 0 to 9, so x lies between 5 cells below and 4 above the
    // player's.
    const int32_t r = Random(30);
    if (ThePlayer) {
        x = ThePlayer->m_x - 5 + r / 3;
        y = ThePlayer->m_y - 3;
        z = ThePlayer->m_z + 4;
    } else {
        x = 22 + r;
        y = 103;
        z = 4;
    }
}

void Thunder()
{
    int32_t x, y, z;
    NearPlayer(x, y, z);
    PlaySoundAt(40, static_cast<int16_t>(x), static_cast<int16_t>(y), 1.0f, 0, 0, 0);
}

void Lightning()
{
    int32_t x, y, z;
    NearPlayer(x, y, z);
    CreateLightningAtLocation(x, y, z);
    PlaySoundAt(41, static_cast<int16_t>(x), static_cast<int16_t>(y), 1.0f, 0, 0, 0);
}

void Wind()
{
    int32_t x, y, z;
    NearPlayer(x, y, z);
    PlaySoundAt(20 + Random(3), static_cast<int16_t>(x), static_cast<int16_t>(y), 1.0f, 0, 0, 0);
}

// One tick of the snow's wind for one particle; the push it gives.
int32_t StepGust()
{
    Gust& g = g_weather.gust;
    // The draw comes before the active test, so each call uses up a random number even during a
    // gust.
    if (Random(25000) == 10 && !g.active) {
        g = {true, Random(10), 0, 2, 15000 + Random(500), 0};
        Wind();
    }
    if (!g.active)
        return 0;
    ++g.tick;
    // The push changes once in 100 calls. With strongest 7 it climbs 2, 4, 6, 7 and stays there;
    // in the second half it falls 5, 3, 1, 0. Calls count particles, not game ticks, so more
    // flakes make a gust pass sooner.
    if (g.tick % 100 == 0)
        g.push = std::clamp(g.push + g.step, 0, g.strongest);
    if (g.tick > g.length / 2)
        g.step = -2;
    if (g.tick > g.length) {
        g = Gust{};
        return 0;
    }
    return g.push;
}

} // namespace

WeatherParticleGump::WeatherParticleGump(bool snow, int32_t slot) : m_snow(snow), m_slot(slot)
{
    g_weather.slots[slot] = this;
    ++g_weather.count;
    std::copy(std::begin(kRainPicture), std::end(kRainPicture), m_picture);
    if (snow) {
        std::copy(std::begin(kSnowPicture), std::end(kSnowPicture), m_picture);
        m_stepX = 2 + Random(4);
        m_stepY = 2 + Random(4);
        m_life = 40 + Random(40);
    } else {
        m_stepX = 16;
        m_stepY = 16;
        m_life = 10 + Random(10);
    }
    m_x = Random(GetGameAreaWidth());
    m_y = Random(GetGameAreaHeight());
}

WeatherParticleGump::~WeatherParticleGump()
{
    InvalidateRect(RectOf(*this));
    // The slot is cleared only if it still holds this particle; after ResetWeatherState has
    // emptied the slots, a late destructor must not lower the new count.
    if (m_slot >= 0 && m_slot < kWeatherSlots && g_weather.slots[m_slot] == this) {
        g_weather.slots[m_slot] = nullptr;
        --g_weather.count;
    }
}

void WeatherParticleGump::PlaceAnew()
{
    if (m_snow) {
        m_stepX = 2 + Random(4);
        m_stepY = 2 + Random(4);
    }
    m_x = Random(GetGameAreaWidth());
    m_y = Random(GetGameAreaHeight());
    if (m_snow) {
        m_life = 40 + Random(40);
        // Replaces the picture the flake was built with by gump 6000, drawn into its own 3 by 3
        // pixels.
        DrawGump(SpanCopyOpaque, 6000, 0, 0, m_picture, 3, 3);
    } else {
        m_life = 10 + Random(10);
    }
}

void ResetWeatherState()
{
    // Only forgets the pointers and deletes nothing; ReleaseWeatherParticles has to run first if
    // the particles are to be freed.
    for (WeatherParticleGump*& p : g_weather.slots)
        p = nullptr;
    g_weather = State{};
}

void ReleaseWeatherParticles() { DeleteAllParticles(); }

void ApplyWeather(uint8_t type, uint8_t count, int8_t)
{
    // Filtered messages change nothing at all, so weather already running goes on to its normal
    // end.
    if (GetConfigSettings().filterWeather)
        return;
    // Every accepted message restarts both counters, so repeated messages hold off the fade. Type
    // 254 does just that and nothing more.
    g_weather.fadeCounter = 0;
    g_weather.thunderCounter = 0;
    if (type == 254)
        return;
    const auto wanted = static_cast<uint8_t>(std::min<int32_t>(count, kWeatherSlots));
    g_weather.wanted = wanted;
    if (g_weather.state == kWeatherNone) {
        switch (type) {
        case 0:
            worldobservers::SystemText(0, 3, "It begins to rain.");
            g_weather.state = kWeatherRain;
            // Plain rain starts with 23 drops whatever the message's count; TickWeather then adds
            // or removes one per tick until wanted is reached.
            g_weather.fadeTarget = 23;
            for (int32_t i = 0; i < 23; ++i)
                MakeParticle(false);
            break;
        case 1:
            worldobservers::SystemText(0, 3, "A fierce storm approaches.");
            Thunder();
            g_weather.state = kWeatherRain;
            g_weather.fadeTarget = static_cast<int8_t>(wanted);
            for (int32_t i = 0; i < wanted; ++i)
                MakeParticle(false);
            break;
        case 2:
            worldobservers::SystemText(0, 3, "It begins to snow.");
            PlaySoundEffect(22, 0, 0, 0, 0, 0);
            g_weather.state = kWeatherSnow;
            g_weather.fadeTarget = static_cast<int8_t>(wanted);
            for (int32_t i = 0; i < wanted; ++i)
                MakeParticle(true);
            break;
        case 3:
            // Without weather, type 3 is a single thunderclap: the state stays kWeatherNone and no
            // particles appear.
            worldobservers::SystemText(0, 3, "A storm is brewing.");
            Thunder();
            break;
        default:
            break;
        }
        return;
    }
    if (type == 3) {
        Lightning();
        return;
    }
    // The difference is taken from fadeTarget, not from the live count: with fadeTarget 40 and
    // wanted 25, the first 15 occupied slots are emptied.
    if (wanted > g_weather.fadeTarget) {
        for (int32_t i = g_weather.fadeTarget; i < wanted; ++i)
            MakeParticle(type != 0);
    } else if (wanted < g_weather.fadeTarget) {
        DeleteFirstParticles(g_weather.fadeTarget - wanted);
    }
    g_weather.fadeTarget = static_cast<int8_t>(wanted);
}

void TickWeather()
{
    State& w = g_weather;
    if (w.state == kWeatherNone) {
        DeleteAllParticles();
        return;
    }
    if (w.count < w.wanted)
        MakeParticle(w.state == kWeatherSnow);
    else if (w.count > w.wanted)
        DeleteFirstParticles(1);

    // Runs on every 361st tick without a message. From 23, eleven rounds leave 1 and the twelfth
    // ends the weather, after 4332 ticks.
    if (++w.fadeCounter > 360) {
        w.fadeCounter = 0;
        w.fadeTarget = static_cast<int8_t>(w.fadeTarget - 2);
        if (w.fadeTarget <= 0) {
            w.fadeTarget = 0;
            w.state = kWeatherNone;
        }
    }
    if (++w.thunderCounter > 90) {
        w.thunderCounter = 0;
        if (w.state == kWeatherRain) {
            const int32_t roll = Random(100);
            // Checked every 91st tick, in rain only: rolls 0 to 19 give lightning, 91 to 99
            // thunder, and the rest nothing.
            if (roll < 20)
                Lightning();
            else if (roll > 90)
                Thunder();
        }
    }

    // Rain gets no gust function, so the wind advances only while it snows.
    MoveWeatherParticles(w.slots, w.state == kWeatherSnow ? StepGust : nullptr);
}

void ResetWeather()
{
    DeleteAllParticles();
    // The other fields keep their old values; TickWeather ignores them in this state, and
    // ApplyWeather sets them anew before rain or snow starts.
    g_weather.state = kWeatherNone;
}

void ShiftWeatherParticles(int32_t dx, int32_t dy)
{
    for (WeatherParticleGump* p : g_weather.slots)
        if (p) {
            p->m_x += dx;
            p->m_y += dy;
        }
}

WeatherInfo GetWeatherInfo()
{
    const State& w = g_weather;
    return {w.state, w.wanted, w.fadeTarget, w.count, w.fadeCounter, w.thunderCounter, w.gust.active};
}

const WeatherParticleGump* GetWeatherParticle(int32_t slot)
{
    return slot >= 0 && slot < kWeatherSlots ? g_weather.slots[slot] : nullptr;
}
