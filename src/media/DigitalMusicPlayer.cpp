/*
 * Streams MP3 files into ring buffers that the audio voices play in a loop, with a fade when one
 * track replaces another. A configuration text maps each number to a list of track entries;
 * PlayNumber picks one at random and StartTrack gives it a voice and a reader and sets the former
 * current track fading out. Pump then calls Update on each track, which refills the ring, moves
 * the fade on and reports when the track can be removed. Pump runs on the player's own thread or
 * is called from outside. The lock m_lock guards the track list, while m_wakeLock guards only the
 * flags that wake or stop the thread.
 */
#include "media/DigitalMusicPlayer.h"

#include "core/FileManager.h"
#include "core/Random.h"
#include "core/Session.h"
#include "platform/Audio.h"
#include "platform/Platform.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <strings.h>
#include <system_error>
#include <thread>

namespace {

constexpr uint32_t kStreamPeriodMs = 15;
constexpr const char* kConfigName = "MUSIC\\DIGITAL\\CONFIG.TXT";
constexpr const char* kMusicFolder = "MUSIC\\DIGITAL\\";
// Digital music for numbers other than 0 needs this server feature.
constexpr uint32_t kDigitalMusicFeature = 0x08;

int32_t ParseNumber(const std::string& token)
{
    // As atoi reads it, but a number out of range is clamped instead of undefined.
    errno = 0;
    // Digits are read up to the first other character: "12abc" gives 12 and "abc" gives 0, while
    // "99999999999" ends up as 2147483647.
    long v = std::strtol(token.c_str(), nullptr, 10);
    return static_cast<int32_t>(std::clamp<long>(v, INT32_MIN, INT32_MAX));
}

// A name from the configuration stays one file name inside the music folder.
bool IsPlainFileName(const std::string& name)
{
    if (name.empty() || name == "." || name == "..") {
        return false;
    }
    // Either kind of slash would lead out of the folder. The unsigned cast keeps bytes from 0x80
    // up from counting as negative, and so as control characters.
    return std::none_of(name.begin(), name.end(), [](char c) {
        return c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20;
    });
}

} // namespace

// The first token of a line is the number and the rest are track entries: "5 town,loop cave" adds
// "town,loop" and "cave" to the list of 5. A number that appears on several lines collects the
// entries of all of them.
DigitalMusicConfig ParseDigitalMusicConfig(std::string_view text)
{
    DigitalMusicConfig config;
    size_t pos = 0;
    while (pos < text.size()) {
        // Lines come through a 512-byte buffer: at most 511 characters at a time.
        const size_t limit = std::min(text.size(), pos + 511);
        const auto* newline = static_cast<const char*>(std::memchr(text.data() + pos, '\n', limit - pos));
        // The newline belongs to the piece and is trimmed below. A line longer than 511 characters
        // is cut, and its remainder is parsed as a line of its own, starting with a number.
        const size_t end = newline != nullptr ? static_cast<size_t>(newline - text.data()) + 1 : limit;
        std::string_view line = text.substr(pos, end - pos);
        pos = end;
        // Read as signed, bytes from 0x80 up are negative, so they are trimmed from the end along
        // with spaces, tabs and carriage returns.
        while (!line.empty() && static_cast<signed char>(line.back()) <= 32) {
            line.remove_suffix(1);
        }
        if (line.empty() || line[0] == '#') {
            continue;
        }
        std::vector<std::string> tokens;
        size_t i = 0;
        while (i < line.size()) {
            // Only spaces separate tokens; a tab inside a line stays part of its token.
            while (i < line.size() && line[i] == ' ') {
                ++i;
            }
            const size_t start = i;
            i = std::min(line.find(' ', start), line.size());
            if (i > start) {
                tokens.emplace_back(line.substr(start, i - start));
            }
        }
        if (tokens.size() < 2) {
            continue; // a number alone adds nothing (and makes no empty entry)
        }
        std::vector<std::string>& list = config[ParseNumber(tokens[0])];
        list.insert(list.end(), tokens.begin() + 1, tokens.end());
    }
    return config;
}

