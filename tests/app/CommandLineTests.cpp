// What a user typing a command line sees: the exit code and the message, for each kind of line.
#include "fixtures/ClientTestHarness.h"
#include "fixtures/DemoData.h"

#include "app/Application.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

using fixtures::ClientHarness;

// Runs the client's entry point in-process once for each row of a table and checks the exit code
// and the text the user gets. Each row's arguments may hold folder placeholders, which the test
// body swaps for paths under the harness's own folder once it has built the data sets there. The
// rows expect 0 for an accepted line, 2 for one that is malformed and 1 for a data folder that
// cannot be used.
struct CommandLineCase {
    const char* name;
    std::vector<std::string> args; // after "velmora"; "$DATA", "$EMPTY" ... name folders below
    int exitCode;
    const char* message;           // expected in what the user sees (stdout, stderr)
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// CommandLineCase; a failure then names the row instead of dumping its bytes.
void PrintTo(const CommandLineCase& c, std::ostream* out) { *out << c.name; }

class CommandLine : public testing::TestWithParam<CommandLineCase> {};

TEST_P(CommandLine, EndsWithItsCodeAndSaysWhy)
{
    const CommandLineCase& c = GetParam();
    ClientHarness client;
    uint32_t ticks = 0;
    // Each reading moves the clock on by 7 (7, 14, 21), so time passes without real waiting.
    platform::SetTickSourceForTesting([&ticks] { return ticks += 7; });
    const std::filesystem::path root = client.Dir().Path();
    fixtures::WriteDemoDataSet(root);
    std::filesystem::create_directories(root / "empty");
    // Two files keep this folder from counting as empty, so its row reaches the missing-files
    // message instead.
    std::filesystem::create_directories(root / "partial");
    std::ofstream(root / "partial" / "FONTS.MUL") << "x";
    std::ofstream(root / "partial" / "art.mul") << "x";
    // Each pass writes a whole data set and takes one file out, giving folders such as
    // without-hues.mul; the $NOHUES and $NOTILES paths below must match these names.
    for (const char* name : {"hues.mul", "tiledata.mul"}) {
        fixtures::WriteDemoDataSet(root / ("without-" + std::string(name)));
        std::filesystem::remove(root / ("without-" + std::string(name)) / name);
    }

    std::vector<std::string> args = {"velmora"};
    // The argument is copied because the replacement edits it, while the row belongs to the shared
    // table.
    for (std::string arg : c.args) {
        for (auto [token, folder] : {std::pair{"$DATA", root}, std::pair{"$EMPTY", root / "empty"},
                                     std::pair{"$PARTIAL", root / "partial"}, std::pair{"$MISSING", root / "gone"},
                                     std::pair{"$FILE", root / "qv.cfg"},
                                     std::pair{"$NOHUES", root / "without-hues.mul"},
                                     std::pair{"$NOTILES", root / "without-tiledata.mul"}})
            if (size_t at = arg.find(token); at != std::string::npos)
                arg.replace(at, std::string(token).size(), folder.string());
        args.push_back(arg);
    }
    // The pointers are taken only after args is complete, since a later push_back could move the
    // strings and leave them dangling.
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());

    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    int code = RunClient(static_cast<int>(argv.size()), argv.data());
    // Reading the captured text also ends the capture, so the failure reports below reach the real
    // output.
    std::string shown = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();

    EXPECT_EQ(code, c.exitCode);
    EXPECT_NE(shown.find(c.message), std::string::npos) << shown;
    // A refused line must end before start-up leaves anything in the harness's trace.
    if (c.exitCode != 0) {
        EXPECT_TRUE(client.trace.empty()) << "start-up ran for a refused command line";
    }
}

// Expected texts are fragments: paths begin at the last slash because the root varies. The
// overflowing count has twenty digits, beyond even an unsigned 64-bit integer. Row names become
// test names, so they must be unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Table, CommandLine,
    testing::Values(
        CommandLineCase{"Help", {"--help"}, 0, "usage: velmora"},
        CommandLineCase{"ShortHelp", {"-h"}, 0, "--user-dir FOLDER"},
        CommandLineCase{"Version", {"--version"}, 0, "velmora 4.0.11e"},
        CommandLineCase{"FramesJoinedWithEquals", {"--headless", "--frames=2", "-r", "$DATA"}, 0, ""},
        CommandLineCase{"FramesOverflowing", {"--frames=99999999999999999999"}, 2, "--frames needs a count"},
        CommandLineCase{"FramesNegative", {"--frames", "-1"}, 2, "--frames needs a count"},
        CommandLineCase{"FramesNotANumber", {"--frames", "many"}, 2, "not \"many\""},
        CommandLineCase{"FramesWithoutValue", {"--frames"}, 2, "--frames needs a value"},
        CommandLineCase{"FlagGivenAValue", {"--headless=yes"}, 2, "takes no value"},
        CommandLineCase{"UnknownOption", {"--bogus"}, 2, "unknown option \"--bogus\""},
        CommandLineCase{"DataFolderMissing", {"-r", "$MISSING"}, 1, "/gone\" (given with -r) does not exist"},
        CommandLineCase{"DataFolderEmpty", {"-r", "$EMPTY"}, 1, "/empty\" (given with -r) is empty"},
        CommandLineCase{"DataFolderIsAFile", {"-r", "$FILE"}, 1, "/qv.cfg\" (given with -r) is not a folder"},
        CommandLineCase{"DataFolderWithoutItsFiles", {"-r", "$PARTIAL"}, 1,
                        "is missing 18 files the client needs: map0.mul, staidx0.mul"},
        CommandLineCase{"DataFolderWithoutHues", {"-r", "$NOHUES"}, 1, "is missing 1 file the client needs: hues.mul."},
        CommandLineCase{"DataFolderWithoutTiledata", {"-r", "$NOTILES"}, 1,
                        "is missing 1 file the client needs: tiledata.mul."},
        CommandLineCase{"NoDataFolderAtAll", {"--headless"}, 1,
                        "Name the game's data folder with -r DATA_FOLDER, or as ExePath=DATA_FOLDER"}),
    [](const testing::TestParamInfo<CommandLineCase>& info) { return std::string(info.param.name); });

} // namespace
