// The spell tables behind the spellbooks.
#pragma once

void BuildSpellTable();
