// The desktop file of the current character: the open gumps saved at the end and restored, with
// the containers reopened one by one, after entering the world.
#pragma once

#include <cstdint>

void SaveDesktop();
// Set while no restored container waits to be reopened; starts set.
extern uint8_t ContainerRestoreDone;
void ProcessPendingContainerOpens();

class Gump;
// Frees the minimise spot the gump holds.
void ReleaseMinimizeSpot(Gump* gump);
