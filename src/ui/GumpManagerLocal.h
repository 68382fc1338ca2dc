// The tree's own link operations (not part of the face).
#pragma once

class Gump;

// Takes the gump out of its parent's child list or the top-level list and links its siblings.
void UnlinkGump(Gump* gump);
// Moves the gump first in its list (nothing when it already is).
void MoveToFrontOfList(Gump* gump);
// Brings the top-level texts anchored to the gump (Gump::AnchorGump) that lie behind it to the
// front, in their own order, so they stay in front of it.
void BringAnchoredTextsToFront(Gump* gump);
