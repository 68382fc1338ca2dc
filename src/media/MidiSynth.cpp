// The product MIDI sequencer: a FluidSynth synthesizer and player rendered as a stream of the
// audio device's mixer. Built without FluidSynth, it opens nothing and music is silent.
#include "media/MidiSequencer.h"

#include "platform/Audio.h"
#include "platform/Platform.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <filesystem>
#include <mutex>
#include <thread>
#include <condition_variable>
#include <atomic>

#ifdef VELMORA_HAVE_FLUIDSYNTH
#include <dlfcn.h>
#include <fluidsynth.h>
#endif

namespace {

MidiSequencerFactory* g_factory = nullptr;

class SilentSequencer final : public MidiSequencer {
public:
    bool Open(const std::string&) override { return false; }
    bool Play() override { return false; }
    bool IsPlaying() override { return false; }
    void Close() override {}
    void SetVolume(int32_t) override {}
};

#ifdef VELMORA_HAVE_FLUIDSYNTH

// FluidSynth is opened by the first sequencer, on its worker, not linked: with the tree of
// libraries behind it (sound servers, codecs, GLib) it would weigh on every start of the
// program, headless runs and runs that never play music included.
#define VELMORA_FLUID_FUNCTIONS(X) \
    X(delete_fluid_player)                                                                       \
    X(delete_fluid_settings)                                                                     \
    X(delete_fluid_synth)                                                                        \
    X(fluid_is_midifile)                                                                         \
    X(fluid_player_add)                                                                          \
    X(fluid_player_get_current_tick)                                                             \
    X(fluid_player_get_status)                                                                   \
    X(fluid_player_get_total_ticks)                                                              \
    X(fluid_player_play)                                                                         \
    X(fluid_player_stop)                                                                         \
    X(fluid_set_log_function)                                                                    \
    X(fluid_settings_setint)                                                                     \
    X(fluid_settings_setnum)                                                                     \
    X(fluid_settings_setstr)                                                                     \
    X(fluid_synth_get_active_voice_count)                                                        \
    X(fluid_synth_set_gain)                                                                      \
    X(fluid_synth_sfload)                                                                        \
    X(fluid_synth_system_reset)                                                                  \
    X(fluid_synth_write_s16)                                                                     \
    X(new_fluid_player)                                                                          \
    X(new_fluid_settings)                                                                        \
    X(new_fluid_synth)

// The entry points under the library's own names, found before the global declarations by every
// call in this namespace. Set once, under the once-flag, before first use.
#define VELMORA_FLUID_POINTER(name) decltype(&::name) name = nullptr;
VELMORA_FLUID_FUNCTIONS(VELMORA_FLUID_POINTER)
#undef VELMORA_FLUID_POINTER

// True once the library and all its entry points are found; false for good when any is missing.
bool LoadFluidSynth()
{
    static std::once_flag once;
    static bool loaded = false;
    std::call_once(once, [] {
        void* library = dlopen(VELMORA_FLUIDSYNTH_SONAME, RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr)
            return;
#define VELMORA_FLUID_FIND(name)                                                                     \
    name = reinterpret_cast<decltype(&::name)>(dlsym(library, #name));                               \
    if (name == nullptr)                                                                             \
        return;
        VELMORA_FLUID_FUNCTIONS(VELMORA_FLUID_FIND)
#undef VELMORA_FLUID_FIND
        loaded = true;
    });
    return loaded;
}

// FluidSynth's own default gain: loud enough for General MIDI pieces without clipping the mix.
constexpr float kFullGain = 0.2f;

void QuietLog(int, const char*, void*) {}

std::atomic<SoundFontLoadObserver*> g_loadObserver{nullptr};

class FluidSequencer final : public MidiSequencer, public platform::AudioStream {
public:
    // The soundfont loads on a worker from here on (hundreds of milliseconds for a small font,
    // seconds for a large one); a piece opened before it is ready starts when it is.
    FluidSequencer(platform::AudioDevice& device) : m_device(device)
    {
        m_loader = std::thread([this] { LoadSynth(); });
    }

    ~FluidSequencer() override
    {
        if (m_loader.joinable())
            m_loader.join();
        m_device.DetachStream(this);
        std::lock_guard guard(m_lock);
        DeletePlayer();
        if (m_synth != nullptr)
            delete_fluid_synth(m_synth);
        if (m_settings != nullptr)
            delete_fluid_settings(m_settings);
    }

    bool Open(const std::string& path) override
    {
        Close();
        if (path.empty() || !std::filesystem::is_regular_file(path) || !LoadFluidSynth() ||
            fluid_is_midifile(path.c_str()) == 0)
            return false;
        std::lock_guard guard(m_lock);
        if (!m_loaded) {
            m_pendingPath = path;
            m_pendingPlay = false;
            return true;
        }
        if (m_synth == nullptr)
            return false;
        return StartPlayer(path);
    }

    // With the lock held.
    bool StartPlayer(const std::string& path)
    {
        m_player = new_fluid_player(m_synth);
        if (m_player == nullptr)
            return false;
        if (fluid_player_add(m_player, path.c_str()) != FLUID_OK) {
            DeletePlayer();
            return false;
        }
        m_notified = false;
        return true;
    }

    bool Play() override
    {
        {
            std::lock_guard guard(m_lock);
            if (!m_loaded && !m_pendingPath.empty()) {
                m_pendingPlay = true;
            } else {
                if (m_player == nullptr || fluid_player_play(m_player) != FLUID_OK)
                    return false;
                m_started = true;
            }
        }
        m_device.AttachStream(this);
        return true;
    }

    bool IsPlaying() override
    {
        std::lock_guard guard(m_lock);
        if (!m_loaded)
            return m_pendingPlay;
        return m_player != nullptr && m_started && !HasEnded();
    }

    void WaitForSoundFont() override
    {
        std::unique_lock guard(m_lock);
        m_loadedSignal.wait(guard, [this] { return m_loaded; });
    }

    void Close() override
    {
        std::lock_guard guard(m_lock);
        m_pendingPath.clear();
        m_pendingPlay = false;
        DeletePlayer();
    }

    void SetVolume(int32_t volume) override
    {
        std::lock_guard guard(m_lock);
        m_gain = kFullGain * static_cast<float>(volume & 0xFF) / 255.0f;
        if (m_synth != nullptr)
            fluid_synth_set_gain(m_synth, m_gain);
    }

    // The mixer's thread, with the device lock held.
    void Render(int16_t* out, uint32_t frames) override
    {
        std::lock_guard guard(m_lock);
        if (m_synth == nullptr)
            return;
        fluid_synth_write_s16(m_synth, static_cast<int>(frames), out, 0, 2, out, 1, 2);
        if (m_player != nullptr && m_started && !m_notified && HasEnded()) {
            // The piece ended by itself: the main thread chooses what follows.
            m_notified = true;
            platform::GetBackend().PostMessage({platform::MessageType::MidiNotify, 0, 0, 0, 0});
        }
    }

private:
    // The worker: the synthesizer and its soundfont built outside the lock, then handed over,
    // and a piece asked for meanwhile started.
    void LoadSynth()
    {
        if (SoundFontLoadObserver* observer = g_loadObserver.load())
            observer->BeforeLoad();
        fluid_settings_t* settings = nullptr;
        fluid_synth_t* synth = nullptr;
        const std::string font = FindSoundFont();
        std::string fault = font.empty() ? std::string() : CheckSoundFont(font);
        if (!fault.empty()) {
            // The synthesizer's library does not survive every damaged font quietly.
            std::fprintf(stderr, "music is off: the soundfont %s is damaged (%s)\n", font.c_str(), fault.c_str());
        } else if (!font.empty() && LoadFluidSynth()) {
            for (int level : {FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG})
                fluid_set_log_function(level, QuietLog, nullptr);
            settings = new_fluid_settings();
            if (settings != nullptr) {
                fluid_settings_setnum(settings, "synth.sample-rate", static_cast<double>(m_device.OutputRate()));
                fluid_settings_setstr(settings, "player.timing-source", "sample");
                fluid_settings_setint(settings, "synth.cpu-cores", 1);
                synth = new_fluid_synth(settings);
            }
            if (synth != nullptr && fluid_synth_sfload(synth, font.c_str(), 1) == FLUID_FAILED) {
                delete_fluid_synth(synth);
                synth = nullptr;
            }
        }
        std::lock_guard guard(m_lock);
        m_settings = settings;
        m_synth = synth;
        m_loaded = true;
        m_loadedSignal.notify_all();
        if (m_synth == nullptr) {
            m_pendingPath.clear();
            m_pendingPlay = false;
            return;
        }
        fluid_synth_set_gain(m_synth, m_gain);
        if (!m_pendingPath.empty() && StartPlayer(m_pendingPath) && m_pendingPlay &&
            fluid_player_play(m_player) == FLUID_OK)
            m_started = true;
        m_pendingPath.clear();
        m_pendingPlay = false;
    }

    // With the lock held. The player itself reports the end only seconds after the last event;
    // a piece has ended for us once every event has played and the last notes have died away.
    bool HasEnded()
    {
        if (fluid_player_get_status(m_player) != FLUID_PLAYER_PLAYING)
            return true;
        // Before its first step the player has not read the file yet: no ticks at all.
        const int total = fluid_player_get_total_ticks(m_player);
        return total > 0 && fluid_player_get_current_tick(m_player) >= total &&
               fluid_synth_get_active_voice_count(m_synth) == 0;
    }

    // With the lock held.
    void DeletePlayer()
    {
        if (m_player == nullptr)
            return;
        fluid_player_stop(m_player);
        delete_fluid_player(m_player);
        m_player = nullptr;
        m_started = false;
        // Notes the player left sounding end with it.
        if (m_synth != nullptr)
            fluid_synth_system_reset(m_synth);
    }

    platform::AudioDevice& m_device;
    std::mutex m_lock;
    fluid_settings_t* m_settings = nullptr;
    fluid_synth_t* m_synth = nullptr;
    fluid_player_t* m_player = nullptr;
    bool m_started = false;
    bool m_notified = false;
    bool m_loaded = false;         // the worker is done (m_synth null when it failed)
    std::string m_pendingPath;     // opened before the synthesizer was ready
    bool m_pendingPlay = false;
    std::thread m_loader;
    std::condition_variable m_loadedSignal;
    float m_gain = kFullGain;
};

#endif

} // namespace

namespace {

struct ChunkHeader {
    char id[4] = {};
    uint32_t size = 0;
};

bool ReadChunkHeader(std::ifstream& in, ChunkHeader& chunk)
{
    unsigned char b[8];
    if (!in.read(reinterpret_cast<char*>(b), 8))
        return false;
    std::memcpy(chunk.id, b, 4);
    chunk.size = uint32_t{b[4]} | uint32_t{b[5]} << 8 | uint32_t{b[6]} << 16 | uint32_t{b[7]} << 24;
    return true;
}

bool IdIs(const char* id, const char* expected)
{
    return std::memcmp(id, expected, 4) == 0;
}

} // namespace

void SetSoundFontLoadObserverForTesting(SoundFontLoadObserver* observer)
{
#ifdef VELMORA_HAVE_FLUIDSYNTH
    g_loadObserver.store(observer);
#else
    (void)observer;
#endif
}

std::string CheckSoundFont(const std::string& path)
{
    std::error_code error;
    const uint64_t fileSize = std::filesystem::file_size(path, error);
    if (error)
        return "cannot be read";
    std::ifstream in(path, std::ios::binary);
    ChunkHeader riff;
    char form[4];
    if (!ReadChunkHeader(in, riff) || !in.read(form, 4) || !IdIs(riff.id, "RIFF") || !IdIs(form, "sfbk"))
        return "not a soundfont";
    if (uint64_t{riff.size} + 8 > fileSize || riff.size < 4)
        return "cut short";
    const uint64_t end = uint64_t{riff.size} + 8;
    bool info = false, sdta = false, pdta = false;
    uint64_t pos = 12;
    while (pos + 12 <= end) {
        in.seekg(static_cast<std::streamoff>(pos));
        ChunkHeader list;
        char type[4];
        if (!ReadChunkHeader(in, list) || !in.read(type, 4) || !IdIs(list.id, "LIST") || list.size < 4)
            return "damaged list";
        const uint64_t listEnd = pos + 8 + list.size;
        if (listEnd > end)
            return "list past the end";
        info = info || IdIs(type, "INFO");
        sdta = sdta || IdIs(type, "sdta");
        if (IdIs(type, "pdta")) {
            pdta = true;
            // The preset data's records, each chunk a whole number of them (the last one a
            // terminal record, so at least two).
            static const struct {
                const char* id;
                uint32_t record;
            } kRecords[] = {{"phdr", 38}, {"pbag", 4},  {"pmod", 10}, {"pgen", 4}, {"inst", 22},
                            {"ibag", 4},  {"imod", 10}, {"igen", 4},  {"shdr", 46}};
            uint64_t sub = pos + 12;
            for (const auto& expected : kRecords) {
                in.seekg(static_cast<std::streamoff>(sub));
                ChunkHeader chunk;
                if (sub + 8 > listEnd || !ReadChunkHeader(in, chunk) || !IdIs(chunk.id, expected.id))
                    return std::string("no ") + expected.id + " records";
                if (chunk.size % expected.record != 0 || sub + 8 + chunk.size > listEnd)
                    return std::string("damaged ") + expected.id + " records";
                if (IdIs(chunk.id, "phdr") || IdIs(chunk.id, "inst") || IdIs(chunk.id, "shdr")) {
                    if (chunk.size / expected.record < 2)
                        return std::string("too few ") + expected.id + " records";
                }
                sub += 8 + chunk.size;
            }
        }
        pos = listEnd + (list.size & 1);
    }
    if (!info || !sdta || !pdta)
        return "missing lists";
    return {};
}

std::string FindSoundFont()
{
    std::vector<std::string> candidates;
    if (const char* own = std::getenv("VELMORA_SOUNDFONT"); own != nullptr && *own != '\0')
        candidates.emplace_back(own);
    // The small General MIDI font first: it loads in a blink and the pieces are short.
    for (const char* path : {"/usr/share/sounds/sf2/TimGM6mb.sf2", "/usr/share/sounds/sf2/default-GM.sf2",
                             "/usr/share/sounds/sf2/FluidR3_GM.sf2", "/usr/share/soundfonts/default.sf2",
                             "/usr/share/sounds/sf3/default-GM.sf3"})
        candidates.emplace_back(path);
    std::error_code error;
    for (const std::string& path : candidates)
        if (std::filesystem::is_regular_file(path, error))
            return path;
    return {};
}

std::unique_ptr<MidiSequencer> CreateMidiSequencer(platform::AudioDevice* device)
{
    if (g_factory != nullptr)
        return g_factory->Create(device);
#ifdef VELMORA_HAVE_FLUIDSYNTH
    if (device != nullptr)
        return std::make_unique<FluidSequencer>(*device);
#endif
    return std::make_unique<SilentSequencer>();
}

void SetMidiSequencerFactory(MidiSequencerFactory* factory) { g_factory = factory; }
