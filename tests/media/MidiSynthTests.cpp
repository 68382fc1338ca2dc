/*
 * Plays generated MIDI pieces through the product sequencer into a headless audio device and
 * measures the captured samples. Time moves only when a test advances the device, so loudness,
 * playing state and end notices are checked at chosen points of the piece. The soundfont checker
 * is tested apart from that, on tiny fonts assembled in memory chunk by chunk and then damaged.
 * The last test holds the font load back to show that opening and playing do not wait for it.
 */
#include "fixtures/AudioWriters.h"
#include "fixtures/TempDir.h"
#include "media/MidiSequencer.h"
#include "platform/Audio.h"
#include "platform/Platform.h"
#include "platform/headless/HeadlessBackend.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace {

// Peak over all channels together. Each sample is widened before abs, so -32768 gives 32768
// instead of overflowing; an empty capture gives 0.
int32_t Loudest(const std::vector<int16_t>& samples)
{
    int32_t best = 0;
    for (int16_t s : samples)
        best = std::max(best, std::abs(static_cast<int32_t>(s)));
    return best;
}

// Reads until the queue is empty, dropping other messages too, so each call counts only the
// notices posted since the last one.
int32_t CountMidiNotices(platform::HeadlessBackend& backend)
{
    int32_t count = 0;
    platform::Message message;
    while (backend.PeekMessage(message))
        if (message.type == platform::MessageType::MidiNotify)
            ++count;
    return count;
}

// The product sequencer renders a generated piece through the headless device: the mix is not
// silent, and the end of the piece arrives as a notice once the rendered samples reach it.
class MidiSynthTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The skip leaves SetUp here with device and sequencer still null; TearDown runs all the
        // same and copes with that.
        if (FindSoundFont().empty())
            GTEST_SKIP() << "no General MIDI soundfont installed";
        auto backend = platform::CreateHeadlessBackend();
        // Taken before the move below, which hands ownership to the platform layer; valid only
        // until TearDown replaces the backend.
        m_backend = backend.get();
        platform::SetBackend(std::move(backend));
        // Four quarter notes at 120 a minute: two seconds.
        std::vector<fixtures::MidiNote> notes;
        // Starts at ticks 0, 480, 960 and 1440 with 480 ticks to a quarter of 500000 microseconds;
        // the last note ends at tick 1840, about 1.92 s in.
        for (uint32_t i = 0; i < 4; ++i)
            notes.push_back({i * 480, 400, static_cast<uint8_t>(60 + i * 4), 110, 0});
        m_path = (m_dir / "piece.mid").string();
        fixtures::WriteFileBytes(m_path, fixtures::MidiFile(notes, 500000, {{0, 0}}));
        m_device = platform::CreateHeadlessAudioDevice();
        m_sequencer = CreateMidiSequencer(m_device.get());
        // With the font loaded up front, what the tests hear does not depend on the worker's
        // timing.
        m_sequencer->WaitForSoundFont();
    }

    void TearDown() override
    {
        // The sequencer was given a bare pointer to the device, so it has to go first.
        m_sequencer.reset();
        m_device.reset();
        platform::SetBackend(nullptr);
    }

    fixtures::TempDir m_dir;
    std::string m_path;
    platform::HeadlessBackend* m_backend = nullptr;
    std::unique_ptr<platform::HeadlessAudioDevice> m_device;
    std::unique_ptr<MidiSequencer> m_sequencer;
};

TEST_F(MidiSynthTest, RendersThePieceAndNoticesItsNaturalEnd)
{
    ASSERT_TRUE(m_sequencer->Open(m_path));
    ASSERT_TRUE(m_sequencer->Play());
    m_device->Advance(64); // less than one step of the player: it has not read the file yet
    EXPECT_TRUE(m_sequencer->IsPlaying());
    m_device->AdvanceMilliseconds(1000);
    EXPECT_GT(Loudest(m_device->TakeCapture()), 500);
    EXPECT_TRUE(m_sequencer->IsPlaying());
    // Also empties the queue, so the count of 1 below belongs to the end of the piece alone.
    EXPECT_EQ(CountMidiNotices(*m_backend), 0);
    // 3.5 s in all, well past the two seconds of the piece and the ring-out of its last note.
    m_device->AdvanceMilliseconds(2500);
    EXPECT_FALSE(m_sequencer->IsPlaying());
    EXPECT_EQ(CountMidiNotices(*m_backend), 1);
    // Quieter after the volume goes down.
    m_sequencer->SetVolume(0);
    ASSERT_TRUE(m_sequencer->Open(m_path));
    ASSERT_TRUE(m_sequencer->Play());
    // Drops what was captured at the old volume, so the peak below covers only the muted playback.
    m_device->TakeCapture();
    m_device->AdvanceMilliseconds(500);
    EXPECT_LT(Loudest(m_device->TakeCapture()), 50);
}

