// Random operations and UTF-16 text into a chat text area, and random macro actions through an
// editor row and back. After every text-area operation the scroll position lies within
// [min(0, maximum), max(0, maximum)], the caret within the edit line and the lines within the
// limit; a new line that moved the picture up leaves what a full redraw paints; a row reads back
// the type it was given (when it is one the editor shows) and never more text than its field
// holds.
#include "FuzzChecks.h"
#include "fixtures/FontWriters.h"
#include "graphics/UnicodeFonts.h"
#include "ui/MacroEditor.h"
#include "ui/Widgets.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

class Reader {
public:
    Reader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    bool More() const { return m_at < m_size; }
    uint8_t Byte() { return m_at < m_size ? m_data[m_at++] : 0; }
    // Every read is a statement of its own: the order of the operands of "|" and of a call's
    // arguments is up to the compiler, and an input must mean the same in every build, or a
    // finding of the clang build replays as something else under g++.
    int32_t Short()
    {
        const uint8_t low = Byte();
        const uint8_t high = Byte();
        return static_cast<int16_t>(low | (high << 8));
    }
    std::u16string Text()
    {
        std::u16string text;
        int32_t length = Byte() % 48;
        for (int32_t i = 0; i < length && More(); ++i) {
            uint8_t b = Byte();
            // Mostly printable ASCII, sometimes any unit (a missing glyph, "$", controls).
            text.push_back(b < 200 ? static_cast<char16_t>(0x20 + b % 0x5F) : static_cast<char16_t>(Short()));
        }
        return text;
    }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_at = 0;
};

fuzzchecks::Rule g_scrollInRange("scroll within the content");
fuzzchecks::Rule g_linesWithinLimit("lines within the limit");
fuzzchecks::Rule g_caretInEditLine("caret within the edit line");
fuzzchecks::Rule g_editLineBounded("edit line within its length");
fuzzchecks::Rule g_movedEqualsRedraw("moved picture equals a full redraw");
fuzzchecks::Rule g_rowKeepsType("row reads back its type");
fuzzchecks::Rule g_rowTextFits("row text fits its field");

class Window : public WidgetGump {
public:
    bool OnTextSubmitted(const char16_t*, Gump*) override { return accept; }
    bool accept = true;
};

void Check(const TextAreaControl* area)
{
    g_scrollInRange.Require(area->scroll >= std::min(0, area->maxScroll) && area->scroll <= std::max(0, area->maxScroll));
    g_linesWithinLimit.Require(area->lineCount <= area->maxLines && area->lineCount >= 0);
    int32_t length = area->lastLine != nullptr ? static_cast<int32_t>(area->lastLine->text.size()) : 0;
    g_caretInEditLine.Require(area->caret >= -1 && area->caret <= length);
    g_editLineBounded.Require(length <= TextAreaControl::kMaxEditLength + 48);
}

void SetUpFont()
{
    static std::string font = [] {
        std::map<char16_t, fixtures::UnicodeGlyphSpec> glyphs;
        for (char16_t c = u'!'; c <= u'~'; ++c)
            glyphs[c] = fixtures::SolidUnicodeGlyph(static_cast<int8_t>(2 + c % 5), 6);
        return fixtures::MakeUnicodeFont(glyphs);
    }();
    for (int32_t n = 0; n < kUnicodeFontCount; ++n)
        SetUnicodeFontData(n, reinterpret_cast<const uint8_t*>(font.data()), font.size());
}

