// Which animation frame a body shows: the action-group rules per body type, the corpse frames,
// and the tables the mobile drawing shares with the seated pose and picking (layer orders, mounts,
// equipment substitutions).
//
// A body is remapped by "body.def" (corpses by "corpse.def"), may be converted to an alternate
// animation set by "bodyconv.def", and then falls in one of three group layouts: 110 entries per
// body at 0, 65 per body from 22000 (bodies 200 and up), 175 per body from 35000 (bodies 400 and
// up). A group holds five stored directions; directions 0 to 2 are drawn mirrored. A body whose
// layout index would be negative gives no frame (index -1). Server actions are remapped through
// "anim1.def" to "anim4.def" and translated between body types. Main thread only.
#pragma once

#include <cstdint>

class Mobile;
class StaticObject;

inline constexpr int32_t kLayoutGroups110 = 110;
inline constexpr int32_t kLayoutGroups65 = 65;
inline constexpr int32_t kLayoutGroups175 = 175;

struct AnimFrameChoice {
    int32_t set = 0;    // animation file set 0..3
    int32_t index = -1; // entry in the set's index file; -1 for none
    int32_t frame = 0;
    bool mirrored = false;
};

// Stored direction (0..4) and mirroring of a direction 0..7.
int32_t StoredAnimDirection(int32_t direction);
bool IsAnimDirectionMirrored(int32_t direction);

// The frame of a body in the mobile's state (standing, running, war, mount, held items), or of
// the server action in play when serverFrame is not -1. Without a server frame the idle group
// is written to *actionField; with one, the translated action may be. Returns the converted body.
int32_t SelectMobileFrame(int32_t body, int32_t direction, int32_t walkFrame, int32_t serverFrame,
                          int32_t* actionField, int32_t repeatIndex, bool running, AnimFrameChoice& out,
                          const Mobile* mobile);
// The frame a corpse of the body lies in; bit 0x80 of the direction picks the second death.
void SelectCorpseFrame(int32_t body, int32_t direction, AnimFrameChoice& out);

// One row (25 layers, back to front) of the layer draw order by direction; the alternate order
// moves layer 13 forward (cloaks of ids 921..925 when the server allows them).
const uint8_t* GetLayerOrder(int32_t direction, bool alternate);
// The alternate order applies to this mobile.
bool UsesAlternateLayerOrder(const Mobile* mobile);

// The equipment animation substitution of bodies 401 and 745; true when it replaced *animId.
bool RemapEquipAnimForBody(int32_t body, int32_t* animId);
// Tiledata layer 11 or 16.
bool IsHairOrBeardGraphic(int32_t graphic);

struct SpecialMount {
    int32_t graphic;
    int32_t body;
    int32_t riderOffsetY;
    int32_t width;
    int32_t height;
};
// The special mount row of a mount item graphic, or null when it has none.
const SpecialMount* FindSpecialMount(int32_t graphic);
// The rectangle of a special mount centred at (x, y) (row 0 for a graphic not in the table).
void GetMountRect(int32_t graphic, int32_t x, int32_t y, int32_t* right, int32_t* left, int32_t* top, int32_t* bottom);
// The item graphic whose animation id a "body.def"-remapped mount body uses.
int32_t TranslatedMountGraphic(int32_t mountBody);
// The animation id of a worn mount item: through the translated-mount table when "body.def"
// remaps its body, else the tiledata animation id of its graphic.
int32_t MountAnimId(int32_t mountGraphic);

// "body.def" remap of an id (unchanged when none) and the entry's hue (0 when none).
int32_t RemapBody(int32_t body);
int32_t BodyDefHue(int32_t body);
