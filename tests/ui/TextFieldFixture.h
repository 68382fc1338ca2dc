// The text controls' screen: the UI fixture plus an ASCII font 1 whose glyphs are all 5 pixels
// wide (5 high, colour 0x7C00) and a Unicode font 1 whose printable ASCII glyphs advance 5
// pixels as well, so one table of widths holds for both fields; a window that records what its
// controls tell it; and keys typed through the headless queue as the window procedure hands
// them on.
#pragma once

#include "UiFixture.h"

#include "fixtures/FontWriters.h"
#include "graphics/AsciiFonts.h"
#include "graphics/TextStyle.h"
#include "graphics/UnicodeFonts.h"
#include "ui/TextEntry.h"
#include "ui/UnicodeInput.h"

#include <string>
#include <vector>

namespace uitest {

inline constexpr int32_t kCharWidth = 5;

// A window that logs its controls' notifications: "changed", "selected", "clicked",
// "activated", "tab", "enter", "escape".
class RecordingWindow : public TestGump {
public:
    RecordingWindow() : TestGump(100, 100, 300, 200, 0x0421) {}
    void OnChildChanged(Gump* child) override { Note("changed", child); }
    void OnChildSelected(Gump* child) override { Note("selected", child); }
    void OnChildClicked(Gump* child) override { Note("clicked", child); }
    void OnChildActivated(Gump* child) override { Note("activated", child); }
    void OnTabKey() override { notes.emplace_back("tab"); }
    void OnEnterKey() override { notes.emplace_back("enter"); }
    void OnEscapeKey() override { notes.emplace_back("escape"); }
    void Note(const char* what, Gump* child)
    {
        notes.emplace_back(what);
        lastChild = child;
    }
    int32_t Count(const std::string& what) const
    {
        int32_t n = 0;
        for (const std::string& note : notes)
            n += note == what ? 1 : 0;
        return n;
    }
    std::vector<std::string> notes;
    Gump* lastChild = nullptr;
};

class TextFieldTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        // The caret, the password star and the dot keep the common width but show their shape.
        fixtures::AsciiFontSpec font = fixtures::UniformAsciiFont(5, 5, 0, 0x7C00);
        font['_'] = fixtures::SolidAsciiGlyph(5, 1, 0, 0x03E0);
        font['*'] = fixtures::SolidAsciiGlyph(5, 3, 0, 0x001F);
        font['.'] = fixtures::SolidAsciiGlyph(2, 1, 0, 0x03E0);
        std::vector<std::optional<fixtures::AsciiFontSpec>> fonts(10, font);
        std::string fontsMul = fixtures::MakeFontsMul(fonts);
        ASSERT_GT(LoadAsciiFontsFromBytes(reinterpret_cast<const uint8_t*>(fontsMul.data()), fontsMul.size()), 0);
        std::map<char16_t, fixtures::UnicodeGlyphSpec> glyphs;
        for (char16_t c = u'!'; c <= u'~'; ++c)
            glyphs[c] = fixtures::SolidUnicodeGlyph(4, 5);
        m_unifont = fixtures::MakeUnicodeFont(glyphs);
        SetUnicodeFontData(1, reinterpret_cast<const uint8_t*>(m_unifont.data()), m_unifont.size());
        window = new RecordingWindow();
        AttachGump(window, nullptr);
    }
    void TearDown() override
    {
        ShutdownGumpManager();
        SetUnicodeFontData(1, nullptr, 0);
        FreeAsciiFonts();
        UiTest::TearDown();
    }

    // Posts the keys as the window system would (navigation keys as key presses, everything
    // else as characters) and hands them to the focus gump as the window procedure does.
    void Type(const std::vector<int32_t>& keys)
    {
        for (int32_t key : keys) {
            if (key >= 0xE000)
                m_backend->PostMessage({platform::MessageType::KeyDown, static_cast<uint32_t>(key - 0xE000), 1});
            else
                m_backend->PostMessage({platform::MessageType::Char, static_cast<uint32_t>(key)});
        }
        platform::Message message;
        while (m_backend->PeekMessage(message)) {
            Gump* focus = GetKeyboardFocusGump();
            if (focus == nullptr)
                continue;
            if (message.type == platform::MessageType::KeyDown)
                focus->OnKeyDown(static_cast<int32_t>(0xE000 + message.a));
            else if (message.type == platform::MessageType::Char)
                focus->OnKeyDown(static_cast<int32_t>(message.a));
        }
    }
    void TypeText(const std::string& text)
    {
        std::vector<int32_t> keys;
        for (char c : text)
            keys.push_back(static_cast<unsigned char>(c));
        Type(keys);
    }

    RecordingWindow* window = nullptr;
    std::string m_unifont;
};

} // namespace uitest
