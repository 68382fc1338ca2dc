// Macros: the key tables, reading and writing the files, the run step's timing, arm and disarm,
// and the skill names.
#include "UiFixture.h"

#include "core/DataFiles.h"
#include "core/Memory.h"
#include "fixtures/MacroWriters.h"
#include "fixtures/SentPackets.h"
#include "fixtures/WorldWriters.h"
#include "net/GameConnection.h"
#include "net/PacketIds.h"
#include "platform/KeyNames.h"
#include "ui/Macros.h"
#include "world/ItemOperations.h"
#include "world/Items.h"
#include "world/Mobile.h"
#include "world/ObjectUse.h"
#include "world/WorldLists.h"

#include <cstring>
#include <string>
#include <utility>

namespace {

using Bytes = std::vector<uint8_t>;

// The key data passed to GetKeyNameText carries the scan code from bit 16 up, which is why each
// row shifts it, while the mapping to a virtual key takes the bare scan code.
TEST(KeyNames, ScanCodesGiveTheUsLayoutsNamesAndVirtualKeys)
{
    struct Row {
        uint32_t scan;
        const char* name;
        uint32_t vk;
    };
    // Scan 0x48 without the extended bit is named "Num 8", yet its virtual key is 0x26, the Up
    // arrow's. Right Shift gives 0x10, the code that does not tell the two shifts apart. F11 and
    // F12 sit at 0x57 and 0x58, away from F10 at 0x44, so function keys cannot be computed by one
    // offset.
    const Row rows[] = {{0x01, "Esc", 0x1B}, {0x02, "1", '1'},   {0x0B, "0", '0'},      {0x10, "Q", 'Q'},
                        {0x1C, "Enter", 0x0D}, {0x1D, "Ctrl", 0x11}, {0x29, "`", 0xC0}, {0x36, "Right Shift", 0x10},
                        {0x39, "Space", 0x20}, {0x43, "F9", 0x78}, {0x44, "F10", 0x79}, {0x48, "Num 8", 0x26},
                        {0x57, "F11", 0x7A}, {0x58, "F12", 0x7B}};
    for (const Row& r : rows) {
        EXPECT_EQ(platform::GetKeyNameText(r.scan << 16), r.name) << r.scan;
        EXPECT_EQ(platform::MapScanCodeToVirtualKey(r.scan), r.vk) << r.scan;
    }
    // The extended bit names the grey keys; bit 30 (the key's previous state) is ignored.
    EXPECT_EQ(platform::GetKeyNameText(0x48u << 16 | 1u << 24), "Up");
    EXPECT_EQ(platform::GetKeyNameText(0x43u << 16 | 1u << 30), "F9");
    // A scan code without a name gives an empty string, not null. In the same way 89 (0x59), one
    // past F12, maps to virtual key 0.
    EXPECT_EQ(platform::GetKeyNameText(200u << 16), "");
    EXPECT_EQ(platform::MapScanCodeToVirtualKey(89), 0u);
    // The reverse lookup, checked on F9's pair from the table: 0x78 leads back to 0x43.
    EXPECT_EQ(platform::MapVirtualKeyToScanCode(0x78), 0x43u);
}

TEST(KeyNames, KeysReportedByUsbUsageTakeTheNamesOfTheirOwnKeys)
{
    // A window system that numbers keys by USB usage (as SDL does) must give the names of the
    // keys pressed: bound in the macro editor, a key is shown and saved by that name.
    auto name = [](uint32_t usage) { return std::string(platform::GetKeyNameText(platform::ScanKeyDataFromUsbUsage(usage))); };
    for (uint32_t i = 0; i < 26; ++i)
        EXPECT_EQ(name(0x04 + i), std::string(1, static_cast<char>('A' + i))) << "usage " << 0x04 + i;
    // The digit row starts at 1 and ends with 0: i = 0 gives (0 + 1) % 10 = 1, and i = 9 gives 10
    // % 10 = 0.
    for (uint32_t i = 0; i < 10; ++i)
        EXPECT_EQ(name(0x1E + i), std::to_string((i + 1) % 10)) << "usage " << 0x1E + i;
    // Usages run without a gap from 0x3A (F1) to 0x45 (F12), but the scan codes jump between F10
    // and F11, so the conversion has to bridge that gap.
    for (uint32_t i = 0; i < 12; ++i)
        EXPECT_EQ(name(0x3A + i), "F" + std::to_string(i + 1)) << "usage " << 0x3A + i;
    // Keys that share a scan code differ by the extended bit, so the rows hold both of such pairs:
    // "Enter" and "Num Enter", "/" and "Num /", "Ctrl" and "Right Ctrl". The last four rows must
    // come out nameless, among them 0x1FF, which does not fit in one byte.
    const std::pair<uint32_t, const char*> rows[] = {
        {0x28, "Enter"},      {0x29, "Esc"},       {0x2C, "Space"},       {0x2D, "-"},          {0x35, "`"},
        {0x38, "/"},          {0x39, "Caps Lock"}, {0x46, "Prnt Scrn"},   {0x47, "Scroll Lock"}, {0x49, "Insert"},
        {0x4A, "Home"},       {0x4C, "Delete"},    {0x4E, "Page Down"},   {0x50, "Left"},       {0x52, "Up"},
        {0x53, "Num Lock"},   {0x54, "Num /"},     {0x55, "Num *"},       {0x58, "Num Enter"},  {0x5F, "Num 7"},
        {0x62, "Num 0"},      {0x63, "Num Del"},   {0xE0, "Ctrl"},        {0xE1, "Shift"},      {0xE2, "Alt"},
        {0xE4, "Right Ctrl"}, {0xE5, "Right Shift"}, {0xE6, "Right Alt"}, {0x00, ""},           {0xE3, ""},
        {0x65, ""},           {0x1FF, ""}};
    for (const auto& [usage, expected] : rows)
        EXPECT_EQ(name(usage), expected) << "usage " << usage;
}

class MacroTest : public uitest::UiTest {
protected:
    // The data files are written and the data directory set before LoadSkillNames reads from it.
    // The packet sink goes in last, so `sent` starts empty for the test body.
    void SetUp() override
    {
        // The number before a name ends up as the entry's `used` flag. The second entry has an
        // empty name and stands for a skill that is absent.
        fixtures::WriteSkills(m_folder.Path(), {{1, "Alchemy"}, {0, ""}, {0, "Animal Lore"}, {0, "Anatomy"}});
        m_folder.WriteFile("tiledata.mul", fixtures::MakeTiledata({}, {}));
        UiTest::SetUp();
        SetDataDirectory(m_folder.Path());
        WorldModelStartup();
        ResetMacroState();
        LoadSkillNames();
        LoadKeyNamesFromText(fixtures::MakeKeyNamesText());
        m_player = CreatePlayerObject(0x00000ABC);
        SetSentPacketSink(&m_sentRecorder);
    }
    void TearDown() override
    {
        // The sink comes off first: it points into this fixture, and nothing the clean-up does
        // should be recorded.
        SetSentPacketSink(nullptr);
        FreeMacros();
        ResetMacroState();
        // The skill table, macro list and run state are globals, so they are emptied here or the
        // next test would start with this one's contents.
        SkillNameTable = SkillNameTableRecord{};
        WorldModelShutdown();
        UiTest::TearDown();
        SetDataDirectory({});
    }
    // Text commands (0x12) sent so far, by their text.
    std::vector<std::string> Commands() const
    {
        std::vector<std::string> out;
        // The text starts after four header bytes, and a packet must be longer than that to hold
        // some. It is read as a C string, so it ends at the packet's first zero byte.
        for (const Bytes& p : sent)
            if (p.size() > 4 && p[0] == ToByte(PacketId::TextCommand))
                out.emplace_back(reinterpret_cast<const char*>(p.data() + 4));
        return out;
    }
    // Loads one macro on F1 from its action lines.
    void LoadActions(const std::vector<std::string>& lines)
    {
        // The three flags after the key name are Ctrl, Alt and Shift, in that order. The line of #
        // signs ends the macro.
        std::string text = "F1 0 0 0\r\n";
        for (const std::string& line : lines)
            text += line + "\r\n";
        LoadMacrosFromText(text + "########\r\n");
        // A failed ASSERT leaves just this helper, not the test that called it.
        ASSERT_EQ(MacroList().size(), 1u);
    }
    // Steps until the macro ends; the step numbers (from 1) at which text commands went out.
    std::vector<int32_t> RunAndTime(int32_t limit = 400)
    {
        std::vector<int32_t> at;
        StartMacro(0);
        // A pending delay counts as unfinished even if `running` is clear. The limit keeps a macro
        // that does not end from hanging the test.
        for (int32_t step = 1; step <= limit && (MacroRun.running || MacroRun.delay); ++step) {
            // The step is noted if the number of commands grew, so a step that sent two would
            // still be listed once.
            size_t before = Commands().size();
            RunMacroStep();
            if (Commands().size() > before)
                at.push_back(step);
        }
        return at;
    }

