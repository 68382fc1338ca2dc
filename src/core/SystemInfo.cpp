#include "core/SystemInfo.h"

#include "core/Placeholder.h"

void InitSystemInfo() { VELMORA_PLACEHOLDER("system-information harvest"); }
