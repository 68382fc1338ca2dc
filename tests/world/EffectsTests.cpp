// Graphical effects, effect chains and the presentation packets that drive them.
#include "SceneTestSupport.h"

#include "core/Config.h"
#include "graphics/Spans.h"
#include "graphics/RleBlit.h"
#include "graphics/ArtImages.h"
#include "graphics/ColorTables.h"
#include "core/Random.h"
#include "world/EffectChains.h"
#include "world/EffectPackets.h"
#include "world/Effects.h"
#include "world/Weather.h"
#include "world/SceneGrid.h"
#include "world/Terrain.h"
#include "world/AnimationTicker.h"
#include "media/SoundPackets.h"
#include "net/Dispatcher.h"
#include "net/Packet.h"
#include "world/ServerPresentation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// Shared by AddMobile and by the specs and packets that refer to the mobile, so they all find the
// same object.
constexpr uint32_t kMobileSerial = 0x00000123;

class EffectsTest : public fixtures::SceneTest {
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        LookAt(10, 10, 0, 320, 240);
        CreatePlayerObject(1)->PlaceAt(PackXY(10, 10), 0);
        // Weather is global state; PacketsToCalls compares it and needs it to start at none.
        ResetWeatherState();
    }
    void TearDown() override
    {
        // Effects and weather particles go before the base fixture takes down the scene they were
        // made in.
        DeleteAllEffects();
        ReleaseWeatherParticles();
        ResetWeatherState();
        SceneTest::TearDown();
    }
    // Places a mobile with the shared serial on a tile and gives it a screen rectangle by hand. A
    // test in which the mobile departs calls Release on it itself.
    static Mobile* AddMobile(int32_t x, int32_t y)
    {
        auto* mobile = new Mobile(kMobileSerial, 400, 0);
        mobile->PlaceAt(PackXY(x, y), 0);
        // Body 400 has no frames in this data set, so its drawn rectangle is empty: give it one
        // centred where an effect at its tile starts, as a drawn mobile of that size would have.
        const int32_t cx = (x - y + GetSceneFacetWidth()) * 22, cy = (x + y) * 22 + 43;
        // The rectangle is 40 wide and 60 high around (cx, cy). On tile (12, 12) cy is 24 * 22 +
        // 43 = 571, so it spans 541 to 601 vertically.
        mobile->m_screenRect = {cx - 20, cy - 30, cx + 20, cy + 30};
        return mobile;
    }
    // Compares addresses only and does not look into the effect, so it can be asked about one that
    // has already been deleted.
    static bool Alive(const MissileGump* effect)
    {
        for (int32_t i = 0; i < GetEffectCount(); ++i)
            if (GetEffect(i) == effect)
                return true;
        return false;
    }
    // Frames until the effect is gone (0 when it outlives limit).
    static int32_t UpdatesUntilGone(const MissileGump* effect, int32_t limit = 400)
    {
        // The update that removes the effect is counted too: one that ends in the first update
        // gives 1, which keeps 0 free for the timeout.
        for (int32_t n = 1; n <= limit; ++n) {
            UpdateEffects();
            if (!Alive(effect))
                return n;
        }
        return 0;
    }
    // Source and target share a tile, so the flight is purely vertical and its length depends on
    // toZ alone, at 4 pixels per height unit: -25 gives 100 pixels and -2 gives 8.
    static EffectSpec Flight(int32_t toZ, int32_t speed)
    {
        EffectSpec spec;
        spec.type = 0;
        spec.graphic = fixtures::kSceneCoin;
        spec.sourceX = spec.targetX = 12;
        spec.sourceY = spec.targetY = 12;
        spec.sourceZ = 0;
        spec.targetZ = toZ;
        spec.speed = speed;
        return spec;
    }
    // The newest effect, or null.
    static MissileGump* Newest() { return GetEffectCount() ? GetEffect(GetEffectCount() - 1) : nullptr; }
};

