// The update range around the player.
#pragma once

void UpdateRangeTick();
