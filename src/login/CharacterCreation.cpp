#include "login/CharacterCreation.h"

#include "core/Placeholder.h"

// Until creation exists the selection screen stays up, so the player can still play or leave.
void OpenProfessionGump() { VELMORA_PLACEHOLDER("character creation"); }