void RunTextArea(Reader& in)
{
    Window window;
    const int32_t wrap = in.Byte() & 1;
    const int32_t selectable = in.Byte() & 1;
    const int32_t lineLimit = in.Byte() % 40;
    const int32_t background = in.Short();
    auto* area = new TextAreaControl(&window, wrap, selectable, lineLimit, 0, background);
    const int32_t width = in.Byte();
    const int32_t height = in.Byte();
    SetTextAreaRect(area, 0, 0, width, height);
    for (int32_t op = 0; op < 400 && in.More(); ++op) {
        // Each operation comes between two frames, and a frame reads the picture: one whose
        // compose was left for later is painted now, as the window would show it.
        area->GetPixels();
        int32_t code = in.Byte() % 14;
        switch (code) {
        case 0: {
            std::u16string text = in.Text();
            const int32_t first = in.Short();
            const int32_t last = in.Short();
            AddTextLine(area, text.c_str(), 0x7FFF, 0x001F, first, last, "enu");
            // A picture that showed the bottom was moved up for the new line, with nothing left to
            // compose: what the next frame shows must equal a full redraw.
            if (area->ImageBlock(0) != nullptr && !area->ComposePending() && area->ImageShowsBottom()) {
                const uint16_t* block = area->ImageBlock(0);
                const size_t count = static_cast<size_t>(GumpBlockHeight(block)) * area->m_stride;
                const uint16_t* shown = area->GetPixels();
                std::vector<uint16_t> moved(shown, shown + count);
                area->Redraw();
                g_movedEqualsRedraw.Require(std::equal(moved.begin(), moved.end(), GumpBlockPixels(area->ImageBlock(0))));
            }
            break;
        }
        case 1: {
            int32_t key = in.Byte();
            static const int32_t kNavigation[] = {0xE023, 0xE024, 0xE025, 0xE026, 0xE027, 0xE028, 0xE02E, 8, 13, 9};
            if (key >= 0xF0)
                key = kNavigation[key % 10];
            else if (key >= 0xE0)
                key = 0x4E00 + key; // no glyph
            area->caret = area->caret < 0 ? 0 : area->caret;
            area->OnKeyDown(key);
            break;
        }
        case 2: area->SetEditText(in.Text().c_str(), EditTextOrigin::Client); break;
        case 3: area->SetEditText(in.Text().c_str(), EditTextOrigin::Server); break;
        case 4: area->AppendEditText(in.Text().c_str(), EditTextOrigin::Client); break;
        case 5:
            if (area->firstLine != nullptr && (in.Byte() & 1) != 0) {
                std::u16string text = area->firstLine->text;
                area->RemoveLine(text.c_str());
            } else {
                area->RemoveLine(in.Text().c_str());
            }
            break;
        case 6: area->ClearLines(); break;
        case 7: ScrollTextTo(area, in.Short()); break;
        case 8: ScrollTextByLine(area, in.Byte() & 1); break;
        case 9: {
            const int32_t position = in.Short();
            const int32_t range = in.Short();
            ScrollTextByRatio(area, position, range);
            break;
        }
        case 10: {
            const int32_t w = in.Short() % 300;
            const int32_t h = in.Short() % 300;
            SetTextAreaRect(area, 0, 0, w, h);
            break;
        }
        case 11: {
            const std::u16string text = in.Text();
            int32_t values[4];
            for (int32_t& value : values)
                value = in.Short();
            area->UpdateLine(text.c_str(), values[0], values[1], values[2], values[3], nullptr);
            break;
        }
        case 12: area->CaretToEnd(); break;
        case 13:
            window.accept = !window.accept;
            area->OnFocusLost();
            break;
        }
        Check(area);
    }
}

void RunMacroRows(Reader& in)
{
    MacroListGump column(0, 0, 314, 70, 0, 10);
    for (int32_t op = 0; op < 20 && in.More(); ++op) {
        int32_t type = in.Byte() % 64;
        int32_t value = in.Short();
        std::u16string text = in.Text();
        if ((in.Byte() & 3) == 0)
            text.append(200, u'x');
        column.AddCommandRow(type, value, text.c_str());
        std::vector<MacroCmdGump*> rows = column.Rows();
        MacroCmdGump* row = rows.front();
        g_rowKeepsType.Require(row->Type() == type);
        std::vector<MacroAction> actions = ReadMacroRows(&column);
        for (const MacroAction& action : actions)
            g_rowTextFits.Require(action.text.size() <= 181);
        if (rows.size() > 10 || (in.Byte() & 1) != 0)
            column.RemoveRow(rows.back());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SetUpFont();
    Reader in(data, size);
    if ((in.Byte() & 1) == 0)
        RunTextArea(in);
    else
        RunMacroRows(in);
    return 0;
}
