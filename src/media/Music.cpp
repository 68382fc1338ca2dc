/*
 * Chooses and starts background music through one shared record, g_music. PlayMusic silences what
 * plays, offers the number to the digital player and falls back on the sequencer; server requests,
 * the end of a MIDI piece, the combat step and the option switch merely pick a number for it. It
 * holds the busy flag shared with the sound code during the changeover. InitMusic has to come
 * first and uses the sound device as it stands then. UpdateMusic has to be called regularly, since
 * it drives the combat step and hands the volume to both players.
 */
#include "media/Music.h"

#include "core/FileManager.h"
#include "core/Options.h"
#include "core/ProgramState.h"
#include "core/Random.h"
#include "media/DigitalMusicPlayer.h"
#include "media/MidiSequencer.h"
#include "media/Sound.h"
#include "platform/Platform.h"

#include <array>
#include <cstdio>
#include <memory>

namespace {

// The MIDI file of each number: 0-8 the general pieces, 38-40 combat, 42 death.
constexpr std::array<const char*, kMusicNumberCount> kMidiMusicTable = {
    "track00.mid", "track01.mid", "track02.mid", "track03.mid", "track04.mid", "track05.mid",
    "track06.mid", "track07.mid", "track08.mid", "track09.mid", "track10.mid", "track11.mid",
    "track12.mid", "track13.mid", "track14.mid", "track15.mid", "track16.mid", "track17.mid",
    "track18.mid", "track19.mid", "track20.mid", "track21.mid", "track22.mid", "track23.mid",
    "track24.mid", "track25.mid", "track26.mid", "track27.mid", "track28.mid", "track29.mid",
    "track30.mid", "track31.mid", "track32.mid", "track33.mid", "track34.mid", "track35.mid",
    "track36.mid", "track37.mid", "combat1.mid", "combat2.mid", "combat3.mid", "track41.mid",
    "death.mid", "track43.mid", "track44.mid", "track45.mid", "track46.mid", "track47.mid",
    "track48.mid",
    nullptr, nullptr, nullptr, // 49-51 play only as digital tracks
};

constexpr int32_t kCombatInterval = 36;
constexpr uint16_t kFacetCombatMusic = 51;

struct Music {
    bool enabled = false;
    int32_t volume = 0;
    uint16_t current = kNoMusic;
    uint16_t server = kNoMusic;
    uint16_t cycle = 0;
    uint32_t lastStart = 0;
    // Set by the first successful start, which pushes the configured volume once; later MIDI
    // starts leave the volume to UpdateMusic.
    bool volumeApplied = false;
    int32_t combatCountdown = 0;
    bool midiOpen = false;
    std::unique_ptr<MidiSequencer> sequencer;
};

Music g_music;

int32_t MusicVolumeOption() { return GetOption(IntOpt::MusicVol) & 0xFF; }

void ApplyVolume(int32_t volume)
{
    if (g_music.sequencer)
        g_music.sequencer->SetVolume(volume);
    if (DigitalMusicPlayer* player = GetDigitalMusicPlayer())
        player->SetVolume(volume);
}

// The sequencer is only told to close a file that was opened; the flag is cleared even when the
// sequencer is already gone.
void CloseMidiFile()
{
    if (g_music.midiOpen && g_music.sequencer)
        g_music.sequencer->Close();
    g_music.midiOpen = false;
}

void StopDigital()
{
    if (DigitalMusicPlayer* player = GetDigitalMusicPlayer())
        player->StopAll();
}

bool IsCombatNumber(uint16_t number) { return (number >= 38 && number <= 40) || number == kFacetCombatMusic; }

// Two areas of facet 3 have the facet's own combat music.
bool InFacet3CombatArea(int16_t x, int16_t y)
{
    // Bounds are inclusive and the rectangles overlap: (270, 700) lies in both, (300, 700) only in
    // the second, (100, 800) in neither.
    return (x >= 0 && x <= 279 && y >= 0 && y <= 711) || (x >= 263 && x <= 459 && y >= 623 && y <= 1175);
}

} // namespace

const char* GetMidiMusicFile(int32_t number)
{
    if (number < 0 || number >= kMusicNumberCount)
        return nullptr;
    return kMidiMusicTable[static_cast<size_t>(number)];
}

