// Damage numbers: a small number rises from a damaged mobile's head for a second and a half and
// fades for its last half second. Each number is its own top-level gump in screen coordinates;
// all live numbers are also kept in one list, newest first, so that a new number of the same
// mobile can stand clear of the previous one. A number whose time is up stops drawing and is
// deleted by the per-tick expiry, never inside the draw walk. Main thread only.
#pragma once

#include "ui/Gump.h"

#include <cstdint>
#include <span>
#include <string>

inline constexpr uint32_t kDamageFadeMs = 1000;
inline constexpr uint32_t kDamageLifeMs = 1500;
inline constexpr int32_t kDamageStackStep = 20;
inline constexpr int32_t kDamageStackLimit = 100;

class DamageNumbersGump : public Gump {
public:
    DamageNumbersGump(uint32_t serial, int32_t amount, uint16_t hue);
    ~DamageNumbersGump() override;

    void Draw(const ScreenRect& clip) override;
    bool HitTest(int32_t, int32_t) override { return false; }
    // The per-tick gump update moves the number along its rise.
    void Update() override { Move(); }
    bool HasExpired(uint32_t now) override { return now - startTime > kDamageLifeMs; }
    static constexpr GumpKind kKind = GumpKind::DamageNumbers;
    GumpKind Kind() const override { return kKind; }

    // Takes the base point from the mobile again (after the player stepped), then moves.
    void Reanchor();
    // Advances the rise and places the gump.
    void Move();

    uint32_t serial = 0;
    uint32_t startTime = 0, lastMove = 0;
    int32_t baseX = 0, baseY = 0;
    bool faded = false;
    std::string text;
    uint16_t hue = 0;
    uint16_t font = 3;
    float speed = 1.2f;
    float risen = 0.0f;
    int32_t stackOffset = 0;
    DamageNumbersGump* newer = nullptr;
    DamageNumbersGump* older = nullptr;

private:
    void TakeBasePoint();
};

// 0x0B: u32 serial, u16 amount; amount 0 shows nothing.
void ShowDamageNumber(std::span<const uint8_t> packet);
// 0xBF 0x22 (the bytes after the sub-command): u8 unused, u32 serial, u8 amount.
void HandleDamageSubcommand(std::span<const uint8_t> body);
// The numbers follow the view after the player stepped.
void UpdateDamageNumbers();
// The newest live number, or null (tests).
// tests only: lets a test read what the program keeps.
DamageNumbersGump* NewestDamageNumber();