TEST_F(EffectsTest, UpdateCounts)
{
    struct Case {
        const char* name;
        EffectSpec spec;
        int32_t updates;
    };
    // A type 2 effect stays at its place and ends by its duration, whereas the flights above end
    // by arriving.
    EffectSpec fixed;
    fixed.type = 2;
    fixed.graphic = fixtures::kSceneCoin;
    fixed.sourceX = fixed.sourceY = 12;
    fixed.duration = 0; // 8-bit: counts down from 256
    EffectSpec five = fixed;
    five.duration = 5;
    const Case cases[] = {
        {"100 pixels at speed 5", Flight(-25, 5), 6},
        {"a flight shorter than one step", Flight(-2, 5), 1},
        {"duration 0", fixed, 256},
        {"duration 5", five, 5},
    };
    for (const Case& c : cases) {
        MissileGump* effect = CreateGraphicEffect(c.spec);
        ASSERT_NE(effect, nullptr) << c.name;
        // The default limit of 400 updates leaves room for the longest case, 256. An effect that
        // never ended would return 0 and fail here.
        EXPECT_EQ(UpdatesUntilGone(effect), c.updates) << c.name;
        DeleteAllEffects();
    }
}

// The companion's rectangle is that of the effect's current picture, also when the picture
// changes back and forth (the coin's pictures are 10, 14 and 18 pixels wide, 8 high).
TEST_F(EffectsTest, TheCompanionsRectangleIsThatOfTheCurrentPicture)
{
    EffectSpec fixed;
    fixed.type = 2;
    fixed.graphic = fixtures::kSceneCoin;
    fixed.sourceX = fixed.sourceY = 12;
    fixed.duration = 5;
    MissileGump* effect = CreateGraphicEffect(fixed);
    ASSERT_NE(effect, nullptr);
    ASSERT_NE(effect->m_companion, nullptr);
    // The expected sizes are those of the unturned picture; a direction other than 0 would change
    // the rectangle.
    ASSERT_EQ(effect->m_direction, 0);
    // Widths go 10, 18, 14, 18, 10. Coming back to a picture after a different one exposes a
    // rectangle kept from an earlier step.
    for (int32_t step : {0, 2, 1, 2, 0}) {
        // Sets the picture directly instead of waiting for the animation, so each step is known
        // exactly; the rectangle follows only when it is computed again.
        effect->m_currentGraphic = static_cast<uint16_t>(fixtures::kSceneCoin + step);
        effect->m_companion->ComputeScreenRect();
        const WorldRect& r = effect->m_companion->m_screenRect;
        EXPECT_EQ(r.right - r.left, 10 + 4 * step) << step;
        EXPECT_EQ(r.bottom - r.top, 8) << step;
    }
}