int32_t DigitalMusicAttenuation(int32_t volume)
{
    volume = std::clamp(volume, 0, 255);
    // Volume 0 gives -2500 and 128 gives -1250; 255 gives 2490 - 2500 = -10, so the result never
    // quite reaches 0.
    return volume * 2500 / 256 - 2500;
}

MusicTrack::MusicTrack(std::unique_ptr<platform::AudioVoice> voice) : m_voice(std::move(voice))
{
    // The ring starts silent and plays at once; the first refill replaces the silence.
    m_voice->Play(true);
}

MusicTrack::~MusicTrack()
{
    if (m_voice) {
        m_voice->Stop();
    }
    m_voice.reset();
    m_reader.reset();
}

// An entry is a file name with an optional word after a comma: "town,loop" opens town.mp3 in the
// music folder and repeats it. The caller sets m_state and m_target first, because the starting
// volume depends on them.
bool MusicTrack::Open(const std::string& trackEntry)
{
    size_t comma = trackEntry.find(',');
    std::string name = trackEntry.substr(0, comma);
    std::string option = comma == std::string::npos ? std::string() : trackEntry.substr(comma + 1);
    if (!IsPlainFileName(name)) {
        return false;
    }
    std::string path = std::string(GetExeDirectory()) + kMusicFolder + name;
    // Only the last four characters are searched for a dot: "town" gains ".mp3", while "town.wav"
    // stays as it is and is refused below.
    if (path.find('.', path.size() >= 4 ? path.size() - 4 : 0) == std::string::npos) {
        path += ".mp3";
    }
    size_t dot = path.rfind('.');
    if (dot == std::string::npos || strcasecmp(path.c_str() + dot + 1, "mp3") != 0) {
        return false;
    }
    auto reader = std::make_unique<MappedFileReader>();
    if (!reader->Open(path.c_str())) {
        return false;
    }
    // The reader is kept only once it has opened, so a failed Open leaves m_reader unchanged.
    m_reader = std::move(reader);
    // The voice is created at 44100 Hz, so it has to be set to the file's own rate or the pitch
    // would be wrong.
    m_voice->SetFrequency(static_cast<uint32_t>(m_reader->SampleRate()));
    m_voice->SetVolume(m_state == State::FadingIn ? platform::kAudioVolumeMin : m_target);
    if (option == "loop" || option == "lop") {
        m_reader->SetOption(MappedFileReader::kOptionLoop, 1);
    }
    return true;
}

// Fills out with two-channel 16-bit data and returns the count in stereo bytes; zero or a negative
// result from the reader is passed on.
int32_t MusicTrack::ReadStereo(uint8_t* out, int32_t bytes)
{
    if (m_reader->ChannelCount() == 2) {
        return m_reader->Read(out, bytes);
    }
    // One channel: each sample goes to both channels of the voice, at the file's own rate.
    const int32_t monoBytes = bytes / 2 & ~1;
    // Half the room is requested, rounded down to whole samples: 10 bytes of room ask for 4 mono
    // bytes, which become 8.
    m_mono.resize(static_cast<size_t>(monoBytes));
    const int32_t n = m_reader->Read(m_mono.data(), monoBytes);
    for (int32_t i = 0; i + 1 < n; i += 2) {
        std::memcpy(out + 2 * i, m_mono.data() + i, 2);
        std::memcpy(out + 2 * i + 2, m_mono.data() + i, 2);
    }
    return n > 0 ? 2 * (n & ~1) : n;
}