bool IsMusicPlaying()
{
    // The digital player is asked first. A MIDI file that is still open but has run out does not
    // count as playing.
    if (DigitalMusicPlayer* player = GetDigitalMusicPlayer(); player != nullptr && player->IsPlaying())
        return true;
    return g_music.midiOpen && g_music.sequencer && g_music.sequencer->IsPlaying();
}

std::string BuildMidiPath(const char* name)
{
    if (name == nullptr)
        return {};
    const std::string relative = std::string("music\\") + name;
    if (FileExistsNoCase(MakeExePath(relative.c_str())))
        return ResolveFilePath(MakeExePath(relative.c_str()));
    // The install disc is only asked when one is known: a missing optional piece is a missing
    // file, never the fatal report of an unknown disc.
    const char* disc = GetDiscDirectory();
    if (disc != nullptr && *disc != '\0' && FileExistsNoCase(MakeDiscPath(relative.c_str())))
        return ResolveFilePath(MakeDiscPath(relative.c_str()));
    return {};
}

int32_t PlayMidiFile(const char* name)
{
    if (!g_music.enabled)
        return 1;
    // A null name is how a number without a MIDI file ends up here, so such a number fails once
    // the digital player has declined it.
    if (name == nullptr || !g_music.sequencer)
        return 0;
    const std::string path = BuildMidiPath(name);
    if (path.empty() || !g_music.sequencer->Open(path)) {
        g_music.midiOpen = false;
        return 0;
    }
    g_music.midiOpen = true;
    if (!g_music.sequencer->Play()) {
        // Open succeeded at this point, so the file must be closed again and not merely marked
        // closed.
        CloseMidiFile();
        return 0;
    }
    return 1;
}

// The order of the tests decides the answer: during the hold time even an out-of-range number
// returns 1. The force argument skips only the hold; a request for the current number still
// changes nothing.
int32_t PlayMusic(uint16_t number, int32_t force)
{
    if (IsProgramEnding())
        return 0;
    const uint32_t now = platform::GetTickCount();
    // The unsigned difference stays right when the tick counter wraps: a start at 0xFFFFFF00 and a
    // request at 0x100 are 512 ms apart.
    if (IsMusicPlaying() && force == 0 && now - g_music.lastStart < kMusicHoldMs)
        return 1;
    if (number >= kMusicNumberCount)
        return 0;
    if (!g_music.enabled)
        return 1;
    if (number == g_music.current)
        return 1;

    // The flag is not recursive, so nothing called before ReleaseBusyFlag may take it again, and
    // no path may return in between.
    TakeBusyFlag();
    StopDigital();
    CloseMidiFile();
    // Cleared before the attempt, so that after a failed start the same number is not turned away
    // as already current.
    g_music.current = kNoMusic;
    int32_t result = 0;
    DigitalMusicPlayer* player = GetDigitalMusicPlayer();
    // The configured volume before the track starts, so that its fade-in heads there.
    if (player != nullptr)
        player->SetVolume(MusicVolumeOption());
    if (player != nullptr && player->PlayNumber(number) != nullptr) {
        g_music.volume = MusicVolumeOption();
        ApplyVolume(g_music.volume);
        result = 1;
    } else {
        // Only the MIDI path turns 0 into one of the nine general pieces by the clock: 1000
        // seconds give 1000 % 9 = 1, "track01.mid". The number picked, not 0, becomes the current
        // one.
        if (number == 0)
            number = static_cast<uint16_t>(platform::GetCalendarSeconds() % 9);
        result = PlayMidiFile(GetMidiMusicFile(number));
    }
    ReleaseBusyFlag();
    if (result == 0)
        return 0;
    if (!g_music.volumeApplied) {
        g_music.volume = MusicVolumeOption();
        ApplyVolume(g_music.volume);
        g_music.volumeApplied = true;
    }
    g_music.current = number;
    g_music.lastStart = platform::GetTickCount();
    return result;
}

void PlayServerMusic(uint16_t number)
{
    // Stored before the request, so a number that is held off or refused is still there for the
    // return from combat music.
    g_music.server = number;
    PlayMusic(number, 0);
}

// The server's number survives, so SetMusicEnabled can still fall back on it.
void StopMusic()
{
    StopDigital();
    CloseMidiFile();
    g_music.current = kNoMusic;
}

