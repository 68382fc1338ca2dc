// The SDL2 window backend, over the library opened at run time (platform/sdl/SdlLibrary.h). Only
// the program links it.
//
// One SDL window with a renderer. SDL events become Win32-meaning messages (virtual-key codes
// and key data, Char messages from text input and from the control keys, client-coordinate
// mouse buttons). Windowed frames go to a streaming texture of the frame's size, shown scaled to
// fill the window (letterboxed), and mouse points come back through the same scale; full screen is a
// desktop-sized full-screen window scaled from the requested mode, with 16-bit surfaces in memory
// that Unlock (single surface) or Flip (page flipping) presents.
//
// Threads: only GetCursorClientPosition and PostMessage may be called off the main thread; they
// touch no SDL function.
#pragma once

#include "platform/Platform.h"

#include <filesystem>
#include <string_view>

namespace platform {

// Null when SDL cannot start its video subsystem (no display), or when the SDL library cannot be
// loaded (then said on stderr): the program then runs headless.
std::unique_ptr<Backend> CreateSdlBackend();

// The Windows virtual-key code of an SDL key (0 when the client has no use for it). Exposed for
// the platform tests; takes SDL_Keycode and SDL_Scancode values as plain integers.
uint32_t VirtualKeyFromSdl(int32_t keycode, int32_t scancode);

// The walking code (-1 to -8, the keypad's eight directions read row by row from its top left,
// 5 left out) of an SDL scan code, 0 for every other key. The key walks when the window system
// makes no text of it (NumLock off); with NumLock on it types its digit.
int32_t KeypadWalkingCode(int32_t scancode);

// The renderer's choice. Without a GPU (no device node in driFolder, normally "/dev/dri") the
// window draws with SDL's software renderer; with one, the accelerated renderer, unless its GL
// driver names a software rasteriser (IsSoftwareRasteriser), as it does under a virtual X server.
// A driver named in SDL_RENDER_DRIVER is left to SDL.
bool HasGpuDevice(const std::filesystem::path& driFolder);
bool IsSoftwareRasteriser(std::string_view glRenderer);

} // namespace platform
