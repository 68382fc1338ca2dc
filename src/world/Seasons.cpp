// Season substitution of land and static graphics.
#include "world/BodyTables.h"

#include <array>
#include <initializer_list>
#include <utility>

// Swaps land and static graphics for their seasonal look through lookup tables, one for each
// season and kind that has substitutions. Both translate functions read CurrentSeason on every
// call, so a new season shows at the next lookup, while graphics already handed out stay as they
// were until asked for again. Land changes in season 3 only, statics in seasons 0, 2 and 4; season
// 1, the starting value, leaves both alone. Each table is built at its first use and then kept.
int32_t CurrentSeason = 1;

namespace {

using Range = std::pair<int32_t, int32_t>; // inclusive graphic range

// The lists do not own their elements, which live only until the BuildTable call that receives
// them ends, so a rule must not be stored.
struct Substitution {
    std::initializer_list<Range> from;
    int32_t to;
};

// A 16384-entry table, identity except where a rule maps a graphic.
using GraphicTable = std::array<uint16_t, 16384>;

// Rules run in order, so a graphic named twice takes the later target. Targets are written as
// given and not looked up again. Range ends are inclusive and must lie within 0..16383, because
// the index is not checked.
GraphicTable BuildTable(std::initializer_list<Substitution> rules)
{
    GraphicTable table{};
    for (int32_t i = 0; i < 16384; ++i)
        table[static_cast<size_t>(i)] = static_cast<uint16_t>(i);
    for (const Substitution& rule : rules)
        for (const Range& range : rule.from)
            for (int32_t g = range.first; g <= range.second; ++g)
                table[static_cast<size_t>(g)] = static_cast<uint16_t>(rule.to);
    return table;
}

const GraphicTable& LandWinter()
{
    static const GraphicTable table = [] {
        GraphicTable t = BuildTable({
            {{{196, 196}, {248, 248}, {1521, 1521}, {1529, 1529}}, 282},
            {{{197, 197}, {249, 249}, {1522, 1522}, {1530, 1530}, {1533, 1533}, {1536, 1536}}, 283},
            {{{198, 198}, {250, 250}, {1523, 1523}, {1531, 1531}, {1534, 1534}, {1537, 1537}, {1539, 1539}}, 284},
            {{{199, 199}, {251, 251}, {1524, 1524}, {1532, 1532}, {1535, 1535}, {1538, 1538}, {1540, 1540}}, 285},
            {{{206, 206}}, 1472},
        });
        // A rule sends all its graphics to one target, so this run, which keeps its spacing, is
        // filled in by hand: 804 becomes 913, 806 becomes 915 and 809 becomes 918.
        for (int32_t g = 804; g <= 809; ++g)
            t[static_cast<size_t>(g)] = static_cast<uint16_t>(913 + (g - 804));
        return t;
    }();
    return table;
}

const GraphicTable& StaticSeason0()
{
    static const GraphicTable table = BuildTable({
        {{{3239, 3239}}, 3204},
        {{{3244, 3244}}, 3142},
        {{{3245, 3245}}, 3144},
        {{{3246, 3246}, {3253, 3253}}, 3146},
        {{{3247, 3247}}, 3150},
        {{{3248, 3248}}, 3149},
        {{{3254, 3254}, {3341, 3341}, {3348, 3348}}, 3371},
        {{{3340, 3340}}, 3369},
        {{{3342, 3342}}, 3262},
        {{{3343, 3343}}, 3263},
        {{{3344, 3344}}, 3264},
        {{{3345, 3345}}, 3207},
        {{{3346, 3346}}, 3128},
        {{{3347, 3347}}, 3375},
    });
    return table;
}

const GraphicTable& StaticSeason2()
{
    static const GraphicTable table = BuildTable({
        {{{3204, 3204}, {3248, 3248}}, 6946},
        {{{3211, 3214}}, 3270},
        {{{3230, 3230}, {3305, 3305}}, 3391},
        {{{3239, 3239}}, 3144},
        {{{3244, 3244}}, 6943},
        {{{3245, 3245}}, 6944},
        {{{3246, 3246}}, 6945},
        {{{3247, 3247}}, 3341},
        {{{3253, 3253}}, 3344},
        {{{3254, 3254}}, 3371},
        {{{3271, 3271}}, 3150},
        {{{3278, 3278}}, 3279},
        {{{3281, 3281}}, 3282},
        {{{3284, 3284}}, 3285},
        {{{3291, 3291}}, 3292},
        {{{3294, 3294}}, 3295},
        {{{3297, 3297}}, 3298},
        {{{3300, 3300}}, 3301},
        {{{3303, 3303}}, 3304},
        {{{3306, 3306}}, 3392},
        {{{3477, 3477}}, 3479},
        {{{3481, 3481}}, 3483},
    });
    return table;
}

const GraphicTable& StaticSeason4()
{
    // Many graphics share a target here (3127 and 3128 both give 7086), so a translated graphic
    // cannot be turned back into its source.
    static const GraphicTable table = BuildTable({
        {{{3127, 3128}, {3143, 3143}, {3146, 3147}, {3149, 3149}, {3212, 3213}, {3219, 3220}, {3224, 3224},
          {3231, 3236}, {3248, 3252}, {3255, 3255}, {3269, 3269}, {3340, 3342}, {3344, 3344}, {3346, 3347},
          {3352, 3353}, {3373, 3373}, {3375, 3375}},
         7086},
        {{{3141, 3141}, {3144, 3144}, {3150, 3150}, {3205, 3205}, {3239, 3239}, {3246, 3247}, {3253, 3253},
          {3349, 3349}, {3369, 3369}},
         7068},
        {{{3142, 3142}, {3145, 3145}, {3254, 3254}}, 7069},
        {{{3148, 3148}}, 6934},
        {{{3204, 3204}, {3211, 3211}}, 7044},
        {{{3214, 3214}, {3225, 3225}, {3244, 3244}, {3257, 3262}, {3350, 3350}}, 7053},
        {{{3230, 3230}}, 4482},
        {{{3245, 3245}}, 6881},
        {{{3256, 3256}}, 7402},
        {{{3271, 3271}}, 6925},
        {{{3305, 3305}}, 3799},
        {{{3306, 3306}}, 3391},
        {{{3343, 3343}}, 6940},
        {{{3345, 3345}, {3348, 3348}, {3351, 3351}}, 4651},
        {{{3371, 3371}}, 6933},
        {{{7038, 7038}}, 7732},
    });
    return table;
}

} // namespace

int32_t SeasonTranslate(int32_t landGraphic)
{
    // The range test keeps the index inside the table; the season test means the winter table is
    // not built before season 3 needs it.
    if (landGraphic < 0 || landGraphic >= 16384 || CurrentSeason != 3)
        return landGraphic;
    return LandWinter()[static_cast<size_t>(landGraphic)];
}

int32_t SeasonTranslateStatic(int32_t graphic)
{
    // Graphics from 16384 up have no entry and keep their look in every season.
    if (graphic < 0 || graphic >= 16384)
        return graphic;
    switch (CurrentSeason) {
    case 0: return StaticSeason0()[static_cast<size_t>(graphic)];
    case 2: return StaticSeason2()[static_cast<size_t>(graphic)];
    case 4: return StaticSeason4()[static_cast<size_t>(graphic)];
    // Seasons 1 and 3 end here, so season 3 changes the land but not the statics.
    default: return graphic;
    }
}
