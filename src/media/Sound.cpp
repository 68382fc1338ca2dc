/*
 * Plays sound effects and one looping background sound on a fixed set of channels, each a voice
 * running round a ring buffer. InitSoundState reads the options and drops any old device, so it
 * belongs before InitDirectSound, which opens the device and makes the channels. A positioned
 * sound goes from PlaySoundAt through PlaceSound to PlaySoundEffect, which picks a channel and
 * fills its ring. From then on UpdateSoundFades must be called regularly: it refills the rings,
 * frees finished channels and moves the background fades. The busy flag keeps channel work and
 * music changes apart.
 */
#include "media/Sound.h"

#include "core/DefTables.h"
#include "core/MessageBox.h"
#include "core/MulFiles.h"
#include "core/Options.h"
#include "core/Random.h"
#include "media/Video.h"
#include "platform/Audio.h"
#include "platform/Platform.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace {
// The distance of a sound on the other side of the wrap area's boundary: as far as can be.
constexpr int32_t kFarSoundDistance = 9999;

constexpr uint32_t kChannelRate = 22048;
// Cursor distances are taken modulo this size, so a channel has to be serviced before its play
// cursor has gone a full lap; otherwise whole laps are missed.
constexpr uint32_t kRingBytes = 65536;
// A sound record starts with a header that is not interpreted.
constexpr int32_t kSoundHeaderBytes = 40;
// Marks the fading slot as idle; it is not a level that a channel is set to.
constexpr int32_t kFadeIdleLevel = -10000;
// The background sound rises to this level, not to full.
constexpr int32_t kRepeatingCeiling = -2200;
// Added or subtracted once per UpdateSoundFades call, so the length of a fade depends on how often
// that runs.
constexpr int32_t kFadeStep = 20;
constexpr const char* kErrorCaption = "DirectSound Error";

void ShowSoundError(const char* text)
{
    // The boxes carry one blank after their text.
    ShowMessageBox((std::string(text) + " ").c_str(), kErrorCaption, false);
}

// ---------------------------------------------------------------------------------------------
// The busy flag

std::mutex g_busyLock;
// Guarded by g_busyLock, which is held only while the flag is read or written, not for as long as
// the flag is taken.
bool g_busy = false;

// ---------------------------------------------------------------------------------------------
// A channel: one voice and the sound streamed into it.

class SoundChannel {
public:
    // The ring is zeroed before the voice starts, so a new channel runs silently until Start.
    // Without a voice the object still exists, but Channel hides it, and the other methods rely on
    // that because they use the voice unchecked.
    explicit SoundChannel(platform::AudioDevice& device)
    {
        m_voice = device.CreateVoice({kChannelRate, 1}, kRingBytes);
        if (!m_voice) {
            ShowSoundError("Failed to create sound buffer");
            return;
        }
        ZeroRing();
        m_voice->Play(true);
    }

    bool HasVoice() const { return m_voice != nullptr; }
    platform::AudioVoice* Voice() const { return m_voice.get(); }
    int32_t Id() const { return m_id; }
    int32_t Level() const { return m_level; }

    void Start(int32_t id, int32_t pan, int32_t level, int32_t loop, uint32_t frequency, const uint8_t* record,
               int32_t recordLength, float scale);
    void Service();
    void Free();
    // Applies the level rule with the channel's requested level and scale.
    bool ApplyLevel(int32_t level, float scale);

private:
    void ZeroRing();
    void Refill();
    void CopySamples(uint8_t* destination, uint32_t count);

