// Whether a data file may be changed in place (the edit server's patches): installed game data
// stays read-only.
#pragma once

#include <string_view>

// The named data file exists, carries a write permission and the user may write it; a file
// without any write bit counts as read-only even for root.
bool IsDataFileWritable(std::string_view name);
