// The window system's connection under an SDL window, for waiting on it beside sockets.
#pragma once

struct SDL_Window;

namespace platform {

// The file handle of the X connection the window lives on; -1 on any other window system.
int WindowSystemConnectionHandle(SDL_Window* window);

} // namespace platform
