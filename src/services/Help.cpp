// Until the help services land there is no index and no window.
#include "services/Help.h"

void LoadHelpIndex() {}
void ShowCurrentHelpPage(std::u16string& text) { text.clear(); }
Gump* GetContextHelpGump() { return nullptr; }
Gump* OpenContextHelpGump(const std::u16string&) { return nullptr; }
void FreeWebPageHistory() {}
