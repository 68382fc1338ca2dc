// Seasons and mobile types ("mobtypes.txt"); body conversion ("bodyconv.def") is core's
// (core/BodyConversion.h), beside the definition tables it also steers.
//
// The season substitutes land and static graphics. The mobile-type table classifies bodies
// 0..2047 (monster, sea monster, animal, human, equipment) with flag bits the animation code
// reads; a body outside the table is read as body 0, and a body the file does not list has
// type 4 and no flags, so every answer is a valid table value. Missing files leave the defaults.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The body drawn for a mount item's graphic (200 for a graphic that is no mount).
int32_t MountItemToBody(int32_t graphic);

// The season 0..4 (initially 1).
extern int32_t CurrentSeason;

// The land graphic drawn for a land graphic in the current season.
int32_t SeasonTranslate(int32_t landGraphic);
// The static graphic used for a map static in the current season.
int32_t SeasonTranslateStatic(int32_t graphic);

enum MobType : int32_t { kMobMonster = 0, kMobSeaMonster = 1, kMobAnimal = 2, kMobHuman = 3, kMobEquipment = 4 };
inline constexpr int32_t kMobTypesBodies = 2048;

class MobTypesTable {
public:
    // The type of a body: 0..4, 4 for a body the table does not list.
    static int32_t GetType(int32_t body);
    static uint32_t GetFlags(int32_t body);
    // GetType and GetFlags in one look: every frame chosen asks for both.
    static void GetTypeAndFlags(int32_t body, int32_t& type, uint32_t& flags);
    static bool IsPresent(int32_t body);
    // Whether a listed body has all bits of the mask (false for an absent body).
    static bool HasFlag(int32_t body, uint32_t mask);
    // tests only: lets a test read what the program keeps.
    static bool IsHuman(int32_t body);
    // tests only: lets a test read what the program keeps.
    static bool IsAnimal(int32_t body);
    // tests only: lets a test read what the program keeps.
    static bool IsHumanLike(int32_t body);
    // tests only: lets a test read what the program keeps.
    static bool IsCreatureLike(int32_t body);
};

// Reads "mobtypes.txt" as a data file (core/DataFiles.h); false when it is missing.
bool LoadMobTypes();
[[nodiscard]] bool LoadMobTypesFromFile(const std::string& path);
// Parses the text of the file into the table (lines the format rejects are skipped).
void LoadMobTypesFromText(std::string_view text);
void FreeMobTypes();

