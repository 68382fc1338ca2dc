/*
 * Drives the 8-bit and the UTF-16 text field with keys and clicks and compares text, caret, scroll
 * offset and the notes their window records. One table of key sequences runs over both fields
 * through templates, which works because the fixture's fonts advance five pixels in either. Keys
 * reach whichever gump has the focus, so a field is attached and focused before typing. Click
 * tests move the clock by hand through now and call UpdateMouseHover where passing time alone has
 * to have an effect.
 */
#include "TextFieldFixture.h"

#include "ui/Targeting.h"
#include "world/View.h"
#include "fixtures/SentPackets.h"
#include "net/GameConnection.h"

#include <functional>

namespace {

using namespace textkey;
using platform::MessageType;
using uitest::RecordingWindow;
using uitest::TextFieldTest;

struct FieldSetup {
    uint8_t mode = 0;
    int32_t maxLength = 30;
    std::function<void(TextEntryBase<char, 184>&)> ascii;
    std::function<void(TextEntryBase<char16_t, 182>&)> wide;
};

// Narrows each unit to a char, which loses nothing for the ASCII text these tests compare.
template <typename Field>
std::string TextOf(const Field& field)
{
    std::string out;
    for (int32_t i = 0; i < field.Length(); ++i)
        out.push_back(static_cast<char>(field.text[i]));
    return out;
}

// One key sequence and the state expected after its last key. Each case gets a new field, so no
// case depends on another.
struct KeyCase {
    const char* name;
    uint8_t mode;
    // In mode 1 this is the greatest value, not a length: with 100, the keys 1, 0, 1 stop at "10"
    // because 101 is too large.
    int32_t maxLength;
    int32_t flags; // 1 password, 2 alphanumeric, 4 no scroll
    std::vector<int32_t> keys;
    const char* text; // the value in mode 1
    int32_t caret;
    // The first visible character. Twelve characters with room for nine give 12 - 9 = 3.
    int32_t scroll;
    // How often the window hears "changed". Keys refused by the length limit are silent, so seven
    // keys against a limit of 5 give 5. Keys refused by the width in a no-scroll field still
    // report, which gives 12 for nine kept characters.
    int32_t changes;
};

std::vector<int32_t> Keys(const std::string& typed, std::vector<int32_t> then = {})
{
    std::vector<int32_t> keys(typed.begin(), typed.end());
    keys.insert(keys.end(), then.begin(), then.end());
    return keys;
}

// The field is 60 wide: nine 5-pixel characters fit in the 48 pixels the scroll leaves free.
const KeyCase kKeyCases[] = {
    {"limit", 0, 5, 0, Keys("abcdefg"), "abcde", 5, 0, 5},
    {"scrolls to the caret", 0, 30, 0, Keys("abcdefghijkl"), "abcdefghijkl", 12, 3, 12},
    {"home right delete end", 0, 30, 0, Keys("abcd", {kHome, kRight, kDelete, kEnd}), "acd", 3, 0, 5},
    {"left then insert", 0, 30, 0, Keys("ac", {kLeft}) , "ac", 1, 0, 2},
    {"backspace at 0 still reports", 0, 30, 0, Keys("ab", {kHome, kBackspace}), "ab", 0, 0, 3},
    {"delete at the end does nothing", 0, 30, 0, Keys("ab", {kDelete}), "ab", 2, 0, 2},
    {"backspace inside", 0, 30, 0, Keys("abc", {kLeft, kBackspace}), "ac", 1, 0, 4},
    {"empty backspace is silent", 0, 30, 0, {kBackspace, kDelete}, "", 0, 0, 0},
    {"left scrolls back by eight", 0, 30, 0,
     Keys("abcdefghijkl", {kLeft, kLeft, kLeft, kLeft, kLeft, kLeft, kLeft, kLeft, kLeft, kLeft}), "abcdefghijkl", 2,
     0, 12},
    {"alphanumeric", 0, 30, 2, Keys("a-b!c"), "abc", 3, 0, 3},
    {"password keeps the text", 0, 30, 1, Keys("abc"), "abc", 3, 0, 3},
    {"no scroll refuses past the width", 0, 30, 4, Keys("abcdefghijkl"), "abcdefghi", 9, 0, 12},
    {"choice field has no home or left", 2, 30, 0, Keys("ab", {kHome, kLeft, kRight}), "ab", 2, 0, 2},
    {"number limit", 1, 100, 0, Keys("101x"), "10", 2, 0, 2},
    {"number zero stays", 1, 100, 0, Keys("0"), "0", 1, 0, 1},
    {"number backspace", 1, 1000, 0, Keys("123", {kBackspace, kEnd}), "12", 2, 0, 4},
    {"number home and left ignored", 1, 1000, 0, Keys("12", {kHome, kLeft}), "12", 2, 0, 2},
};

class TextEntryKeys : public TextFieldTest {
protected:
    template <typename Field>
    Field* MakeField(const KeyCase& c)
    {
        // The width of 60 is fixed because the scroll and no-scroll results in the table are
        // worked out from it.
        auto* field = new Field(10, 10, uint16_t{60}, uint16_t{17}, c.mode, c.maxLength, 1, kFieldTextHue, 1, 0, 0);
        // The flags are single bits: 1 sets password, 2 alphanumericOnly and 4 noScroll.
        field->password = c.flags & 1;
        field->alphanumericOnly = (c.flags >> 1) & 1;
        field->noScroll = (c.flags >> 2) & 1;
        AttachGump(field, window);
        SetFocusGump(field);
        return field;
    }
    template <typename Field>
    void RunCases(const char* kind)
    {
        for (const KeyCase& c : kKeyCases) {
            // Notes pile up in the shared window, so they are emptied before each count.
            window->notes.clear();
            Field* field = MakeField<Field>(c);
            Type(c.keys);
            // Mode 1 is judged by the number the field holds, not by its characters.
            std::string shown = c.mode == 1 ? std::to_string(field->value) : TextOf(*field);
            EXPECT_EQ(shown, c.text) << kind << ": " << c.name;
            EXPECT_EQ(field->caret, c.caret) << kind << ": " << c.name;
            EXPECT_EQ(field->scrollOffset, c.scroll) << kind << ": " << c.name;
            EXPECT_EQ(window->Count("changed"), c.changes) << kind << ": " << c.name;
            delete field;
        }
    }
};

TEST_F(TextEntryKeys, KeySequencesOverBothFields)
{
    RunCases<InputControlGump>("ascii");
    RunCases<UnicodeInputControl>("unicode");
}

// The typing function comes in as a pointer because the fixture's own typing methods are protected
// and out of reach for a free function.
template <typename Field>
void CheckBufferBound(TextFieldTest& test, Gump* window, int32_t expected, void (*type)(TextFieldTest&, int32_t))
{
    // Windows pass larger limits than the buffer holds; text set from elsewhere is cut too.
    auto* field = new Field(0, 0, uint16_t{60}, uint16_t{17}, 0, 500, 1, kFieldTextHue, 1, 0, 0);
    AttachGump(field, window);
    EXPECT_EQ(field->maxLength, expected);
    SetFocusGump(field);
    type(test, 300);
    EXPECT_EQ(field->Length(), expected);
    EXPECT_LE(field->caret, expected);
    using Char = std::remove_reference_t<decltype(field->text[0])>;
    // 400 characters and a closing 0 are longer than either buffer. The caret is first put at 390,
    // past the cut, so SetText must also pull it back to the new end.
    std::vector<Char> longText(400, Char('z'));
    longText.push_back(0);
    field->caret = 390;
    field->SetText(longText.data());
    EXPECT_EQ(field->Length(), expected);
    EXPECT_EQ(field->caret, expected);
    delete field;
}

class TextEntryLimits : public TextFieldTest {
public:
    // Protected members can be reached only through this class, hence the cast. It is valid only
    // when the test passed in really is a TextEntryLimits.
    static void TypeMany(TextFieldTest& test, int32_t n) { static_cast<TextEntryLimits&>(test).TypeText(std::string(n, 'q')); }
};

TEST_F(TextEntryLimits, LimitsAreClampedToTheBuffer)
{
    // The bounds 183 and 181 are one below 184 and 182, the sizes named in FieldSetup.
    CheckBufferBound<InputControlGump>(*this, window, 183, TypeMany);
    CheckBufferBound<UnicodeInputControl>(*this, window, 181, TypeMany);
}

// The maximum length limits typing; a text the window sets (a caption longer than it) is held whole.
TEST_F(TextEntryLimits, TheMaximumLengthLimitsTypingNotTheWindowsText)
{
    auto* field = new InputControlGump(0, 0, uint16_t{400}, uint16_t{30}, 2, 16, 1, kFieldTextHue, 1, 0, 0);
    AttachGump(field, window);
    field->SetText("Choose a Trade for Your Character");
    EXPECT_EQ(TextOf(*field), "Choose a Trade for Your Character");
    // Emptied first, since the 33 characters already exceed the limit of 16. Typing the same text
    // then stops after "Choose a Trade f".
    field->SetText("");
    SetFocusGump(field);
    TypeText("Choose a Trade for Your Character");
    EXPECT_EQ(TextOf(*field), "Choose a Trade f");
}

TEST_F(TextEntryLimits, NameFilterAndKeysPassedToTheWindow)
{
    auto* field = new InputControlGump(0, 0, uint16_t{200}, uint16_t{17}, 0, 30, 1, kFieldTextHue, 1, 0, 0);
    // Letters, space, apostrophe, hyphen and full stop pass this filter; the "!" and "_" at the
    // end of the typed text do not.
    field->nameCharsOnly = 1;
    AttachGump(field, window);
    SetFocusGump(field);
    TypeText("Ann O'Neil-Jr.!_");
    Type({kTab, kEnter, kEscape});
    EXPECT_EQ(TextOf(*field), "Ann O'Neil-Jr.");
    // Only the last three notes are compared because the accepted characters have already left
    // "changed" notes.
    EXPECT_EQ(std::vector<std::string>(window->notes.end() - 3, window->notes.end()),
              (std::vector<std::string>{"tab", "enter", "escape"}));
    // A disabled field ignores every key.
    field->disabled = 1;
    window->notes.clear();
    Type({'x', kBackspace, kTab});
    EXPECT_EQ(TextOf(*field), "Ann O'Neil-Jr.");
    EXPECT_TRUE(window->notes.empty());
}

TEST_F(TextEntryLimits, UnicodeFieldRefusesCharactersWithoutGlyph)
{
    auto* field = new UnicodeInputControl(0, 0, uint16_t{200}, uint16_t{17}, 0, 30, 1, kFieldTextHue, 1, 0, 0);
    AttachGump(field, window);
    SetFocusGump(field);
    // 0x4E2D has no glyph in the test font and is refused, whereas the space is accepted although
    // the font defines none for it. 0xE021 is posted as a key press, not as a character.
    Type({'a', 0x4E2D, ' ', 'b', 0xE021});
    EXPECT_EQ(TextOf(*field), "a b");
}

// --- Clicks

class TextEntryClicks : public TextFieldTest {
protected:
    void SetUp() override
    {
        TextFieldTest::SetUp();
        // A fixed time of 500 makes the waits below clear: 100 and 200 fall inside it, 600 and
        // 1000 outside.
        platform::SetDoubleClickTimeForTesting(500);
    }
    void Click(int32_t x, int32_t y)
    {
        Mouse(MessageType::LeftButtonDown, x, y);
        Mouse(MessageType::LeftButtonUp, x, y);
    }
};

TEST_F(TextEntryClicks, PressPlacesTheCaretAndTakesTheFocus)
{
    // The window is at (100, 100), the field at (10, 10) in it.
    for (int32_t password : {0, 1}) {
        auto* field = new InputControlGump(10, 10, uint16_t{100}, uint16_t{17}, 0, 30, 1, kFieldTextHue, 1, 0, 0);
        field->password = password;
        field->SetText("abcdefgh");
        AttachGump(field, window);
        window->notes.clear();
        Click(110 + 13, 115); // x 13 in the field: two glyphs fit in 12 pixels
        EXPECT_EQ(GetKeyboardFocusGump(), field);
        // The star has the same five-pixel width as the letters, so hiding the text must not move
        // the caret.
        EXPECT_EQ(field->caret, 2) << password;
        EXPECT_EQ(window->notes, (std::vector<std::string>{"selected"}));
        delete field;
        // Without this wait the click of the second round could count as the second half of a
        // double click.
        now += 1000;
    }
}

TEST_F(TextEntryClicks, DoubleClickAndLongPress)
{
    auto* field = new UnicodeInputControl(10, 10, uint16_t{100}, uint16_t{17}, 0, 30, 1, kFieldTextHue, 1, 0, 0);
    AttachGump(field, window);
    Click(115, 115);
    now += 200;
    Click(115, 115);
    EXPECT_EQ(window->Count("activated"), 1);
    // Slower than the double-click time: two single presses.
    now += 1000;
    Click(115, 115);
    now += 600;
    UpdateMouseHover();
    Click(115, 115);
    EXPECT_EQ(window->Count("activated"), 1);
    // A press held past the double-click time is a long press: its release and the next press
    // start afresh.
    now += 1000;
    UpdateMouseHover();
    Mouse(MessageType::LeftButtonDown, 115, 115);
    now += 600;
    UpdateMouseHover();
    // No mouse message came between press and check; UpdateMouseHover alone turned the held press
    // into a long one.
    EXPECT_EQ(field->longPress, 1);
    Mouse(MessageType::LeftButtonUp, 115, 115);
    now += 100;
    Click(115, 115);
    // The click comes only 100 after the release, yet it must not pair with the long press as a
    // double click.
    EXPECT_EQ(window->Count("activated"), 1);
    EXPECT_EQ(field->longPress, 0);
}

TEST_F(TextEntryClicks, ChoiceFieldAsksForItsListAndDisabledReportsNothing)
{
    auto* field = new InputControlGump(10, 10, uint16_t{100}, uint16_t{17}, 2, 30, 1, kFieldTextHue, 0, 0, 0);
    AttachGump(field, window);
    Click(115, 115);
    EXPECT_EQ(window->notes, (std::vector<std::string>{"selected", "clicked"}));
    EXPECT_EQ(GetKeyboardFocusGump(), nullptr);
    field->disabled = 1;
    window->notes.clear();
    now += 1000;
    UpdateMouseHover();
    Click(115, 115);
    // A disabled field still tells the window it was selected; what is missing is the "clicked"
    // that asks for the list.
    EXPECT_EQ(window->notes, (std::vector<std::string>{"selected"}));
}

TEST_F(TextEntryClicks, DoubleClickTargetsAMobile)
{
    std::vector<std::vector<uint8_t>> sent;
    fixtures::SentPacketRecorder recorder(sent);
    SetSentPacketSink(&recorder);
    auto* field = new InputControlGump(10, 10, uint16_t{100}, uint16_t{17}, 0, 30, 1, kFieldTextHue, 0, 0, 0);
    field->targetOnDoubleClick = 1;
    AttachGump(field, window);
    Click(115, 115);
    now += 100;
    Click(115, 115);
    // The waiting field is kept in a global, because the target callback is given only the target
    // and not the field.
    EXPECT_EQ(PendingTargetControl, field);
    EXPECT_TRUE(IsTargetCursorUp());
    ASSERT_NE(GetTargetCallback(), nullptr);
    window->notes.clear();
    CommandTarget mobile{0x1234, 0, 0, 0, true};
    GetTargetCallback()(&mobile);
    EXPECT_EQ(TextOf(*field), "(mobile)");
    // The text is only a label; the field's value holds the serial of the chosen mobile.
    EXPECT_EQ(field->value, 0x1234);
    EXPECT_EQ(window->notes, (std::vector<std::string>{"changed"}));
    ASSERT_EQ(sent.size(), 1u);
    // The sink sees the length in host order.
    EXPECT_EQ(sent[0], (std::vector<uint8_t>{0x98, 7, 0, 0, 0, 0x12, 0x34}));
    EXPECT_FALSE(IsTargetCursorUp());
    EXPECT_EQ(PendingTargetControl, nullptr);
    // A field deleted while it waits is forgotten.
    now += 1000;
    Click(115, 115);
    now += 100;
    Click(115, 115);
    // Deleted between the double click and the answer. The callback then runs without a field, so
    // it must not touch the old one or send a second packet.
    delete field;
    EXPECT_EQ(PendingTargetControl, nullptr);
    GetTargetCallback()(&mobile);
    EXPECT_EQ(sent.size(), 1u);
    // The recorder is a local variable, so the global sink must let go of it before the test ends.
    SetSentPacketSink(nullptr);
}

} // namespace