// Refills the free part of the ring and sets the volume for this moment. True means the track has
// played out or finished fading and can be removed; false also covers a round in which nothing
// could be written.
bool MusicTrack::Update()
{
    if (!m_reader || !m_voice) {
        return false;
    }
    uint32_t play = 0;
    uint32_t write = 0;
    m_voice->GetCursors(play, write);
    // A negative offset marks a track that has not written yet; it begins at the voice's write
    // cursor.
    if (m_writeOffset < 0) {
        m_writeOffset = write;
    }
    // The free part runs from the write offset round to the play cursor. In a ring of 1000 with
    // play at 300 and the offset at 800, -500 + 1000 leaves 500 bytes: 800 to 999, then 0 to 299.
    int64_t freeBytes = int64_t{play} - m_writeOffset;
    if (m_writeOffset > play) {
        freeBytes += kRingBytes;
    }
    // Equal positions count as a full ring. Returning here also skips the fade, which catches up
    // next time because it is worked out from elapsed time.
    if (freeBytes <= 0) {
        return false;
    }
    platform::AudioSpans spans;
    if (!m_voice->Lock(static_cast<uint32_t>(m_writeOffset), static_cast<uint32_t>(freeBytes), spans)) {
        return false;
    }
    uint8_t* regions[2] = {spans.first, spans.second};
    const uint32_t lengths[2] = {spans.firstBytes, spans.secondBytes};
    // Once the track is draining nothing more is read, and both regions receive silence only.
    bool ended = m_draining;
    for (int r = 0; r < 2; ++r) {
        uint32_t written = 0;
        // One rewind is allowed until data arrives again; without this flag, a looping file that
        // yields nothing would keep the loop below spinning forever.
        bool rewound = false;
        while (!ended && written < lengths[r]) {
            int32_t n = ReadStereo(regions[r] + written, static_cast<int32_t>(lengths[r] - written));
            if (n > 0) {
                written += static_cast<uint32_t>(n);
                rewound = false;
            } else if (n == 0 && m_reader->Loop() && !rewound) {
                m_reader->Rewind();
                rewound = true;
            } else {
                // The end without the loop option, or a stream that yields nothing: what was
                // written still plays, then silence until the track is removed.
                ended = true;
                if (!m_draining) {
                    m_draining = true;
                    m_lastPlay = play;
                    const int64_t end = m_writeOffset + (r == 0 ? 0 : lengths[0]) + written;
                    // This is the distance from the play cursor to the end of the music. In a ring
                    // of 1000 with play at 300, offset 800, a first region of 200 and 50 bytes
                    // written in the second, the end is 1050 and 750 bytes remain.
                    m_drainBytes = (end - play + kRingBytes) % kRingBytes;
                }
            }
        }
        if (written < lengths[r]) {
            std::memset(regions[r] + written, 0, lengths[r] - written);
        }
    }
    // The whole locked span counts as filled, silence included, so the next refill continues after
    // it.
    m_writeOffset = (m_writeOffset + lengths[0] + lengths[1]) % kRingBytes;
    m_voice->Unlock(spans);
    if (m_draining) {
        // The play cursor's advance since the last update is taken off, across the wrap too: from
        // 900 to 100 in a ring of 1000 is 200. In the update that starts the drain the advance is
        // 0.
        m_drainBytes -= (play - m_lastPlay + kRingBytes) % kRingBytes;
        m_lastPlay = play;
        if (m_drainBytes <= 0) {
            return true;
        }
    }

    const uint32_t now = platform::GetTickCount();
    int32_t volume = m_target;
    if (m_state == State::FadingOut) {
        // Steps last 2 ms, so a fade takes about two seconds; unsigned subtraction keeps the
        // elapsed time right when the tick counter wraps.
        uint32_t e = (now - m_fadeStart) / 2;
        if (e > 1000) {
            return true;
        }
        // After 500 ms, e is 250 and the volume is 2500 below the target; the clamp further down
        // stops it at the minimum.
        volume = m_target - 10 * static_cast<int32_t>(e);
    } else if (m_state == State::FadingIn) {
        // The marker value means the fade has not begun: its clock starts at the first update that
        // gets here, so a delay before streaming does not shorten it.
        if (m_fadeStart == 0xFFFFFFFFu) {
            m_fadeStart = now;
        }
        uint32_t e = (now - m_fadeStart) / 2;
        if (e > 1000) {
            m_state = State::Steady;
        } else {
            // The rise covers only the last 1000 units: one second in, e is 500 and the volume is
            // 500 below the target.
            volume = m_target - 1000 + static_cast<int32_t>(e);
        }
    }
    m_voice->SetVolume(std::max(volume, platform::kAudioVolumeMin));
    return false;
}

