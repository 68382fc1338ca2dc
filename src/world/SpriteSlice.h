// Sprite slices: the bands of a tall image (a corpse, a mobile) placed in the cells in front of
// its own, so that each band is drawn in that tile's turn and covers what stands there.
//
// A slice draws nothing of its own: it draws its owner clipped to its band. The owner's
// placement creates its slices and its removal releases them (ReleaseSpriteSlices,
// world/SceneGrid.h); an owner that goes releases any slice still in its list before its
// memory goes, so a slice never reaches a freed owner.
#pragma once

#include "world/WorldObject.h"

// Set while a slice draws its owner (the mobile and corpse draws read it).
extern bool DrawingThroughSlice;

class SpriteSlice final : public WorldObject {
public:
    // Links the slice at the head of the owner's slice list; the caller places it. A null
    // owner is a fatal report.
    SpriteSlice(int32_t tileX, int32_t tileY, int32_t bandTop, int32_t bandBottom, ContainerItem* owner);
    ~SpriteSlice() override;

    void Draw(const DrawContext& context) override;
    bool IsSpriteSlice() const override { return true; }
    bool IsCulled() const override;
    bool ReleaseOnFlush() const override { return false; }

    int32_t m_bandTop = 0;
    int32_t m_bandBottom = 0;
    ContainerItem* m_owner = nullptr;
    SpriteSlice* m_nextSlice = nullptr;
    SpriteSlice* m_prevSlice = nullptr;
};
