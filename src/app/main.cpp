// Program entry: chooses the window backend and hands over to the application core. The SDL
// backend is used when its video starts; without a display or the SDL library (opened only
// here, never by a headless run), or with --headless, the headless backend runs the same program.
#include "app/Application.h"
#include "platform/Audio.h"
#include "platform/Platform.h"
#include "platform/headless/HeadlessBackend.h"
#ifdef VELMORA_HAVE_SDL
#include "platform/sdl/SdlAudio.h"
#include "platform/sdl/SdlBackend.h"
#endif

#include <malloc.h>

#include <optional>
#include <string>

int main(int argc, char** argv)
{
    // Large blocks (pictures, a server window's views and texts) come from mappings of their own
    // and go back to the system when freed. The C library's sliding threshold rose to 32 MB with
    // the first such block freed, and every later one up to that size came from the heap, where
    // the pages a server's windows had touched stayed with the process long after they closed.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    // Printing the usage, the version or a refused command line needs no display either: the
    // client parses the command line again and says what it refused.
    std::string refused;
    const std::optional<LaunchOptions> options = ParseLaunchOptions(argc, argv, refused);
    [[maybe_unused]] const bool headless =
        !options || options->headless || options->showHelp || options->showVersion;
    std::unique_ptr<platform::Backend> backend;
#ifdef VELMORA_HAVE_SDL
    if (!headless)
        backend = platform::CreateSdlBackend();
    // Sound plays through SDL's output wherever one exists; headless runs stay silent.
    if (!headless)
        platform::SetAudioDeviceFactory(platform::CreateSdlAudioDevice);
#endif
    if (!backend) {
        auto headlessBackend = platform::CreateHeadlessBackend();
        headlessBackend->SetHasPointingDevice(false);
        // Nobody looks at a headless run's frames but its snapshot, which needs only the last:
        // keeping more would copy the whole window into the history every frame.
        headlessBackend->SetFrameHistory(options && !options->snapshotPath.empty() ? 1 : 0);
        backend = std::move(headlessBackend);
    }
    platform::SetBackend(std::move(backend));
    int code = RunClient(argc, argv);
    platform::SetBackend(nullptr);
    platform::SetAudioDeviceFactory(nullptr);
    return code;
}
