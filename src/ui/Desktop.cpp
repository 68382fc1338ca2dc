#include "ui/Desktop.h"

uint8_t ContainerRestoreDone = 1;

void SaveDesktop() {}
void ProcessPendingContainerOpens() { ContainerRestoreDone = 1; }
