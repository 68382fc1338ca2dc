// The content of the spell and ability tables, written for this client: the names, reagents and
// words of power of the 105 spells, the rune letters of the first book, the 23 weapon-ability
// names, which weapon graphic offers which ability, and the weapons each ability lists.
#include "gumps/character/SpellContent.h"

const SpellContentRow kSpellContent[kSpellContentCount] = {
    {1, "Kindle Spark", "Emberdust", "Pyr Ash"},
    {2, "Mend Scratch", "Moonmoss\nAshroot", "Hal Rin"},
    {3, "Dullard's Fog", "Gloomcap\nMoonmoss", "Mur Dun"},
    {4, "Lantern Glow", "Emberdust\nSilverthorn", "Lor Ith"},
    {5, "Feather Fall", "Frostpetal\nMoonmoss", "Fal Wen"},
    {6, "Quick Hands", "Stormsalt\nAshroot", "Quel Kar"},
    {7, "Stone Skin", "Ashroot\nWyrmscale", "Gor Sal"},
    {8, "Chill Touch", "Frostpetal", "Esk Ul"},
    {9, "Lock Seal", "Silverthorn\nStormsalt", "Cor Vas"},
    {10, "Trap Sense", "Moonmoss\nSilverthorn", "Ith Nex"},
    {11, "Purge Venom", "Ashroot\nFrostpetal", "Sal Orr"},
    {12, "Brittle Bones", "Gloomcap\nWyrmscale", "Bel Dun Ul"},
    {13, "Gust", "Stormsalt", "Wen Fal"},
    {14, "Bright Ward", "Silverthorn\nEmberdust", "Lor Vas"},
    {15, "Ember Dart", "Emberdust\nAshroot", "Pyr Zeth"},
    {16, "Mind Tap", "Gloomcap\nMoonmoss", "Mur Ith Kar"},
    {17, "Binding Vines", "Ashroot\nMoonmoss\nGloomcap", "Rin Gor Vas"},
    {18, "Unseal", "Silverthorn", "Ul Cor"},
    {19, "Blink", "Stormsalt\nMoonmoss", "Xar Wen"},
    {20, "Snare Ward", "Silverthorn\nGloomcap", "Vas Rin"},
    {21, "Frost Needle", "Frostpetal\nStormsalt", "Esk Pyr"},
    {22, "Sap Vigor", "Gloomcap\nAshroot", "Dun Hal"},
    {23, "Ward Break", "Silverthorn\nStormsalt\nEmberdust", "Ul Vas Tor"},
    {24, "Oak Heart", "Ashroot\nWyrmscale", "Gor Hal Sal"},
    {25, "Healing Tide", "Moonmoss\nAshroot\nFrostpetal", "Hal Orr Rin"},
    {26, "Arc Bolt", "Stormsalt\nEmberdust", "Zeth Tor"},
    {27, "Mass Veil", "Gloomcap\nSilverthorn", "Yl Mur Vas"},
    {28, "Thunder Clap", "Stormsalt\nWyrmscale", "Tor Bel"},
    {29, "Sleep Mist", "Moonmoss\nGloomcap", "Nex Mur"},
    {30, "Hearth Recall", "Moonmoss\nSilverthorn\nAshroot", "Jun Hal Lor"},
    {31, "Shade Cloak", "Gloomcap\nFrostpetal", "Yl Dun"},
    {32, "Wither Field", "Gloomcap\nWyrmscale\nAshroot", "Dun Fal Gor"},
    {33, "Echo Shield", "Silverthorn\nStormsalt", "Vas Orr Vas"},
    {34, "Mirror Image", "Moonmoss\nSilverthorn", "Ith Ith Yl"},
    {35, "Mind Lash", "Gloomcap\nEmberdust", "Mur Pyr"},
    {36, "Still Hold", "Frostpetal\nGloomcap\nSilverthorn", "Ul Nex Gor"},
    {37, "Summon Hound", "Wyrmscale\nAshroot", "Kar Jun Bel"},
    {38, "Venom Cloud", "Gloomcap\nStormsalt", "Orr Mur Wen"},
    {39, "Stone Wall", "Ashroot\nWyrmscale\nStormsalt", "Gor Cor Gor"},
    {40, "Glyph of Calm", "Moonmoss\nSilverthorn", "Lor Nex Hal"},
    {41, "Seeing Eye", "Moonmoss\nSilverthorn\nFrostpetal", "Ith Lor Xar"},
    {42, "Fire Lance", "Emberdust\nWyrmscale", "Pyr Tor Zeth"},
    {43, "Vanish", "Gloomcap\nMoonmoss\nStormsalt", "Yl Ul Xar"},
    {44, "Mark Stone", "Ashroot\nSilverthorn\nMoonmoss", "Jun Cor Lor"},
    {45, "Mass Bind", "Gloomcap\nAshroot\nSilverthorn", "Rin Vas Gor Mur"},
    {46, "Chain Spark", "Stormsalt\nEmberdust\nSilverthorn", "Zeth Zeth Tor"},
    {47, "Pall of Night", "Gloomcap\nFrostpetal", "Dun Yl Mur"},
    {48, "Purging Light", "Emberdust\nMoonmoss\nSilverthorn", "Lor Sal Orr"},
    {49, "Storm Call", "Stormsalt\nWyrmscale\nEmberdust", "Tor Wen Zeth"},
    {50, "Gate Rune", "Moonmoss\nSilverthorn\nWyrmscale", "Jun Xar Cor"},
    {51, "Mass Cure", "Ashroot\nFrostpetal\nMoonmoss", "Sal Orr Hal Rin"},
    {52, "Ironbark", "Ashroot\nWyrmscale\nSilverthorn", "Gor Bel Cor"},
    {53, "Ember Storm", "Emberdust\nStormsalt\nWyrmscale", "Pyr Wen Tor"},
    {54, "Shape Shift", "Moonmoss\nWyrmscale\nGloomcap", "Quel Yl Kar"},
    {55, "Spirit Drain", "Gloomcap\nMoonmoss\nWyrmscale", "Dun Mur Esk"},
    {56, "Soul Sight", "Moonmoss\nFrostpetal\nSilverthorn", "Ith Orr Lor"},
    {57, "Quake", "Ashroot\nStormsalt\nWyrmscale", "Gor Tor Bel"},
    {58, "Raise Wisp", "Moonmoss\nEmberdust\nSilverthorn", "Kar Lor Wen"},
    {59, "Call Tempest", "Stormsalt\nFrostpetal\nWyrmscale", "Tor Esk Wen Zeth"},
    {60, "Void Rift", "Gloomcap\nStormsalt\nSilverthorn", "Xar Ul Dun"},
    {61, "Summon Golem", "Ashroot\nWyrmscale\nStormsalt", "Kar Gor Cor"},
    {62, "Star Fall", "Emberdust\nStormsalt\nMoonmoss", "Pyr Lor Fal"},
    {63, "Ward of Ages", "Silverthorn\nAshroot\nMoonmoss\nWyrmscale", "Vas Jun Orr Hal"},
    {64, "Last Word", "Gloomcap\nEmberdust\nWyrmscale", "Nex Zeth Ul"},
    {101, "Grave Whisper", "Crypt Ash\nRaven Quill", "Mor Vekh Ulan"},
    {102, "Bone Shroud", "Bone Meal\nBog Iron", "Ossa Threl"},
    {103, "Rot Curse", "Crypt Ash\nNightshade Oil", "Vekh Drom"},
    {104, "Dread Gaze", "Raven Quill\nNightshade Oil", "Sarn Ilth"},
    {105, "Blood Pact", "Bone Meal\nCrypt Ash", "Kruor Vash"},
    {106, "Ghoul Grip", "Bog Iron\nBone Meal", "Thrak Ossa"},
    {107, "Hollow Mask", "Raven Quill\nCrypt Ash\nNightshade Oil", "Nul Faeth Mor"},
    {108, "Ashen Veil", "Crypt Ash\nBone Meal", "Cin Velar"},
    {109, "Shade Hound", "Raven Quill\nBog Iron", "Umbra Kar Vekh"},
    {110, "Marrow Leech", "Bone Meal\nNightshade Oil", "Ossa Drain Vash"},
    {111, "Lichlight", "Crypt Ash\nBog Iron\nRaven Quill", "Ilth Mor Lux"},
    {112, "Pale Step", "Raven Quill", "Faeth Pel"},
    {113, "Wraith Form", "Crypt Ash\nNightshade Oil", "Umbra Nul Mor"},
    {114, "Withering Cry", "Bone Meal\nRaven Quill", "Sarn Drom Ulan"},
    {115, "Gravebind", "Bog Iron\nCrypt Ash", "Thrak Mor"},
    {116, "Ghost Lantern", "Nightshade Oil\nCrypt Ash", "Lux Faeth"},
    {117, "Reaping Tide", "Bone Meal\nBog Iron\nNightshade Oil\nRaven Quill", "Vash Ulan Drom Mor"},
    {201, "Oathlight", "", "Solan Vire"},
    {202, "Shield of Faith", "", "Aegis Vire Tam"},
    {203, "Purify", "", "Clara Solan"},
    {204, "Rally", "", "Tam Hestor"},
    {205, "Blessed Arms", "", "Vire Brann"},
    {206, "Lay on Hands", "", "Hestor Clara Vire"},
    {207, "Holy Charge", "", "Solan Brann Tam"},
    {208, "Dawn Ward", "", "Aegis Lumen"},
    {209, "Zeal", "", "Brann Hestor"},
    {210, "Judgement", "", "Lumen Vire Aegis"},
    {401, "Centered Mind", "", ""},
    {402, "Swift Blade", "", ""},
    {403, "Iron Will", "", ""},
    {404, "Patient Strike", "", ""},
    {405, "Falling Leaf", "", ""},
    {406, "Warrior's Calm", "", ""},
    {501, "Smoke Step", "", ""},
    {502, "Silent Blade", "", ""},
    {503, "Shadow Jump", "", ""},
    {504, "Mirror Feint", "", ""},
    {505, "Quiet Death", "", ""},
    {506, "Veil of Dusk", "", ""},
    {507, "Poison Needle", "", ""},
    {508, "Twin Shadows", "", ""},
};