// A turned picture is each target pixel's inverse turn read from the art, pixel by pixel, also
// when the draw before it turned another picture of another size, under a clip, and hued.
TEST_F(EffectsTest, TurnedArtIsTheArtReadPixelByPixelAtTheInverseTurn)
{
    static constexpr int32_t kSide = 40;
    // A slow, direct version of the turn that serves as the expected result. It walks the target
    // pixels, not the art's, so a turned picture has no holes.
    auto reference = [](int32_t graphic, int32_t angle, const ScreenRect& clip, int32_t hue) {
        // The same fill value as in the drawn buffer, so a pixel written where the reference
        // writes none shows up as a difference.
        std::vector<uint16_t> out(kSide * kSide, 0x1234);
        const ArtRecord art = GetArtImage(graphic + 0x4000);
        int32_t width = 0, height = 0;
        GetArtRecordSize(art, width, height);
        // The tables hold fixed-point values with 16 fraction bits, and 256 angle steps make a
        // full turn. 64 bits keep the products below from overflowing.
        const int64_t cosA = CosTable[angle & 255], sinA = SinTable[angle & 255];
        // The clip may reach beyond the target and is cut to it first: {-5, 18, 60, 22} leaves
        // columns 0 to 39 and rows 18 to 21.
        for (int32_t y = std::max(clip.top, 0); y < std::min(clip.bottom, kSide); ++y)
            for (int32_t x = std::max(clip.left, 0); x < std::min(clip.right, kSide); ++x) {
                const int64_t dx = x - kSide / 2, dy = y - kSide / 2;
                // The turn is about the centres: target pixel (20, 20) has dx = dy = 0 and reads
                // the art at (width / 2, height / 2). The shift rounds down for negative sums too,
                // so the picture does not double a row or column around its centre.
                const int32_t u = width / 2 + static_cast<int32_t>((dx * cosA + dy * sinA) >> 16);
                const int32_t v = height / 2 + static_cast<int32_t>((dy * cosA - dx * sinA) >> 16);
                const uint16_t pixel = ArtRecordPixel(art, u, v);
                // A zero pixel is transparent and leaves the background value in place.
                if (pixel == 0)
                    continue;
                uint16_t& d = out[static_cast<size_t>(y) * kSide + x];
                d = pixel;
                if (hue != 0) {
                    // SpanHue takes the hue from this global, so it has to be set before the call.
                    // A span of one pixel keeps the reference independent of how the drawing code
                    // groups its pixels.
                    CurrentHue = hue;
                    SpanHue(&d, &pixel, 1);
                }
            }
        return out;
    };
    struct Case {
        int32_t step, angle;
        ScreenRect clip;
        int32_t hue;
    };
    // The order matters: neighbouring cases differ in picture and angle, so a result kept from the
    // previous draw would show. Picture 0 at angle 100 comes twice, first plain and later with hue
    // 37, so a kept plain copy must not replace the hued one.
    const Case cases[] = {{2, 40, {0, 0, kSide, kSide}, 0},  {0, 100, {0, 0, kSide, kSide}, 0},
                          {1, 200, {13, 11, 27, 25}, 0},     {2, 77, {-5, 18, 60, 22}, 0},
                          {0, 100, {0, 0, kSide, kSide}, 37}, {2, 1, {0, 0, kSide, kSide}, 0}};
    for (const Case& c : cases) {
        std::vector<uint16_t> drawn(kSide * kSide, 0x1234);
        SetBlitTarget(drawn.data(), kSide, kSide, kSide);
        const int32_t graphic = fixtures::kSceneCoin + c.step;
        DrawStaticArtInRect(graphic, c.angle, {0, 0, kSide, kSide}, c.clip, c.hue, 0);
        // The target points into a vector local to this loop pass, so it is cleared before that
        // memory goes away.
        SetBlitTarget(nullptr, 0, 0, 0);
        EXPECT_EQ(drawn, reference(graphic, c.angle, c.clip, c.hue)) << c.step << " turned " << c.angle;
    }
}

TEST_F(EffectsTest, ExplosionsAtALocationAndAtAMobile)
{
    EffectSpec toLocation = Flight(-25, 5);
    toLocation.explodes = 1;
    MissileGump* arrow = CreateGraphicEffect(toLocation);
    // The same 100-pixel flight as in UpdateCounts, with the same 6 updates: exploding does not
    // lengthen it.
    ASSERT_EQ(UpdatesUntilGone(arrow), 6);
    // The update that ends the arrow also makes the explosion, so exactly one effect is left.
    ASSERT_EQ(GetEffectCount(), 1);
    EXPECT_EQ(Newest()->m_firstGraphic, 14001);
    EXPECT_EQ(UpdatesUntilGone(Newest()), 13);

    AddMobile(12, 12);
    // The target height is 0 and the mobile stands on the source tile, so there is no distance to
    // cover.
    EffectSpec homing = Flight(0, 5);
    homing.targetSerial = kMobileSerial;
    homing.explodes = 1;
    homing.hued = true;
    homing.hue = 33;
    MissileGump* bolt = CreateEffect(homing);
    ASSERT_NE(bolt, nullptr);
    EXPECT_EQ(UpdatesUntilGone(bolt), 1); // at distance 0 it arrives at once
    ASSERT_EQ(GetEffectCount(), 1);
    // An explosion at a mobile starts from another graphic than the 14001 used at a location, and
    // it takes over the hue of the effect that caused it.
    EXPECT_EQ(Newest()->m_firstGraphic, 14027);
    EXPECT_EQ(Newest()->m_hue, 33u);
    EXPECT_EQ(UpdatesUntilGone(Newest()), 9);
}

