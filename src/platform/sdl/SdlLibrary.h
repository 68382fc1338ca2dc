// SDL2, opened at run time. The program does not link it: SDL brings some fifty libraries of its
// own (sound servers, window systems, D-Bus), whose loading and relocation would weigh on every
// start, while a headless run never shows a window or plays a sound through it. The library is
// opened when the window backend or the SDL sound device is first asked for, and every function
// they call is found then, into one table. SDL's headers still give the types and constants.
//
// The table's members carry SDL's own names, so a call reads as plain SDL: Sdl().SDL_PollEvent(&e).
#pragma once

#include <SDL.h>

#include <string>

struct SDL_SysWMinfo; // SDL_syswm.h brings the window system's headers; only its user includes it

namespace platform {

// The soname the headers' major version is installed under.
inline constexpr const char* kSdlLibraryName = "libSDL2-2.0.so.0";

#define VELMORA_SDL_FUNCTIONS(X)                                                                     \
    X(SDL_CaptureMouse)                                                                              \
    X(SDL_CloseAudioDevice)                                                                          \
    X(SDL_CreateRenderer)                                                                            \
    X(SDL_CreateTexture)                                                                             \
    X(SDL_CreateWindow)                                                                              \
    X(SDL_DestroyRenderer)                                                                           \
    X(SDL_DestroyTexture)                                                                            \
    X(SDL_DestroyWindow)                                                                             \
    X(SDL_free)                                                                                      \
    X(SDL_GetClipboardText)                                                                          \
    X(SDL_GetDesktopDisplayMode)                                                                     \
    X(SDL_GetError)                                                                                  \
    X(SDL_GL_GetProcAddress)                                                                         \
    X(SDL_GetKeyboardFocus)                                                                          \
    X(SDL_GetRendererInfo)                                                                           \
    X(SDL_GetRendererOutputSize)                                                                     \
    X(SDL_GetTicks)                                                                                  \
    X(SDL_GetWindowBordersSize)                                                                      \
    X(SDL_GetWindowFlags)                                                                            \
    X(SDL_GetWindowPosition)                                                                         \
    X(SDL_GetWindowSize)                                                                             \
    X(SDL_HasClipboardText)                                                                          \
    X(SDL_HasEvents)                                                                                 \
    X(SDL_InitSubSystem)                                                                             \
    X(SDL_OpenAudioDevice)                                                                           \
    X(SDL_PauseAudioDevice)                                                                          \
    X(SDL_PollEvent)                                                                                 \
    X(SDL_PumpEvents)                                                                                \
    X(SDL_PushEvent)                                                                                 \
    X(SDL_Quit)                                                                                      \
    X(SDL_QuitSubSystem)                                                                             \
    X(SDL_RenderClear)                                                                               \
    X(SDL_RenderCopy)                                                                                \
    X(SDL_RenderPresent)                                                                             \
    X(SDL_RenderSetLogicalSize)                                                                      \
    X(SDL_SetHint)                                                                                   \
    X(SDL_SetWindowBordered)                                                                         \
    X(SDL_SetWindowFullscreen)                                                                       \
    X(SDL_SetWindowMinimumSize)                                                                      \
    X(SDL_SetWindowPosition)                                                                         \
    X(SDL_SetWindowSize)                                                                             \
    X(SDL_SetWindowTitle)                                                                            \
    X(SDL_ShowCursor)                                                                                \
    X(SDL_ShowSimpleMessageBox)                                                                      \
    X(SDL_StartTextInput)                                                                            \
    X(SDL_StopTextInput)                                                                             \
    X(SDL_UpdateTexture)                                                                             \
    X(SDL_WaitEventTimeout)

struct SdlLibrary {
#define VELMORA_SDL_POINTER(name) decltype(&::name) name = nullptr;
    VELMORA_SDL_FUNCTIONS(VELMORA_SDL_POINTER)
#undef VELMORA_SDL_POINTER
    // Declared in SDL_syswm.h (see above); its user checks the type against the declaration.
    SDL_bool (*SDL_GetWindowWMInfo)(SDL_Window* window, SDL_SysWMinfo* info) = nullptr;
};

// Opens the library and finds every function, on the first call only; false for the rest of the
// run when it cannot be opened or lacks a function, with why in whyNot (the loader's words or the
// missing name). The library stays open until the program ends.
bool LoadSdlLibrary(std::string* whyNot = nullptr);

// Opens the library by name and fills table, every time it is called (the tests' way in);
// false with why in whyNot when it cannot be opened or lacks a function.
bool OpenSdlLibrary(const char* name, SdlLibrary& table, std::string& whyNot);

// The table; only after LoadSdlLibrary succeeded (the backend and the sound device exist only then).
const SdlLibrary& Sdl();

} // namespace platform