    std::unique_ptr<platform::AudioVoice> m_voice;
    // Borrowed: points into the record given to Start, past its header. Nothing is copied or freed
    // here, so the record has to stay in memory while the channel uses it.
    const uint8_t* m_data = nullptr;
    uint32_t m_position = 0;
    uint32_t m_length = 0;
    // Free from the start: a request for sound 0 must not find a fresh channel "playing" it.
    int32_t m_id = kNoSound;
    // Bytes of silence written since the data ran out. Once they fill a whole ring, no sample of
    // the sound is left in it and Service can free the channel.
    uint32_t m_silence = 0;
    // The ring offset where the next refill begins to write.
    uint32_t m_lastCursor = 0;
    int32_t m_loop = 0;
    // The level last asked of this channel, from which every volume change is recomputed.
    int32_t m_level = 0;
};

// Members are destroyed in reverse order, so the channels and their voices go before the device
// that made them. ShutdownSound keeps the same order.
struct SoundState {
    std::unique_ptr<platform::AudioDevice> device;
    std::array<std::unique_ptr<SoundChannel>, kSoundChannelCount> channels;
    bool enabled = false;
    int32_t effectsVolume = 255;
    RepeatingSoundState repeating;
};

SoundState g_sound;
AudioWorldSource* g_worldSource = nullptr;

float ScaleOf(int32_t effectsVolume) { return static_cast<float>(effectsVolume) * (1.0f / 255.0f); }

int32_t VolumeForLevel(int32_t level, float scale)
{
    // Single precision throughout, truncated toward zero, as the level rule is defined.
    const float volume = -2500.0f * (1.0f - scale * (1.0f + static_cast<float>(level) * 0.0004f));
    return static_cast<int32_t>(volume);
}

bool HasDevice() { return g_sound.device != nullptr; }

// The common way to reach a channel. An index of -1, used for "no channel", gives null like any
// other index out of range, so callers only test the pointer.
SoundChannel* Channel(int32_t index)
{
    if (index < 0 || index >= kSoundChannelCount)
        return nullptr;
    SoundChannel* channel = g_sound.channels[static_cast<size_t>(index)].get();
    // A channel whose voice could not be made is never used.
    return channel != nullptr && channel->HasVoice() ? channel : nullptr;
}

void SoundChannel::ZeroRing()
{
    platform::AudioSpans spans;
    if (m_voice->Lock(0, 0, spans)) {
        std::memset(spans.first, 0, spans.firstBytes);
        if (spans.second != nullptr)
            std::memset(spans.second, 0, spans.secondBytes);
        m_voice->Unlock(spans);
    }
}

bool SoundChannel::ApplyLevel(int32_t level, float scale)
{
    // The level is kept as asked, before scaling and clamping, so a later rescale starts from the
    // exact request.
    m_level = level;
    return m_voice->SetVolume(std::clamp(VolumeForLevel(level, scale), platform::kAudioVolumeMin, 0));
}

// Resets only the bookkeeping. The voice keeps its state, and callers stop it or reset its
// frequency themselves.
void SoundChannel::Free()
{
    m_id = kNoSound;
    m_data = nullptr;
    m_length = 0;
    m_position = 0;
    m_silence = 0;
    m_loop = 0;
}

// Needs a channel with a voice and a record longer than its header, or the unsigned length would
// wrap; PlaySoundEffect checks both. The busy flag is released before each error box, so it is not
// held while a message is up.
void SoundChannel::Start(int32_t id, int32_t pan, int32_t level, int32_t loop, uint32_t frequency,
                         const uint8_t* record, int32_t recordLength, float scale)
{
    m_id = id;
    m_data = record + kSoundHeaderBytes;
    m_length = static_cast<uint32_t>(recordLength - kSoundHeaderBytes);
    m_position = 0;
    m_silence = 0;

    TakeBusyFlag();
    // Read once, before a possible Restore; the same value decides at the end whether the voice
    // has to be started.
    uint32_t status = m_voice->Status();
    if ((status & platform::kAudioStatusLost) != 0)
        m_voice->Restore();
    m_loop = loop;
    if (!m_voice->SetPan(pan)) {
        ReleaseBusyFlag();
        ShowSoundError("DirectSound SetPan failed.");
        return;
    }
    if (!ApplyLevel(level, scale)) {
        ReleaseBusyFlag();
        ShowSoundError("DirectSound SetVolume failed.");
        return;
    }
    if (!m_voice->SetFrequency(frequency)) {
        ReleaseBusyFlag();
        ShowSoundError("DirectSound SetFrequency failed.");
        return;
    }
    uint32_t play = 0, write = 0;
    m_voice->GetCursors(play, write);
    // The new sound is written from the write cursor on; what the channel held before is cut off
    // there.
    m_lastCursor = write;
    // With the write cursor now the starting point, this fills almost the whole ring: play at 1000
    // and write at 3000 give 1000 - 3000 + 65536 = 63536 bytes, from 3000 round to 1000.
    Refill();
    if ((status & platform::kAudioStatusPlaying) == 0)
        m_voice->Play(true);
    ReleaseBusyFlag();
}

