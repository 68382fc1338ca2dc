#include "core/DataFiles.h"

#include "core/FileManager.h"
#include "platform/Platform.h"

#include "fixtures/ClientFolder.h"
#include "fixtures/FileLayers.h"
#include "fixtures/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

namespace {

std::string Text(const std::optional<std::vector<uint8_t>>& bytes)
{
    return bytes ? std::string(bytes->begin(), bytes->end()) : "<none>";
}

class DataFiles : public ::testing::Test {
protected:
    void TearDown() override { SetDataDirectory({}); }
};

TEST_F(DataFiles, OverrideFolderFindsABackslashNameWithoutRegardToCase)
{
    fixtures::TempDir dir;
    dir.WriteFile("Language/LangCode.IFF", "codes");
    SetDataDirectory(dir.Path());
    EXPECT_EQ(FindDataFile("language\\langcode.iff"), dir / "Language/LangCode.IFF");
    EXPECT_EQ(Text(ReadDataFile("LANGUAGE\\langcode.iff")), "codes");
    EXPECT_FALSE(ReadDataFile("language\\missing.iff"));
    // A missing name still has a place in the folder, where a new file is written.
    EXPECT_EQ(FindDataFile("Language\\new.txt"), dir / "Language/new.txt");
}

TEST_F(DataFiles, WithoutOverrideOrFileManagerNamesStayRelativeToTheWorkingDirectory)
{
    ASSERT_FALSE(IsFileManagerStarted());
    EXPECT_EQ(FindDataFile("no-such-velmora-file.mul"), "no-such-velmora-file.mul");
}

TEST_F(DataFiles, StartedFileManagerSearchesItsPathsInOrderThenPlacesNewNamesInTheClientFolder)
{
    fixtures::ClientFolder client;
    fixtures::TempDir disc;
    platform::SetSettingOverride(kInstallSettingsKey, "InstCDPath", disc.Path().string());
    client.Restart(); // paths: client, disc/client, client/tutorial, disc/client/tutorial

    client.WriteFile("Hues.mul", "client");
    disc.WriteFile("client/hues.mul", "disc");
    disc.WriteFile("client/palette.mul", "disc");
    client.WriteFile("tutorial/palette.mul", "tutorial");
    client.WriteFile("tutorial/speech.mul", "tutorial");

    EXPECT_EQ(Text(ReadDataFile("hues.mul")), "client");
    EXPECT_EQ(Text(ReadDataFile("PALETTE.MUL")), "disc");
    EXPECT_EQ(Text(ReadDataFile("speech.mul")), "tutorial");
    EXPECT_FALSE(ReadDataFile("tiledata.mul"));
    EXPECT_EQ(FindDataFile("tiledata.mul"), client / "tiledata.mul");

    // A data directory set by a tool or test wins over the file manager.
    fixtures::TempDir other;
    other.WriteFile("hues.mul", "override");
    SetDataDirectory(other.Path());
    EXPECT_EQ(Text(ReadDataFile("hues.mul")), "override");
    EXPECT_FALSE(ReadDataFile("palette.mul"));
}

TEST_F(DataFiles, NamesThatLeaveTheFolderAreRefused)
{
    fixtures::TempDir root;
    root.WriteFile("secret.txt", "secret");
    root.WriteFile("data/inner.txt", "inner");
    SetDataDirectory(root / "data");
    EXPECT_EQ(Text(ReadDataFile("inner.txt")), "inner");
    const std::string absolute = (root / "secret.txt").string();
    for (std::string name : {std::string("..\\secret.txt"), std::string("../secret.txt"),
                             std::string("sub\\..\\..\\secret.txt"), std::string(".."), absolute,
                             std::string("\\secret.txt"), std::string("C:\\secret.txt"), std::string(),
                             std::string("inner.txt\0x", 11), std::string(300, 'a')}) {
        EXPECT_FALSE(IsValidDataFileName(name)) << name;
        EXPECT_TRUE(FindDataFile(name).empty()) << name;
        EXPECT_FALSE(ReadDataFile(name)) << name;
    }
    EXPECT_TRUE(IsValidDataFileName("language\\cliloc.enu"));
    EXPECT_TRUE(IsValidDataFileName("a..b.txt")); // dots inside a name are not a parent step
}

// The first of several names finds what ReadDataFile tried name by name would: in order, without
// case, past refused names, missing subfolders, a subfolder that is a file and a folder under a
// table's name; and through the search paths when no data directory is set.
TEST_F(DataFiles, FirstOfSeveralNamesIsTheOneReadingEachInTurnFinds)
{
    fixtures::TempDir dir;
    dir.WriteFile("Intro.DEU", "intro deu");
    dir.WriteFile("plain.enu", "plain");
    dir.WriteFile("Language/GT.enu", "gt enu");
    dir.WriteFile("Other/b.enu", "other");
    dir.WriteFile("notdir", "a file");
    dir.WriteFile("folder.enu/inside", "inside");
    SetDataDirectory(dir.Path());
    struct Case {
        std::vector<std::string> names;
        int which; // -1: none
        const char* text;
    };
    const Case cases[] = {
        {{"intro.deu", "language\\intro.deu", "intro.enu"}, 0, "intro deu"},
        {{"gt.deu", "language\\gt.deu", "gt.enu", "language\\gt.enu"}, 3, "gt enu"},
        {{"gone.deu", "language\\gone.deu", "gone.enu"}, -1, ""},
        {{"..\\plain.enu", "\\plain.enu", "PLAIN.ENU"}, 2, "plain"},
        {{"language\\b.enu", "other\\b.enu"}, 1, "other"}, // two subfolders
        {{"notdir\\plain.enu", "gone.enu"}, -1, ""},
        {{"missing\\plain.enu", "gone.enu"}, -1, ""},
        {{"folder.enu", "language\\folder.enu", "plain.enu"}, 2, "plain"},
        {{"language\\deep\\gt.enu", "LANGUAGE/gt.ENU"}, 1, "gt enu"},
        {{}, -1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.names.empty() ? "" : c.names.front());
        size_t which = 99;
        const auto bytes = ReadFirstDataFile(c.names, which);
        ASSERT_EQ(bytes.has_value(), c.which >= 0);
        if (c.which < 0)
            continue;
        EXPECT_EQ(which, static_cast<size_t>(c.which));
        EXPECT_EQ(Text(bytes), c.text);
        for (int i = 0; i < c.which; ++i)
            EXPECT_FALSE(ReadDataFile(c.names[static_cast<size_t>(i)])) << c.names[static_cast<size_t>(i)];
        EXPECT_EQ(Text(ReadDataFile(c.names[static_cast<size_t>(c.which)])), c.text);
    }

    SetDataDirectory({});
    fixtures::ClientFolder client;
    client.WriteFile("Hues.mul", "client");
    size_t which = 99;
    const std::vector<std::string> names = {"missing.mul", "language\\hues.mul", "hues.mul"};
    EXPECT_EQ(Text(ReadFirstDataFile(names, which)), "client");
    EXPECT_EQ(which, 2u);
}

TEST_F(DataFiles, ReadWholeFileRefusesFilesAboveTheLimit)
{
    fixtures::TempDir dir;
    dir.WriteFile("big.bin", std::string(70000, 'x')); // more than one read block
    EXPECT_EQ(ReadWholeFile(dir / "big.bin")->size(), 70000u);
    EXPECT_EQ(ReadWholeFile(dir / "big.bin", 70000)->size(), 70000u);
    EXPECT_FALSE(ReadWholeFile(dir / "big.bin", 69999));
    EXPECT_FALSE(ReadWholeFile(dir / "missing.bin"));
    EXPECT_FALSE(ReadWholeFile(dir.Path())); // a folder is not a file
}

// The mapped parse sees what ReadWholeFile would read, and refuses what it refuses: a file above
// the limit, a missing one, a folder and a FIFO (without waiting on it); an empty file is parsed
// as zero bytes.
size_t g_parsedSize = 0;
char g_parsedLast = 0;
bool ParseRecord(const uint8_t* data, size_t size)
{
    g_parsedSize = size;
    g_parsedLast = size > 0 ? static_cast<char>(data[size - 1]) : 0;
    return size % 2 == 0;
}

TEST_F(DataFiles, ParseWholeFileSeesTheBytesReadWholeFileWould)
{
    fixtures::TempDir dir;
    dir.WriteFile("big.bin", std::string(69999, 'x') + "y");
    dir.WriteFile("odd.bin", "abc");
    dir.WriteFile("empty.bin", "");
    EXPECT_EQ(ParseWholeFile(dir / "big.bin", 70000, ParseRecord), true);
    EXPECT_EQ(g_parsedSize, 70000u);
    EXPECT_EQ(g_parsedLast, 'y');
    EXPECT_EQ(ParseWholeFile(dir / "odd.bin", 70000, ParseRecord), false); // what the parse said
    EXPECT_EQ(ParseWholeFile(dir / "empty.bin", 70000, ParseRecord), true);
    EXPECT_EQ(g_parsedSize, 0u);
    g_parsedSize = 99;
    EXPECT_FALSE(ParseWholeFile(dir / "big.bin", 69999, ParseRecord));
    EXPECT_FALSE(ParseWholeFile(dir / "missing.bin", 70000, ParseRecord));
    EXPECT_FALSE(ParseWholeFile(dir.Path(), 70000, ParseRecord));
    ASSERT_EQ(mkfifo((dir / "pipe").c_str(), 0600), 0);
    EXPECT_FALSE(ParseWholeFile(dir / "pipe", 70000, ParseRecord));
    EXPECT_EQ(g_parsedSize, 99u); // none of those reached the parse
}

TEST_F(DataFiles, WriteReplacesTheFileWholeAndAFailedWriteLeavesNothingBehind)
{
    fixtures::TempDir dir;
    dir.WriteFile("list.txt", "old");
    ASSERT_TRUE(WriteFileAtomically(dir / "list.txt", "new"));
    EXPECT_EQ(Text(ReadWholeFile(dir / "list.txt")), "new");

    // The rename fails (a folder holds the name): the folder stays and no temporary file is left.
    std::filesystem::create_directories(dir / "taken/inside");
    EXPECT_FALSE(WriteFileAtomically(dir / "taken", "x"));
    EXPECT_TRUE(std::filesystem::is_directory(dir / "taken/inside"));
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
        EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
    EXPECT_FALSE(WriteFileAtomically({}, "x"));
}

TEST_F(DataFiles, AWriteOnAFullDiskOrReadOnlyFolderKeepsTheOldFileWhole)
{
    using Fault = fixtures::FailingFileLayer::Fault;
    for (Fault fault : {Fault::ReadOnlyFolder, Fault::DiskFull}) {
        SCOPED_TRACE(static_cast<int>(fault));
        fixtures::TempDir dir;
        dir.WriteFile("qv.cfg", "account=keep\nvolume=3\n");
        {
            fixtures::FailingFileLayer layer(fault);
            errno = 0;
            EXPECT_FALSE(WriteFileAtomically(dir / "qv.cfg", "account=new\nvolume=9\n"));
            EXPECT_EQ(errno, fault == Fault::DiskFull ? ENOSPC : EROFS);
        }
        EXPECT_EQ(Text(ReadWholeFile(dir / "qv.cfg")), "account=keep\nvolume=3\n");
        size_t files = 0;
        for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.Path()))
            ++files;
        EXPECT_EQ(files, 1u); // no temporary file left behind
    }
}

} // namespace
