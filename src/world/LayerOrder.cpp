// The equipment layer order shared by the paperdoll and the mobiles drawn in the world: which
// worn layer is drawn over which, and which layers another worn item covers. Everything works on
// fixed arrays so that drawing a crowd allocates nothing.
#include "world/Mobile.h"

#include "core/Config.h"
#include "core/Session.h"
#include "world/Tiledata.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr LayerDrawOrder kDefaultOrder = {20, 5, 4, 3, 24, 19, 13, 17, 8, 9, 14, 15, 7,
                                          23, 22, 12, 10, 11, 16, 18, 6, 1, 2, 21, 25};
constexpr LayerDrawOrder kArmsOrder = {20, 5, 4, 3, 24, 13, 17, 8, 9, 14, 15, 19, 7,
                                       23, 22, 12, 10, 11, 16, 18, 6, 1, 2, 21, 25};
constexpr LayerDrawOrder kTorsoFirstOrder = {20, 13, 5, 4, 3, 24, 17, 8, 9, 14, 15, 19, 7,
                                             23, 22, 12, 10, 11, 16, 18, 6, 1, 2, 21, 25};

// The rules read only what each layer shows: from an array of items (the paperdoll's, with a
// dragged item on its layer) or from a mobile, whose layers may still be compact records.
struct ItemLooks {
    Item* const* items;
    WornLook operator()(int32_t layer) const
    {
        return LookOfItem(layer >= 0 && layer < kMobileLayers ? items[layer] : nullptr);
    }
};
struct MobileLooks {
    const Mobile& mobile;
    WornLook operator()(int32_t layer) const { return mobile.LookAt(layer); }
};

int32_t AnimOfLook(const WornLook& look) { return look.worn ? GetItemTiledata(look.graphic).animId : -1; }
template <typename Looks>
int32_t AnimOf(const Looks& looks, int32_t layer)
{
    return AnimOfLook(looks(layer));
}

// Pants of these animations are drawn after the shoes and may be covered by skirts and robes.
bool IsLongPants(int32_t anim) { return anim == 491 || anim == 506 || anim == 512; }

int32_t PositionOf(const LayerDrawOrder& order, int32_t layer)
{
    for (int32_t i = 0; i < kLayerOrderLength; ++i)
        if (order[i] == layer)
            return i;
    return -1;
}

// The newer forms of items (the character list's flag bit 5, or an edit server).
bool NewerItemForms() { return (GetFeatureFlags() & 0x20) != 0 || GetConfigSettings().editServerAddress != 0; }

} // namespace

const LayerDrawOrder& DefaultLayerOrder() { return kDefaultOrder; }

void MoveLayerAfter(LayerDrawOrder& order, int32_t a, int32_t b)
{
    int32_t i = PositionOf(order, a);
    if (i < 0)
        return;
    int32_t j = PositionOf(order, b);
    if (j < 0 || j == i)
        return;
    uint8_t moved = order[i];
    if (j < i) {
        std::memmove(&order[j + 2], &order[j + 1], static_cast<size_t>(i - j - 1));
        order[j + 1] = moved;
    } else {
        std::memmove(&order[i], &order[i + 1], static_cast<size_t>(j - i));
        order[j] = moved;
    }
}

namespace {

template <typename Looks>
void BuildOrder(LayerDrawOrder& order, const Looks& items)
{
    order = kDefaultOrder;
    if (items(19).worn && AnimOf(items, 19) == 528)
        order = kArmsOrder;
    if (items(13).worn) {
        int32_t anim = AnimOf(items, 13);
        if (anim == 538)
            order = kArmsOrder;
        else if (anim >= 921 && anim <= 925 && NewerItemForms())
            order = kTorsoFirstOrder;
    }
    if (items(4).worn && IsLongPants(AnimOf(items, 4))) {
        int32_t shoes = PositionOf(order, 3), pants = PositionOf(order, 4);
        if (shoes >= 0 && pants >= 0 && pants < shoes)
            std::swap(order[shoes], order[pants]);
    }
    if (items(17).worn && AnimOf(items, 17) == 568)
        MoveLayerAfter(order, 17, 12);
    int32_t helm = AnimOf(items, 6), necklace = AnimOf(items, 10);
    if ((helm == 425 || helm == 513) && (necklace == 456 || necklace == 471 || necklace == 472))
        MoveLayerAfter(order, 10, 6);
}

template <typename Looks>
bool LayerHidden(int32_t layer, const Looks& items)
{
    const WornLook robe = items(22);
    switch (layer) {
    case 3: {
        const WornLook pants = items(4);
        return (pants.worn && pants.graphic == 5137) || items(24).worn;
    }
    case 4: {
        if (items(24).worn)
            return true;
        if (!IsLongPants(AnimOf(items, 4)))
            return false;
        const WornLook skirt = items(23);
        if (skirt.worn) {
            int32_t anim = AnimOfLook(skirt);
            if (anim != 455 && anim != 484)
                return true;
        }
        return robe.worn && AnimOfLook(robe) != 553;
    }
    case 11:
        return robe.worn && (robe.graphic == 8270 || robe.graphic == 8271 || (robe.graphic >= 9859 && robe.graphic <= 9862));
    case 13:
    case 19: return robe.worn;
    case 17: return robe.worn && AnimOf(items, 17) == 568;
    case 23: {
        int32_t anim = AnimOf(items, 23);
        return (anim == 455 || anim == 484) && IsLongPants(AnimOf(items, 4));
    }
    default: return false;
    }
}

} // namespace

void BuildLayerOrder(LayerDrawOrder& order, Item* const* items) { BuildOrder(order, ItemLooks{items}); }
void BuildLayerOrder(LayerDrawOrder& order, const Mobile& mobile) { BuildOrder(order, MobileLooks{mobile}); }
bool IsLayerHidden(int32_t layer, Item* const* items) { return LayerHidden(layer, ItemLooks{items}); }
bool IsLayerHidden(int32_t layer, const Mobile& mobile) { return LayerHidden(layer, MobileLooks{mobile}); }