// Writes exactly the bytes played since the previous refill, so the ring stays one whole length
// ahead of what is heard.
void SoundChannel::Refill()
{
    uint32_t play = 0, write = 0;
    m_voice->GetCursors(play, write);
    // The difference underflows when the play cursor has wrapped, and adding the ring size
    // corrects it. From 60000 to 4000 that is 9536 bytes: 5536 up to the end of the ring in the
    // first span, 4000 from its start in the second.
    uint32_t count = play - m_lastCursor;
    if (play < m_lastCursor)
        count += kRingBytes;
    if (count == 0)
        return;
    platform::AudioSpans spans;
    // A failed lock leaves the cursor where it was, so the next refill covers the same stretch.
    if (!m_voice->Lock(m_lastCursor, count, spans))
        return;
    CopySamples(spans.first, spans.firstBytes);
    if (spans.second != nullptr)
        CopySamples(spans.second, spans.secondBytes);
    m_lastCursor = play;
    m_voice->Unlock(spans);
}

void SoundChannel::CopySamples(uint8_t* destination, uint32_t count)
{
    // The length test also keeps a looping sound without data from spinning forever in the loop
    // below. Without data the destination is left untouched.
    if (m_data == nullptr || m_length == 0 || count == 0)
        return;
    // With 100 bytes of data left and 300 wanted, a looping sound copies 100, returns to its start
    // and copies on; any other copies 100, writes 200 zeros and counts them as silence.
    while (count > 0) {
        if (m_position >= m_length) {
            if (m_loop != 0) {
                m_position = 0;
                continue;
            }
            std::memset(destination, 0, count);
            m_silence += count;
            return;
        }
        const uint32_t n = std::min(m_length - m_position, count);
        std::memcpy(destination, m_data + m_position, n);
        m_position += n;
        destination += n;
        count -= n;
    }
}

void SoundChannel::Service()
{
    // A free channel needs no refill: nothing is written to its ring until Start uses it again.
    if (m_id == kNoSound)
        return;
    TakeBusyFlag();
    const uint32_t status = m_voice->Status();
    // The sound of a lost voice is dropped, not resumed. The ring is zeroed because the refill
    // below writes nothing once Free has cleared the data.
    if ((status & platform::kAudioStatusLost) != 0) {
        m_voice->Restore();
        Free();
        ZeroRing();
        m_voice->Play(true);
    } else if ((status & platform::kAudioStatusPlaying) == 0) {
        // A voice stopped while sound was off resumes with its sound where it stopped.
        m_voice->Play(true);
    }
    Refill();
    // Data that has run out is not enough to free the channel, since its last samples may still be
    // ahead of the play cursor; a full ring of silence shows that they have been passed.
    if (m_silence >= kRingBytes || m_data == nullptr || m_length == 0 || m_id == kNoSound) {
        Free();
        m_voice->SetFrequency(0);
    }
    ReleaseBusyFlag();
}

