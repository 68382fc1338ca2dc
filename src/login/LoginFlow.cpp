// Until the login screens land there is no login data to keep.
#include "login/LoginFlow.h"

#include "core/Placeholder.h"

void ResetLoginFlowLists() {}
void FreeLoginFlowLists() {}
void QuitGame() {}

bool IsAnimSetEnabled(int32_t set) { return set == 3; }

void ShowMainMenu() { VELMORA_PLACEHOLDER("the main menu of the login screens"); }
