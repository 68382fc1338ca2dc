// The decoding tool (tools/mp3decode) run as a program on the demo data set's MP3: what it writes,
// raw or as WAV, must be the decoder's own PCM, and its summary line must agree with the stream.
#include "media/mpeg/MpegTestSupport.h"

#include "fixtures/DemoData.h"
#include "fixtures/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

namespace {

// Runs the tool with the arguments (each quoted for the shell) and collects its standard output;
// true when it exited with 0.
bool RunTool(const std::vector<std::string>& arguments, std::string& output)
{
    std::string command = "'" VELMORA_MP3DECODE "'";
    for (const std::string& argument : arguments) {
        EXPECT_EQ(argument.find('\''), std::string::npos);
        command += " '" + argument + "'";
    }
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return false;
    }
    char buffer[256];
    output.clear();
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
        output += buffer;
    }
    return pclose(pipe) == 0;
}

uint32_t Le(const std::vector<uint8_t>& bytes, size_t at, int size)
{
    uint32_t v = 0;
    for (int i = 0; i < size; ++i) {
        v |= uint32_t{bytes.at(at + size_t(i))} << (8 * i);
    }
    return v;
}

TEST(Mp3DecodeTool, WritesTheDecodersPcmOfTheDemoMusicRawAndAsWav)
{
    const std::filesystem::path mp3 = fixtures::SharedDemoDataSet() / "MUSIC" / "DIGITAL" / "demo.mp3";
    const std::vector<uint8_t> stream = mpegtest::ReadBytes(mp3);
    MpegAudioDecoder decoder;
    ASSERT_EQ(decoder.Open(stream.data(), uint32_t(stream.size())), 0);
    const std::vector<int16_t> expected = mpegtest::DecodeAll(decoder);
    ASSERT_EQ(decoder.ChannelCount(), 2);
    // A few seconds of sound, not silence.
    ASSERT_GT(expected.size(), size_t{2 * 44100});
    EXPECT_GT(*std::max_element(expected.begin(), expected.end()), 1000);
    const std::vector<uint8_t> expectedBytes(reinterpret_cast<const uint8_t*>(expected.data()),
                                             reinterpret_cast<const uint8_t*>(expected.data() + expected.size()));

    fixtures::TempDir dir;
    std::string summary;
    ASSERT_TRUE(RunTool({mp3.string(), (dir / "out.wav").string()}, summary));
    const std::string line = "frames " + std::to_string(decoder.FramesDecoded()) + " rate 44100 channels 2 samples " +
                             std::to_string(expected.size() / 2) + "\n";
    EXPECT_EQ(summary, line);
    const std::vector<uint8_t> wav = mpegtest::ReadBytes(dir / "out.wav");
    ASSERT_EQ(wav.size(), 44 + expectedBytes.size());
    EXPECT_EQ(std::memcmp(wav.data(), "RIFF", 4), 0);
    EXPECT_EQ(Le(wav, 4, 4), 36 + expectedBytes.size());
    EXPECT_EQ(std::memcmp(wav.data() + 8, "WAVEfmt ", 8), 0);
    EXPECT_EQ(Le(wav, 20, 2), 1u);     // PCM
    EXPECT_EQ(Le(wav, 22, 2), 2u);     // channels
    EXPECT_EQ(Le(wav, 24, 4), 44100u); // rate
    EXPECT_EQ(Le(wav, 28, 4), 44100u * 4);
    EXPECT_EQ(Le(wav, 32, 2), 4u);
    EXPECT_EQ(Le(wav, 34, 2), 16u);
    EXPECT_EQ(std::memcmp(wav.data() + 36, "data", 4), 0);
    EXPECT_EQ(Le(wav, 40, 4), expectedBytes.size());
    EXPECT_TRUE(std::equal(expectedBytes.begin(), expectedBytes.end(), wav.begin() + 44));

    // --raw wins over a ".wav" name: the samples alone.
    ASSERT_TRUE(RunTool({"--raw", mp3.string(), (dir / "raw.wav").string()}, summary));
    EXPECT_EQ(summary, line);
    EXPECT_EQ(mpegtest::ReadBytes(dir / "raw.wav"), expectedBytes);
}

TEST(Mp3DecodeTool, RefusesWhatIsNoStream)
{
    fixtures::TempDir dir;
    dir.WriteFile("text.mp3", "no frames in here");
    std::string output;
    EXPECT_FALSE(RunTool({(dir / "text.mp3").string(), (dir / "out.raw").string()}, output));
    EXPECT_FALSE(std::filesystem::exists(dir / "out.raw"));
    EXPECT_FALSE(RunTool({}, output));
}

} // namespace