// Stops a channel that a fade has finished with and frees it.
void StopAndFree(int32_t index)
{
    // The stopped voice is no obstacle to reuse: Start sees that it is not playing and starts it
    // again.
    if (SoundChannel* channel = Channel(index)) {
        channel->Voice()->Stop();
        channel->Free();
        channel->Voice()->SetFrequency(0);
    }
}

// Works from each channel's requested level and not its present volume, so turning the effects
// volume down to 0 and up again brings back the same loudness.
void RescaleChannels()
{
    const float scale = ScaleOf(g_sound.effectsVolume);
    for (int32_t i = 0; i < kSoundChannelCount; ++i)
        if (SoundChannel* channel = Channel(i))
            channel->ApplyLevel(channel->Level(), scale);
}

uint32_t PitchedFrequency(int32_t pitchPercent)
{
    // Without a pitch range the result is 0, the value the channels also get when they are freed.
    if (pitchPercent <= 0)
        return 0;
    const int32_t r = RandomNext() % pitchPercent;
    // For a percentage of 10 and a remainder of 9 the shift is 1984, giving 24032 or 20064. The
    // percentage itself is never reached, since the remainder stays below it.
    const auto delta = static_cast<int32_t>(static_cast<float>(r) * 0.01f * static_cast<float>(kChannelRate));
    const int32_t frequency = (RandomNext() & 1) != 0 ? static_cast<int32_t>(kChannelRate) + delta
                                                      : static_cast<int32_t>(kChannelRate) - delta;
    // The clamp works on signed values: a percentage well above 100 can make the lower frequency
    // negative, which would turn into a huge number as unsigned.
    return static_cast<uint32_t>(std::clamp(frequency, static_cast<int32_t>(platform::kAudioFrequencyMin),
                                            static_cast<int32_t>(platform::kAudioFrequencyMax)));
}

} // namespace

// ---------------------------------------------------------------------------------------------

int32_t SoundVolumeForLevel(int32_t level, int32_t effectsVolume) { return VolumeForLevel(level, ScaleOf(effectsVolume)); }

SoundPlacement PlaceSound(int16_t x, int16_t y, int16_t px, int16_t py, float distanceFactor, bool reverseSpeakers,
                          int32_t wrapWidth, int32_t wrapHeight)
{
    int32_t dx = std::abs(x - px), dy = std::abs(y - py);
    int32_t distance = 0;
    const bool wraps = x < wrapWidth, playerWraps = px < wrapWidth;
    // A sound and a player on different sides of the wrap boundary have no meaningful distance, so
    // the sound gets the full attenuation for its factor.
    if (wraps != playerWraps) {
        distance = kFarSoundDistance;
    } else {
        if (wraps) {
            // The shorter way round counts: with a wrap width of 1000, columns 10 and 990 are 20
            // apart, not 980.
            dx = std::min(dx, std::abs(wrapWidth - dx));
            dy = std::min(dy, std::abs(wrapHeight - dy));
        }
        distance = std::max(dx, dy);
    }
    SoundPlacement placement;
    // Attenuation grows linearly up to 18 tiles and then stays. At distance 9 and factor 1 the
    // level is 0.5 * -2500 = -1250.
    const float near = std::min(static_cast<float>(distance) * (1.0f / 18.0f), 1.0f);
    placement.level = static_cast<int32_t>(near * distanceFactor * -2500.0f);
    // The side comes from the difference of x - y. A sound 9 tiles further along x has 9 columns,
    // so 9 * 0.5 / 18 = 0.25 and a pan of 625; from 36 columns on the pan is full.
    const int32_t columns = (x - y) - (px - py);
    const float side = std::clamp(static_cast<float>(columns) * 0.5f * (1.0f / 18.0f), -1.0f, 1.0f);
    placement.pan = static_cast<int32_t>(side * 2500.0f);
    if (reverseSpeakers)
        placement.pan = -placement.pan;
    return placement;
}

// Waits without a limit and does not know the holder: a thread that takes the flag twice waits for
// itself forever.
void TakeBusyFlag()
{
    while (!TryTakeBusyFlag())
        platform::SleepMs(1);
}

