// Until the spellbooks land there are no spell tables.
#include "gumps/character/Spellbook.h"

void BuildSpellTable() {}
