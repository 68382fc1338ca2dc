// The skills window: the group file (both forms, hostile files), the skills packet's types, the
// change reports, the list model with its feature gating, groups added, renamed and deleted, and
// the lock buttons; and the menu bar.
#include "StatusFixture.h"
#include "fixtures/StatusArt.h"

#include "core/Options.h"
#include "core/Session.h"
#include "graphics/AsciiFonts.h"
#include "graphics/GumpArt.h"
#include "graphics/Spans.h"
#include "gumps/character/MenuBarGump.h"
#include "gumps/character/SkillGump.h"
#include "net/PacketIds.h"
#include "ui/Controls.h"
#include "ui/TextEntry.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <vector>

namespace gumptest {
namespace {

std::string Int(int32_t v)
{
    std::string out;
    for (int s = 0; s < 32; s += 8)
        out.push_back(static_cast<char>(static_cast<uint32_t>(v) >> s & 0xFF));
    return out;
}
std::span<const uint8_t> Span(const std::string& s) { return {reinterpret_cast<const uint8_t*>(s.data()), s.size()}; }

// Groups of skills 0..53 as the table says (every later skill in the last group given).
std::string GroupNumbers(std::initializer_list<int32_t> first, int32_t rest)
{
    std::string out;
    int32_t i = 0;
    for (int32_t g : first) {
        out += Int(g);
        ++i;
    }
    for (; i < kSkillCount; ++i)
        out += Int(rest);
    return out;
}

TEST(SkillGroupFileTest, BothFormsReadAndTheEightBitFormWritten)
{
    // The UTF-16 form: -1, the count, 34-byte names (the 17th unit forced to 0).
    std::string wide = Int(-1) + Int(3);
    for (const char16_t* name : {u"Crafting", u"SixteenCharsLong!"}) {
        std::string field(34, '\0');
        for (size_t i = 0; name[i] != 0 && i < 17; ++i)
            field[2 * i] = static_cast<char>(name[i]);
        wide += field;
    }
    wide += GroupNumbers({1, 2, 0}, 2);
    SkillGroups groups;
    ASSERT_TRUE(ReadSkillGroups(Span(wide), groups));
    EXPECT_EQ(groups.count, 3);
    EXPECT_STREQ(groups.names[0], "Miscellaneous");
    EXPECT_STREQ(groups.names[1], "Crafting");
    EXPECT_STREQ(groups.names[2], "SixteenCharsLong");
    EXPECT_EQ(groups.groupOfSkill[0], 1);
    EXPECT_EQ(groups.groupOfSkill[53], 2);
    // Written back in the 8-bit form: a 16-character name survives with its terminator.
    const std::string written = WriteSkillGroups(groups);
    EXPECT_EQ(written.size(), 4u + 2 * 17 + 4 * 54);
    EXPECT_EQ(written[4 + 17 + 16], '\0');
    SkillGroups again;
    ASSERT_TRUE(ReadSkillGroups(Span(written), again));
    EXPECT_STREQ(again.names[2], "SixteenCharsLong");
    EXPECT_EQ(again.groupOfSkill[1], 2);

    struct Hostile {
        const char* what;
        std::string bytes;
        bool valid;
        int32_t groupOfSkill0;
    };
    const Hostile cases[] = {
        {"count 0", Int(0) + GroupNumbers({}, 0), false, 0},
        {"count 13", Int(13) + GroupNumbers({}, 0), false, 0},
        {"wide count 99", Int(-1) + Int(99), false, 0},
        {"a group past the count", Int(2) + std::string(17, 'a') + GroupNumbers({5, -3}, 1), true, 0},
        {"short file", Int(2) + std::string(17, 'a') + Int(1), false, 0},
        {"nothing", "", false, 0},
    };
    for (const Hostile& c : cases) {
        SCOPED_TRACE(c.what);
        SkillGroups read;
        EXPECT_EQ(ReadSkillGroups(Span(c.bytes), read), c.valid);
        if (c.valid) {
            EXPECT_EQ(read.groupOfSkill[0], c.groupOfSkill0);
            EXPECT_EQ(read.groupOfSkill[1], 0);
            EXPECT_EQ(read.groupOfSkill[2], 1);
            EXPECT_EQ(read.names[1][16], '\0');
        }
    }
}

class SkillGumpTest : public StatusTest {
protected:
    void SetUp() override
    {
        StatusTest::SetUp();
        GetSkillGroups() = SkillGroups{};
        std::strcpy(GetSkillGroups().names[0], "Miscellaneous");
        SkillTables& t = GetSkillTables();
        t = SkillTables{};
        for (int32_t i = 0; i < kSkillCount; ++i)
            std::snprintf(t.names[i], sizeof t.names[i], "Skill%02d", i);
        t.count = kSkillCount;
        SetSkillsRequested(0);
    }
    void TearDown() override
    {
        SetSkillsRequested(0);
        ResetSkillNames();
        GetSkillGroups() = SkillGroups{};
        std::error_code ec;
        std::filesystem::remove("skillgrp.mul", ec);
        StatusTest::TearDown();
    }
    // 0x3A of a type with entries {number, value, base, lock[, cap]}.
    static Bytes SkillsPacket(uint8_t type, std::initializer_list<std::array<uint16_t, 5>> entries, bool end = true)
    {
        Bytes b = {0x3A, 0, 0, type};
        for (const auto& e : entries) {
            b = U16(U16(U16(b, e[0]), e[1]), e[2]);
            b.push_back(static_cast<uint8_t>(e[3]));
            if (type == 2 || type == 3 || type == 0xDF)
                b = U16(b, e[4]);
        }
        if (end && type != 0xFF && type != 0xDF)
            b = U16(b, 0);
        return b;
    }
    SkillGump* Open()
    {
        auto* window = new SkillGump(0, 0);
        AttachGump(window, nullptr);
        return window;
    }
};

TEST_F(SkillGumpTest, SkillsPacketTypes)
{
    struct Case {
        uint8_t type;
        bool requested;
        bool playerWindow;
        bool otherWindow;
        uint16_t cap;
    };
    const Case cases[] = {
        {0, false, false, false, 1000}, {0, true, true, false, 1000}, {2, true, true, false, 700},
        {1, false, false, true, 1000},  {3, true, true, true, 700},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        DeleteAllGumps();
        GetSkillTables().values[4] = 77;
        SetSkillsRequested(c.requested ? 1 : 0);
        HandleSkills(SkillsPacket(c.type, {{5, 500, 450, 1, 700}, {2, 20, 20, 0, 700}}));
        EXPECT_EQ(GetSkillGump() != nullptr, c.playerWindow);
        EXPECT_FALSE(SkillsRequested());
        int32_t others = 0;
        for (Gump* g = GetTopGumpHead(); g != nullptr; g = g->m_next)
            if (auto* skills = GumpCast<SkillGump>(g); skills != nullptr && skills->otherCharacter) {
                ++others;
                EXPECT_EQ(skills->ownValuesTable[4], 500);
                EXPECT_EQ(skills->ownCaps[4], c.cap);
            }
        EXPECT_EQ(others, c.otherWindow ? 1 : 0);
        const bool own = c.type == 0 || c.type == 2;
        EXPECT_EQ(GetSkillTables().values[4], own ? 500 : 77);
        if (own) {
            EXPECT_EQ(GetSkillTables().caps[4], c.cap);
            EXPECT_EQ(GetSkillTables().locks[4], 1);
        }
    }
    // One skill: 0xFF caps at 1000, 0xDF reads its cap; an index of 54 is dropped.
    HandleSkills(SkillsPacket(0xFF, {{3, 100, 90, 2, 0}}));
    EXPECT_EQ(GetSkillTables().values[3], 100);
    EXPECT_EQ(GetSkillTables().caps[3], 1000);
    HandleSkills(SkillsPacket(0xDF, {{3, 101, 90, 2, 850}}));
    EXPECT_EQ(GetSkillTables().caps[3], 850);
    HandleSkills(SkillsPacket(0xDF, {{54, 1, 1, 0, 1}}));
    // Names: flags and texts; a name cut by the packet ends the list.
    Bytes names = {0x3A, 0, 0, 0xFE};
    names = U16(names, 2);
    names.push_back(1);
    names.push_back(5);
    for (char c : std::string("Alpha"))
        names.push_back(static_cast<uint8_t>(c));
    names.push_back(0);
    names.push_back(9);
    names.push_back('B');
    HandleSkills(names);
    EXPECT_EQ(GetSkillTables().count, 1);
    EXPECT_STREQ(GetSkillTables().names[0], "Alpha");
    EXPECT_EQ(GetSkillTables().flags[0], 1);
}

TEST_F(SkillGumpTest, ChangesAreToldOnceTheyAddUp)
{
    SetOption(IntOpt::SkillReportDiff, 10);
    const size_t before = GetJournal().size();
    HandleSkills(SkillsPacket(0xFF, {{7, 4, 4, 0, 0}}));
    EXPECT_EQ(GetJournal().size(), before);
    HandleSkills(SkillsPacket(0xFF, {{7, 10, 10, 0, 0}}));
    ASSERT_EQ(GetJournal().size(), before + 1);
    EXPECT_EQ(GetJournal().back().text, "Your skill in Skill07 has increased by 0.6%.  It is now 1.0%.");
    HandleSkills(SkillsPacket(0xFF, {{7, 0, 0, 0, 0}}));
    EXPECT_EQ(GetJournal().back().text, "Your skill in Skill07 has decreased by 1.0%.  It is now 0.0%.");
}

// Skill packets mark the window; the next update, or a frame drawn before it, draws it once with
// them all, as a window opened on the same skills draws it.
class SkillFrameTest : public SkillGumpTest, public testing::WithParamInterface<bool> {
protected:
    static std::vector<uint16_t> Picture(SkillGump* window)
    {
        const uint16_t* pixels = GumpBlockPixels(window->ImageBlock(0));
        return std::vector<uint16_t>(pixels, pixels + static_cast<size_t>(window->m_stride) * window->m_height);
    }
    SkillGump* OpenExpanded()
    {
        SkillGump* window = Open();
        window->expanded[0] = 1;
        window->Refresh(-1);
        return window;
    }
};

TEST_P(SkillFrameTest, ChangesShowOnTheNextUpdateOrFrame)
{
    SkillGump* window = OpenExpanded();
    const std::vector<uint16_t> before = Picture(window);
    HandleSkills(SkillsPacket(0xFF, {{3, 100, 90, 2, 0}}));
    HandleSkills(SkillsPacket(0xFF, {{3, 555, 95, 1, 0}}));
    if (GetParam())
        UpdateGumps();
    else
        window->Draw(ScreenRect{0, 0, 640, 480});
    const std::vector<uint16_t> after = Picture(window);
    EXPECT_NE(after, before);
    EXPECT_EQ(Picture(OpenExpanded()), after);
}

INSTANTIATE_TEST_SUITE_P(UpdateOrDraw, SkillFrameTest, testing::Bool());

TEST_F(SkillGumpTest, ListGatingGroupsAndTotals)
{
    SkillGump* window = Open();
    window->ToggleGroup(0);
    auto listed = [&](int32_t skill) {
        for (const SkillGump::Line& line : window->Lines())
            if (!line.header && line.index == skill)
                return true;
        return false;
    };
    EXPECT_TRUE(listed(48));
    for (int32_t skill : {49, 50, 51, 52, 53})
        EXPECT_FALSE(listed(skill)) << skill;
    SetFeatureFlags(0x20);
    SetEnabledFeatures(0x8000 | 0x10);
    EXPECT_TRUE(listed(49));
    EXPECT_TRUE(listed(50));
    EXPECT_TRUE(listed(51));
    EXPECT_FALSE(listed(52));
    SetFeatureFlags(0);
    ResetEnabledFeatures();

    // Totals: three skills at 50.0 give 150.0; the base values with "- Show Real".
    for (int32_t s : {1, 2, 3}) {
        GetSkillTables().values[s] = 500;
        GetSkillTables().baseValues[s] = 400;
    }
    EXPECT_EQ(window->Total(), 1500);
    window->realToggle->isOn = 1;
    window->OnChildChanged(window->realToggle);
    EXPECT_EQ(window->Total(), 1200);
    EXPECT_EQ(window->ShownValue(1), 400);
    window->capsToggle->isOn = 1;
    window->OnChildChanged(window->capsToggle);
    EXPECT_EQ(window->realToggle->isOn, 0);

    // Groups: a thirteenth is refused; deleting group 3 of 5 renumbers the later ones.
    for (int32_t i = 0; i < 4; ++i)
        window->NewGroup();
    SkillGroups& groups = GetSkillGroups();
    ASSERT_EQ(groups.count, 5);
    std::strcpy(groups.names[4], "Last");
    groups.groupOfSkill[10] = 3;
    groups.groupOfSkill[11] = 4;
    window->selectedGroup = 3;
    const size_t journal = GetJournal().size();
    window->OnKeyDown(0xE000 + 46);
    EXPECT_EQ(groups.count, 4);
    EXPECT_EQ(groups.groupOfSkill[10], 0);
    EXPECT_EQ(groups.groupOfSkill[11], 3);
    EXPECT_STREQ(groups.names[3], "Last");
    ASSERT_GT(GetJournal().size(), journal);
    EXPECT_EQ(GetJournal().back().text, "Skills moved to Miscellaneous.");
    window->selectedGroup = 1; // no skills: no message
    const size_t quiet = GetJournal().size();
    window->OnKeyDown(0xE000 + 46);
    EXPECT_EQ(GetJournal().size(), quiet);
    window->selectedGroup = 0;
    window->OnKeyDown(0xE000 + 46);
    EXPECT_NE(ModalGump, nullptr);
    delete ModalGump;
    while (groups.count < 12)
        window->NewGroup();
    window->NewGroup();
    EXPECT_EQ(groups.count, 12);
    EXPECT_NE(ModalGump, nullptr);
}

TEST_F(SkillGumpTest, AWindowJustOpenedIsHitAndShowsItsWholeListFromItsFirstFrame)
{
    // Drawn by its first update or frame, not when made: a press before then still finds the
    // window, and its first frame shows what a full redraw shows, line buttons included.
    GetSkillTables().values[3] = 412;
    auto picture = [](SkillGump* window) {
        const uint16_t* block = window->ImageBlock(0);
        const uint16_t* pixels = GumpBlockPixels(block);
        return std::vector<uint16_t>(pixels, pixels + static_cast<size_t>(window->m_stride) * GumpBlockHeight(block));
    };
    SkillGump* window = Open();
    window->ToggleGroup(0);
    window->Draw(ScreenRect{0, 0, 640, 480});
    const std::vector<uint16_t> first = picture(window);
    EXPECT_FALSE(window->lineControls.empty());
    window->Refresh(-1);
    EXPECT_EQ(first, picture(window));
    const auto drawn = std::find_if(first.begin(), first.end(), [](uint16_t p) { return p != 0; });
    ASSERT_NE(drawn, first.end());
    const auto at = static_cast<int32_t>(drawn - first.begin());
    SkillGump* pressed = Open();
    EXPECT_TRUE(pressed->HitTest(at % window->m_stride, at / window->m_stride));
}

// The window with its own art: scroll pieces, ornaments and leader dots.
class SkillArtTest : public SkillGumpTest {
protected:
    std::map<int32_t, fixtures::GumpArtSpec> ExtraGumpArt() override
    {
        auto art = SkillGumpTest::ExtraGumpArt();
        art.merge(fixtures::DemoSkillGumpArt());
        return art;
    }
};

TEST_F(SkillArtTest, AGroupRowsLeaderDotsAreWholeDotsEndingBeforeTheListsEdge)
{
    // The row past the group's name shows the strip with each dot laid alone from there on, the
    // last one ending at least ten pixels before the list's right edge, and nothing after it.
    SkillGump* window = Open();
    window->Refresh(-1);
    const int32_t stride = window->m_stride, height = GumpBlockHeight(window->ImageBlock(0));
    const uint16_t* shown = GumpBlockPixels(window->ImageBlock(0));
    int32_t titleHeight = 0, bottomHeight = 0;
    GetGumpSize(2093, nullptr, &titleHeight);
    GetGumpSize(2094, nullptr, &bottomHeight);
    std::vector<uint16_t> expected = KeptGumpStrip(window->m_artId, 2, stride, height, titleHeight - 1, bottomHeight);
    GumpArtRecord dots;
    ASSERT_TRUE(FindGumpArt(2101, dots));
    const char* name = GetSkillGroups().names[0];
    const int32_t first =
        window->listLeft + 2 + GetAsciiTextWidth(6, static_cast<int32_t>(std::strlen(name)), name) + 18;
    const int32_t top = window->listTop + 18 - 12;
    int32_t laid = 0;
    for (int32_t x = first; x + dots.width <= window->listRight - 10; x += dots.width, ++laid)
        DrawGumpRecord(SpanCopyOpaque, dots, nullptr, x, top, expected.data(), stride, height);
    EXPECT_GT(laid, 3);
    auto band = [&](const uint16_t* pixels) {
        std::vector<uint16_t> out;
        for (int32_t y = top; y < top + dots.height; ++y)
            out.insert(out.end(), pixels + static_cast<size_t>(y) * stride + first,
                       pixels + static_cast<size_t>(y) * stride + window->listRight);
        return out;
    };
    EXPECT_EQ(band(shown), band(expected.data()));
}

TEST_F(SkillArtTest, LineButtonsLeftByARefreshStandAsANewWindowsWould)
{
    // A refresh keeps the line buttons that still fit: they must show the same kinds, places and
    // pictures as a window opened in the same state makes afresh.
    struct Shown {
        bool lock;
        int32_t x, y, width, height, art;
        std::vector<uint16_t> pixels;
        bool operator==(const Shown&) const = default;
    };
    auto shown = [](const SkillGump* window) {
        std::vector<Shown> out;
        for (Gump* control : window->lineControls) {
            Shown s{control->IsKind(GumpKind::SkillLockButton), control->m_x, control->m_y, control->m_width,
                    control->m_height, control->m_artId, {}};
            if (const uint16_t* block = control->ImageBlock(0); s.lock && block != nullptr)
                s.pixels.assign(GumpBlockPixels(block),
                                GumpBlockPixels(block) + static_cast<size_t>(control->m_stride) * GumpBlockHeight(block));
            out.push_back(std::move(s));
        }
        return out;
    };
    auto fresh = [this](const SkillGump* like) {
        SkillGump* window = Open();
        window->expanded[0] = like->expanded[0];
        window->topLine = like->topLine;
        window->Refresh(-1);
        return window;
    };
    SkillTables& t = GetSkillTables();
    SkillGump* window = Open();
    window->ToggleGroup(0);
    ASSERT_FALSE(window->lineControls.empty());
    const Gump* firstLock = window->lineControls.front();
    // Values only: the buttons stay.
    t.values[0] = 250;
    window->Refresh(-1);
    EXPECT_EQ(window->lineControls.front(), firstLock);
    // A lock changed and a skill made usable, then a scroll that moves every line.
    for (const auto& step : {std::function<void()>([&] {
                                 t.locks[0] = 2;
                                 t.flags[1] = 1;
                                 window->Refresh(-1);
                             }),
                             std::function<void()>([&] { window->ScrollLines(1); }),
                             std::function<void()>([&] {
                                 t.flags[1] = 0;
                                 t.locks[0] = 0;
                                 window->ScrollLines(-1);
                             })}) {
        step();
        SkillGump* made = fresh(window);
        EXPECT_EQ(shown(window), shown(made));
        delete made;
    }
}

TEST_F(SkillGumpTest, LockButtonsCycleAndTheOtherCharactersSendTheirState)
{
    SkillGump* window = Open();
    window->ToggleGroup(0);
    Gump* lock = nullptr;
    for (Gump* control : window->lineControls)
        if (control->IsKind(GumpKind::SkillLockButton) && lock == nullptr)
            lock = control;
    ASSERT_NE(lock, nullptr);
    sent.clear();
    for (uint8_t expected : {1, 2, 0}) {
        lock->OnLeftButtonUp(2, 2);
        ASSERT_FALSE(sent.empty());
        EXPECT_EQ(sent.back()[0], ToByte(PacketId::Skills));
        EXPECT_EQ(sent.back()[5], expected);
    }
    auto* other = new SkillGump(0, 0, true);
    AttachGump(other, nullptr);
    other->SetChangedFlag(1);
    other->SetSkill(0, 10, 10, 2, 1000);
    other->ToggleGroup(0);
    Gump* otherLock = nullptr;
    for (Gump* control : other->lineControls)
        if (control->IsKind(GumpKind::SkillLockButton) && otherLock == nullptr)
            otherLock = control;
    ASSERT_NE(otherLock, nullptr);
    const uint8_t before = GetSkillTables().locks[0];
    sent.clear();
    otherLock->OnLeftButtonUp(2, 2);
    otherLock->OnLeftButtonUp(2, 2);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1][5], 2);
    EXPECT_EQ(sent[0][5], 2);
    EXPECT_EQ(GetSkillTables().locks[0], before);
}