bool TryTakeBusyFlag()
{
    std::lock_guard guard(g_busyLock);
    if (g_busy)
        return false;
    g_busy = true;
    return true;
}

void ReleaseBusyFlag()
{
    std::lock_guard guard(g_busyLock);
    g_busy = false;
}

AudioWorldState GetAudioWorldState() { return g_worldSource != nullptr ? g_worldSource->GetState() : AudioWorldState{}; }

// Only the pointer is kept, so the source must outlive its use here or be replaced with null
// first.
void SetAudioWorldSource(AudioWorldSource* source) { g_worldSource = source; }

void InitSoundState()
{
    ShutdownSound();
    g_sound.enabled = GetOption(BoolOpt::Sound);
    g_sound.effectsVolume = std::clamp(GetOption(IntOpt::SoundVol), 0, 255);
    g_sound.repeating = RepeatingSoundState{};
    ReleaseBusyFlag();
}

void InitDirectSound()
{
    if (HasDevice())
        return;
    std::unique_ptr<platform::AudioDevice> device = platform::OpenAudioDevice();
    if (!device)
        return; // no device: silent, and no box
    g_sound.device = std::move(device);
    // Channels are made even while sound is off, so SetSoundEnabled finds them ready and only has
    // to start the output.
    for (auto& channel : g_sound.channels)
        channel = std::make_unique<SoundChannel>(*g_sound.device);
    if (!g_sound.enabled)
        return; // the output starts with SetSoundEnabled(1)
    RescaleChannels();
    if (!g_sound.device->PlayPrimary())
        ShowSoundError("Failed to start playing primary buffer");
}

void ShutdownSound()
{
    // A video's sound is pulled from the device: the video goes before the device does.
    if (g_sound.device) {
        CloseVideo();
        SetVideoSoundDevice(nullptr);
    }
    // Voices come from the device and are released before it.
    for (auto& channel : g_sound.channels)
        channel.reset();
    g_sound.device.reset();
}

void CreateSoundDevice() { InitDirectSound(); }
void ReleaseSound() { ShutdownSound(); }

platform::AudioDevice* GetSoundDevice() { return g_sound.device.get(); }

// Returns the channel that plays the sound, or -1. The id is translated first, so the range check,
// the search for a running copy and the data lookup all use the translated one.
int32_t PlaySoundEffect(int32_t id, int32_t pan, int32_t level, int32_t loop, int32_t pitchPercent, int32_t force)
{
    // The remap table takes 16-bit ids; a larger one would be cut, 65536 to 0, and play the wrong
    // sound.
    if (id >= 0 && id <= 0xFFFF) {
        const DefTable* remap = GetDefTable(kDefSound);
        if (remap != nullptr && remap->IsRemapped(static_cast<uint16_t>(id)))
            id = TranslateId(remap, static_cast<uint16_t>(id), 0);
    }
    if (!g_sound.enabled || id < 0 || id >= kSoundIdCount || !HasDevice())
        return -1;

    // Unless forced, a sound already on a channel is not started again: its channel is returned,
    // with pan and level as they were.
    if (force == 0)
        for (int32_t i = 0; i < kSoundChannelCount; ++i)
            if (SoundChannel* channel = Channel(i); channel != nullptr && channel->Id() == id)
                return i;

    int32_t chosen = -1;
    for (int32_t i = 0; i < kSoundChannelCount && chosen < 0; ++i)
        if (SoundChannel* channel = Channel(i); channel != nullptr && channel->Id() == kNoSound)
            chosen = i;
    if (chosen < 0) {
        // The most attenuated channel, the highest-numbered among equals, never the background
        // sound's.
        int32_t lowest = 0;
        for (int32_t i = 0; i < kSoundChannelCount; ++i) {
            SoundChannel* channel = Channel(i);
            if (channel == nullptr || i == g_sound.repeating.currentChannel)
                continue;
            const int32_t volume = channel->Voice()->GetVolume();
            // Volumes of -300, -900 and -900 on channels 0 to 2 choose channel 2, because an equal
            // volume replaces the earlier choice.
            if (volume <= lowest) {
                lowest = volume;
                chosen = i;
            }
        }
    }
    if (chosen < 0)
        return -1;

    // Checked before anything changes: a sound without data plays nowhere and leaves every
    // channel and fade as it was. The lookup refuses records outside "sound.mul".
    int32_t recordLength = 0;
    const uint8_t* record = GetMulEntry(kMulSoundIdx, kMulSound, id, &recordLength, nullptr);
    if (record == nullptr || recordLength <= kSoundHeaderBytes)
        return -1;

    const uint32_t frequency = PitchedFrequency(pitchPercent);
    RepeatingSoundState& repeating = g_sound.repeating;
    // The channel now belongs to another sound, so the fades must forget it; otherwise
    // UpdateSoundFades would change its level or stop it. The background sound's channel can still
    // be chosen here if it had been freed.
    if (chosen == repeating.fadingChannel)
        repeating.fadingChannel = -1;
    if (chosen == repeating.currentChannel)
        repeating.currentChannel = -1;
    Channel(chosen)->Start(id, pan, level, loop, frequency, record, recordLength, ScaleOf(g_sound.effectsVolume));
    return chosen;
}

