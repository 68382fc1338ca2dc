/*
 * Keeps one on-screen text line and redraws it whenever its text or style is set. The show
 * function records the text and its form, makes the label or brings it to the front, and hands
 * over to the 8-bit or UTF-16 setter. Both setters measure first, then set size and form, then
 * place the label, and only then draw, since placement depends on height and form. A back buffer
 * observer places it again when the buffer is created anew.
 */
#include "gumps/interaction/SpeechLabel.h"

#include "core/CharacterData.h"
#include "core/Config.h"
#include "core/Memory.h"
#include "core/Options.h"
#include "graphics/AsciiFonts.h"
#include "graphics/BackBuffer.h"
#include "graphics/Hues.h"
#include "graphics/Screen.h"
#include "graphics/TextStyle.h"
#include "graphics/UnicodeFonts.h"
#include "gumps/interaction/InteractionGumps.h"
#include "gumps/interaction/OverheadText.h"
#include "platform/Platform.h"
#include "ui/GumpManager.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace {
DebugTextGump* g_label = nullptr;
uint32_t g_previousUpdate = 0;
std::u16string g_lastText;
bool g_lastUnicode = false;

// The height of the desktop the game is shown on: the display mode's in full screen, else the
// desktop the window sits on.
int32_t DesktopHeight()
{
    if (IsDirectDrawActive())
        return BackBuffer.height;
    return platform::GetBackend().GetDesktopInfo().height;
}

// The game area may change size with the label up: it goes to the new bottom.
class LabelPlacement final : public BackBufferObserver {
public:
    void OnBackBufferCreated() override
    {
        // The observer stays registered when the label is deleted, so there may be none to place.
        if (g_label != nullptr)
            g_label->Place();
    }
};

// Keeps the low byte of each unit: U+00E9 becomes 0xE9, but U+0416 becomes 0x16, so only
// characters up to U+00FF survive.
std::string Latin1(std::u16string_view text)
{
    std::string out;
    for (char16_t c : text)
        out.push_back(static_cast<char>(c & 0xFF));
    return out;
}
} // namespace

DebugTextGump::DebugTextGump()
{
    m_debugName = "debug text gump";
    m_ignoreMouse = 1;
    m_x = 0;
    const int32_t desktop = DesktopHeight();
    // A starting position for the time before the first text is measured. With a desktop of 600, a
    // game area of 590 puts it at 555, and one of 480 puts it at 480.
    m_y = GetGameAreaHeight() >= desktop - 20 ? desktop - 45 : GetGameAreaHeight();
}

void DebugTextGump::Place()
{
    m_x = 0;
    m_y = GetGameAreaHeight() - m_height;
    // With game area and desktop both 600 high and a label of 20, the top moves from 580 to 555.
    if (m_unicode && GetGameAreaHeight() >= DesktopHeight())
        m_y = DesktopHeight() - m_height - 25;
}

// The label forgets itself as it goes. The validity registry knows addresses, not objects: once
// the memory is handed to another gump or world object, a kept pointer would test valid again
// and the next refresh would write the label's image table into that object.
DebugTextGump::~DebugTextGump()
{
    if (g_label == this)
        g_label = nullptr;
}

void DebugTextGump::SetText(std::string_view text, int32_t hue, int32_t font)
{
    std::string line(text);
    if (GetConfigSettings().frameCounter != 0) {
        uint32_t now = platform::GetTickCount();
        // The rate comes from the time since the last 8-bit text was set, so it matches the frame
        // rate only when that happens once a frame: 16 ms gives 62. Unsigned subtraction survives
        // the tick counter's wrap, and two calls within one tick show 0 instead of dividing by
        // zero.
        uint32_t elapsed = now - g_previousUpdate;
        g_previousUpdate = now;
        char prefix[32];
        std::snprintf(prefix, sizeof prefix, "%3u fps ", elapsed == 0 ? 0u : 1000u / elapsed);
        line = prefix + line;
    }
    // With the font not loaded, the label keeps its former size and picture.
    if (IsAsciiFontLoaded(font)) {
        int32_t width = 0, height = 0, baseline = 0;
        GetAsciiTextExtent(font, line.c_str(), &width, &height, &baseline);
        m_width = std::max(2, width);
        m_height = std::max(1, height);
        m_stride = m_width;
        m_unicode = false;
        Place();
        uint16_t* pixels = GumpBlockPixels(EnsureImageBlock(0, m_width, m_height));
        ScreenRect clip{0, 0, m_width, m_height};
        DrawAsciiText(0, baseline, font, hue, line.c_str(), pixels, m_stride, clip);
    }
}

void DebugTextGump::SetUnicodeText(std::u16string_view text, int32_t hue)
{
    std::u16string line(text);
    // The current Unicode font is shared state: measuring and drawing both use it, so it is
    // switched before the first and put back after the last.
    int32_t saved = SetUnicodeFont(GetOption(FontOpt::BarkFontNumber));
    int32_t width = 0, height = 0, baseline = 0;
    GetUnicodeTextExtent(line.c_str(), &width, &height, &baseline);
    // The 2 extra pixels leave a border of one on each side for the outline, which is why the text
    // is drawn at 1, 1.
    m_width = std::max(0, width) + 2;
    m_height = std::max(0, height) + 2;
    m_stride = m_width;
    m_unicode = true;
    Place();
    uint16_t* pixels = GumpBlockPixels(EnsureImageBlock(0, m_width, m_height));
    uint16_t colour = hue > 0 && IsValidHueNumber(hue) ? HueColor(hue, 30) : 0x7FFF;
    ScreenRect clip{0, 0, m_width, m_height};
    // A colour of 0 would look like empty background, so 1 stands in for it.
    DrawUnicodeText(pixels, m_stride, line.c_str(), 1, 1, colour != 0 ? colour : 1, clip);
    SetUnicodeFont(saved);
    // Runs after the text is drawn, as it works on the finished pixels.
    OutlinePixels(pixels, m_width, m_height, 1);
}

DebugTextGump* GetSpeechLabel() { return g_label; }

void ShowSpeechLabel(std::u16string_view text, bool unicode, uint16_t hue, uint16_t font)
{
    g_lastText = std::u16string(text);
    g_lastUnicode = unicode;
    DebugTextGump* label = GetSpeechLabel();
    if (label == nullptr) {
        label = new DebugTextGump;
        AttachGump(label, nullptr);
        g_label = label;
        // Static because the observer is registered by address and has to outlive this call.
        static LabelPlacement placement;
        AddBackBufferObserver(&placement);
    } else if (GetTopGumpHead() != label) {
        label->BringToFront(1);
    }
    if (unicode)
        label->SetUnicodeText(text, hue);
    else
        label->SetText(Latin1(text), hue, font);
}

void SetSpeechLabel(uint16_t hue, uint16_t font) { ShowSpeechLabel(g_lastText, g_lastUnicode, hue, font); }

void RefreshSpeechLabel()
{
    // Without the frame counter nothing in the line changes by itself, so there is no redraw.
    if (GetConfigSettings().frameCounter) {
        const SpeechStyle& style = GetSpeechStyle();
        SetSpeechLabel(style.currentSpeechHue, style.speechFont);
    }
}
