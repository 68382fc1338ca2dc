// Per-tick steps of the world objects.
#pragma once

void WorldObjectsTick();
// Ages the overhead texts kept for deleted objects (once a second).
void AgePendingOverheadTexts();
