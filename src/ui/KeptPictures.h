// The pictures freed windows leave for the next ones to paint into (ui/Gump.cpp): what they may
// hold together, whatever sizes a server's windows ask for.
#pragma once

#include <cstddef>

inline constexpr size_t kKeptGumpBlockBudget = size_t{16} << 20;

// The bytes of the pictures kept now (at most kKeptGumpBlockBudget).
// tests only: lets a test read what the program keeps.
size_t KeptGumpBlockBytes();