    PlayerMobile* m_player = nullptr;
    // Packets in the order they were sent, which lets tests index them. The recorder below writes
    // into this vector.
    std::vector<Bytes> sent;
    fixtures::SentPacketRecorder m_sentRecorder{sent};
};

TEST_F(MacroTest, KeyLinesFindTheNameLeftOfTheThirdFlagFromTheEnd)
{
    // Four macros go in and two come out. "Nokey" is no known key, and "F2 1" has too few flags.
    // "Right Shift 1 0 1" shows that a name may contain a space, because the flags are counted
    // from the end. It also uses bare \n endings and an action without the leading +.
    LoadMacrosFromText("F10 0 1 0\r\n+Bow\r\n########\r\n"
                       "Nokey 0 0 0\r\n+Bow\r\n########\r\n"
                       "F2 1\r\n+Bow\r\n########\r\n"
                       "Right Shift 1 0 1\nSalute\n########\n");
    ASSERT_EQ(MacroList().size(), 2u);
    const MacroRecord& f10 = MacroList()[0];
    EXPECT_EQ(f10.virtualKey, 0x79u);
    EXPECT_EQ(f10.keyData, 0x44u << 16);
    EXPECT_EQ(std::vector<int32_t>({f10.ctrl, f10.alt, f10.shift}), std::vector<int32_t>({0, 1, 0}));
    EXPECT_EQ(MacroList()[1].actions[0].type, 19);
    // The modifiers must match exactly: F10 was stored with Alt, so F10 alone finds nothing and
    // gives -1.
    EXPECT_EQ(FindMacroForKey(0x79, false, true, false), 0);
    EXPECT_EQ(FindMacroForKey(0x79, false, false, false), -1);
    EXPECT_EQ(FindMacroForKey(0x10, true, false, true), 1);
}

TEST_F(MacroTest, AnUnknownActionEndsItsMacroAndTheEleventhIsIgnored)
{
    // "Dance" is unknown, so F1 keeps "Bow" and loses "Salute" as well, although that name is
    // valid.
    std::string text = "F1 0 0 0\r\nBow\r\nDance\r\nSalute\r\n########\r\nF2 0 0 0\r\n";
    // Eleven delays numbered 0 to 10 are written. Ten are kept, so the last one holds "9" and
    // "Delay 10" is dropped.
    for (int32_t i = 0; i < 11; ++i)
        text += "Delay " + std::to_string(i) + "\r\n";
    text += "########\r\n";
    LoadMacrosFromText(text);
    ASSERT_EQ(MacroList().size(), 2u);
    EXPECT_EQ(MacroList()[0].actionCount, 1);
    EXPECT_EQ(MacroList()[1].actionCount, 10);
    EXPECT_EQ(MacroList()[1].actions[9].text, u"9");
}

TEST_F(MacroTest, UnicodeLinesReadBackEvenWhenAnEditorTurnedZerosIntoSpaces)
{
    MacroAction action;
    // The last two bytes of the built line are its line ending, which ParseMacroAction does not
    // expect, so they are cut off below. The double space in the text checks that runs of spaces
    // shrink to one.
    std::string line = fixtures::MacroActionLine(u"Say h\u00e9llo  you");
    ASSERT_TRUE(ParseMacroAction(line.substr(0, line.size() - 2), action));
    EXPECT_EQ(action.type, 1);
    EXPECT_EQ(action.text, u"h\u00e9llo you");
    std::string spaced = fixtures::MacroActionLine(u"Yell hey");
    spaced = spaced.substr(0, spaced.size() - 2);
    // The characters of a Unicode line start at offset 1, so their zero high bytes lie at 2, 4, 6
    // and so on. Overwriting those with spaces imitates the damaged file.
    for (size_t i = 2; i < spaced.size(); i += 2)
        spaced[i] = ' ';
    ASSERT_TRUE(ParseMacroAction(spaced, action));
    EXPECT_EQ(action.type, 4);
    EXPECT_EQ(action.text, u"hey");
    // A line without an action name is refused, whether it is empty or just the + mark.
    EXPECT_FALSE(ParseMacroAction("", action));
    EXPECT_FALSE(ParseMacroAction("+", action));
    ASSERT_TRUE(ParseMacroAction("WresDisarm", action));
    EXPECT_EQ(action.type, 35);
}

// One action line, what parsing must make of it, and how it is written back. `value` is the index
// of the chosen argument and stays 0 for actions that keep text instead.
struct RoundTripCase {
    const char* line;
    int32_t type;
    int32_t value;
    const char16_t* text; // null: no text
    const char* written;  // the text form written back
};

class MacroRoundTrip : public MacroTest, public testing::WithParamInterface<RoundTripCase> {};

TEST_P(MacroRoundTrip, EachArgumentKindParsesAndIsWrittenBack)
{
    const RoundTripCase& c = GetParam();
    LoadActions({c.line});
    // This refers into the macro list, which the reload further down replaces, so it must not be
    // used after that.
    const MacroAction& a = MacroList()[0].actions[0];
    EXPECT_EQ(a.type, c.type);
    EXPECT_EQ(a.value, c.value);
    if (c.text != nullptr) {
        EXPECT_EQ(a.text, std::u16string(c.text));
    }
    std::u16string form = FormatMacroAction(a);
    EXPECT_EQ(std::string(form.begin(), form.end()), c.written);

    // The whole file round-trips through the client's own writer.
    std::string file = FormatMacrosText();
    // A copy, since loading the written file replaces the list the comparison needs.
    std::vector<MacroRecord> before = MacroList();
    LoadMacrosFromText(file);
    ASSERT_EQ(MacroList().size(), 1u);
    EXPECT_EQ(MacroList()[0].keyData, before[0].keyData);
    EXPECT_EQ(MacroList()[0].actions[0].type, before[0].actions[0].type);
    EXPECT_EQ(MacroList()[0].actions[0].value, before[0].actions[0].value);
    EXPECT_EQ(MacroList()[0].actions[0].text, before[0].actions[0].text);
}

// Several rows pin down how loose input is normalised. Case is ignored ("lefthand"), "Spellbook"
// is written back as "MageSpellbook", an unknown direction becomes the first one (NW), and a
// missing hand means the right hand. "Emote" and "War/Peace" are written with a trailing space,
// and the extra words after "War/Peace" are dropped. Animal Lore has value 1, not 2, because the
// absent skill before it takes no index.
INSTANTIATE_TEST_SUITE_P(
    Kinds, MacroRoundTrip,
    testing::Values(RoundTripCase{"Say  good   day ", 1, 0, u"good day", "Say good day"},
                    RoundTripCase{"Emote", 2, 0, u"", "Emote "},
                    RoundTripCase{"Walk SE", 5, 4, nullptr, "Walk SE"},
                    RoundTripCase{"Walk Up", 5, 0, nullptr, "Walk NW"},
                    RoundTripCase{"Open Backpack", 8, 7, nullptr, "Open Backpack"},
                    RoundTripCase{"Close Spellbook", 9, 5, nullptr, "Close MageSpellbook"},
                    RoundTripCase{"UseSkill Animal Lore", 13, 1, nullptr, "UseSkill Animal Lore"},
                    RoundTripCase{"Arm/Disarm lefthand", 24, 1, nullptr, "Arm/Disarm LeftHand"},
                    RoundTripCase{"Arm/Disarm", 24, 2, nullptr, "Arm/Disarm RightHand"},
                    RoundTripCase{"InvokeVirtue mercy", 49, 2, nullptr, "InvokeVirtue Mercy"},
                    RoundTripCase{"Delay 12", 28, 0, u"12", "Delay 12"},
                    RoundTripCase{"War/Peace extra words", 6, 0, nullptr, "War/Peace "}),
    [](const testing::TestParamInfo<RoundTripCase>& info) { return "Row" + std::to_string(info.index); });

TEST_F(MacroTest, SkillNamesSkipAbsentEntriesAndSortByName)
{
    // Four entries were written and the nameless one is left out, so Animal Lore moves up to index
    // 1 and Anatomy to 2. By name the order is Alchemy, Anatomy, Animal Lore, hence {0, 2, 1}.
    ASSERT_EQ(SkillNameTable.count, 3);
    EXPECT_STREQ(SkillNameTable.entries[1].name, "Animal Lore");
    EXPECT_EQ(SkillNameTable.entries[0].used, 1);
    EXPECT_EQ(std::vector<int32_t>(SkillNameTable.sortIndex, SkillNameTable.sortIndex + 3),
              std::vector<int32_t>({0, 2, 1}));
}

TEST_F(MacroTest, DelayZeroLeavesOneStepAndDelayNLeavesNPlusOne)
{
    // Step 1 sends the bow, step 2 starts Delay 0, step 3 waits, step 4 bows again. Step 5 starts
    // Delay 3, steps 6 to 9 wait, and step 10 salutes. The final "Delay" has no number and must
    // still let the macro end.
    LoadActions({"Bow", "Delay 0", "Bow", "Delay 3", "Salute", "Delay"});
    EXPECT_EQ(RunAndTime(), (std::vector<int32_t>{1, 4, 10}));
    EXPECT_FALSE(MacroRun.running);
}

TEST_F(MacroTest, WaitForTargetGivesUpAfterAHundredSteps)
{
    // No target cursor comes up. A hundred and one steps go by, and the macro then moves on to its
    // next action instead of stopping, so the bow goes out on step 102.
    LoadActions({"WaitForTarg", "Bow"});
    EXPECT_EQ(RunAndTime(), (std::vector<int32_t>{102}));
}

TEST_F(MacroTest, LastTargetWithoutACursorIsRetriedThenStops)
{
    LoadActions({"LastTarget", "Bow"});
    StartMacro(0);
    int32_t steps = 0;
    // The bound of 50 is just a guard against an endless loop. The macro must stop by itself after
    // 11 steps without reaching "Bow", and leave the retry count at 0 for the next run.
    while (MacroRun.running && steps < 50) {
        RunMacroStep();
        ++steps;
    }
    EXPECT_EQ(steps, 11);
    EXPECT_TRUE(Commands().empty());
    EXPECT_EQ(MacroRun.retries, 0);
}

TEST_F(MacroTest, AKeyDuringADelayEndsTheDelayAndStartsNothingElse)
{
    LoadMacrosFromText("F1 0 0 0\r\nDelay 50\r\nBow\r\n########\r\nF2 0 0 0\r\nSalute\r\n########\r\n");
    StartMacro(0);
    RunMacroStep();
    RunMacroStep();
    EXPECT_TRUE(MacroRun.delay);
    // The delay is still pending here, so this start is used up in ending it. The next step goes
    // on with F1's "Bow", and F2's "Salute" is not sent.
    StartMacro(1);
    RunMacroStep();
    EXPECT_EQ(Commands(), (std::vector<std::string>{"bow"}));
}

TEST_F(MacroTest, SpeechWithoutTextSendsNothing)
{
    LoadActions({"Say", "Say hi"});
    RunAndTime();
    // `sent` is checked rather than Commands(), because speech travels in its own packet and not
    // as a text command. The single packet comes from "Say hi".
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0][0], ToByte(PacketId::UnicodeSpeechRequest));
}