TEST_F(EffectsTest, HomingReAimsAndAMobileThatGoesEndsItsEffects)
{
    Mobile* mobile = AddMobile(16, 16);
    // At speed 1 the flight from tile 12 to 16 is still under way after two updates, which leaves
    // time to move the target in between.
    EffectSpec homing = Flight(0, 1);
    homing.targetSerial = kMobileSerial;
    MissileGump* effect = CreateGraphicEffect(homing);
    ASSERT_NE(effect, nullptr);
    UpdateEffects();
    mobile->MoveTo(PackXY(16, 18), 0);
    UpdateEffects();
    // The new tile is picked up in the update after the move, without a new effect being made.
    EXPECT_EQ(effect->m_targetTileY, 18);
    EXPECT_GE(effect->m_stepLength, 1);

    EffectSpec onMobile;
    onMobile.type = 3;
    onMobile.sourceSerial = kMobileSerial;
    onMobile.graphic = fixtures::kSceneCoin;
    onMobile.duration = 50;
    MissileGump* sparkle = CreateGraphicEffect(onMobile);
    ASSERT_NE(sparkle, nullptr);
    int32_t attached = 0;
    // The callback captures nothing and counts through the context pointer. The result is 1
    // although the homing effect also refers to this mobile: a target in flight does not count as
    // attached.
    ForEachAttachedEffect(kMobileSerial, [](const MissileGump&, void* n) { ++*static_cast<int32_t*>(n); }, &attached);
    EXPECT_EQ(attached, 1);
    mobile->Release();
    // The effect is not expected to vanish with Release itself; the next update notices that its
    // mobile is gone.
    UpdateEffects();
    EXPECT_FALSE(Alive(sparkle));

    EffectSpec lightning;
    lightning.type = 1;
    EXPECT_EQ(CreateGraphicEffect(lightning), nullptr); // no source object
    // One radian is 256 / (2 * pi) = 40.74 steps. The fraction is cut toward zero on both sides,
    // so -1 gives -40 and not -41.
    EXPECT_EQ(RadiansToAngle256(1.0), 40);
    EXPECT_EQ(RadiansToAngle256(-1.0), -40);
}

// Packets as the server sends them.
std::vector<uint8_t> EffectPacket(uint8_t id, uint8_t type, uint32_t source, uint16_t graphic, int8_t targetZ)
{
    PacketWriter w(static_cast<PacketId>(id));
    // With the id this makes 22 bytes, and the six bytes of the next line bring it to 28, the
    // whole of a 0x70 packet. The target height travels as an unsigned byte: -25 is sent as 231.
    w.U8(type).U32(source).U32(0).U16(graphic).U16(12).U16(12).U8(0).U16(12).U16(12).U8(static_cast<uint8_t>(targetZ));
    w.U8(5).U8(20).U8(0).U8(0).U8(0).U8(0);
    // The larger ids extend the same layout: 8 more bytes make 36 for 0xC0, and 0xC7 adds 13 to
    // that for 49.
    if (id != 0x70)
        w.U32(0).U32(0);
    if (id == 0xC7)
        for (int i = 0; i < 13; ++i)
            w.U8(0);
    Packet p = w.Finish();
    // Copies the bytes out, since the packet is local and ends with this function.
    return {p.Bytes().begin(), p.Bytes().end()};
}
std::vector<uint8_t> Bytes(std::initializer_list<uint8_t> bytes) { return bytes; }
std::vector<uint8_t> Sound(uint8_t mode, uint16_t id)
{
    // The sound id is sent high byte first: 20 becomes 0, 20 and 1387 becomes 5, 107.
    return {0x54, mode, static_cast<uint8_t>(id >> 8), static_cast<uint8_t>(id), 0, 0, 0, 12, 0, 12, 0, 0};
}