const char* const kSpellRunes[64] = {
    "P A", "H R", "M D", "L I", "F W", "Q K", "G S", "E U",
    "C V", "I N", "S O", "B D U", "W F", "L V", "P Z", "M I K",
    "R G V", "U C", "X W", "V R", "E P", "D H", "U V T", "G H S",
    "H O R", "Z T", "Y M V", "T B", "N M", "J H L", "Y D", "D F G",
    "V O V", "I I Y", "M P", "U N G", "K J B", "O M W", "G C G", "L N H",
    "I L X", "P T Z", "Y U X", "J C L", "R V G M", "Z Z T", "D Y M", "L S O",
    "T W Z", "J X C", "S O H R", "G B C", "P W T", "Q Y K", "D M E", "I O L",
    "G T B", "K L W", "T E W Z", "X U D", "K G C", "P L F", "V J O H", "N Z U",
};

const char* const kAbilityNames[23] = {
    "Sundering Blow", "Hilt Smash", "Heart Thrust", "Brutal Sweep", "Wrest Weapon", "Rending Cut",
    "Twin Cut", "Venom Edge", "Crippling Strike", "Cleave Through", "Staggering Blow", "Shadow Lunge",
    "Whirling Arc", "Trample", "Spinning Fury", "Parry Stance", "Guarded Form", "Nerve Tap",
    "Claw Rake", "False Opening", "Off-hand Flurry", "Twin Volley", "Plate Breaker",
};

