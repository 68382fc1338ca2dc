// Overhead texts over objects whose screen rectangles the test sets: a headless screen, a world
// model, a Unicode font of solid glyphs and an empty journal.
#pragma once

#include "core/DataFiles.h"
#include "core/Options.h"
#include "core/WordFilters.h"
#include "fixtures/FontWriters.h"
#include "fixtures/WorldWriters.h"
#include "graphics/UnicodeFonts.h"
#include "gumps/interaction/InteractionGumps.h"
#include "gumps/interaction/Journal.h"
#include "gumps/interaction/OverheadText.h"
#include "ui/SpeechLine.h"
#include "ui/UiFixture.h"
#include "world/Items.h"
#include "world/View.h"
#include "world/WorldLists.h"

#include <string>
#include <vector>

namespace gumptest {

// Each glyph a solid 3 x 8 block: a character advances 4 pixels, a line is 18 high, and a text
// image gains a one-pixel border for its outline.
inline constexpr int32_t kLineImage = 18 + 2;
inline constexpr int32_t kBagGraphic = 0x0E40;

// A derived fixture that overrides SetUp or TearDown calls this class's SetUp first and its
// TearDown last, as it needs the fonts, world and journal in place.
class OverheadTextTest : public uitest::UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        std::map<char16_t, fixtures::UnicodeGlyphSpec> glyphs;
        // Printable ASCII from '!' up to 0x7F; the space is given no glyph here.
        for (char16_t c = 0x21; c < 0x80; ++c)
            glyphs[c] = fixtures::SolidUnicodeGlyph(3, 8);
        m_unifont = fixtures::MakeUnicodeFont(glyphs);
        for (int32_t font = 0; font < kUnicodeFontCount; ++font)
            SetUnicodeFontData(font, reinterpret_cast<const uint8_t*>(m_unifont.data()), m_unifont.size());
        m_folder.WriteFile("tiledata.mul", fixtures::MakeTiledata({{3, 0, 3, "grass"}}, {{0x80, 0, 1, 0, 0, 0, 0, 0, 1, "stone"},
                                                                           {kBagGraphic, 0x200000, 1, 0, 0, 0, 0, 0, 1, "bag"}}));
        SetDataDirectory(m_folder.Path().string());
        WorldModelStartup();
        JournalInit();
        ViewOffset = {0, 0};
        SetOption(IntOpt::BarkTimeModifier, 100);
        SetOption(BoolOpt::ScaleBarkTimes, true);
        SetOption(BoolOpt::ObscenityFilter, false);
        ClearIgnoreList();
        GmChatSwitch = 0;
    }
    void TearDown() override
    {
        ClearIgnoreList();
        SetOption(BoolOpt::ObscenityFilter, true);
        SetOption(BoolOpt::IgnoreGuildChat, false);
        // Texts unlink themselves through their owner pointers as they are deleted, so the windows
        // go while the world's objects still exist.
        ShutdownGumpManager();
        JournalShutdown();
        WorldModelShutdown();
        SetDataDirectory({});
        UnloadUnicodeFonts();
        UiTest::TearDown();
    }
    // The rectangle is left, top, right, bottom: {100, 200, 140, 260} centres a text on x 120 with
    // its foot at y 204. Changing it later moves existing texts only after
    // RepositionOverheadTexts.
    Item* Object(uint32_t serial, WorldRect rect, int32_t graphic = 0x80)
    {
        Item* item = CreateItem(serial, graphic, 0);
        item->m_screenRect = rect;
        return item;
    }
    // Newest first, following m_older; a null owner gives the stack of system texts.
    static std::vector<BarkGump*> Chain(const WorldObject* owner)
    {
        std::vector<BarkGump*> texts;
        for (BarkGump* t = NewestBark(owner); t != nullptr; t = t->m_older)
            texts.push_back(t);
        return texts;
    }
    static std::string LastJournal()
    {
        if (GetJournal().empty())
            return {};
        const JournalEntry& e = GetJournal().back();
        // Narrows each UTF-16 unit to a char, so only ASCII lines compare correctly.
        return e.unicode ? std::string(e.wide.begin(), e.wide.end()) : e.text;
    }

    // Holds the bytes passed to SetUnicodeFontData; as a member it outlives UnloadUnicodeFonts in
    // TearDown.
    std::string m_unifont;
};

} // namespace gumptest
