#include "house/HouseCustomization.h"

#include "core/Placeholder.h"
#include "ui/WindowServices.h"

bool IsHouseCustomizationOpen()
{
    VELMORA_PLACEHOLDER("house designer");
    return false;
}
void CancelHousePlacement() { VELMORA_PLACEHOLDER("house designer"); }

void HideHouseAbovePlayer() { VELMORA_PLACEHOLDER("house designer"); }
void RefreshHouseGump() { VELMORA_PLACEHOLDER("house designer"); }
void HouseDesigner::OnWorldPress() { VELMORA_PLACEHOLDER("house designer"); }
void HouseDesigner::HitTest() { VELMORA_PLACEHOLDER("house designer"); }

namespace {
class DesignerHooks final : public HouseDesignerHooks {
public:
    void OnWorldPress() override { HouseDesigner::OnWorldPress(); }
    void OnWorldHover() override { HouseDesigner::HitTest(); }
};
DesignerHooks g_hooks;
} // namespace

void RegisterHouseDesigner() { SetHouseDesignerHooks(&g_hooks); }
