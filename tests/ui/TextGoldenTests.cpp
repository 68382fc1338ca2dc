#include "TextFieldFixture.h"

#include "ui/ChoiceLists.h"

#include <map>
#include <vector>

namespace {

using uitest::TextFieldTest;
using namespace textkey;

// The image as rows of characters: '.' transparent, then 'a', 'b', ... for each other colour in
// the order it first appears.
std::vector<std::string> Picture(Gump* gump)
{
    gump->GetPixels(); // composes a picture still waiting
    const uint16_t* block = gump->ImageBlock(0);
    std::map<uint16_t, char> names;
    std::vector<std::string> rows;
    for (int32_t y = 0; y < GumpBlockHeight(block); ++y) {
        std::string row;
        for (int32_t x = 0; x < GumpBlockWidth(block); ++x) {
            uint16_t pixel = GumpBlockPixels(block)[y * gump->m_stride + x];
            if (pixel != 0 && names.find(pixel) == names.end())
                names.emplace(pixel, static_cast<char>('a' + names.size()));
            row.push_back(pixel != 0 ? names[pixel] : '.');
        }
        rows.push_back(row);
    }
    return rows;
}

class TextGolden : public TextFieldTest {
protected:
    std::map<int32_t, fixtures::GumpArtSpec> ExtraGumpArt() override
    {
        return {{2000, fixtures::MakeSolidGump(30, 4, 0x0011)}, {2001, fixtures::MakeSolidGump(30, 14, 0x0022)},
                {2002, fixtures::MakeSolidGump(30, 14, 0x0033)}, {2003, fixtures::MakeSolidGump(30, 14, 0x0044)},
                {2004, fixtures::MakeSolidGump(30, 2, 0x0055)},  {5109, fixtures::MakeSolidGump(2, 14, 0x0100)},
                {5110, fixtures::MakeSolidGump(2, 14, 0x0100)}};
    }
};

TEST_F(TextGolden, FieldWithCaretStarsAndDots)
{
    // Glyphs stand on the baseline 4 + marginY 2; the caret lies two rows lower.
    auto* field = new InputControlGump(0, 0, uint16_t{24}, uint16_t{11}, 0, 30, 1, 0, 1, 0, 0);
    AttachGump(field, window);
    field->SetText("ab");
    SetFocusGump(field);
    field->caret = 1;
    field->Redraw();
    EXPECT_EQ(Picture(field), (std::vector<std::string>{
                                  "........................",
                                  "........................",
                                  "...aaaaaaaaaa...........",
                                  "...aaaaaaaaaa...........",
                                  "...aaaaaaaaaa...........",
                                  "...aaaaaaaaaa...........",
                                  "...aaaaaaaaaa...........",
                                  "........................",
                                  "........bbbbb...........",
                                  "........................",
                                  "........................",
                              }));
    field->password = 1;
    ReleaseFocus();
    EXPECT_EQ(Picture(field), (std::vector<std::string>{
                                  "........................",
                                  "........................",
                                  "........................",
                                  "........................",
                                  "...aaaaaaaaaa...........",
                                  "...aaaaaaaaaa...........",
                                  "...aaaaaaaaaa...........",
                                  "........................",
                                  "........................",
                                  "........................",
                                  "........................",
                              }));
    // Without the focus a centred Unicode field too wide for its text is drawn in the ASCII
    // font, cut with dots at the text rectangle's right edge.
    auto* wide = new UnicodeInputControl(0, 20, uint16_t{24}, uint16_t{9}, 0, 30, 1, 0, 1, 1, 0);
    AttachGump(wide, window);
    wide->SetText(u"abcdefgh");
    wide->Layout();
    EXPECT_EQ(Picture(wide), (std::vector<std::string>{
                                 "........................",
                                 "........................",
                                 "...aaaaaaaaaa...........",
                                 "...aaaaaaaaaa...........",
                                 "...aaaaaaaaaa...........",
                                 "...aaaaaaaaaa...........",
                                 "...aaaaaaaaaabbbbbb.....",
                                 "........................",
                                 "........................",
                             }));
}

TEST_F(TextGolden, ThreeRowListBox)
{
    auto* list = new ListBoxControlGump(0, 0, 2000, 1, 0, 0);
    AddListBoxItem(list, 1, "a");
    AddListBoxItem(list, 2, "bb");
    AddListBoxItem(list, 3, "c");
    list->hoveredRow = 1;
    list->Redraw(-1);
    AttachGump(list, window);
    std::vector<std::string> picture = Picture(list);
    ASSERT_EQ(picture.size(), 4u + 3 * 14 + 2);
    // Top piece, then each row's middle piece with its name at x 6, the hovered row lightened
    // under its bar from x 6 (its caps' pixels lightened twice where they overlap), and the
    // bottom piece.
    EXPECT_EQ(picture[0], std::string(30, 'a'));
    EXPECT_EQ(picture[4], std::string(30, 'b'));
    EXPECT_EQ(picture[4 + 1 + 4], "bbbbbbcccccbbbbbbbbbbbbbbbbbbb");
    EXPECT_EQ(picture[18 + 1 + 4], "ddddddcccccccccceeeeefeddddddd");
    EXPECT_EQ(picture[32 + 1 + 4], "ggggggcccccggggggggggggggggggg");
    EXPECT_EQ(picture.back(), std::string(30, 'h'));
}

// Events between two readings of a field: keys as their code, and these for the rest.
constexpr int32_t kHover = -1, kFocus = -2, kRelease = -3, kPress = -4;

struct BurstCase {
    const char* name;
    int32_t flags; // 1 password, 2 no scroll, 4 multi-line
    std::vector<int32_t> events;
};

// The field's picture as it would be drawn: its rows, composed first if they wait.
template <typename Field>
std::vector<uint16_t> PictureAfter(Gump* window, const BurstCase& c, bool readEachEvent)
{
    auto* field = new Field(0, 0, 2001, 2003, 0, 40, 1, kFieldTextHue, 1, 0, 0);
    field->overArt = 2002;
    field->textColor = 0x7FFF;
    field->password = c.flags & 1;
    field->noScroll = (c.flags >> 1) & 1;
    field->multiLine = (c.flags >> 2) & 1;
    AttachGump(field, window);
    for (int32_t event : c.events) {
        if (event == kHover)
            field->OnMouseOver(2, 2);
        else if (event == kFocus)
            SetFocusGump(field);
        else if (event == kRelease)
            ReleaseFocus();
        else if (event == kPress) {
            field->OnLeftButtonDown(12, 4);
            field->OnLeftButtonUp(12, 4);
        } else
            field->OnKeyDown(event);
        if (readEachEvent)
            field->GetPixels();
    }
    const uint16_t* pixels = field->GetPixels();
    std::vector<uint16_t> rows;
    for (int32_t y = 0; y < field->m_height; ++y)
        rows.insert(rows.end(), pixels + y * field->m_stride, pixels + y * field->m_stride + field->m_width);
    delete field;
    return rows;
}

// A field composes its picture when it is read, once for a whole paste: read after the burst it
// shows what it shows read after every key, caret, scroll and the focus's arrival included.
TEST_F(TextGolden, BurstOfKeysReadsAsKeysReadOneByOne)
{
    std::vector<int32_t> paste{kFocus};
    for (int32_t i = 0; i < 30; ++i)
        paste.push_back('a' + i % 26);
    const BurstCase cases[] = {
        {"paste scrolling the field", 0, paste},
        {"paste into a password", 1, paste},
        {"paste refused at the edge", 2, paste},
        {"paste refused at the bottom", 4, paste},
        {"editing keys", 0, {kFocus, 'a', 'b', 'c', 'd', 'e', 'f', kLeft, kLeft, kBackspace, kHome, kDelete, kEnd, 'x'}},
        {"typed then left", 0, {kFocus, 'a', 'b', kRelease}},
        {"pressed then typed", 0, {kPress, 'q', 'r'}},
        // Taking the focus does not show the caret until the next change.
        {"hovered then focused", 0, {kHover, kFocus}},
    };
    for (const BurstCase& c : cases) {
        EXPECT_EQ(PictureAfter<InputControlGump>(window, c, false), PictureAfter<InputControlGump>(window, c, true))
            << "ascii: " << c.name;
        EXPECT_EQ(PictureAfter<UnicodeInputControl>(window, c, false),
                  PictureAfter<UnicodeInputControl>(window, c, true))
            << "unicode: " << c.name;
    }
}

} // namespace
