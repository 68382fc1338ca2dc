#include "ui/Desktop.h"

#include "core/Placeholder.h"

uint8_t ContainerRestoreDone = 1;

void SaveDesktop() { VELMORA_PLACEHOLDER("desktop save and restore"); }
void ProcessPendingContainerOpens() { ContainerRestoreDone = 1; }
void ReleaseMinimizeSpot(Gump*) { VELMORA_PLACEHOLDER("desktop save and restore"); }