TEST_F(EffectsTest, ChainsReplayRepeatAndSkipDepartedMobiles)
{
    // These counters are not reset between chains, so the test keeps their start values and
    // compares differences. Kind 3 counts the moving effects run and kind 8 the sounds.
    const int32_t moving = GetEffectChainStepsRun(3), sounds = GetEffectChainStepsRun(8);
    HandleSequence(Bytes({0x7B, 0}));
    HandleGraphicEffect(EffectPacket(0x70, 0, 0, fixtures::kSceneCoin, -25)); // a fireball
    HandlePlaySoundPacket(Sound(1, 20));
    EXPECT_EQ(GetEffectCount(), 0); // recorded, not shown
    EXPECT_EQ(GetRecordedStepCount(), 2);
    HandleSequence(Bytes({0x7B, 0})); // "already sequencing!": the chain stays
    EXPECT_TRUE(IsRecordingEffectChain());
    EXPECT_EQ(GetRecordedStepCount(), 2);
    // A second byte above 0 closes the recording and gives the number of rounds, here 3.
    HandleSequence(Bytes({0x7B, 3}));
    EXPECT_FALSE(IsRecordingEffectChain());
    // A chain waits for its flight to end before it goes on, so it needs frames to finish. The
    // bound of 100 turns a chain that hangs into a failure below instead of an endless loop.
    for (int32_t frame = 0; frame < 100 && GetEffectChainCount() > 0; ++frame)
        UpdateEffects();
    EXPECT_EQ(GetEffectChainCount(), 0);
    // One flight and one sound were recorded, so three rounds run each kind 3 times.
    EXPECT_EQ(GetEffectChainStepsRun(3) - moving, 3);
    EXPECT_EQ(GetEffectChainStepsRun(8) - sounds, 3);

    HandleSequence(Bytes({0x7B, 1})); // "not sequencing!"
    EXPECT_EQ(GetEffectChainCount(), 0);

    // An effect on a mobile that has left by the time the chain runs is skipped.
    Mobile* mobile = AddMobile(13, 13);
    HandleSequence(Bytes({0x7B, 0}));
    HandleGraphicEffect(EffectPacket(0x70, 3, kMobileSerial, fixtures::kSceneCoin, 0));
    HandlePlaySoundPacket(Sound(1, 21));
    // The mobile leaves after the recording and before the run, so the serial was valid when the
    // step was stored and has to be looked up again when it is played.
    mobile->Release();
    HandleSequence(Bytes({0x7B, 1}));
    EXPECT_EQ(GetEffectCount(), 0);
    EXPECT_EQ(GetEffectChainCount(), 0);
    // The skipped effect leaves nothing to wait for, so the sound runs at once without an update:
    // 3 from before plus 1.
    EXPECT_EQ(GetEffectChainStepsRun(8) - sounds, 4);

    // A map change ends a recording and running chains without continuing them.
    HandleSequence(Bytes({0x7B, 0}));
    HandleGraphicEffect(EffectPacket(0x70, 2, 0, fixtures::kSceneCoin, 0));
    // Nine rounds are asked for, but the first is still waiting on its effect, so the chain is
    // alive when the effects are deleted.
    HandleSequence(Bytes({0x7B, 9}));
    EXPECT_EQ(GetEffectChainCount(), 1);
    DeleteAllEffects();
    EXPECT_EQ(GetEffectChainCount(), 0);
    EXPECT_EQ(GetEffectCount(), 0);
}