// The step itself needs a world to walk in (the walking tests have one); here the macro's own
// part: following ends, with the word over the player.
TEST_F(MacroTest, WalkStopsFollowingFirst)
{
    m_player->m_following = 1;
    m_player->m_followSerial = 0x00000DEF;
    LoadActions({"Walk SE"});
    RunAndTime();
    EXPECT_EQ(m_player->m_following, 0);
    EXPECT_EQ(m_player->m_followSerial, 0u);
}

TEST_F(MacroTest, ArmDisarmTakesTheWeaponToTheBackpackAndBack)
{
    // Layer 21 is where the disarm looks for the backpack, and layer 1 is the right hand, which
    // ArmDisarm calls 2.
    auto* backpack = new ContainerItem(0x40000010, 0x0E75, 0, true);
    EquipOnLayer(backpack, m_player, 21);
    Item* sword = CreateItem(0x40000020, 0x0F5E, 0);
    EquipOnLayer(sword, m_player, 1);

    ArmDisarm(2);
    ASSERT_EQ(sent.size(), 2u);
    // First the pick-up (0x07) of the sword, then its drop (0x08) into the backpack 0x40000010.
    // The position 0xFFFF, 0xFFFF leaves the place inside the container open.
    EXPECT_EQ(sent[0], (Bytes{0x07, 0x40, 0, 0, 0x20, 0, 0}));
    EXPECT_EQ(sent[1], (Bytes{0x08, 0x40, 0, 0, 0x20, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0x40, 0, 0, 0x10}));
    EXPECT_EQ(DraggedItem.serial, 0x40000020u);
    // Within 22 steps the second request only tells the player to wait.
    ArmDisarm(2);
    EXPECT_EQ(sent.size(), 2u);

    // Clearing the counter ends the wait without running steps. The sword is then taken off the
    // player by hand, as it would be once the server had moved it.
    MacroWaitCounter = 0;
    sword->RemoveFromWorld();
    m_player->m_layers[1] = nullptr;
    sword->m_parent = nullptr;
    ArmDisarm(2);
    ASSERT_EQ(sent.size(), 4u);
    // The equip request (0x13) names the sword, layer 1 and the player 0x00000ABC. The hand was
    // empty, so the sword must have been remembered from the disarm.
    EXPECT_EQ(sent[3], (Bytes{0x13, 0x40, 0, 0, 0x20, 0x01, 0, 0, 0x0A, 0xBC}));

    // No hand, or nothing to arm, sends nothing.
    MacroWaitCounter = 0;
    ArmDisarm(0);
    MacroWaitCounter = 0;
    // The left hand has held nothing. The counter is cleared before both calls, so the wait cannot
    // be the reason that no packet goes out.
    ArmDisarm(1);
    EXPECT_EQ(sent.size(), 4u);
}

