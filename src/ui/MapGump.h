// The world-view gump: turns mouse input over the game area into clicks, drags, walks and targets.
#pragma once

class Gump;

// The one world-view gump (null before start-up made it).
Gump* GetMapGump();