// Owns the tracks through m_tracks and keeps the audio device as a plain pointer, which must stay
// valid while tracks can be started. A MusicTrack pointer given out lasts only until Pump removes
// the finished track or the player is destroyed.
class DigitalMusicPlayerImpl final : public DigitalMusicPlayer {
public:
    explicit DigitalMusicPlayerImpl(platform::AudioDevice* device) : m_device(device)
    {
        std::string path = std::string(GetExeDirectory()) + kConfigName;
        // The configuration is read once, here. Without the file the table stays empty and
        // PlayNumber returns null for every number.
        if (FILE* f = OpenFileNoCase(path, "rb")) {
            std::string content;
            char buffer[4096];
            size_t n;
            while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) {
                content.append(buffer, n);
            }
            std::fclose(f);
            m_config = ParseDigitalMusicConfig(content);
        }
    }

    ~DigitalMusicPlayerImpl() override
    {
        {
            // Setting the flag under the lock means the thread cannot check it, miss the change
            // and then go to sleep past the notification.
            std::lock_guard guard(m_wakeLock);
            m_stopping = true;
        }
        m_wake.notify_all();
        // Always joined, and with no lock held: the thread may be waiting for the player's lock
        // to finish its step, and its wait ends at once on the notification.
        if (m_thread.joinable()) {
            m_thread.join();
        }
        // The tracks go only after the join, since the thread walks this list.
        m_tracks.clear();
    }

    void StartThread()
    {
        m_thread = std::thread([this] {
            std::unique_lock wake(m_wakeLock);
            while (!m_stopping) {
                // Pump takes m_lock, and StartTrack takes the wake lock while holding m_lock;
                // keeping the wake lock here would reverse that order and could deadlock.
                wake.unlock();
                Pump();
                // A track added after this count still sets m_trackAdded, so the idle wait below
                // returns at once.
                const bool idle = TrackCount() == 0;
                wake.lock();
                // With nothing to stream the thread sleeps until a track starts (an idle client
                // must not wake every period). Otherwise a timed wait rather than a sleep, so
                // that destruction need not wait out a period; the period is real time,
                // whatever clock the tracks' fades follow.
                if (idle)
                    m_wake.wait(wake, [this] { return m_stopping || m_trackAdded; });
                else
                    m_wake.wait_for(wake, std::chrono::milliseconds(kStreamPeriodMs), [this] { return m_stopping; });
                // Clearing the flag loses no track: it is set after the track enters the list, and
                // the next round pumps and counts again before any wait.
                m_trackAdded = false;
            }
        });
    }

    MusicTrack* PlayNumber(int32_t number) override
    {
        auto it = m_config.find(number);
        if (it == m_config.end() || it->second.empty()) {
            return nullptr;
        }
        const std::vector<std::string>& list = it->second;
        // The remainder keeps the index inside the list: 7 with three entries picks entry 1.
        const std::string& spec = list[static_cast<size_t>(RandomNext()) % list.size()];
        return StartTrack(spec, number == 0);
    }

    MusicTrack* StartTrack(const std::string& trackEntry, bool numberIsZero) override
    {
        // Number 0 plays without the server feature; other numbers need it.
        if (!numberIsZero && !HasFeature(kDigitalMusicFeature)) {
            return nullptr;
        }
        if (m_device == nullptr) {
            return nullptr;
        }
        std::unique_ptr<platform::AudioVoice> voice =
            m_device->CreateVoice(platform::AudioFormat{44100, 2}, MusicTrack::kRingBytes);
        if (!voice) {
            return nullptr;
        }
        auto track = std::make_unique<MusicTrack>(std::move(voice));
        {
            // The lock covers only the reading of the volume. The file is opened without it, so
            // tracks already playing can still be refilled meanwhile.
            platform::CriticalSectionGuard guard(m_lock);
            track->m_target = DigitalMusicAttenuation(m_volume);
        }
        track->m_state = MusicTrack::State::FadingIn;
        track->m_fadeStart = 0xFFFFFFFFu;
        // The previous track is touched only after this succeeds, so a bad entry leaves the
        // current music playing.
        if (!track->Open(trackEntry)) {
            return nullptr;
        }
        platform::CriticalSectionGuard guard(m_lock);
        if (m_current != nullptr) {
            m_current->m_state = MusicTrack::State::FadingOut;
            m_current->m_fadeStart = platform::GetTickCount();
        }
        m_current = track.get();
        m_tracks.push_back(std::move(track));
        WakeStreaming();
        return m_current;
    }

    // Called with the player's lock held; the wake lock is only ever taken alone or after it.
    void WakeStreaming()
    {
        {
            std::lock_guard guard(m_wakeLock);
            m_trackAdded = true;
        }
        m_wake.notify_all();
    }

    void Pump() override
    {
        platform::CriticalSectionGuard guard(m_lock);
        for (size_t i = 0; i < m_tracks.size();) {
            if (m_tracks[i]->Update()) {
                // The current pointer is cleared before the erase destroys its track, or it would
                // dangle.
                if (m_tracks[i].get() == m_current) {
                    m_current = nullptr;
                }
                m_tracks.erase(m_tracks.begin() + static_cast<std::ptrdiff_t>(i));
                i = 0; // the walk starts again from the first track
            } else {
                ++i;
            }
        }
    }

    // Tracks are not cut off: they stay in the list and need further Pump calls until their fade
    // ends.
    void StopAll() override
    {
        platform::CriticalSectionGuard guard(m_lock);
        const uint32_t now = platform::GetTickCount();
        for (auto& track : m_tracks) {
            track->m_state = MusicTrack::State::FadingOut;
            track->m_fadeStart = now;
        }
        m_current = nullptr;
    }

    // Tracks that are fading out do not count, so this turns false right after StopAll while
    // TrackCount can still be above zero.
    bool IsPlaying() override
    {
        platform::CriticalSectionGuard guard(m_lock);
        return std::any_of(m_tracks.begin(), m_tracks.end(),
                           [](const auto& t) { return t->m_state != MusicTrack::State::FadingOut; });
    }

    void SetVolume(int32_t volume) override
    {
        platform::CriticalSectionGuard guard(m_lock);
        // A fading-in track heads for the new volume too: otherwise a track started before the
        // configured volume was known fades towards the old one and jumps when the fade ends.
        for (auto& track : m_tracks) {
            if (track->m_voice && track->m_state != MusicTrack::State::FadingOut) {
                // Only the target changes here; the voice gets its new volume at the next Update
                // that reaches the fade step.
                track->m_target = DigitalMusicAttenuation(volume);
            }
        }
        m_volume = volume;
    }

    int32_t TrackCount() override
    {
        platform::CriticalSectionGuard guard(m_lock);
        return static_cast<int32_t>(m_tracks.size());
    }

