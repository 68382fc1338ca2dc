// The options window's pages built in code: the macro editor (tab 4) with its key capture through
// the window procedure, the filter page (tab 9) with its lists, lock and password, the colour rows'
// hue picker, and the pixels the tabs draw.
#include "OverheadFixture.h"

#include "app/WindowProc.h"
#include "core/Config.h"
#include "core/NameValidation.h"
#include "core/PasswordStore.h"
#include "core/FilterPassword.h"
#include "core/StringTable.h"
#include "fixtures/ConfigWriters.h"
#include "fixtures/MacroWriters.h"
#include "fixtures/OverlayArt.h"
#include "fixtures/TextWriters.h"
#include "graphics/Hues.h"
#include "gumps/character/CharacterGumps.h"
#include "gumps/character/HueGump.h"
#include "gumps/interaction/OptionsGump.h"
#include "platform/KeyNames.h"
#include "platform/headless/FramePng.h"
#include "ui/Controls.h"
#include "ui/DumbGump.h"
#include "ui/EditLists.h"
#include "ui/GumpManager.h"
#include "ui/MacroEditor.h"
#include "ui/TextEntry.h"
#include "ui/UnicodeInput.h"

#include <cstdlib>

namespace gumptest {
namespace {

class OptionsPagesTest : public OverheadTextTest {
protected:
    void SetUp() override
    {
        OverheadTextTest::SetUp();
        LoadKeyNamesFromText(fixtures::MakeKeyNamesText());
        MacroList().clear();
        ClearObsceneWords();
        GetConfigSettings().filterPassword.clear();
        fixtures::StringTableContent table;
        table.tableName = "options";
        table.strings = fixtures::DemoOptionsTable();
        m_folder.WriteFile("options.enu", fixtures::StringTableBytes(table));
        FreeStringTables();
    }
    void TearDown() override
    {
        DeleteAllGumps();
        FreeStringTables();
        MacroList().clear();
        ClearObsceneWords();
        GetConfigSettings().filterPassword.clear();
        OverheadTextTest::TearDown();
    }
    std::map<int32_t, fixtures::GumpArtSpec> ExtraGumpArt() override
    {
        auto art = fixtures::DemoOverlayGumpArt();
        art.merge(fixtures::MakeDemoTextControlGumpArt());
        return art;
    }
    static std::string FieldText(const InputControlGump* field)
    {
        return std::string(field->text, static_cast<size_t>(field->Length()));
    }
    static size_t RowCount(const OptionsGump& gump) { return gump.macroList->Rows().size(); }
    static void Type(InputControlGump* field, const char* text)
    {
        field->SetText(text);
    }
    fixtures::ConfigSandbox m_sandbox;
};

MacroRecord MacroWithActions(int32_t count)
{
    MacroRecord macro;
    macro.virtualKey = 'Q';
    macro.keyData = platform::MapVirtualKeyToScanCode('Q') << 16;
    for (int32_t i = 0; i < count; ++i)
        macro.actions[macro.actionCount++] = MacroAction{18, 0, {}, false}; // "Bow"
    return macro;
}

TEST_F(OptionsPagesTest, TheMacroPageShowsRowsAndDeletingTheOnlyMacroLeavesNone)
{
    MacroList() = {MacroWithActions(9), MacroWithActions(10)};
    OptionsGump* gump = CreateOptionsGump();
    // Its labels and controls show only on tab 4.
    int32_t labels = 0;
    for (Gump* child = gump->m_firstChild; child != nullptr; child = child->m_next)
        labels += child->m_page == 4 && dynamic_cast<DumbGump*>(child) != nullptr ? 1 : 0;
    EXPECT_EQ(labels, 6) << "six section labels";
    EXPECT_EQ(gump->m_page, 0);
    gump->SelectTab(4);
    EXPECT_EQ(gump->m_page, 4);

    EXPECT_EQ(FieldText(gump->keyField), "Q");
    EXPECT_EQ(RowCount(*gump), 10u) << "nine actions and an empty row";
    gump->OnButton(13);
    EXPECT_EQ(gump->currentMacro, 1);
    EXPECT_EQ(RowCount(*gump), 10u) << "ten actions and no empty row";
    gump->OnButton(13);
    EXPECT_EQ(gump->currentMacro, 1) << "no macro after the last";

    gump->OnButton(11);
    gump->OnButton(11);
    EXPECT_EQ(gump->currentMacro, -1);
    EXPECT_TRUE(gump->macros.empty());
    EXPECT_EQ(FieldText(gump->keyField), "");
    EXPECT_EQ(RowCount(*gump), 1u);
    gump->OnButton(11); // nothing left to delete
    gump->OnButton(10);
    EXPECT_EQ(gump->currentMacro, 0);
    ASSERT_EQ(gump->macros.size(), 1u);
    EXPECT_EQ(gump->macros[0].actionCount, 0);
    // Nothing reached the real list before Apply.
    EXPECT_EQ(MacroList().size(), 2u);

    gump->SelectTab(0);
    EXPECT_EQ(gump->m_page, 0);
}

TEST_F(OptionsPagesTest, ACapturedKeyShowsItsNameAndAppliedMacrosRoundTripTheFile)
{
    OptionsGump* gump = CreateOptionsGump();
    ASSERT_EQ(gump->macros.size(), 1u) << "an empty list gives one empty macro";
    gump->SelectTab(4);
    SetFocusGump(gump->keyField);
    ASSERT_EQ(FindOptionsGumpCapturing(gump->keyField), gump);
    EXPECT_EQ(FindOptionsGumpCapturing(gump->macroList), nullptr);

    // F9 through the window procedure: caught for the field, it starts no macro and types nothing.
    const uint32_t f9 = 0x43u << 16;
    platform::Message down{platform::MessageType::KeyDown, 0x78, f9, 0, 0};
    WindowProc(down);
    DispatchCharInput('x');
    EXPECT_EQ(FieldText(gump->keyField), "F9");
    EXPECT_EQ(gump->macros[0].virtualKey, 0x78u);

    // Shift and Ctrl boxes, then an action row set to "Bow".
    for (ToggleControlGump* box : {gump->shiftBox, gump->ctrlBox}) {
        box->OnLeftButtonUp(0, 0);
    }
    EXPECT_EQ(gump->macros[0].shift, 1);
    EXPECT_EQ(gump->macros[0].ctrl, 1);
    EXPECT_EQ(gump->macros[0].alt, 0);
    gump->macroList->AddCommandRow(18, 0, nullptr);
    gump->OnChildChanged(gump->macroList);
    ASSERT_EQ(gump->macros[0].actionCount, 1);

    gump->OnButton(22);
    const std::string saved = m_sandbox.Read("macros.txt");
    EXPECT_EQ(saved.substr(0, saved.find('\r')), "F9 1 0 1");
    MacroList().clear();
    LoadMacrosFromText(saved);
    ASSERT_EQ(MacroList().size(), 1u);
    EXPECT_EQ(MacroList()[0].virtualKey, 0x78u);
    EXPECT_EQ(MacroList()[0].actionCount, 1);
    EXPECT_EQ(MacroList()[0].actions[0].type, 18);
}

TEST_F(OptionsPagesTest, ThePasswordIsSetOnlyWhenBothFieldsAgreeAndIsNeverStoredInClear)
{
    ASSERT_TRUE(SetFilterPassword("old secret"));
    OptionsGump* gump = CreateOptionsGump();
    gump->SelectTab(9);
    EXPECT_EQ(gump->m_page, 9) << "no lock: the filters show at once";
    gump->OnButton(3);
    EXPECT_EQ(gump->m_page, 50);

    Type(gump->newPassword, "one");
    Type(gump->confirmPassword, "two");
    gump->OnButton(5);
    ASSERT_NE(ModalGump, nullptr) << "Passwords did not match!";
    delete ModalGump;
    EXPECT_EQ(gump->m_page, 50);
    EXPECT_TRUE(CheckFilterPassword("old secret"));

    Type(gump->newPassword, "kids-safe");
    Type(gump->confirmPassword, "kids-safe");
    gump->OnButton(5);
    EXPECT_EQ(ModalGump, nullptr);
    EXPECT_EQ(gump->m_page, 9);
    EXPECT_TRUE(CheckFilterPassword("kids-safe"));
    EXPECT_FALSE(CheckFilterPassword("old secret"));
    EXPECT_FALSE(CheckFilterPassword("kids-saf"));
    const std::string file = m_sandbox.Read("qv.cfg");
    EXPECT_NE(file.find("FilterPassword=pbkdf2-sha256$"), std::string::npos) << file;
    EXPECT_EQ(file.find("kids-safe"), std::string::npos) << file;
    EXPECT_EQ(FieldText(gump->newPassword), "") << "the typed text is not kept";
}

TEST_F(OptionsPagesTest, WithTheLockOnTheFilterTabShowsTheUnlockPageUntilThePasswordIsGiven)
{
    ASSERT_TRUE(SetFilterPassword("kids-safe"));
    SetOption(BoolOpt::FilterPWOn, true);
    OptionsGump* gump = CreateOptionsGump();
    gump->SelectTab(9);
    EXPECT_EQ(gump->m_page, 60);
    Type(gump->unlockField, "wrong");
    gump->OnButton(1);
    ASSERT_NE(ModalGump, nullptr) << "Password incorrect!";
    delete ModalGump;
    EXPECT_EQ(gump->m_page, 60);
    gump->SelectTab(0);
    gump->SelectTab(9);
    EXPECT_EQ(gump->m_page, 60) << "leaving the tab does not open the lock";

    Type(gump->unlockField, "kids-safe");
    gump->OnButton(1);
    EXPECT_EQ(gump->m_page, 9);
    gump->SelectTab(0);
    gump->SelectTab(9);
    EXPECT_EQ(gump->m_page, 9);
    SetOption(BoolOpt::FilterPWOn, false);
}

TEST_F(OptionsPagesTest, TheFilterListsAreEditedAppliedAndResetToTheSavedWords)
{
    AddIgnoreEntry("Pest", 0x1234);
    AddObsceneWord(u"darn");
    OptionsGump* gump = CreateOptionsGump();
    gump->SelectTab(9);
    ASSERT_EQ(gump->ignoreList->entryCount, 2);
    EXPECT_EQ(FieldText(static_cast<InputControlGump*>(gump->ignoreList->lastEntry->field)), "(new)");
    // The word list hides behind its caption until that is clicked.
    EXPECT_EQ(gump->wordList->m_page, 99);
    gump->OnButton(2);
    EXPECT_EQ(gump->wordList->m_page, 9);
    EXPECT_EQ(gump->wordListCaption->m_page, 99);

    // A second ignored name (as a target would give it), a second word, the obscenity box off.
    auto* last = static_cast<InputControlGump*>(gump->ignoreList->lastEntry->field);
    last->SetText("Troll");
    last->value = 0x5678;
    gump->ignoreList->OnChildChanged(last);
    auto* line = static_cast<UnicodeInputControl*>(gump->wordList->lastEntry->field);
    line->SetText(u"heck");
    gump->wordList->OnChildChanged(line);
    SetOption(BoolOpt::ObscenityFilter, true);
    gump->obscenityBox->isOn = 0;

    gump->OnButton(22);
    EXPECT_FALSE(GetOption(BoolOpt::ObscenityFilter));
    ASSERT_EQ(GetIgnoreList().size(), 2u);
    EXPECT_STREQ(GetIgnoreList()[1].name, "Troll");
    EXPECT_EQ(GetIgnoreList()[1].serial, 0x5678u);
    ASSERT_EQ(GetObsceneWordCount(), 2);
    EXPECT_EQ(std::u16string(GetObsceneWord(1)), u"heck");
    ClearIgnoreList();
    ASSERT_TRUE(LoadIgnoreList());
    EXPECT_EQ(GetIgnoreList().size(), 2u) << "the file holds the list";

    // Defaults: the box back to its default (on) and the saved words back, never an empty list.
    while (gump->wordList->firstEntry != gump->wordList->lastEntry)
        gump->wordList->RemoveLine(gump->wordList->firstEntry);
    gump->OnButton(23);
    EXPECT_EQ(gump->obscenityBox->isOn, 1);
    EXPECT_EQ(gump->wordList->entryCount, 3);
    gump->OnButton(21);
    EXPECT_EQ(GetObsceneWordCount(), 2);
}

TEST_F(OptionsPagesTest, AColourRowOpensOneHuePickerAndTakesItsChoice)
{
    RegisterCharacterWindows();
    OptionsGump* gump = CreateOptionsGump();
    gump->SelectTab(3);
    std::vector<OptionRow*> rows = gump->RowsOf(3);
    ASSERT_EQ(rows.size(), 3u);
    auto* colour = static_cast<ColorOptionRow*>(rows[0]);
    auto* hue = static_cast<ColorOptionRow*>(rows[1]);
    ASSERT_TRUE(hue->hue);
    ASSERT_FALSE(colour->hue);
    const int32_t colourTop = kOptionRowsTop, hueTop = kOptionRowsTop + colour->Height();

    auto pickers = [] {
        int32_t n = 0;
        for (Gump* g = GetTopGumpHead(); g != nullptr; g = g->m_next)
            n += g->IsKind(GumpKind::Hue) ? 1 : 0;
        return n;
    };
    hue->Click(60, hueTop + 2, hueTop);
    EXPECT_EQ(pickers(), 0) << "beside the swatch";
    hue->Click(72, hueTop + 2, hueTop);
    ASSERT_EQ(pickers(), 1);
    colour->Click(72, colourTop + 2, colourTop);
    EXPECT_EQ(pickers(), 1) << "a second click opens no second picker";

    // A right click cancels: the value stays.
    auto* picker = static_cast<HueGump*>(FindTopGumpOfKind(GumpKind::Hue));
    const int32_t before = hue->value;
    picker->OnRightButtonUp(0, 0);
    EXPECT_EQ(pickers(), 0);
    EXPECT_EQ(hue->value, before);

    // Closed with a choice: a hue row takes the hue, a colour row the colour its swatch showed.
    hue->Click(72, hueTop + 2, hueTop);
    picker = static_cast<HueGump*>(FindTopGumpOfKind(GumpKind::Hue));
    picker->m_hue = 37;
    delete picker;
    EXPECT_EQ(hue->value, 37);
    colour->Click(72, colourTop + 2, colourTop);
    picker = static_cast<HueGump*>(FindTopGumpOfKind(GumpKind::Hue));
    picker->m_hue = 37;
    delete picker;
    EXPECT_EQ(colour->value, GetHueColors(36)[16]);

    // The window closing takes its picker along, and the picker's close reaches no row.
    hue->Click(72, hueTop + 2, hueTop);
    ASSERT_EQ(pickers(), 1);
    delete gump;
    EXPECT_EQ(pickers(), 0);
}

// Key pixels of the presented window per tab: the selected tab's lighter art, a check box's
// state, the page's controls only on their tab. With VELMORA_OPTIONS_PNG set to a folder, each
// tab's frame is also written there as a picture to look at.
// The filter and macro pages place their captions beside their controls: no button or box of the
// page may cover part of a caption (the set-password button hid the start of "Password").
TEST_F(OptionsPagesTest, NoControlOfAPageCoversOneOfItsCaptions)
{
    OptionsGump* gump = CreateOptionsGump();
    for (int32_t page : {4, 9}) {
        std::vector<const Gump*> captions, controls;
        for (const Gump* child = gump->m_firstChild; child != nullptr; child = child->m_next) {
            if (child->m_page != page)
                continue;
            if (dynamic_cast<const DumbGump*>(child) != nullptr)
                captions.push_back(child);
            else if ((dynamic_cast<const ButtonGump*>(child) != nullptr && child->m_artId != 0) ||
                     dynamic_cast<const ToggleControlGump*>(child) != nullptr)
                controls.push_back(child); // a button without art is a bare hot spot: it hides nothing
        }
        ASSERT_FALSE(captions.empty());
        for (const Gump* c : captions)
            for (const Gump* b : controls) {
                const bool apart = b->m_x + b->m_width <= c->m_x || c->m_x + c->m_width <= b->m_x ||
                                   b->m_y + b->m_height <= c->m_y || c->m_y + c->m_height <= b->m_y;
                EXPECT_TRUE(apart) << "page " << page << ": control at " << b->m_x << "," << b->m_y
                                            << " covers part of the caption at " << c->m_x << "," << c->m_y;
            }
    }
}

TEST_F(OptionsPagesTest, GoldenPixelsOfTheTabs)
{
    SetOption(BoolOpt::Sound, true);
    SetOption(BoolOpt::Music, false);
    OptionsGump* gump = CreateOptionsGump();
    const int32_t ox = gump->m_x, oy = gump->m_y;
    const char* pngFolder = std::getenv("VELMORA_OPTIONS_PNG");
    // Inside a tab's art, past its transparent corner.
    auto tabPixel = [&](int32_t tab) {
        const int32_t x = tab < 5 ? 10 : gump->m_width - 57, y = 45 + 66 * (tab < 5 ? tab : tab - 5);
        return Shown(ox + x + 20, oy + y + 20);
    };
    struct Case {
        int32_t tab;
        // A pixel of the window and the colour it must show.
        int32_t x, y;
        uint16_t colour;
        const char* what;
    } cases[] = {
        {0, 70 + 7, kOptionRowsTop + 7, 0x0010, "the checked sound box's cross"},
        {0, 70 + 7, kOptionRowsTop + gump->RowsOf(0)[0]->Height() + 7, 0x6B5A, "the unchecked music box"},
        {4, 162 + 10, 111 + 10, 0x5EF7, "the add-macro button"},
        {4, 258 + 5, 130 + 5, 0x6B5A, "the Shift box, off"},
        {9, 128 + 5, 110 + 5, 0x6B5A, "the obscenity box, off"},
        {9, 300 + 10, 242 + 10, 0x5EF7, "the set-password button"},
    };
    for (int32_t tab : {0, 1, 3, 4, 6, 9}) {
        gump->SelectTab(tab);
        Present();
        if (pngFolder != nullptr) {
            EXPECT_TRUE(platform::WriteFramePng(m_backend->Frames().back(),
                                                std::string(pngFolder) + "/options-tab" + std::to_string(tab) + ".png"));
        }
        for (int32_t other : {0, 1, 3, 4, 6, 9})
            EXPECT_EQ(tabPixel(other), other == tab ? 0x6F7B : 0x4E73) << "tab " << other << " while " << tab;
        for (const Case& c : cases) {
            const uint16_t shown = Shown(ox + c.x, oy + c.y);
            if (c.tab == tab) {
                EXPECT_EQ(shown, c.colour) << c.what;
            } else if (c.tab == 4 || c.tab == 9) {
                EXPECT_NE(shown, c.colour) << c.what << " on tab " << tab;
            }
        }
    }
}

} // namespace
} // namespace gumptest

