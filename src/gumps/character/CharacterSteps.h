// Per-tick steps of the character windows: the weapon-ability buttons follow the held weapon,
// and object-property requests go out in batches.
#pragma once

void UpdateWeaponAbilities();
void RequestObjectProperties();