TEST_F(MacroTest, TheDemoFilesGiveAltOneHelloAndF9WarPeace)
{
    LoadMacrosFromText(fixtures::MakeDemoMacrosText());
    int32_t hello = FindMacroForKey('1', false, true, false);
    ASSERT_EQ(hello, 0);
    EXPECT_EQ(MacroList()[0].actions[0].text, u"hello");
    EXPECT_EQ(FindMacroForKey(0x78, false, false, false), 1);
    // Alt+X asks whether to quit, from the world.
    const int32_t quit = FindMacroForKey('X', false, true, false);
    // Checked before the index is used, as -1 cast to size_t would reach far outside the list.
    ASSERT_GE(quit, 0);
    EXPECT_EQ(MacroList()[static_cast<size_t>(quit)].actions[0].type, 20);
    StartMacro(hello);
    RunMacroStep();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0][0], ToByte(PacketId::UnicodeSpeechRequest));
}

// The options window as the macros find it.
class OptionsStandIn : public uitest::TestGump {
public:
    OptionsStandIn() : TestGump(10, 10, 50, 50, 0x1111) {}
    // The reported kind is what lets the macro treat this gump as the options window.
    GumpKind Kind() const override { return GumpKind::Options; }
};

TEST_F(MacroTest, MinimizeConfigurationClosesTheOptionsAndOtherWindowsMinimise)
{
    auto* options = new OptionsStandIn();
    AttachGump(options, nullptr);
    LoadActions({"Minimize Configuration"});
    RunAndTime();
    // The macro has destroyed the gump by now, so the pointer may be tested for validity but not
    // dereferenced.
    EXPECT_FALSE(IsValidObject(options)) << "the options window is closed, not minimised";
    EXPECT_EQ(FindMacroGump(0), nullptr);
}

