// Kept apart from the backend: the window system's headers define names (None, Status, Bool)
// that the rest of the backend must not see.
#include "platform/sdl/SdlWindowSystem.h"

#include "platform/sdl/SdlLibrary.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <type_traits>

namespace platform {

static_assert(std::is_same_v<decltype(SdlLibrary::SDL_GetWindowWMInfo), decltype(&::SDL_GetWindowWMInfo)>,
              "the table's SDL_GetWindowWMInfo differs from SDL's");

int WindowSystemConnectionHandle(SDL_Window* window)
{
    if (window == nullptr)
        return -1;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (Sdl().SDL_GetWindowWMInfo(window, &info) != SDL_TRUE)
        return -1;
#if defined(SDL_VIDEO_DRIVER_X11)
    if (info.subsystem == SDL_SYSWM_X11 && info.info.x11.display != nullptr)
        return ConnectionNumber(info.info.x11.display);
#endif
    return -1;
}

} // namespace platform
