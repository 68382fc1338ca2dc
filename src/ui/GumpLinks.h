// The gump tree's list links: each gump's place among its parent's children, or in the top-level
// list whose ends the caller holds. Main thread only.
#pragma once

class Gump;

namespace gump_links {

// Links the gump first among its parent's children, or first of the top-level list (head, tail)
// when it has no parent.
void LinkFirst(Gump* gump, Gump* parent, Gump*& head, Gump*& tail);
// Takes the gump out of its list and links its neighbours; nothing when it is in none.
void Unlink(Gump* gump, Gump*& head, Gump*& tail);
// Moves the gump first in its list (nothing when it already is, or is in none).
void MoveFirst(Gump* gump, Gump*& head, Gump*& tail);

} // namespace gump_links