TEST_F(MacroTest, AllNamesAsksForEveryShownMobileAndCorpseButThePlayerAndTheHidden)
{
    // The screen rectangle is set by hand because nothing is drawn here, and it decides who counts
    // as shown: the one at left 2000 is out of view.
    auto place = [](Mobile* m, int32_t left) {
        m->PlaceAt(PackXY(100, 100), 0);
        m->m_screenRect = {left, 100, left + 40, 160};
    };
    place(m_player, 300);
    auto* shown = new Mobile(0x00000101, 400, 0);
    place(shown, 200);
    auto* hidden = new Mobile(0x00000102, 400, 0);
    place(hidden, 250);
    // Flag 0x80 marks the mobile as hidden. Its rectangle is in view, so the flag alone keeps it
    // out of the requests.
    hidden->m_serverFlags = 0x80;
    auto* away = new Mobile(0x00000103, 400, 0);
    place(away, 2000);
    auto* corpse = new Corpse(0x40000104, 0x2006);
    corpse->PlaceAt(PackXY(101, 100), 0);
    corpse->m_screenRect = {100, 100, 140, 130};
    RequestAllNames();
    std::vector<Bytes> clicks;
    for (const Bytes& p : sent)
        if (p[0] == ToByte(PacketId::SingleClick))
            clicks.push_back(p);
    // A single-click request is 0x09 and the serial, high byte first. The shown mobile comes
    // before the corpse.
    EXPECT_EQ(clicks, (std::vector<Bytes>{{0x09, 0, 0, 0x01, 0x01}, {0x09, 0x40, 0, 0x01, 0x04}}));
}

