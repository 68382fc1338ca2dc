// Two registries beside the gump tree: the name bars shown over every suitable object while Ctrl
// and Shift are held (at most 100, each registered under its object's serial), and the
// remembered positions of server-described gumps, shared by the ids mapped to one master id.
//
// The position registry holds at most kMaxSavedGumpPositions positions and as many master
// mappings; past that the entry of the smallest id makes room. Main thread only.
#pragma once

#include "ui/Gump.h"

#include <cstddef>
#include <cstdint>

inline constexpr int32_t kMaxNameBars = 100;
inline constexpr int32_t kNameBarWidth = 142;
inline constexpr int32_t kNameBarHeight = 20;
inline constexpr size_t kMaxSavedGumpPositions = 4096;

// A plain name bar over an object (the text arrives with the object-name reply).
class NameBarGump : public Gump {
public:
    explicit NameBarGump(WorldObject* object);
    ~NameBarGump() override;

    bool HitTest(int32_t x, int32_t y) override { return x >= 0 && y >= 0 && x < m_width && y < m_height; }
    bool AcceptsDrop() override { return true; }
    static constexpr GumpKind kKind = GumpKind::NameBar;
    GumpKind Kind() const override { return kKind; }

    uint32_t serial = 0;
};

void ShowAllNameBars(bool show);
bool AreNameBarsShown();
NameBarGump* FindNameBar(uint32_t serial);
// Erases the serial's entry only when it maps to that very bar.
void RemoveNameBar(uint32_t serial, NameBarGump* bar);
int32_t NameBarCount();

struct SavedGumpPosition {
    int16_t x = -1;
    int16_t y = -1;
    int16_t reserved = -1;
};
void SetMasterGumpId(int32_t id, int32_t master);
void SaveGumpPosition(int32_t id, int32_t x, int32_t y);
SavedGumpPosition GetSavedGumpPosition(int32_t id);
void ClearSavedGumpPositions();
