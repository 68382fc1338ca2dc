#include "fixtures/AudioWriters.h"
#include "fixtures/TempDir.h"
#include "media/MidiSequencer.h"
#include "platform/Audio.h"
#include "platform/Platform.h"
#include "platform/headless/HeadlessBackend.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

int32_t Loudest(const std::vector<int16_t>& samples)
{
    int32_t best = 0;
    for (int16_t s : samples)
        best = std::max(best, std::abs(static_cast<int32_t>(s)));
    return best;
}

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
        if (FindSoundFont().empty())
            GTEST_SKIP() << "no General MIDI soundfont installed";
        auto backend = platform::CreateHeadlessBackend();
        m_backend = backend.get();
        platform::SetBackend(std::move(backend));
        // Four quarter notes at 120 a minute: two seconds.
        std::vector<fixtures::MidiNote> notes;
        for (uint32_t i = 0; i < 4; ++i)
            notes.push_back({i * 480, 400, static_cast<uint8_t>(60 + i * 4), 110, 0});
        m_path = (m_dir / "piece.mid").string();
        fixtures::WriteFileBytes(m_path, fixtures::MidiFile(notes, 500000, {{0, 0}}));
        m_device = platform::CreateHeadlessAudioDevice();
        m_sequencer = CreateMidiSequencer(m_device.get());
    }

    void TearDown() override
    {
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
    EXPECT_EQ(CountMidiNotices(*m_backend), 0);
    m_device->AdvanceMilliseconds(2500);
    EXPECT_FALSE(m_sequencer->IsPlaying());
    EXPECT_EQ(CountMidiNotices(*m_backend), 1);
    // Quieter after the volume goes down.
    m_sequencer->SetVolume(0);
    ASSERT_TRUE(m_sequencer->Open(m_path));
    ASSERT_TRUE(m_sequencer->Play());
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

} // namespace