TEST_F(MidiSynthTest, ClosingOrReplacingAPiecePostsNoNotice)
{
    ASSERT_TRUE(m_sequencer->Open(m_path));
    ASSERT_TRUE(m_sequencer->Play());
    m_device->AdvanceMilliseconds(300);
    ASSERT_TRUE(m_sequencer->Open(m_path)); // replaced
    ASSERT_TRUE(m_sequencer->Play());
    m_device->AdvanceMilliseconds(300);
    m_sequencer->Close();
    // Longer than the whole piece, so a late notice from either the replaced or the closed one
    // would have arrived by now.
    m_device->AdvanceMilliseconds(3000);
    EXPECT_EQ(CountMidiNotices(*m_backend), 0);
    m_device->TakeCapture();
    m_device->AdvanceMilliseconds(500);
    EXPECT_LT(Loudest(m_device->TakeCapture()), 50); // closing silences its notes
}

TEST_F(MidiSynthTest, RefusesWhatIsNotAMidiFile)
{
    fixtures::WriteFileBytes(m_dir / "not.mid", "RIFF0000WAVE");
    EXPECT_FALSE(m_sequencer->Open((m_dir / "not.mid").string()));
    EXPECT_FALSE(m_sequencer->Open((m_dir / "missing.mid").string()));
    EXPECT_FALSE(m_sequencer->Play());
    // Without a device nothing opens.
    EXPECT_FALSE(CreateMidiSequencer(nullptr)->Open(m_path));
}

// --- The soundfont check

std::string Le32(uint32_t v)
{
    // Low byte first: 4 becomes 04 00 00 00. The brace list keeps zero bytes, which a C string
    // would end at.
    return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
}

// The size field counts the body without its padding: a 95-byte body is recorded as 95 but takes
// 96 bytes, keeping the next chunk on an even offset.
std::string Chunk(const std::string& id, const std::string& body)
{
    return id + Le32(uint32_t(body.size())) + body + (body.size() % 2 ? std::string(1, '\0') : "");
}

// The four-character type is part of the body, so the list's size includes it.
std::string List(const std::string& type, const std::string& body)
{
    return Chunk("LIST", type + body);
}

// The smallest font of the right shape: one preset, one instrument, one sample, each with its
// terminal record; `record` lets a case damage one chunk.
std::string SoundFontBytes(const std::string& damagedChunk = "", int32_t extraBytes = 0)
{
    std::string pdta;
    // The number is the length of one record in bytes; a chunk's body must be a whole multiple of
    // it.
    const std::pair<const char*, size_t> records[] = {{"phdr", 38}, {"pbag", 4}, {"pmod", 10},
                                                      {"pgen", 4},  {"inst", 22}, {"ibag", 4},
                                                      {"imod", 10}, {"igen", 4},  {"shdr", 46}};
    for (const auto& [id, size] : records) {
        // The chunk size is written after the resize and agrees with the body, so only the record
        // length is wrong: shdr with 3 extra bytes holds 95, no multiple of 46.
        std::string body(2 * size, '\0');
        if (damagedChunk == id)
            body.resize(body.size() + size_t(extraBytes));
        pdta += Chunk(id, body);
    }
    const std::string info = Chunk("ifil", std::string{2, 0, 1, 0});
    const std::string sdta = Chunk("smpl", std::string(64, '\0'));
    return Chunk("RIFF", "sfbk" + List("INFO", info) + List("sdta", sdta) + List("pdta", pdta));
}

TEST(SoundFontCheck, AcceptsAWellFormedFontAndNamesTheDamageOfOthers)
{
    fixtures::TempDir dir;
    auto check = [&](const std::string& bytes) {
        fixtures::WriteFileBytes(dir / "font.sf2", bytes);
        return CheckSoundFont((dir / "font.sf2").string());
    };
    EXPECT_EQ(check(SoundFontBytes()), "");
    const std::string whole = SoundFontBytes();
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"cut short", whole.substr(0, whole.size() - 30)},
        {"not a soundfont", "RIFF" + Le32(4) + "WAVE"},
        {"damaged shdr records", SoundFontBytes("shdr", 3)},
        {"damaged pbag records", SoundFontBytes("pbag", 2)},
        {"empty", ""},
    };
    // The name doubles as the expected message, except for the empty file, which gets the same
    // answer as a foreign one.
    for (const Case& c : cases)
        EXPECT_EQ(check(c.bytes), c.name == std::string("empty") ? "not a soundfont" : c.name) << c.name;
    EXPECT_EQ(CheckSoundFont((dir / "missing.sf2").string()), "cannot be read");
    if (const std::string installed = FindSoundFont(); !installed.empty()) {
        EXPECT_EQ(CheckSoundFont(installed), "") << installed;
    }
}