TEST_F(SkillGumpTest, RenameByClickClickTypingAndEnter)
{
    SkillGump* window = Open();
    MoveGumpTo(window, 0, 0, 1, nullptr, 0);
    // The header of group 0: past the arrow, on its name.
    const int32_t x = window->listLeft + 30, y = window->listTop + 8;
    bool header = false;
    int32_t index = -1;
    ASSERT_TRUE(window->LineAt(x, y, header, index));
    EXPECT_TRUE(header);
    window->OnLeftButtonDown(x, y);
    window->OnLeftButtonUp(x, y);
    EXPECT_EQ(window->selectedGroup, 0);
    window->OnLeftButtonDown(x, y);
    window->OnLeftButtonUp(x, y);
    ASSERT_NE(window->renameEntry, nullptr);
    window->renameEntry->SetText("Fighting");
    window->OnEnterKey();
    EXPECT_EQ(window->renameEntry, nullptr);
    EXPECT_STREQ(GetSkillGroups().names[0], "Fighting");
    // A click near the arrow expands the group.
    window->OnLeftButtonDown(window->listLeft + 5, y);
    window->OnLeftButtonUp(window->listLeft + 5, y);
    EXPECT_EQ(window->expanded[0], 1);
}

TEST_F(SkillGumpTest, MenuBarShowsInTheWorldCollapsesAndComesBack)
{
    SetBoolOption(u"DisableMenubar", false);
    Present();
    auto* bar = static_cast<MenuBarGump*>(GetMenuBar());
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(GetTopGumpHead(), bar);
    EXPECT_NE(GetMenuBarHelpButton(), nullptr);
    // Collapsed, a point right of the stub is not the bar's.
    bar->collapseToggle->isOn = 0;
    Present();
    EXPECT_FALSE(bar->HitTest(100, 10));
    // A right click removes it; the next frame brings a new one, expanded.
    bar->OnRightButtonUp(5, 5);
    EXPECT_EQ(GetMenuBar(), nullptr);
    EXPECT_EQ(GetMenuBarHelpButton(), nullptr);
    Present();
    ASSERT_NE(GetMenuBar(), nullptr);
    EXPECT_EQ(static_cast<MenuBarGump*>(GetMenuBar())->collapseToggle->isOn, 1);
    // The backpack and paperdoll buttons send their double clicks.
    sent.clear();
    std::vector<ButtonGump*> buttons;
    for (Gump* child = GetMenuBar()->m_lastChild; child != nullptr; child = child->m_prev)
        if (auto* button = GumpCast<ButtonGump>(child))
            buttons.push_back(button);
    ASSERT_EQ(buttons.size(), 7u);
    buttons[1]->callback(GetMenuBar());
    buttons[2]->callback(GetMenuBar());
    ASSERT_EQ(SentWithId(PacketId::DoubleClick).size(), 2u);
    EXPECT_EQ(SentWithId(PacketId::DoubleClick)[0], (Bytes{0x06, 0x80, 0x00, 0x0A, 0xBC}));
    EXPECT_EQ(SentWithId(PacketId::DoubleClick)[1], (Bytes{0x06, 0x40, 0x00, 0x01, 0x00}));
    // Out of the world it hides; the option removes it.
    SetInWorld(false);
    Present();
    EXPECT_EQ(GetMenuBar()->m_visible, 0);
    SetInWorld(true);
    SetBoolOption(u"DisableMenubar", true);
    Present();
    EXPECT_EQ(GetMenuBar(), nullptr);
}

