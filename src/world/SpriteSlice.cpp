/*
 * Draws one horizontal band of an owner's image from another cell by narrowing the clip and
 * calling the owner's own draw. Slices of one owner form a doubly linked list whose head lives in
 * the owner.
 */
#include "world/SpriteSlice.h"

#include "core/Report.h"
#include "world/Items.h"
#include "world/SceneGridLocal.h"
#include "world/View.h"

#include <algorithm>

bool DrawingThroughSlice = false;

SpriteSlice::SpriteSlice(int32_t tileX, int32_t tileY, int32_t bandTop, int32_t bandBottom, ContainerItem* owner)
    : m_bandTop(bandTop), m_bandBottom(bandBottom), m_owner(owner)
{
    if (owner == nullptr)
        ReportFatal("%s", "");
    m_screenRect = {owner->m_screenRect.left, bandTop, owner->m_screenRect.right, bandBottom};
    m_x = static_cast<int16_t>(tileX);
    m_y = static_cast<int16_t>(tileY);
    m_z = owner->m_z;
    m_columnKey = owner->m_columnKey;
    m_altitudeKey = owner->m_altitudeKey;
    // The row key comes from the slice's own tile, while the column and altitude keys are the
    // owner's.
    m_rowKey = tileX + tileY;
    // New slices go in at the head, so a null m_prevSlice marks the first one, which the
    // destructor relies on.
    m_nextSlice = static_cast<SpriteSlice*>(owner->m_spriteSlices);
    if (m_nextSlice)
        m_nextSlice->m_prevSlice = this;
    owner->m_spriteSlices = this;
}

SpriteSlice::~SpriteSlice()
{
    // The owner outlives its slices (it releases them before it goes), so its list is live.
    if (m_prevSlice)
        m_prevSlice->m_nextSlice = m_nextSlice;
    else if (m_owner && m_owner->m_spriteSlices == this)
        m_owner->m_spriteSlices = m_nextSlice;
    if (m_nextSlice)
        m_nextSlice->m_prevSlice = m_prevSlice;
    m_nextSlice = m_prevSlice = nullptr;
    if (m_placed)
        scene::RemoveObject(this);
}

void SpriteSlice::Draw(const DrawContext& context)
{
    DrawContext band = context;
    // Bands are in world pixels and the clip in view pixels: band top 500 with a view offset of
    // 400 becomes 100.
    band.clip.top = std::max(context.clip.top, m_bandTop - ViewOffset.y);
    band.clip.bottom = std::min(context.clip.bottom, m_bandBottom - ViewOffset.y);
    if (band.clip.top >= band.clip.bottom)
        return;
    DrawingThroughSlice = true;
    m_owner->Draw(band);
    DrawingThroughSlice = false;
}

bool SpriteSlice::IsCulled() const { return m_owner->IsCulled(); }