TEST_F(MacroTest, TargetNextWalksTheMobilesAndSaysWhenThereAreNone)
{
    LoadActions({"TargetNext"});
    // Only the player: it is the first mobile of the list.
    RunAndTime();
    EXPECT_EQ(GetNextTargetSerial(), 0x00000ABCu);
    // Constructing the mobile is enough to put it on the list the macro walks.
    auto* other = new Mobile(0x00000201, 400, 0);
    (void)other;
    RunAndTime();
    // Which of the two comes first is left open. The checks ask just that the next run picks the
    // other one and the run after that wraps round.
    uint32_t first = GetNextTargetSerial();
    RunAndTime();
    EXPECT_NE(GetNextTargetSerial(), first);
    RunAndTime();
    EXPECT_EQ(GetNextTargetSerial(), first) << "after the last mobile the first comes again";
}

TEST(MacroLines, TheLineReaderTakesEveryEndingAndCutsLongLines)
{
    // \r\n and \n\r count as one ending, but \n\n is two, which gives the empty fifth line. The
    // last line has 301 characters: 254 are kept and the other 47 are skipped, not returned as a
    // seventh line.
    std::string bytes = "a\r\nb\n\rc\rd\n\ne" + std::string(300, 'x') + "\n";
    std::vector<std::string> lines;
    size_t at = 0;
    std::string line;
    while (ReadLine(bytes, at, line))
        lines.push_back(line);
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0], "a");
    EXPECT_EQ(lines[1], "b");
    EXPECT_EQ(lines[2], "c");
    EXPECT_EQ(lines[3], "d");
    EXPECT_EQ(lines[4], "");
    EXPECT_EQ(lines[5].size(), 254u);
}

} // namespace