// Effects are anchored to the view they were made in: a new map position takes every effect,
// its companion in the cell grid and the chains waiting on them; a position update without a
// place (x -1) keeps them.
TEST_F(EffectsTest, ANewMapPositionEndsEveryEffectAndChain)
{
    // Counts the missiles by walking the object list of each cell, to find one that stayed linked
    // there after its effect had gone.
    auto missilesInGrid = [] {
        int32_t n = 0;
        for (int32_t cell = 0; cell < kCellCount; ++cell)
            for (WorldObject* o = GetCellHead(cell); o; o = o->m_cellNext)
                n += o->IsMissile() ? 1 : 0;
        return n;
    };
    AddMobile(13, 13);
    // Three kinds of anchor are covered: a flight between places, a fixed place and a mobile. The
    // chain then adds a fourth effect, and also something that waits on it.
    HandleGraphicEffect(EffectPacket(0x70, 0, 0, fixtures::kSceneCoin, -25));
    HandleGraphicEffect(EffectPacket(0x70, 2, 0, fixtures::kSceneCoin, 0));
    HandleGraphicEffect(EffectPacket(0x70, 3, kMobileSerial, fixtures::kSceneCoin, 0));
    HandleSequence(Bytes({0x7B, 0}));
    HandleGraphicEffect(EffectPacket(0x70, 2, 0, fixtures::kSceneCoin, 0));
    HandleSequence(Bytes({0x7B, 9}));
    UpdateEffects();
    ASSERT_EQ(GetEffectCount(), 4);
    ASSERT_EQ(GetEffectChainCount(), 1);
    // Four effects are alive but the grid holds three missiles, so the two counts are checked
    // separately.
    ASSERT_EQ(missilesInGrid(), 3);

    SetMapPosition(-1, -1, -1, 0);
    EXPECT_EQ(GetEffectCount(), 4);

    SetMapPosition(200, 200, 0, 0);
    EXPECT_EQ(GetEffectCount(), 0);
    EXPECT_EQ(GetEffectChainCount(), 0);
    EXPECT_EQ(missilesInGrid(), 0);
    // Long enough for all nine rounds of the recorded effect, 9 * 20 = 180 updates, had the chain
    // survived.
    for (int32_t frame = 0; frame < 300; ++frame)
        UpdateEffects();
    EXPECT_EQ(GetEffectCount(), 0) << "no chain continued from the old place";
}

TEST_F(EffectsTest, AChainWaitsForItsMobileActionAndGoesOnTheMomentTheActionEnds)
{
    Mobile* mobile = AddMobile(13, 13);
    RegisterWorldPresentationHandlers();
    // Start values again, for sounds (kind 8) and mobile actions (kind 7).
    const int32_t sounds = GetEffectChainStepsRun(8), actions = GetEffectChainStepsRun(7);
    const Packet action = PacketWriter(PacketId::MobileAction)
                              .U32(kMobileSerial).U16(6).U16(3).U16(1).U8(0).U8(0).U8(0)
                              .Finish();
    HandleSequence(Bytes({0x7B, 0}));
    GetPacketHandler(action.Id())(action.Bytes());
    // Any start of an action is recorded while the sequence is open, not only the packet's.
    mobile->PlayServerAction(6, 3, 0, 1, false, false);
    HandlePlaySoundPacket(Sound(1, 20));
    // The packet's action, the direct call and the sound make three steps. The mobile itself stays
    // still, because an action is stored instead of played while recording.
    EXPECT_EQ(GetRecordedStepCount(), 3);
    EXPECT_EQ(mobile->m_actionPlaying, 0);

    HandleSequence(Bytes({0x7B, 1}));
    // Closing the sequence starts the first action in the same call, before any tick.
    EXPECT_EQ(GetEffectChainStepsRun(7) - actions, 1);
    EXPECT_EQ(mobile->m_actionPlaying, 1);
    // Only the animations are ticked here, never UpdateEffects, so the next step can be started
    // only by the end of the action.
    for (int32_t tick = 0; tick < 50 && GetEffectChainStepsRun(7) - actions < 2; ++tick)
        TickAnimations();
    EXPECT_EQ(GetEffectChainStepsRun(7) - actions, 2) << "the first action's end started the second";
    EXPECT_EQ(GetEffectChainStepsRun(8), sounds) << "the sound waits for the second action";
    for (int32_t tick = 0; tick < 50 && mobile->m_actionPlaying; ++tick)
        TickAnimations();
    EXPECT_EQ(GetEffectChainStepsRun(8) - sounds, 1) << "no frame had to pass for the chain to go on";
    EXPECT_EQ(GetEffectChainCount(), 0);
    // The handler table is global; it is emptied so that later tests do not find these handlers.
    ClearPacketHandlers();
}