// A window that can be sized, as the chat windows can.
class SizedGump : public Gump {
public:
    SizedGump() : Gump(0, 0, nullptr, nullptr, 1, 640, 480) {}
    void SetSize(int32_t width, int32_t height, int32_t) override
    {
        m_width = width;
        m_height = height;
    }
};

// A window that follows the world, as a text over a mobile does.
class WorldFollowingGump : public Gump {
public:
    WorldFollowingGump() : Gump(0, 0, nullptr, nullptr, 1, 80, 20) {}
    bool IsInGameArea() override { return true; }
};

// Windows opened at the top left or the top right (a book, the paperdoll) showed their title and
// close control only once the bar was folded: a new window whose top the bar covers opens just
// below it, wherever its creator put it before the frame.
TEST_F(SkillGumpTest, WindowsOpenedUnderTheBarComeBelowIt)
{
    SetBoolOption(u"DisableMenubar", false);
    Present();
    auto* bar = static_cast<MenuBarGump*>(GetMenuBar());
    ASSERT_NE(bar, nullptr);
    auto open = [](int32_t x, int32_t y, int32_t w, int32_t h) {
        auto* g = new Gump(x, y, nullptr, nullptr, 1, w, h);
        AttachGump(g, nullptr);
        return g;
    };
    struct Case {
        const char* what;
        int32_t x, y, w, h;
        int32_t expectedY;
    };
    const Case cases[] = {
        {"at the top left", 0, 0, 200, 150, 27},
        {"at the top right, reaching under the bar", 378, 0, 262, 300, 27},
        {"right of the bar", 615, 0, 20, 20, 0},
        {"below the bar already", 0, 27, 100, 100, 27},
        {"taller than the room below the bar", 0, 0, 300, 470, 10},
    };
    std::vector<Gump*> windows;
    for (const Case& c : cases)
        windows.push_back(open(c.x, c.y, c.w, c.h));
    // A creator that places its window after attaching it (a desktop record) is followed.
    Gump* placedLater = open(200, 300, 100, 100);
    placedLater->m_x = 120, placedLater->m_y = 4;
    auto* dragged = open(10, 5, 30, 30);
    SetCaptureGump(dragged);
    auto* text = new WorldFollowingGump();
    AttachGump(text, nullptr);
    // A window over the whole screen that can be sized fits below the bar.
    auto* whole = new SizedGump();
    AttachGump(whole, nullptr);
    Present();
    EXPECT_EQ(whole->m_y, 27);
    EXPECT_EQ(whole->m_height, 480 - 27);
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(windows[i]->m_y, cases[i].expectedY) << cases[i].what;
        EXPECT_EQ(windows[i]->m_x, cases[i].x) << cases[i].what;
    }
    EXPECT_EQ(placedLater->m_y, 27);
    EXPECT_EQ(dragged->m_y, 5) << "the gump the player drags stays under the pointer";
    EXPECT_EQ(text->m_y, 0) << "a gump that follows the world keeps its place";
    SetCaptureGump(nullptr);
    // A window too tall to come below the bar (the party manifest on a small screen) comes in
    // front of it with its title; a window the player brings forward later stays in front of
    // it, and once it is moved clear of the bar the bar is in front again.
    auto inFront = [](Gump* a, Gump* b) {
        for (Gump* g = GetTopGumpHead(); g != nullptr; g = g->m_next)
            if (g == a || g == b)
                return g == a;
        return false;
    };
    Gump* tall = windows[4];
    EXPECT_TRUE(inFront(tall, bar));
    EXPECT_TRUE(inFront(bar, windows[0]));
    windows[1]->BringToFront(0);
    Present();
    EXPECT_TRUE(inFront(windows[1], tall));
    EXPECT_TRUE(inFront(tall, bar));
    tall->m_y = 40;
    Present();
    EXPECT_TRUE(inFront(bar, tall));
    // Only a new window is placed: one the player moves under the bar stays there.
    windows[0]->m_y = 0;
    Present();
    EXPECT_EQ(windows[0]->m_y, 0);
    // The folded bar covers only its stub.
    bar->collapseToggle->isOn = 0;
    Present();
    Gump* underStub = open(0, 0, 100, 100);
    Gump* besideStub = open(40, 0, 100, 100);
    Present();
    EXPECT_EQ(underStub->m_y, 27);
    EXPECT_EQ(besideStub->m_y, 0);
}

} // namespace
} // namespace gumptest
