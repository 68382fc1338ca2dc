#include "platform/sdl/SdlLibrary.h"

#include <dlfcn.h>

namespace platform {
namespace {

SdlLibrary g_sdl;

} // namespace

bool OpenSdlLibrary(const char* name, SdlLibrary& table, std::string& whyNot)
{
    // Every function at once: a library too old for one of them fails here, not in mid-game.
    void* library = dlopen(name, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        const char* error = dlerror();
        whyNot = error != nullptr ? error : std::string("cannot open ") + name;
        return false;
    }
    SdlLibrary found;
    const char* missing = nullptr;
#define VELMORA_SDL_FIND(symbol)                                                                     \
    found.symbol = reinterpret_cast<decltype(found.symbol)>(dlsym(library, #symbol));              \
    if (found.symbol == nullptr && missing == nullptr)                                               \
        missing = #symbol;
    VELMORA_SDL_FUNCTIONS(VELMORA_SDL_FIND)
    VELMORA_SDL_FIND(SDL_GetWindowWMInfo)
#undef VELMORA_SDL_FIND
    if (missing != nullptr) {
        whyNot = std::string(name) + " has no " + missing;
        dlclose(library);
        return false;
    }
    // The handle stays open: the table points into the library for the rest of the run.
    table = found;
    return true;
}

bool LoadSdlLibrary(std::string* whyNot)
{
    static std::string error;
    static const bool loaded = OpenSdlLibrary(kSdlLibraryName, g_sdl, error);
    if (!loaded && whyNot != nullptr)
        *whyNot = error;
    return loaded;
}

const SdlLibrary& Sdl() { return g_sdl; }

} // namespace platform
