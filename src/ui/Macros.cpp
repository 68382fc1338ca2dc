// Until the macro module lands the list is empty.
#include "ui/Macros.h"

int32_t MacroWaitCounter = 0;

int32_t LoadMacros() { return 0; }
void FreeMacroLists() {}
void BuildMacroCommandTable() {}
int32_t FindMacroForKey(uint32_t, bool, bool, bool) { return -1; }
void StartMacro(int32_t) {}
void RunMacroStep() {}