TEST_F(EffectsTest, PacketsToCalls)
{
    AddMobile(14, 14);
    struct Case {
        const char* name;
        std::vector<uint8_t> packet;
        bool recording;
        int32_t effects;  // effects made
        int32_t recorded; // steps recorded
        uint8_t weather;
    };
    std::vector<uint8_t> truncated = EffectPacket(0x70, 2, 0, fixtures::kSceneCoin, 0);
    // Keeps 20 of the 28 bytes, so the packet ends inside the target position.
    truncated.resize(20);
    // Graphic 0x0EED, then two item serials each followed by its place, (12, 12) and (14, 14): 26
    // bytes in all.
    std::vector<uint8_t> drag = {0x23, 0x0E, 0xED, 0, 0, 0, 0, 0,    0x40, 0, 0, 1, 0, 12, 0, 12, 0,
                                 0x40, 0,   0,    2, 0, 14, 0, 14, 0};
    // Cases come in contrasting pairs. Graphic 1 makes an effect through 0xC0 but not through
    // 0xC7, which accepts graphic 2. While recording, an accepted packet adds a step and shows
    // nothing, while sound mode 0 and sound 1387 add no step at all.
    const Case cases[] = {
        {"0x70 fixed", EffectPacket(0x70, 2, 0, fixtures::kSceneCoin, 0), false, 1, 0, kWeatherNone},
        {"0x70 truncated", truncated, false, 0, 0, kWeatherNone},
        {"0x70 unknown type", EffectPacket(0x70, 9, 0, fixtures::kSceneCoin, 0), false, 0, 0, kWeatherNone},
        {"0xC0 graphic 1", EffectPacket(0xC0, 2, 0, 1, 0), false, 1, 0, kWeatherNone},
        {"0xC7 graphic 1", EffectPacket(0xC7, 2, 0, 1, 0), false, 0, 0, kWeatherNone},
        {"0xC7 graphic 2", EffectPacket(0xC7, 2, 0, 2, 0), false, 1, 0, kWeatherNone},
        {"0x70 on a mobile", EffectPacket(0x70, 3, kMobileSerial, 2, 0), false, 1, 0, kWeatherNone},
        {"0x70 on an item serial", EffectPacket(0x70, 3, 0x40000001, 2, 0), false, 0, 0, kWeatherNone},
        {"0x23 between items", drag, false, 1, 0, kWeatherNone},
        {"0x70 while recording", EffectPacket(0x70, 2, 0, 2, 0), true, 0, 1, kWeatherNone},
        {"0x54 positioned while recording", Sound(1, 30), true, 0, 1, kWeatherNone},
        {"0x54 mode 0 while recording", Sound(0, 30), true, 0, 0, kWeatherNone},
        {"0x54 sound 1387", Sound(1, 1387), true, 0, 0, kWeatherNone},
        {"0x65 rain", Bytes({0x65, 0, 10, 20}), false, 0, 0, kWeatherRain},
        {"0x65 stop only counters", Bytes({0x65, 254, 10, 20}), false, 0, 0, kWeatherNone},
        {"0x73 ignored", Bytes({0x73, 1}), false, 0, 0, kWeatherNone},
        {"0xBB ignored", Bytes({0xBB, 1, 2, 3, 4, 5, 6, 7, 8}), false, 0, 0, kWeatherNone},
        {"0xC9 ignored", Bytes({0xC9, 1, 2, 3, 4, 5}), false, 0, 0, kWeatherNone},
    };
    RegisterEffectPacketHandlers();
    RegisterSoundPacketHandlers();
    for (const Case& c : cases) {
        if (c.recording)
            BeginEffectSequence();
        const uint8_t id = c.packet[0];
        GetPacketHandler(id)(c.packet);
        EXPECT_EQ(GetEffectCount(), c.effects) << c.name;
        // Read while the recording is still open, since the cleanup below ends it.
        EXPECT_EQ(GetRecordedStepCount(), c.recorded) << c.name;
        EXPECT_EQ(GetWeatherInfo().state, c.weather) << c.name;
        // Ends an open recording as well as running chains; without it the next case would start
        // with recorded steps or have its effect stored instead of shown.
        EndAllEffectChains();
        DeleteAllEffects();
        // Otherwise the rain case would leave its state to the cases after it.
        ResetWeather();
    }
    ClearPacketHandlers();
}

} // namespace