private:
    platform::AudioDevice* m_device;
    std::thread m_thread;
    std::mutex m_wakeLock;
    std::condition_variable m_wake;
    bool m_stopping = false;
    bool m_trackAdded = false; // under m_wakeLock: wakes the idle streaming thread
    platform::CriticalSection m_lock;
    // Either null or a track inside m_tracks that is not fading out; guarded by m_lock.
    MusicTrack* m_current = nullptr;
    // Until SetVolume is called this is 0, which gives new tracks a target of -2500.
    int32_t m_volume = 0;
    std::vector<std::unique_ptr<MusicTrack>> m_tracks;
    // Filled in the constructor and only read afterwards, which is why PlayNumber looks it up
    // without a lock.
    DigitalMusicConfig m_config;
};

namespace {
std::unique_ptr<DigitalMusicPlayerImpl> g_player;
}

// An existing player is kept and both arguments are then ignored. Without the streaming thread,
// the caller has to run Pump regularly or nothing is refilled or faded.
bool CreateDigitalMusicPlayer(platform::AudioDevice* device, bool streamingThread)
{
    if (g_player) {
        return true;
    }
    auto player = std::make_unique<DigitalMusicPlayerImpl>(device);
    if (streamingThread) {
        try {
            player->StartThread();
        } catch (const std::system_error&) {
            // The local player is destroyed on this path and g_player stays null.
            return false;
        }
    }
    g_player = std::move(player);
    return true;
}

void DestroyDigitalMusicPlayer()
{
    // This waits for the streaming thread to end and invalidates player and track pointers
    // obtained earlier.
    g_player.reset();
}

DigitalMusicPlayer* GetDigitalMusicPlayer()
{
    return g_player.get();
}
