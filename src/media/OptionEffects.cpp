// What the options change in sound and music: switching them on or off and their volumes. Reading
// the configuration changes nothing here: the start-up of sound and music reads the options.
#include "media/Music.h"
#include "media/Sound.h"

#include "core/ConfigObserver.h"

namespace {

class MediaConfigObserver final : public ConfigObserver {
public:
    void OnBoolOptionSet(BoolOpt option, bool value) override
    {
        if (option == BoolOpt::Sound)
            SetSoundEnabled(value);
        else if (option == BoolOpt::Music)
            SetMusicEnabled(value);
    }
    void OnIntOptionSet(IntOpt option, int32_t value) override
    {
        if (option == IntOpt::SoundVol)
            SetSoundVolume(value);
        else if (option == IntOpt::MusicVol)
            SetMusicVolume(value);
    }
};

} // namespace

void RegisterMediaConfigObserver()
{
    static MediaConfigObserver observer;
    AddConfigObserver(&observer);
}
