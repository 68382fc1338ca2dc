// The equipment layer order the paperdoll and the world's mobiles share: the order built from the
// worn items, the move of one layer after another, and the layers other items cover.
#include "core/Session.h"
#include "world/Mobile.h"
#include "world/Tiledata.h"
#include "world/WorldLists.h"
#include "WorldTestSupport.h"

#include <array>
#include <initializer_list>
#include <utility>

namespace {

// A worn item of the test is graphic kAnimBase + its animation id, except the two graphics the
// rules name by graphic.
constexpr int32_t kAnimBase = 0x3000;
// Its tile entry has animation 0, so the rule for these pants can be met by the graphic only.
constexpr int32_t kPlatePants = 5137;
// Has animation 500, the same as the plain robe Anim(500), so a test that tells the two apart
// shows that the graphic decides.
constexpr int32_t kHoodedRobe = 8270;
// SetUp makes a tile for each of these; an animation used in a case has to be listed here too, or
// its graphic has no entry.
constexpr int32_t kAnims[] = {400, 425, 455, 456, 491, 500, 528, 538, 553, 568, 921};

using Worn = std::initializer_list<std::pair<int32_t, int32_t>>; // layer, graphic
// The sums run from 0x3000 + 400 = 12688 to 0x3000 + 921 = 13209, clear of the two graphics above.
constexpr int32_t Anim(int32_t anim) { return kAnimBase + anim; }

class LayerOrderTest : public testing::Test {
protected:
    void SetUp() override
    {
        std::vector<fixtures::ItemTileDef> tiles;
        // These tiles all carry layer 5, whatever slot a case puts them in: the slot passed to
        // Wear decides where an item is worn.
        for (int32_t anim : kAnims)
            tiles.push_back({Anim(anim), 0x400000, 1, 5, 0, static_cast<uint16_t>(anim), 0, 0, 1, "worn"});
        tiles.push_back({kPlatePants, 0x400000, 1, 4, 0, 0, 0, 0, 1, "plate legs"});
        tiles.push_back({kHoodedRobe, 0x400000, 1, 22, 0, 500, 0, 0, 1, "hooded robe"});
        m_dir.WriteFile("tiledata.mul", fixtures::MakeTiledata({}, tiles));
        // The directory has to be set, with the tiledata already in it, before the world model
        // starts.
        SetDataDirectory(m_dir.Path().string());
        WorldModelStartup();
    }
    void TearDown() override
    {
        // A case may have set the flags, which are global, so they are cleared for later tests.
        SetFeatureFlags(0);
        WorldModelShutdown();
        SetDataDirectory({});
    }
    // The layer slots of a mobile wearing the items.
    std::array<Item*, kMobileLayers> Wear(Worn worn)
    {
        // Slots not named stay null, which stands for nothing worn. The serial counts on over all
        // calls in a test, so items of different cases do not share one.
        std::array<Item*, kMobileLayers> layers{};
        for (auto [layer, graphic] : worn)
            layers[static_cast<size_t>(layer)] = CreateItem(m_serial++, graphic, 0);
        return layers;
    }
    static std::vector<int32_t> Order(const LayerDrawOrder& order) { return {order.begin(), order.end()}; }