// The telling rows first, then the weapons of the demo arsenal two graphics at a time.
const WeaponAbilityRow kWeaponAbilityRows[kWeaponAbilityRowCount] = {
    {3907, 1, 5}, {3908, 1, 5}, {3713, 4, 5}, {3714, 4, 5},
    {3915, 7, 13}, {3916, 7, 13}, {5116, 10, 6}, {5117, 10, 6},
    {3568, 13, 0}, {3569, 13, 0}, {10149, 23, 22}, {10224, 23, 22},
    {9728, 1, 4}, {9729, 1, 4}, {9730, 2, 5}, {9731, 2, 5},
    {9732, 3, 15}, {9733, 3, 15}, {9734, 4, 0}, {9735, 4, 0},
    {9736, 6, 2}, {9737, 6, 2}, {9738, 7, 8}, {9739, 7, 8},
    {9740, 8, 2}, {9741, 8, 2}, {9742, 9, 3}, {9743, 9, 3},
    {9744, 10, 17}, {9745, 10, 17}, {9746, 11, 0}, {9747, 11, 0},
    {9748, 12, 17}, {9749, 12, 17}, {9750, 13, 3}, {9751, 13, 3},
    {9752, 14, 8}, {9753, 14, 8}, {9754, 15, 3}, {9755, 15, 3},
    {9756, 16, 17}, {9757, 16, 17}, {9758, 17, 2}, {9759, 17, 2},
    {9760, 18, 4}, {9761, 18, 4}, {9762, 19, 8}, {9763, 19, 8},
    {9764, 20, 2}, {9765, 20, 2}, {9766, 21, 15}, {9767, 21, 15},
    {9768, 22, 0}, {9769, 22, 0}, {9770, 23, 2}, {9771, 23, 2},
    {9772, 1, 9}, {9773, 1, 9}, {9774, 2, 3}, {9775, 2, 3},
    {9776, 3, 6}, {9777, 3, 6}, {9778, 4, 0}, {9779, 4, 0},
    {9780, 6, 12}, {9781, 6, 12}, {9782, 7, 17}, {9783, 7, 17},
    {9784, 8, 5}, {9785, 8, 5}, {9786, 9, 4}, {9787, 9, 4},
    {9788, 10, 12}, {9789, 10, 12}, {9790, 11, 6}, {9791, 11, 6},
    {9792, 12, 4}, {9793, 12, 4}, {9794, 13, 7}, {9795, 13, 7},
    {9796, 14, 13}, {9797, 14, 13}, {9798, 15, 4}, {9799, 15, 4},
    {9800, 16, 3}, {9801, 16, 3}, {9802, 17, 2}, {9803, 17, 2},
    {9804, 18, 7}, {9805, 18, 7}, {9806, 19, 20}, {9807, 19, 20},
    {9808, 20, 16}, {9809, 20, 16}, {9810, 21, 0}, {9811, 21, 0},
    {9812, 22, 12}, {9813, 22, 12}, {9814, 23, 17}, {9815, 23, 17},
    {9816, 1, 20}, {9817, 1, 20}, {9818, 2, 15}, {9819, 2, 15},
    {9820, 3, 12}, {9821, 3, 12}, {9822, 4, 9}, {9823, 4, 9},
    {9824, 6, 7}, {9825, 6, 7}, {9826, 7, 9}, {9827, 7, 9},
    {9828, 8, 3}, {9829, 8, 3}, {9830, 9, 12}, {9831, 9, 12},
    {9832, 10, 23}, {9833, 10, 23}, {9834, 11, 12}, {9835, 11, 12},
    {9836, 12, 20}, {9837, 12, 20}, {9838, 13, 10}, {9839, 13, 10},
    {9840, 14, 3}, {9841, 14, 3}, {9842, 15, 4}, {9843, 15, 4},
    {9844, 16, 17}, {9845, 16, 17}, {9846, 17, 6}, {9847, 17, 6},
};