void SetMusicEnabled(bool enabled)
{
    const bool wasEnabled = g_music.enabled;
    g_music.enabled = enabled;
    if (!enabled) {
        CloseMidiFile();
        StopDigital();
        return;
    }
    if (wasEnabled)
        return;
    // What was current when music went off plays again (or the server's number when nothing
    // was), rather than leaving the menu or the world silent until something else asks.
    const uint16_t number = g_music.current != kNoMusic ? g_music.current : g_music.server;
    if (number == kNoMusic || IsMusicPlaying())
        return;
    // PlayMusic would return at once for a number that is still current.
    g_music.current = kNoMusic;
    PlayMusic(number, 0);
}

void SetMusicVolume(int32_t volume)
{
    // Masked, not clamped: 300 becomes 44.
    g_music.volume = volume & 0xFF;
    ApplyVolume(g_music.volume);
}

void OnMidiNotify()
{
    if (PlayMusic(g_music.cycle, 0) == 0)
        return;
    ++g_music.cycle;
    const AudioWorldState world = GetAudioWorldState();
    if (world.hasPlayer) {
        // In war mode the cycle wraps from 41 back to 38. Otherwise a number of 9 or more drops to
        // 0, which also brings a combat number back to the general pieces: 39 is raised to 40,
        // then reset.
        if (world.warMode && GetOption(BoolOpt::CombatMusic)) {
            if (g_music.cycle >= 41)
                g_music.cycle = 38;
        } else if (g_music.cycle >= 9) {
            g_music.cycle = 0;
        }
    } else if (g_music.cycle >= kMusicNumberCount) {
        g_music.cycle = 0;
    }
}

void SelectCombatMusic()
{
    // The countdown starts at 0, so the first call acts; after a reset to 36 the next 35 calls
    // return here.
    if (--g_music.combatCountdown > 0)
        return;
    g_music.combatCountdown = kCombatInterval;
    if (!g_music.enabled)
        return;
    const bool combatPlaying = IsMusicPlaying() && IsCombatNumber(g_music.current);
    const AudioWorldState world = GetAudioWorldState();
    if (!world.hasPlayer)
        return;
    // This comes before the option test, so combat music already playing lasts until war mode
    // ends. The return to the server's number is not forced: within the hold time it is ignored
    // and tried again at the next step.
    if (combatPlaying) {
        if (world.warMode)
            return;
        if (g_music.server != kNoMusic)
            PlayMusic(g_music.server, 0);
        else
            StopMusic();
        return;
    }
    if (!world.warMode || !GetOption(BoolOpt::CombatMusic))
        return;
    // Combat music is forced, so it cuts in even when another piece has just started. Facet 4 uses
    // its own number everywhere, facet 3 only inside the two areas; elsewhere a remainder of 1
    // gives 39.
    if (world.facet == 4 || (world.facet == 3 && InFacet3CombatArea(world.x, world.y)))
        PlayMusic(kFacetCombatMusic, 1);
    else
        PlayMusic(static_cast<uint16_t>(38 + RandomNext() % 3), 1);
}

void UpdateMusic()
{
    SelectCombatMusic();
    // InitMusic stores the option unmasked, so the value is cut to its low 8 bits before the
    // players get it.
    g_music.volume &= 0xFF;
    ApplyVolume(g_music.volume);
}

void InitMusic()
{
    // Runs before the record is overwritten, so an open MIDI file is closed through the sequencer
    // that opened it.
    ShutdownMusic();
    g_music = Music{};
    g_music.enabled = GetOption(BoolOpt::Music);
    g_music.volume = GetOption(IntOpt::MusicVol);
    RandomSeed(static_cast<uint32_t>(platform::GetCalendarSeconds()));
    // Both players have to exist before PlayMusic below can start anything. The device pointer is
    // null when no audio device was opened.
    g_music.sequencer = CreateMidiSequencer(GetSoundDevice());
    CreateDigitalMusicPlayer(GetSoundDevice());
    if (g_music.enabled)
        PlayMusic(0, 0);
}

void ShutdownMusic()
{
    DestroyDigitalMusicPlayer();
    // Must precede the reset, because closing the file needs the sequencer.
    CloseMidiFile();
    g_music.sequencer.reset();
}

void InitMidiState() { InitMusic(); }
void CloseMidi() { ShutdownMusic(); }
void UpdateMidiFade() { UpdateMusic(); }

MusicState GetMusicState()
{
    MusicState state;
    state.currentNumber = g_music.current;
    state.serverNumber = g_music.server;
    state.cycleNumber = g_music.cycle;
    state.lastStart = g_music.lastStart;
    state.volume = g_music.volume;
    state.midiOpen = g_music.midiOpen;
    return state;
}
