// Until the login screens land there is no login data to keep.
#include "login/LoginFlow.h"

void ResetLoginFlowLists() {}
void FreeLoginFlowLists() {}
void QuitGame() {}
