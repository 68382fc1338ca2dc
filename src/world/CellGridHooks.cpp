// Until the cell grid exists there are no cells to link and nothing to repaint.
#include "world/CellGridHooks.h"

#include "world/WorldObject.h"

void CellGridLink(WorldObject* object)
{
    if (object)
        object->m_placed = 1;
}

void CellGridUnlink(WorldObject* object)
{
    if (object) {
        object->m_placed = 0;
        object->m_cellNext = nullptr;
        object->m_cellPrev = nullptr;
    }
}

void InvalidateObjectRect(const WorldObject*) {}
int32_t InvalidateLandTilesOfGraphic(int32_t) { return 1; }
int32_t ReinsertObjectsOfGraphic(int32_t) { return 1; }
