// Until the character windows land there is nothing to update.
#include "gumps/character/CharacterSteps.h"

void UpdateWeaponAbilities() {}
void RequestObjectProperties() {}
