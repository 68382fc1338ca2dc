#include "world/MultiPreview.h"

#include "core/Placeholder.h"

void MultiPreview::Init() { VELMORA_PLACEHOLDER("multi placement preview"); }
void MultiPreview::Release() { VELMORA_PLACEHOLDER("multi placement preview"); }
bool MultiPreview::IsPending()
{
    VELMORA_PLACEHOLDER("multi placement preview");
    return false;
}
bool MultiPreview::Cancel()
{
    VELMORA_PLACEHOLDER("multi placement preview");
    return false;
}
void MultiPreview::RemovePieces() { VELMORA_PLACEHOLDER("multi placement preview"); }
bool MultiPreview::GetPlacementAltitude(int32_t*)
{
    VELMORA_PLACEHOLDER("multi placement preview");
    return false;
}
void MultiPreview::LoadMulti(int32_t, int32_t, int32_t, int32_t) { VELMORA_PLACEHOLDER("multi placement preview"); }
void MultiPreview::LoadObjectList(int32_t, const int32_t*, int32_t, int32_t, int32_t)
{
    VELMORA_PLACEHOLDER("multi placement preview");
}