int32_t PlaySoundAt(int32_t id, int16_t x, int16_t y, float distanceFactor, int32_t loop, int32_t pitchPercent,
                    int32_t force)
{
    // Without a device or with sounds off no effect plays (PlaySoundEffect's answer): every sound
    // packet of a muted client would place its sound for nothing.
    if (!g_sound.enabled || !HasDevice())
        return -1;
    const AudioWorldState world = GetAudioWorldState();
    // Without a player there is nothing to measure from, so the sound plays centred at level 0.
    if (!world.hasPlayer)
        return PlaySoundEffect(id, 0, 0, loop, pitchPercent, force);
    const SoundPlacement placement = PlaceSound(x, y, world.x, world.y, distanceFactor,
                                                GetOption(AdvancedOpt::ReverseSpeakers), world.wrapWidth, world.wrapHeight);
    return PlaySoundEffect(id, placement.pan, placement.level, loop, pitchPercent, force);
}

void PlaySoundPanned(int32_t id, int32_t pan, int32_t level)
{
    if (g_sound.enabled)
        PlaySoundEffect(id, pan, level, 0, 0, 0);
}

void PlaySoundIfEnabled(int32_t id, int32_t pan, int32_t level) { PlaySoundPanned(id, pan, level); }

// Two slots carry the background sound: the current one rises while the previous one sinks. Ids 0
// and kNoSound stand for no background sound.
void SetRepeatingSound(uint16_t id)
{
    RepeatingSoundState& r = g_sound.repeating;
    if (id == r.currentId)
        return;
    if (id == r.fadingId && id != 0 && id != kNoSound && r.fadingChannel != -1) {
        // The sound that was fading out fades in again from where it is.
        std::swap(r.currentId, r.fadingId);
        std::swap(r.currentChannel, r.fadingChannel);
        std::swap(r.currentLevel, r.fadingLevel);
        return;
    }
    r.fadingId = r.currentId;
    r.fadingChannel = r.currentChannel;
    r.fadingLevel = r.currentLevel;
    // Recorded whether or not the sound can start, so SetSoundEnabled can start it later.
    r.currentId = id;
    r.currentLevel = kSoundLevelFloor;
    // The current channel stays set until the new sound has a channel, so the choice of the
    // quietest channel leaves the now fading one alone.
    if (id != 0 && id != kNoSound)
        r.currentChannel = PlaySoundEffect(id, 0, kSoundLevelFloor, 1, 0, 0);
    else
        r.currentChannel = -1;
}

