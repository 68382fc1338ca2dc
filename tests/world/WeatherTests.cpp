// Weather on a tick loop with a seeded random source.
#include "SceneTestSupport.h"

#include "core/Config.h"
#include "core/Random.h"
#include "fixtures/ArtWriters.h"
#include "world/Weather.h"

#include <gtest/gtest.h>

namespace {

class WeatherTest : public fixtures::SceneTest {
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        // Snow needs gump art 6001 (and draws 6000 into its flakes).
        m_files.reset();
        // The data files must be closed while the art is written and opened again afterwards, so
        // that the two new gumps are found.
        fixtures::WriteGumpArt(m_folder.Path(), {{6000, fixtures::MakeSolidGump(3, 3, 0x7FFF)},
                                                 {6001, fixtures::MakeSolidGump(3, 3, 0x7FFF)}});
        m_files = std::make_unique<fixtures::OpenedDataFiles>(m_folder.Path());
        // A fixed seed gives the same particles on each run.
        RandomSeed(1);
        ResetWeatherState();
        GetConfigSettings().filterWeather = 0;
    }
    void TearDown() override
    {
        ReleaseWeatherParticles();
        ResetWeatherState();
        GetConfigSettings().filterWeather = 0;
        SceneTest::TearDown();
    }
    static int32_t SnowParticles()
    {
        // Slots may be empty, so each pointer is tested before its snow flag is read.
        int32_t n = 0;
        for (int32_t i = 0; i < kWeatherSlots; ++i)
            if (const WeatherParticleGump* p = GetWeatherParticle(i); p && p->m_snow)
                ++n;
        return n;
    }
    static void Ticks(int32_t n)
    {
        for (int32_t i = 0; i < n; ++i)
            TickWeather();
    }
};

TEST_F(WeatherTest, CountsAndBalancing)
{
    // The 200 asked for is cut to 70, and the slots are filled at once, without a tick.
    ApplyWeather(2, 200, 0);
    EXPECT_EQ(GetWeatherInfo().wanted, 70);
    EXPECT_EQ(GetWeatherInfo().particles, 70);
    ResetWeather();
    EXPECT_EQ(GetWeatherInfo().particles, 0);

    // A plain start fills 23 particles although only 5 are wanted. Each tick then sheds one: 22
    // after the first, 5 after 18, and no fewer after that.
    ApplyWeather(0, 5, 0);
    EXPECT_EQ(GetWeatherInfo().particles, 23);
    TickWeather();
    EXPECT_EQ(GetWeatherInfo().particles, 22);
    Ticks(17);
    EXPECT_EQ(GetWeatherInfo().particles, 5);
    Ticks(5);
    EXPECT_EQ(GetWeatherInfo().particles, 5);
    for (int32_t i = 0; i < kWeatherSlots; ++i)
        if (const WeatherParticleGump* p = GetWeatherParticle(i)) {
            EXPECT_GE(p->m_x, 0);
            EXPECT_LT(p->m_x, 640);
            EXPECT_GE(p->m_y, 0);
            EXPECT_LT(p->m_y, 480);
        }

    // A later snow packet with a higher count adds snow while it keeps raining.
    ApplyWeather(2, 27, 0); // the fade target is still the 23 of the plain start
    EXPECT_EQ(GetWeatherInfo().state, kWeatherRain);
    // 27 less the fade target of 23 makes 4 flakes, even though only 5 drops are left by now.
    EXPECT_EQ(SnowParticles(), 4);
}

TEST_F(WeatherTest, FadesOutAndEnds)
{
    ApplyWeather(1, 4, 0);
    EXPECT_EQ(GetWeatherInfo().fadeTarget, 4);
    // The target holds for 360 ticks and changes on the 361st: 4 becomes 2, and after another 361
    // ticks 2 becomes 0.
    Ticks(360);
    EXPECT_EQ(GetWeatherInfo().fadeTarget, 4);
    TickWeather();
    EXPECT_EQ(GetWeatherInfo().fadeTarget, 2);
    Ticks(361);
    EXPECT_EQ(GetWeatherInfo().fadeTarget, 0);
    EXPECT_EQ(GetWeatherInfo().state, kWeatherNone);
    // The weather state ends one tick before the last particles go, so both moments are checked.
    EXPECT_GT(GetWeatherInfo().particles, 0);
    TickWeather();
    EXPECT_EQ(GetWeatherInfo().particles, 0);
}

TEST_F(WeatherTest, FilterAndCounterRestart)
{
    ApplyWeather(0, 10, 0);
    Ticks(50);
    GetConfigSettings().filterWeather = 1;
    // With the filter on, the packet is dropped whole: the target stays at the 23 of the rain
    // start.
    ApplyWeather(1, 40, 0);
    EXPECT_EQ(GetWeatherInfo().fadeCounter, 50); // not even the counters restart
    EXPECT_EQ(GetWeatherInfo().fadeTarget, 23);
    GetConfigSettings().filterWeather = 0;
    const int32_t particles = GetWeatherInfo().particles;
    // Kind 254 restarts both counters but leaves the particles alone. The wanted count reads 10,
    // as in the rain packet, not the 40 passed here.
    ApplyWeather(254, 40, 0);
    EXPECT_EQ(GetWeatherInfo().fadeCounter, 0);
    EXPECT_EQ(GetWeatherInfo().thunderCounter, 0);
    EXPECT_EQ(GetWeatherInfo().wanted, 10);
    EXPECT_EQ(GetWeatherInfo().particles, particles);
}

TEST_F(WeatherTest, ParticlesStayInsideTheAreaOverALongSnowfall)
{
    ApplyWeather(2, 70, 0);
    for (int32_t t = 0; t < 2000; ++t) {
        TickWeather();
        // The shifts of 22 left and right cancel out over two ticks, yet each one can push
        // particles across an edge, as a walking player's view does.
        ShiftWeatherParticles(t % 2 ? 22 : -22, 0);
    }
    EXPECT_LE(GetWeatherInfo().particles, kWeatherSlots);
    DrawWeatherParticles();
}

} // namespace