namespace {

// A value an older client left in "qv.cfg", encrypted or rotated, is read once into a hash and
// written back as one; a hash is kept as it is.
TEST(FilterPasswordFile, AnOlderValueIsReadOnceAndRewrittenAsAHash)
{
    fixtures::ConfigSandbox sandbox;
    std::string rotated = "kids-safe";
    RotateText13(rotated.data());
    for (const std::string& old : {rotated, ProtectSecret("kids-safe").value_or("")}) {
        GetConfigSettings().filterPassword.clear();
        sandbox.Dir().WriteFile("qv.cfg", "FilterPassword=" + old + "\r\nAcctID=bob\r\n");
        ReadConfigFile("qv.cfg", true);
        EXPECT_TRUE(CheckFilterPassword("kids-safe")) << old;
        const std::string file = sandbox.Read("qv.cfg");
        EXPECT_EQ(file.find(old), std::string::npos) << file;
        const size_t at = file.find("FilterPassword=");
        ASSERT_NE(at, std::string::npos);
        const std::string stored = file.substr(at + 15, file.find('\r', at) - at - 15);
        EXPECT_TRUE(IsFilterPasswordHash(stored)) << stored;
        EXPECT_EQ(stored, StoredFilterPasswordHash());
        ReadConfigFile("qv.cfg", true);
        EXPECT_EQ(sandbox.Read("qv.cfg"), file) << "a hash is read as it is";
    }
    // A hash made with the same salt is the same; a changed or malformed one matches nothing.
    EXPECT_EQ(HashFilterPasswordWith("a", "salt", 10), HashFilterPasswordWith("a", "salt", 10));
    EXPECT_NE(HashFilterPasswordWith("a", "salt", 10), HashFilterPasswordWith("b", "salt", 10));
    for (const char* bad : {"pbkdf2-sha256$0$00$00", "pbkdf2-sha256$10$zz$00", "pbkdf2-sha256$99999999$00$" }) {
        GetConfigSettings().filterPassword = bad;
        EXPECT_FALSE(IsFilterPasswordHash(bad)) << bad;
        EXPECT_FALSE(CheckFilterPassword("")) << bad;
    }
    GetConfigSettings().filterPassword.clear();
    EXPECT_TRUE(CheckFilterPassword("")) << "no password: only the empty text opens";
    EXPECT_FALSE(CheckFilterPassword("x"));
}

} // namespace
