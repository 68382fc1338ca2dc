#include "ui/Macros.h"

#include "core/Placeholder.h"

int32_t MacroWaitCounter = 0;

int32_t LoadMacros()
{
    VELMORA_PLACEHOLDER("macros");
    return 0;
}
void FreeMacroLists() { VELMORA_PLACEHOLDER("macros"); }
void BuildMacroCommandTable() { VELMORA_PLACEHOLDER("macros"); }
int32_t FindMacroForKey(uint32_t, bool, bool, bool)
{
    VELMORA_PLACEHOLDER("macros");
    return -1;
}
void StartMacro(int32_t) { VELMORA_PLACEHOLDER("macros"); }
void RunMacroStep() { VELMORA_PLACEHOLDER("macros"); }