    fixtures::TempDir m_dir;
    uint32_t m_serial = 0x40000001;
};

// Holds each layer from 1 to 25 once. A later layer lies over an earlier one.
const std::vector<int32_t> kDefault = {20, 5, 4, 3, 24, 19, 13, 17, 8, 9, 14, 15, 7,
                                       23, 22, 12, 10, 11, 16, 18, 6, 1, 2, 21, 25};
// The default order with the arms, 19, moved from before the torso, 13, to directly after 15.
const std::vector<int32_t> kArms = {20, 5, 4, 3, 24, 13, 17, 8, 9, 14, 15, 19, 7,
                                    23, 22, 12, 10, 11, 16, 18, 6, 1, 2, 21, 25};
// The arms order with the torso, 13, moved up to directly after 20.
const std::vector<int32_t> kTorsoFirst = {20, 13, 5, 4, 3, 24, 17, 8, 9, 14, 15, 19, 7,
                                          23, 22, 12, 10, 11, 16, 18, 6, 1, 2, 21, 25};

// Builds the expected order without using MoveLayerAfter. Both layers must be in the list. The
// place of b is looked up after the erase, because erasing shifts the entries and invalidates
// iterators: With(kDefault, 17, 12) ends up with 22, 12, 17, 10.
std::vector<int32_t> With(std::vector<int32_t> order, int32_t a, int32_t b)
{
    auto ia = std::find(order.begin(), order.end(), a);
    int32_t moved = *ia;
    order.erase(ia);
    order.insert(std::find(order.begin(), order.end(), b) + 1, moved);
    return order;
}

TEST_F(LayerOrderTest, OrderFollowsTheWornItems)
{
    std::vector<int32_t> longPants = kDefault;
    std::swap(longPants[2], longPants[3]); // 4 and 3 exchanged: the pants over the shoes
    struct Case {
        const char* what;
        Worn worn;
        uint32_t features;
        std::vector<int32_t> expected;
    };
    // Several rules need more than one condition, so each half is also tested alone: torso 921
    // counts only with feature 0x20, and the necklace moves only when the helm is worn as well.
    const Case cases[] = {
        {"nothing worn", {}, 0, kDefault},
        {"an ordinary shirt", {{5, Anim(400)}}, 0, kDefault},
        {"arms of 528", {{19, Anim(528)}}, 0, kArms},
        {"torso 538", {{13, Anim(538)}}, 0, kArms},
        {"torso 921 on an older server", {{13, Anim(921)}}, 0, kDefault},
        {"torso 921 overrides the arms", {{19, Anim(528)}, {13, Anim(921)}}, 0x20, kTorsoFirst},
        {"long pants", {{4, Anim(491)}}, 0, longPants},
        {"a sash of 568 after the cloak", {{17, Anim(568)}}, 0, With(kDefault, 17, 12)},
        {"a necklace under a helm", {{6, Anim(425)}, {10, Anim(456)}}, 0, With(kDefault, 10, 6)},
        {"a helm alone", {{6, Anim(425)}}, 0, kDefault},
        {"a necklace alone", {{10, Anim(456)}}, 0, kDefault},
    };
    for (const Case& c : cases) {
        // The order depends on the feature flags, so they are set before it is built.
        SetFeatureFlags(c.features);
        auto layers = Wear(c.worn);
        LayerDrawOrder order{};
        // Starts from zeros and not from the default order, so an entry that BuildLayerOrder
        // failed to write would show up as 0.
        order.fill(0);
        BuildLayerOrder(order, layers.data());
        EXPECT_EQ(Order(order), c.expected) << c.what;
    }
}

TEST_F(LayerOrderTest, MoveLayerAfterKeepsTheOthersInOrder)
{
    struct Case {
        int32_t a, b;
        std::vector<int32_t> expected;
    };
    // Layers 26 and 0 are not in the order. A missing layer, or one moved after itself, must leave
    // the order as it was, without losing or doubling an entry.
    const Case cases[] = {
        {10, 6, With(kDefault, 10, 6)},  // forwards
        {21, 20, With(kDefault, 21, 20)}, // backwards over the whole order
        {20, 25, With(kDefault, 20, 25)}, // to the very end
        {26, 6, kDefault},               // a missing
        {10, 0, kDefault},               // b missing
        {10, 10, kDefault},
    };
    for (const Case& c : cases) {
        // A fresh copy for each case, so the moves do not add up.
        LayerDrawOrder order = DefaultLayerOrder();
        MoveLayerAfter(order, c.a, c.b);
        EXPECT_EQ(Order(order), c.expected) << c.a << " after " << c.b;
    }
}

TEST_F(LayerOrderTest, HiddenLayersAsTheCoveringItemsDecide)
{
    struct Case {
        const char* what;
        int32_t layer;
        Worn worn;
        bool hidden;
    };
    // Most hidden cases have a visible counterpart that differs in one item. Long pants and the
    // kilt of 455 are checked from both sides: the kilt does not hide the pants, the pants hide
    // the kilt. The last case asks about a layer with nothing worn, which is not hidden.
    const Case cases[] = {
        {"shoes under plate legs", 3, {{3, Anim(400)}, {4, kPlatePants}}, true},
        {"shoes under leg armour", 3, {{3, Anim(400)}, {24, Anim(400)}}, true},
        {"shoes under ordinary pants", 3, {{3, Anim(400)}, {4, Anim(400)}}, false},
        {"pants under leg armour", 4, {{4, Anim(400)}, {24, Anim(400)}}, true},
        {"long pants under a skirt", 4, {{4, Anim(491)}, {23, Anim(400)}}, true},
        {"long pants under a kilt of 455", 4, {{4, Anim(491)}, {23, Anim(455)}}, false},
        {"long pants under a robe", 4, {{4, Anim(491)}, {22, Anim(500)}}, true},
        {"long pants under a robe of 553", 4, {{4, Anim(491)}, {22, Anim(553)}}, false},
        {"short pants under a robe", 4, {{4, Anim(400)}, {22, Anim(500)}}, false},
        {"hair under a hooded robe", 11, {{11, Anim(400)}, {22, kHoodedRobe}}, true},
        {"hair under a plain robe", 11, {{11, Anim(400)}, {22, Anim(500)}}, false},
        {"shirt under a robe", 13, {{13, Anim(400)}, {22, Anim(500)}}, true},
        {"shirt without a robe", 13, {{13, Anim(400)}}, false},
        {"arms under a robe", 19, {{19, Anim(400)}, {22, Anim(500)}}, true},
        {"sash of 568 under a robe", 17, {{17, Anim(568)}, {22, Anim(500)}}, true},
        {"other sash under a robe", 17, {{17, Anim(400)}, {22, Anim(500)}}, false},
        {"kilt of 455 over long pants", 23, {{23, Anim(455)}, {4, Anim(491)}}, true},
        {"kilt of 455 over short pants", 23, {{23, Anim(455)}, {4, Anim(400)}}, false},
        {"any other layer under a robe", 5, {{5, Anim(400)}, {22, Anim(500)}}, false},
        {"an empty mobile", 13, {}, false},
    };
    for (const Case& c : cases) {
        auto layers = Wear(c.worn);
        EXPECT_EQ(IsLayerHidden(c.layer, layers.data()), c.hidden) << c.what;
    }
}

} // namespace
