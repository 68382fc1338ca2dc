/*
 * Checks which animation frame a mobile or corpse shows and what follows from that choice: its
 * screen rectangle, its drawn pixels and its hit test. SelectMobileFrame turns body, direction,
 * stance and action into an entry index, a frame number and a mirror flag. Placing a mobile in the
 * cell grid makes m_screenRect from the frames of the body and its worn layers, so tests that
 * change equipment or animation data take the mobile out and place it again before reading the
 * rectangle. Rectangles are in world pixels; subtracting ViewOffset gives the view coordinates
 * that ViewPixel and PickObjectAt take.
 */
#include "world/MobileFrames.h"

#include "SceneTestSupport.h"
#include "fixtures/GraphicsWriters.h"
#include "world/Tiledata.h"
#include "core/Memory.h"
#include "core/MulFiles.h"
#include "graphics/AnimationFrames.h"
#include "world/Effects.h"
#include "graphics/Hues.h"
#include "world/ItemOperations.h"
#include "world/Picking.h"
#include "world/AnimationTicker.h"

namespace {

using fixtures::SceneTest;

// A human's entry index is this base plus five stored directions per group: group 4 in stored
// direction 0 is 35000 + 4 x 5 = 35020.
constexpr int32_t kHumanBase = 35000;

class MobileFramesTest : public SceneTest {
protected:
    // Direction and stance are set before PlaceAt because placing makes the rectangle from the
    // pose at that moment. Callers that use a serial again release the earlier mobile first.
    Mobile* Human(uint32_t serial, int32_t x, int32_t y, int32_t direction)
    {
        auto* m = new Mobile(serial, fixtures::kDemoHumanBody, 0);
        m->m_direction = static_cast<uint8_t>(direction);
        m->m_standing = 1;
        m->PlaceAt(PackXY(x, y), 0);
        return m;
    }
    // EXPECT_TRUE rather than ASSERT_TRUE, since gtest's fatal assertions need a function
    // returning void. A failed equip is therefore reported and the item still returned.
    Item* Hold(Mobile* m, int32_t layer, int32_t graphic, uint32_t serial)
    {
        Item* item = CreateItem(serial, graphic, 0);
        EXPECT_TRUE(EquipOnLayer(item, m, layer));
        return item;
    }
};

TEST_F(MobileFramesTest, HumanGroupsFollowStanceWeaponAndMount)
{
    // A two-handed weapon's animation id and a carried item's.
    std::vector<fixtures::ItemTileDef> tiles = fixtures::SceneItemTiles();
    tiles.push_back({0x2000, 0, 1, 2, 0, 611, 0, 0, 0, "halberd"});
    tiles.push_back({0x2001, 0, 1, 2, 0, 577, 0, 0, 0, "book"});
    std::string tiledata = fixtures::MakeTiledata(fixtures::SceneLandTiles(), tiles);
    ASSERT_TRUE(LoadTiledataFromBytes(reinterpret_cast<const uint8_t*>(tiledata.data()), tiledata.size()));

    struct Case {
        bool standing, war, running;
        int32_t held; // graphic on layer 2, 0 none
        bool mounted;
        int32_t group;
    } cases[] = {
        {true, false, false, 0, false, 4},      {true, true, false, 0x2000, false, 8},
        {true, true, false, 0, false, 7},       {false, true, false, 0, false, 15},
        {false, false, false, 0, false, 0},     {false, false, false, 0x2000, false, 1},
        {false, false, false, 0x2001, false, 0}, {false, false, true, 0x2000, false, 3},
        {false, false, true, 0, false, 2},      {true, false, false, 0, true, 25},
        {false, false, true, 0, true, 24},      {false, false, false, 0, true, 23},
    };
    uint32_t serial = 0x40000100;
    for (const Case& c : cases) {
        Mobile* m = Human(0x20, 10, 10, 3);
        m->m_standing = c.standing;
        m->m_war = c.war;
        if (c.held)
            Hold(m, 2, c.held, serial++);
        if (c.mounted)
            Hold(m, 25, fixtures::kDemoMountItem, serial++);
        AnimFrameChoice choice;
        // Going in as -1, the action asks for the group that fits the mobile's state, and the call
        // writes that group back here.
        int32_t action = -1;
        SelectMobileFrame(m->m_graphic, 3, 0, -1, &action, 0, c.running, choice, m);
        EXPECT_EQ(action, c.group) << "case " << (&c - cases);
        EXPECT_EQ(choice.index, kHumanBase + c.group * 5 + 0);
        m->Release();
    }
}

// Five directions are stored per group: 1 and 5 both read stored direction 2, and 1 is drawn
// mirrored. When an action and a frame are given, numbers outside the body's range are remapped by
// its kind.
TEST_F(MobileFramesTest, DirectionsMirrorAndServerActionsRemap)
{
    AnimFrameChoice choice;
    int32_t action = 0;
    SelectMobileFrame(400, 1, 0, -1, &action, 0, false, choice, nullptr);
    EXPECT_TRUE(choice.mirrored);
    EXPECT_EQ(choice.index % 5, 2);
    SelectMobileFrame(400, 5, 0, -1, &action, 0, false, choice, nullptr);
    EXPECT_FALSE(choice.mirrored);
    EXPECT_EQ(choice.index % 5, 2);

    struct Case {
        int32_t body, action, frame;
        int32_t group, shownFrame;
    } cases[] = {
        {400, 40, 3, 0, 0},  // above 34 after the remaps: group 0, frame 0
        {400, 21, 3, 21, 3},
        {200, 12, 2, 5, 2},  // action 12 of an animal without flag 0x1000 becomes 5
        {200, 20, 1, 2, 1},  // animals above 12 play group 2
        {1, 25, 4, 1, 4},    // monsters above 21 play group 1
    };
    for (const Case& c : cases) {
        action = c.action;
        SelectMobileFrame(c.body, 3, 0, c.frame, &action, 0, false, choice, nullptr);
        // First entries by body: 35000 for 400, 22000 for 200 and 110 for 1. Direction 3 adds
        // nothing, so action 12 of body 200 lands on 22000 + 5 x 5 = 22025 and action 25 of body 1
        // on 110 + 5 = 115.
        int32_t base = c.body == 400 ? kHumanBase : c.body == 200 ? 22000 : 110;
        EXPECT_EQ(choice.index, base + c.group * 5) << c.body << " " << c.action;
        EXPECT_EQ(choice.frame, c.shownFrame);
    }
    // A body below its layout's first body has no frames, never a negative index.
    action = 0;
    SelectMobileFrame(150, 3, 0, -1, &action, 0, false, choice, nullptr); // not listed: equipment
    EXPECT_EQ(choice.index, -1);
    // The low three bits of 0x82 are direction 2, which is stored direction 1 mirrored; group 22
    // makes the index 35000 + 110 + 1 = 35111.
    SelectCorpseFrame(400, 0x82, choice);
    EXPECT_EQ(choice.index, kHumanBase + 22 * 5 + 1);
    EXPECT_EQ(choice.frame, 5);
    EXPECT_TRUE(choice.mirrored);
}

// The demo shard's "dance": the ogre's action 17, five frames, three times over and then back. A
// repeat plays the group after the last (17, 18, 19), and the demo set has a frame for each step.
TEST_F(MobileFramesTest, TheDemoOgresDanceHasAFrameAtEveryStep)
{
    LookAt(100, 100, 0, 320, 240);
    auto* ogre = new Mobile(0x20, fixtures::kDemoMonsterBody, 0);
    ogre->m_direction = 2;
    ogre->PlaceAt(PackXY(100, 100), 0);
    ogre->PlayServerAction(17, 5, 1, 3, false, true);
    int32_t steps = 0;
    for (; steps < 64 && ogre->m_actionPlaying; ++steps) {
        // Each frame change places the ogre again, with the rectangle of the frame it now shows.
        EXPECT_GT(ogre->m_screenRect.right, ogre->m_screenRect.left)
            << "repeat " << ogre->m_actionRepeatIndex << " frame " << ogre->m_actionFrame;
        StepMobileAnimation(ogre);
    }
    // Three runs of five frames are 15 steps and the way back adds 4, so the action ends with step
    // 19.
    EXPECT_EQ(steps, 3 * 5 + 4);
    ClearAnimatingMobiles();
}

TEST_F(MobileFramesTest, TablesOfMountsEquipmentAndNotoriety)
{
    int32_t id = 423;
    EXPECT_TRUE(RemapEquipAnimForBody(401, &id));
    EXPECT_EQ(id, 842);
    id = 423;
    EXPECT_FALSE(RemapEquipAnimForBody(400, &id));
    EXPECT_EQ(FindSpecialMount(16020)->body, 243);
    EXPECT_EQ(FindSpecialMount(16034), nullptr);
    // The out parameters come in the order right, left, top, bottom; passing left first would
    // still compile and swap the two.
    int32_t r, l, t, b;
    GetMountRect(12345, 100, 100, &r, &l, &t, &b); // row 0 for a graphic not in the table
    EXPECT_EQ(l, 100 - 80);
    EXPECT_EQ(b - t, 195);
    EXPECT_EQ(TranslatedMountGraphic(219), 16037);
    EXPECT_EQ(TranslatedMountGraphic(1), 16031);
    EXPECT_EQ(GetLayerOrder(3, false)[1], 20);
    EXPECT_EQ(GetLayerOrder(7, true)[1], 13);
    EXPECT_EQ(GetNotorietyHue(8), 0);
    EXPECT_EQ(GetNotorietyHue(5), 0x90);
}

TEST_F(MobileFramesTest, RiderWithLayersDrawsItsPartsInTheirHues)
{
    std::string hues = fixtures::MakeHuesMul(
        {fixtures::GradientHue(1, 0x7C00, "Red"), fixtures::GradientHue(2, 0x03E0, "Green")});
    LoadHuesFromBytes({reinterpret_cast<const uint8_t*>(hues.data()), hues.size()});
    LookAt(50, 50, 0, 320, 300);
    Mobile* rider = Human(0x30, 50, 50, 2);
    Hold(rider, 25, fixtures::kDemoMountItem, 0x40000200);
    Item* tunic = Hold(rider, 5, fixtures::kDemoTunicItem, 0x40000201);
    tunic->m_hue = 2;  // row 1: red
    tunic->SetGraphic(fixtures::kDemoTunicItem);
    // The rider was first placed bare. Taking it out and placing it again makes its rectangle
    // cover the mount and the tunic, so that the repaint reaches them.
    rider->RemoveFromCellGrid();
    rider->PlaceInCellGrid();
    InvalidateWholeView();
    RepaintDirtyRects();

    const uint16_t* red = GetHueColors(1);
    int32_t hued = 0, greyTunic = 0, brown = 0, skin = 0;
    const uint16_t kBrown = 16 << 10 | 10 << 5 | 5, kSkin = 28 << 10 | 21 << 5 | 16;
    for (int32_t y = 0; y < 480; ++y)
        for (int32_t x = 0; x < 640; ++x) {
            uint16_t p = ViewPixel(x, y);
            // Hueing replaces grey level i by entry i of the hue's row. Grey of level 12 is 12 <<
            // 10 | 12 << 5 | 12 = 12684 and must come out as red[12], so no such grey may be left
            // in the view.
            for (int32_t i = 12; i <= 22; ++i) {
                hued += p == red[i] && p != 0;
                greyTunic += p == (i << 10 | i << 5 | i);
            }
            brown += p == kBrown;
            skin += p == kSkin;
        }
    EXPECT_GT(hued, 100) << "the tunic's grey pixels take the item's hue";
    EXPECT_EQ(greyTunic, 0);
    EXPECT_GT(brown, 200) << "the mount is drawn";
    EXPECT_GT(skin, 20) << "the rider's head";
}

TEST_F(MobileFramesTest, AnEffectFixedOnAMobileWidensItsRectangleAndIsDrawnOverIt)
{
    LookAt(50, 50, 0, 320, 300);
    Mobile* m = Human(0x60, 50, 50, 3);
    // A copy, since the effect changes m_screenRect in place; the reference r further down follows
    // those changes.
    const WorldRect plain = m->m_screenRect;
    // An effect widens an axis where its art is larger than the mobile. These two checks make sure
    // the 60 x 130 tree is larger in height alone, so that one margin is above zero and the other
    // is 0.
    ASSERT_LT(plain.bottom - plain.top, 130) << "the tree art must be the taller";
    ASSERT_GT(plain.right - plain.left, 60) << "and the narrower";
    auto render = [] {
        InvalidateWholeView();
        RepaintDirtyRects();
        std::vector<uint16_t> pixels;
        for (int32_t y = 0; y < 480; ++y)
            for (int32_t x = 0; x < 640; ++x)
                pixels.push_back(ViewPixel(x, y));
        return pixels;
    };
    const std::vector<uint16_t> without = render();

    EffectSpec spec;
    spec.type = 3;
    spec.sourceSerial = 0x60;
    spec.graphic = fixtures::kSceneTree; // 60 x 130
    spec.duration = 100;
    ASSERT_NE(CreateGraphicEffect(spec), nullptr);
    const WorldRect& r = m->m_screenRect;
    // Half of the excess height goes above and half below: a rectangle 100 high would get (130 -
    // 100) / 2 = 15 at either end. Integer division drops an odd pixel.
    const int32_t half = (130 - (plain.bottom - plain.top)) / 2;
    EXPECT_EQ(m->m_effectMarginY, half);
    EXPECT_EQ(m->m_effectMarginX, 0);
    EXPECT_EQ(r.top, plain.top - half);
    EXPECT_EQ(r.bottom, plain.bottom + half);
    EXPECT_EQ(r.left, plain.left);
    EXPECT_EQ(r.right, plain.right);

    // The art is centred on the widened rectangle: it shows above and below the plain one, and
    // only within the effect's 60 columns.
    const std::vector<uint16_t> with = render();
    const int32_t cx = (r.left + r.right) / 2 - ViewOffset.x;
    int32_t above = 0, outside = 0;
    for (int32_t y = 0; y < 480; ++y)
        for (int32_t x = 0; x < 640; ++x) {
            if (with[static_cast<size_t>(y * 640 + x)] == without[static_cast<size_t>(y * 640 + x)])
                continue;
            above += y < plain.top - ViewOffset.y;
            // The 60 columns are 30 to either side of the centre; taking both ends in allows 61,
            // which leaves room for a centre rounded down.
            outside += x < cx - 30 || x > cx + 30;
        }
    EXPECT_GT(above, 100);
    EXPECT_EQ(outside, 0);

    // The effect's end gives the mobile its own rectangle back.
    DeleteAllEffects();
    EXPECT_EQ(m->m_screenRect.top, plain.top);
    EXPECT_EQ(m->m_effectMarginY, 0);
}

// The frame sizes a rectangle is made of are kept from one placement to the next: animation files
// written anew and opened again, or an entry patched, give the rectangle of the frames now there.
TEST_F(MobileFramesTest, RectanglesFollowTheAnimationDataWhenItChanges)
{
    LookAt(50, 50, 0, 320, 300);
    Mobile* m = Human(0x70, 50, 50, 3);
    Hold(m, 5, fixtures::kDemoTunicItem, 0x40000170);
    // Placing is what makes the rectangle again, so a change in the files shows up in m_screenRect
    // after this removal and placement.
    auto place = [m] {
        m->RemoveFromCellGrid();
        m->PlaceInCellGrid();
        const WorldRect& r = m->m_screenRect;
        return std::vector<int32_t>{r.left, r.top, r.right, r.bottom};
    };
    const std::vector<int32_t> demo = place();

    // The body's and the tunic's entries as the human shows them now, their frames made larger.
    std::map<int32_t, std::string> entries = fixtures::DemoAnimationEntries();
    // Two sets: larger is the whole animation data with two entries replaced, for writing the
    // files anew, while changed has those two alone, for patching into the demo files.
    std::map<int32_t, std::string> larger = entries;
    std::map<int32_t, std::string> changed;
    for (int32_t id : {static_cast<int32_t>(m->m_graphic), fixtures::kDemoTunicAnim}) {
        AnimFrameChoice choice;
        int32_t action = m->m_action;
        // The mobile's own direction, walk frame and action lead to the entry it shows at this
        // moment; enlarging another one would leave the rectangle as it was.
        SelectMobileFrame(id, m->m_direction, m->m_walkFrame, -1, &action, 0, false, choice, m);
        ASSERT_TRUE(entries.count(choice.index)) << id;
        const uint16_t width = id == fixtures::kDemoTunicAnim ? 200 : 40, height = 150;
        fixtures::AnimEntryDef entry;
        entry.palette[1] = 0x7FFF;
        // Frames run from 0 up to and including the shown one, so a choice of frame 2 needs three.
        // Their pixels are all palette index 1.
        for (int32_t f = 0; f <= choice.frame; ++f)
            entry.frames.emplace_back(fixtures::AnimFrameDef{10, 5, width, height, std::vector<uint8_t>(width * height, 1)});
        larger[choice.index] = changed[choice.index] = fixtures::EncodeAnimEntry(entry);
    }
    // A failed ASSERT_TRUE leaves this lambda and not the test, so the comparisons after it still
    // run.
    auto reopen = [this](const std::map<int32_t, std::string>& written) {
        fixtures::WriteAnimFiles(m_folder.Path(), written);
        ASSERT_TRUE(ReopenMulFile(kMulAnimIdx));
        ASSERT_TRUE(ReopenMulFile(kMulAnim));
    };
    reopen(larger);
    const std::vector<int32_t> grown = place();
    EXPECT_NE(grown, demo);
    EXPECT_GT(grown[2] - grown[0], demo[2] - demo[0]) << "the tunic's frame is the widest";
    // Back to the demo files first: the patches below must then account for the larger rectangle
    // by themselves.
    reopen(entries);
    EXPECT_EQ(place(), demo);
    for (const auto& [index, bytes] : changed)
        ASSERT_TRUE(PatchMulEntry(kMulAnimIdx, kMulAnim, index, 0, bytes.data(), static_cast<int32_t>(bytes.size())));
    EXPECT_EQ(place(), grown);
    m->Release();
}

// Only layers 1 to 24, bar 21, add their frames to the rectangle, whether the layer holds an item
// or a record still waiting, and a mobile holding both kinds takes the rectangle it has once all
// are items. The tunic's frame is made wider than the body's so that its part shows.
TEST_F(MobileFramesTest, EachWornLayerWidensTheRectangleAsAnItemOrARecord)
{
    LookAt(50, 50, 0, 320, 300);
    // The probe tells which entry a tunic uses in this pose. Its direction and stance match those
    // of the mobiles made later, which keeps the enlarged entry the one they show.
    Mobile* probe = Human(0x80, 50, 50, 3);
    std::map<int32_t, std::string> entries = fixtures::DemoAnimationEntries();
    AnimFrameChoice choice;
    int32_t action = probe->m_action;
    SelectMobileFrame(fixtures::kDemoTunicAnim, probe->m_direction, probe->m_walkFrame, -1, &action, 0, false, choice,
                      probe);
    probe->Release();
    fixtures::AnimEntryDef wide;
    wide.palette[1] = 0x7FFF;
    for (int32_t f = 0; f <= choice.frame; ++f)
        wide.frames.emplace_back(fixtures::AnimFrameDef{10, 5, 200, 40, std::vector<uint8_t>(200 * 40, 1)});
    entries[choice.index] = fixtures::EncodeAnimEntry(wide);
    fixtures::WriteAnimFiles(m_folder.Path(), entries);
    ASSERT_TRUE(ReopenMulFile(kMulAnimIdx));
    ASSERT_TRUE(ReopenMulFile(kMulAnim));

    auto width = [](const Mobile* m) { return m->m_screenRect.right - m->m_screenRect.left; };
    uint32_t serial = 0x40000800;
    Mobile* bare = Human(0x81, 50, 50, 3);
    const int32_t bareWidth = width(bare);
    bare->Release();
    struct Case {
        int32_t layer;
        bool widens;
    };
    for (const Case c : {Case{3, true}, Case{5, true}, Case{24, true}, Case{0, false}, Case{21, false}, Case{26, false}})
        for (const bool asRecord : {false, true}) {
            Mobile* m = Human(0x82, 50, 50, 3);
            // Off the grid while it is dressed, so that the one PlaceInCellGrid below makes the
            // rectangle with the layer in place, for item and record alike.
            m->RemoveFromCellGrid();
            if (asRecord)
                ASSERT_TRUE(m->KeepWornRecord(serial++, fixtures::kDemoTunicItem, 0, static_cast<uint8_t>(c.layer)));
            else
                Hold(m, c.layer, fixtures::kDemoTunicItem, serial++);
            m->PlaceInCellGrid();
            EXPECT_EQ(width(m) > bareWidth, c.widens) << "layer " << c.layer << (asRecord ? " as a record" : " as an item");
            m->Release();
        }

    // A record on one layer next to an item on another, the record's layer the later.
    Mobile* mixed = Human(0x83, 50, 50, 3);
    mixed->RemoveFromCellGrid();
    Hold(mixed, 6, fixtures::kDemoHatItem, serial++);
    ASSERT_TRUE(mixed->KeepWornRecord(serial++, fixtures::kDemoTunicItem, 0, 23));
    mixed->PlaceInCellGrid();
    const WorldRect fromRecord = mixed->m_screenRect;
    EXPECT_GT(width(mixed), bareWidth);
    mixed->RemoveFromCellGrid();
    // MakeWornItems turns the waiting record into an item; the rectangle must not move by a pixel
    // on any side.
    mixed->MakeWornItems();
    mixed->PlaceInCellGrid();
    EXPECT_TRUE(mixed->m_screenRect.left == fromRecord.left && mixed->m_screenRect.right == fromRecord.right &&
                mixed->m_screenRect.top == fromRecord.top && mixed->m_screenRect.bottom == fromRecord.bottom);
    mixed->Release();
}

TEST_F(MobileFramesTest, PickingHitsFramesNotRectangles)
{
    LookAt(50, 50, 0, 320, 300);
    Mobile* m = Human(0x40, 50, 50, 3); // stored direction 0, not mirrored
    int32_t x, y;
    m->GetAnchor(x, y);
    // The head: frame pixel (16, 10) of a 36 x 66 frame with centre (18, -2).
    int32_t hx = x + 16 - 18 - 1 - ViewOffset.x, hy = y + 10 + 2 - 66 - 1 - ViewOffset.y;
    // With centre (18, -2) and height 66, frame pixel (fx, fy) lies at x + fx - 19, y + fy - 65:
    // the head pixel (16, 10) is at x - 3, y - 55.
    EXPECT_EQ(PickObjectAt(hx, hy, true), m);
    // By the same sum, x - 15 and y - 62 is frame pixel (4, 3): inside the 36 x 66 frame, yet
    // nothing is picked there.
    EXPECT_EQ(PickObjectAt(x - 15 - ViewOffset.x, y - 62 - ViewOffset.y, true), nullptr) << "a transparent corner";
    CreatePlayerObject(0x1)->PlaceAt(PackXY(40, 40), 0); // statics are culled without a player
    auto* corpse = new Corpse(0x40000300, 0x2006);
    // A corpse carries the body it shows in m_amount, which must be set before PlaceAt makes the
    // rectangle read below.
    corpse->m_amount = fixtures::kDemoHumanBody;
    corpse->m_direction = 3;
    corpse->PlaceAt(PackXY(53, 53), 0);
    EXPECT_EQ(PickObjectAt(corpse->m_screenRect.left + 10 - ViewOffset.x, corpse->m_groundLine - 5 - ViewOffset.y, true),
              corpse);
}

TEST_F(MobileFramesTest, SeatedHumansSitOnlyOnSeatsWithinOneAltitude)
{
    LookAt(50, 50, 0, 320, 300);
    PlaceStatic(fixtures::kDemoChair, 50, 50, 3);
    Mobile* m = Human(0x50, 50, 50, 1);
    EXPECT_FALSE(m->HitTestSeated(0, 0)) << "z 3 apart: standing";
    m->Release();
    PlaceStatic(fixtures::kDemoChair, 51, 51, 1);
    Mobile* sitter = Human(0x51, 51, 51, 1);
    WorldRect r = sitter->m_screenRect;
    // HitTestSeated takes the world pixels of m_screenRect, so ViewOffset is not subtracted here
    // as it is for PickObjectAt below.
    int32_t hits = 0;
    for (int32_t y = r.top; y < r.bottom; ++y)
        for (int32_t x = r.left; x < r.right; ++x)
            hits += sitter->HitTestSeated(x, y) != 0;
    EXPECT_GT(hits, 100);
    EXPECT_EQ(PickObjectAt(r.left - ViewOffset.x, r.top - ViewOffset.y, true), nullptr);
    Hold(sitter, 25, fixtures::kDemoMountItem, 0x40000400);
    EXPECT_EQ(sitter->HitTestSeated(r.left + 40, r.top + 60), 0) << "a mounted human is drawn standing";
}

} // namespace
