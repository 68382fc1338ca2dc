// Graphical effects: art that flies from one place or mobile to another (arrows, fireballs,
// dragged items), stands at a place or on a mobile for a while (sparkles, explosions), or
// strikes as lightning.
//
// Each effect is a MissileGump kept in the effect list, which UpdateEffects steps once per frame
// (the per-frame update of a top-level gump). An effect at a place or in flight has a companion
// MissileWorldObject in the scene's cell grid at its tile, so it is drawn in depth order with the
// world; an effect fixed on a mobile has none and is drawn with the mobile
// (ForEachAttachedEffect, DrawStaticArtInRect). Effects name mobiles by serial and look them up
// every frame: a mobile that leaves the world ends the effects fixed on it, and a homing effect
// whose target left flies on to the tile it last aimed at. An effect that ends is deleted by the
// list walk after its step, never during it; ending continues the effect chain that waits on it
// (EffectChains.h). While a chain is being recorded, the factories record instead of creating.
// Main thread only.
#pragma once

#include "graphics/ScreenRect.h"
#include "world/WorldObject.h"

#include <cstdint>

class Mobile;
class MissileWorldObject;

// What a factory was asked for, as the packets and the chains carry it. Objects by serial
// (0 = none; the effect uses the coordinates of that end).
struct EffectSpec {
    int32_t type = 0; // 0 moving, 1 lightning on an object, 2 fixed at a location, 3 fixed on an object
    uint32_t sourceSerial = 0;
    uint32_t targetSerial = 0;
    uint16_t graphic = 0;
    int32_t sourceX = 0, sourceY = 0, sourceZ = 0;
    int32_t targetX = 0, targetY = 0, targetZ = 0;
    int32_t speed = 0;
    int32_t duration = 0;
    int32_t flagA = 0;
    int32_t bounce = 0; // flag B
    int32_t fixedDirection = 0;
    int32_t explodes = 0;
    bool hued = false;
    uint32_t hue = 0;
    uint32_t renderMode = 0;
};

class MissileGump {
public:
    ~MissileGump();
    MissileGump(const MissileGump&) = delete;
    MissileGump& operator=(const MissileGump&) = delete;

    // One frame: re-aim, advance, animate; marks the effect ended when it is done.
    void Update();
    bool Ended() const { return m_ended; }
    int32_t X() const { return static_cast<int32_t>(m_positionX); }
    int32_t Y() const { return static_cast<int32_t>(m_positionY); }

    int16_t m_targetTileX = 0, m_targetTileY = 0;
    int32_t m_targetZ = 0;
    uint32_t m_targetSerial = 0;   // homing target, or the mobile a fixed effect sits on
    MissileWorldObject* m_companion = nullptr;
    int32_t m_targetScreenX = 0, m_targetScreenY = 0;
    double m_velocityX = 0, m_velocityY = 0;
    double m_positionX = 0, m_positionY = 0;
    uint8_t m_direction = 0;
    uint8_t m_framesLeft = 0;
    uint8_t m_frameInterval = 1;
    uint8_t m_intervalCounter = 0;
    int32_t m_stepLength = 1;
    uint16_t m_firstGraphic = 0, m_lastGraphic = 0, m_currentGraphic = 0;
    bool m_explodes = false;
    bool m_freeDirection = false;
    bool m_fixed = false;
    bool m_bounce = false;
    bool m_backward = false;
    bool m_animated = false;
    bool m_randomFrames = false;
    bool m_homing = false;
    bool m_onObject = false;
    uint32_t m_chain = 0; // the effect chain to continue when this effect ends (0 none)
    uint32_t m_hue = 0, m_renderMode = 0;

private:
    friend MissileGump* NewEffect();
    MissileGump() = default;
    void End() { m_ended = true; }
    void StepGraphic();
    void MoveCompanion();
    bool m_ended = false;
};

// The companion of an effect in the cell grid; draws the effect's art at its anchor.
class MissileWorldObject : public WorldObject {
public:
    explicit MissileWorldObject(MissileGump* owner);
    ~MissileWorldObject() override;
    void Draw(const DrawContext& context) override;
    void ComputeScreenRect() override;
    bool IsMissile() const override { return true; }
    uint32_t GetTileFlags() const override { return 4; }
    bool ReleaseOnFlush() const override { return false; }

    MissileGump* m_owner = nullptr;
    double m_positionX = 0, m_positionY = 0, m_positionZ = 0;
    double m_velocityX = 0, m_velocityY = 0, m_velocityZ = 0;

private:
    // The size of the picture last measured, by its graphic and kind: a flight is placed again at
    // every step and its graphic changes only with its frames, so the art is not looked up and
    // read again for each step.
    int32_t m_sizedGraphic = -1;
    bool m_sizedGump = false;
    int32_t m_sizedWidth = 0, m_sizedHeight = 0;
};

// The factories: create by type and add to the effect list; answer the effect, or null when
// none was made (unknown type, a missing object, or recorded into a chain).
MissileGump* CreateGraphicEffect(const EffectSpec& spec);
MissileGump* CreateEffect(const EffectSpec& spec); // with hue and render mode
// Plain moving effects of packet 0x23: speed 5, fixed direction, no explosion.
MissileGump* CreateDragEffectLocToLoc(uint16_t graphic, int32_t sx, int32_t sy, int32_t sz, int32_t tx, int32_t ty,
                                      int32_t tz);
MissileGump* CreateDragEffectLocToObj(uint16_t graphic, int32_t sx, int32_t sy, int32_t sz, uint32_t target);
MissileGump* CreateDragEffectObjToLoc(uint16_t graphic, uint32_t source, int32_t tx, int32_t ty, int32_t tz);
MissileGump* CreateDragEffectObjToObj(uint16_t graphic, uint32_t source, uint32_t target);
// A storm's lightning at a tile, without hue.
MissileGump* CreateLightningAtLocation(int32_t x, int32_t y, int32_t z);
// Builds the effect of a spec without recording (the chains' runner); null when it cannot.
MissileGump* MakeEffect(const EffectSpec& spec);

// Truncates radians x 128 / 3.14152 toward zero.
int32_t RadiansToAngle256(double radians);
// Static art (graphic + 0x4000) centred in rect, rotated by direction, into the current blit
// target, clipped to clip, with the span that hue and render mode choose.
void DrawStaticArtInRect(int32_t graphic, int32_t direction, const ScreenRect& rect, const ScreenRect& clip,
                         int32_t hue, int32_t renderMode);

// Once per frame: every effect's Update, then the ended ones are deleted.
void UpdateEffects();
// The view scrolled by (dx, dy) after a step: every effect moves along.
void ShiftMissileGumps(int32_t dx, int32_t dy);
// A map change, logout or shutdown: every effect goes (their chains do not continue).
void DeleteAllEffects();
int32_t GetEffectCount();
// tests only: lets a test read what the program keeps.
MissileGump* GetEffect(int32_t index);
// The effects fixed on a mobile, in the order they were attached (for the mobile's drawing).
void ForEachAttachedEffect(uint32_t serial, void (*visit)(const MissileGump& effect, void* context), void* context);

// The mobile of a serial, or null when none of the world has it (effects name only mobiles).
Mobile* FindEffectMobile(uint32_t serial);