const AbilityWeaponList kAbilityWeapons[23] = {
    {8, {3907, 3908, 9728, 9729, 9772, 9773, 9816, 9817}}, // 1
    {8, {9730, 9731, 9736, 9737, 9740, 9741, 9758, 9759}}, // 2
    {5, {9732, 9733, 9742, 9743, 9750}}, // 3
    {7, {3713, 3714, 9728, 9729, 9734, 9735, 9760}}, // 4
    {9, {3907, 3908, 3713, 3714, 9730, 9731, 9784, 9785, 0}}, // 5
    {4, {5116, 5117, 9736, 9737}}, // 6
    {9, {3915, 3916, 9738, 9739, 9782, 9783, 9794, 9795, 9804}}, // 7
    {3, {9738, 9739, 9740}}, // 8
    {6, {9742, 9743, 9772, 9773, 9786, 9787}}, // 9
    {10, {5116, 5117, 9744, 9745, 9788, 9789, 9832, 9833, 9838, 9839}}, // 10
    {11, {9746, 9747, 9790, 9791, 9834, 9835, 3568, 3569, 9734, 9735, 0}}, // 11
    {2, {9748, 9749}}, // 12
    {7, {3915, 3916, 3568, 3569, 9750, 9751, 9794}}, // 13
    {1, {9744}}, // 14
    {5, {9732, 9733, 9754, 9755, 9766}}, // 15
    {8, {9756, 9757, 9800, 9801, 9808, 9809, 9844, 9845}}, // 16
    {3, {9744, 9745, 9748}}, // 17
    {1, {9752}}, // 18
    {1, {10149}}, // 19
    {6, {9764, 9765, 9806, 9807, 9808, 9809}}, // 20
    {1, {10149}}, // 21
    {1, {10224}}, // 22
    {4, {10149, 10224, 9770, 9771}}, // 23
};