// A damaged font is not handed to the synthesizer: one line says music is off, and no piece opens.
TEST(SoundFontCheck, DamagedFontTurnsMusicOffWithOneLine)
{
    fixtures::TempDir dir;
    const std::string font = (dir / "broken.sf2").string();
    const std::string whole = SoundFontBytes();
    fixtures::WriteFileBytes(font, whole.substr(0, whole.size() / 2));
    const char* before = std::getenv("VELMORA_SOUNDFONT");
    // Copied because setenv may invalidate the pointer from getenv; afterwards the pointer only
    // tells whether the variable was set.
    const std::string saved = before ? before : "";
    setenv("VELMORA_SOUNDFONT", font.c_str(), 1);
    const std::string piece = (dir / "piece.mid").string();
    // A valid piece, so a refusal to open it can only come from the font.
    fixtures::WriteFileBytes(piece, fixtures::MidiFile({{0, 400, 60, 110, 0}}, 500000, {{0, 0}}));
    auto device = platform::CreateHeadlessAudioDevice();
    // Capturing starts before the sequencer exists, since its worker may print at any moment from
    // then on.
    testing::internal::CaptureStderr();
    auto sequencer = CreateMidiSequencer(device.get());
    sequencer->WaitForSoundFont();
    EXPECT_FALSE(sequencer->Open(piece));
    EXPECT_FALSE(sequencer->Open(piece)); // looked at once
    const std::string said = testing::internal::GetCapturedStderr();
    if (before)
        setenv("VELMORA_SOUNDFONT", saved.c_str(), 1);
    else
        unsetenv("VELMORA_SOUNDFONT");
#ifdef VELMORA_HAVE_FLUIDSYNTH
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_NE(said.find("music is off"), std::string::npos) << said;
    EXPECT_EQ(said.find("CRITICAL"), std::string::npos) << said;
#endif
}

// The soundfont loads on a worker: a piece opened and played while it loads is accepted at once,
// counts as playing, and sounds as soon as the font is there.
class HeldLoad final : public SoundFontLoadObserver {
public:
    void BeforeLoad() override
    {
        std::unique_lock lock(m_mutex);
        // The predicate lets a load that starts after Release pass straight through, as the flag
        // is never cleared.
        m_changed.wait(lock, [this] { return m_released; });
    }
    void Release()
    {
        std::lock_guard lock(m_mutex);
        m_released = true;
        m_changed.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_released = false;
};

TEST_F(MidiSynthTest, FirstPieceDoesNotWaitForTheSoundFont)
{
    // The fixture's sequencer already has its font; a new one, created after the observer is set,
    // is needed to catch a load in progress.
    m_sequencer.reset();
    HeldLoad held;
    SetSoundFontLoadObserverForTesting(&held);
    m_sequencer = CreateMidiSequencer(m_device.get());
    const auto start = std::chrono::steady_clock::now();
    // EXPECT, not ASSERT, up to the release: an early return would destroy the observer while the
    // worker still waits in it.
    EXPECT_TRUE(m_sequencer->Open(m_path));
    EXPECT_TRUE(m_sequencer->Play());
    EXPECT_TRUE(m_sequencer->IsPlaying());
    const auto waited = std::chrono::steady_clock::now() - start;
    std::printf("first piece asked for in %.3f ms while the font loads\n",
                std::chrono::duration<double, std::milli>(waited).count());
    EXPECT_LT(waited, std::chrono::milliseconds(50));
    // Frames go on meanwhile: the mix runs, silent.
    m_device->AdvanceMilliseconds(100);
    EXPECT_EQ(Loudest(m_device->TakeCapture()), 0);
    // Must precede the wait below, which would otherwise never end. The observer is removed only
    // once the load is over.
    held.Release();
    m_sequencer->WaitForSoundFont();
    SetSoundFontLoadObserverForTesting(nullptr);
    m_device->AdvanceMilliseconds(500);
    EXPECT_GT(Loudest(m_device->TakeCapture()), 1000);
    // At most 600 ms of the two-second piece have gone by.
    EXPECT_TRUE(m_sequencer->IsPlaying());
}

} // namespace