// Channels are serviced before the fades move, so a channel that has just finished is already free
// when the levels are applied.
void UpdateSoundFades()
{
    if (!g_sound.enabled || !HasDevice())
        return;
    for (int32_t i = 0; i < kSoundChannelCount; ++i)
        if (SoundChannel* channel = Channel(i))
            channel->Service();
    const float scale = ScaleOf(g_sound.effectsVolume);
    RepeatingSoundState& r = g_sound.repeating;
    if (r.fadingChannel != -1) {
        r.fadingLevel -= kFadeStep;
        // At the floor the channel is given back and the slot returns to idle, ready for the next
        // change of background sound.
        if (r.fadingLevel <= kSoundLevelFloor) {
            StopAndFree(r.fadingChannel);
            r.fadingLevel = kFadeIdleLevel;
            r.fadingId = 0;
            r.fadingChannel = -1;
        } else if (SoundChannel* channel = Channel(r.fadingChannel)) {
            channel->ApplyLevel(r.fadingLevel, scale);
        }
    }
    if (r.currentChannel != -1) {
        // The rise stops exactly at the ceiling: -2210 + 20 would be -2190 and is cut to -2200.
        r.currentLevel = std::min(r.currentLevel + kFadeStep, kRepeatingCeiling);
        if (SoundChannel* channel = Channel(r.currentChannel))
            channel->ApplyLevel(r.currentLevel, scale);
    }
}

void SetSoundVolume(int32_t volume)
{
    // Kept even without a device; InitDirectSound or SetSoundEnabled applies it to the channels
    // later.
    g_sound.effectsVolume = std::clamp(volume, 0, 255);
    if (HasDevice())
        RescaleChannels();
}

void SetSoundEnabled(bool enabled)
{
    RepeatingSoundState& r = g_sound.repeating;
    if (enabled) {
        // Must be set before the background sound is started below, because PlaySoundEffect
        // refuses while sound is off.
        g_sound.enabled = true;
        if (HasDevice()) {
            RescaleChannels();
            if (!g_sound.device->PlayPrimary())
                ShowSoundError("Failed to start playing primary buffer");
        }
        // Only a background sound without a channel is started anew; one that kept its channel
        // goes on when Service restarts the voice.
        if (r.currentId != 0 && r.currentId != kNoSound && r.currentChannel == -1)
            r.currentChannel = PlaySoundEffect(r.currentId, 0, r.currentLevel, 1, 0, 0);
        return;
    }
    g_sound.enabled = false;
    r.fadingId = 0;
    r.fadingLevel = kFadeIdleLevel;
    if (HasDevice() && r.fadingChannel != -1)
        StopAndFree(r.fadingChannel);
    r.fadingChannel = -1;
    // The background sound keeps its id and channel but drops to the floor, so it fades in when
    // sound is switched on again.
    r.currentLevel = kSoundLevelFloor;
    if (HasDevice()) {
        // Voices are stopped but not freed: ids and positions stay.
        for (int32_t i = 0; i < kSoundChannelCount; ++i)
            if (SoundChannel* channel = Channel(i))
                channel->Voice()->Stop();
        if (!g_sound.device->StopPrimary())
            ShowSoundError("Failed to stop playing primary buffer");
    }
}

RepeatingSoundState GetRepeatingSoundState() { return g_sound.repeating; }

// -1 means no such channel, while a free channel reports kNoSound.
int32_t GetSoundChannelId(int32_t channel)
{
    if (channel < 0 || channel >= kSoundChannelCount || !g_sound.channels[static_cast<size_t>(channel)])
        return -1;
    return g_sound.channels[static_cast<size_t>(channel)]->Id();
}

// The voice stays owned by its channel, so the pointer is good only until ShutdownSound.
platform::AudioVoice* GetSoundChannelVoice(int32_t channel)
{
    SoundChannel* c = Channel(channel);
    return c != nullptr ? c->Voice() : nullptr;
}
