#include "gumps/interaction/OptionsGump.h"

#include "core/Language.h"
#include "core/LocalizedText.h"
#include "core/Memory.h"
#include "core/Options.h"
#include "core/StringTable.h"
#include "core/Utf16.h"
#include "core/WString.h"
#include "graphics/BackBuffer.h"
#include "graphics/GumpArt.h"
#include "graphics/GumpComposition.h"
#include "graphics/Hues.h"
#include "graphics/Spans.h"
#include "graphics/SurfacePrimitives.h"
#include "graphics/TextStyle.h"
#include "graphics/UnicodeFonts.h"
#include "ui/Controls.h"
#include "ui/Desktop.h"
#include "ui/GumpManager.h"
#include "ui/MouseInput.h"
#include "ui/Widgets.h"
#include "world/View.h"

#include <algorithm>
#include <cwctype>

namespace {

constexpr uint16_t kTextColour = 0x0842;
constexpr int32_t kLabelWidth = 434, kWideLabelWidth = 460;

// The rows' text settings: Unicode font 0, spaces of 6 pixels, no anti-aliasing; restored after.
class RowText {
public:
    RowText() : m_font(SetUnicodeFont(0)), m_space(GetSpaceWidth()), m_antiAlias(GetTextAntiAlias())
    {
        SetSpaceWidth(6);
        SetTextAntiAlias(false);
    }
    ~RowText()
    {
        SetUnicodeFont(m_font);
        SetSpaceWidth(m_space);
        SetTextAntiAlias(m_antiAlias);
    }

private:
    int32_t m_font, m_space;
    bool m_antiAlias;
};

void DrawArt(PixelBlock& image, int32_t art, int32_t x, int32_t y)
{
    if (image.pixels.empty())
        return;
    DrawGumpClipped(SpanCopyOpaque, art, ScreenRect{0, 0, image.width, image.height}, x, y, image.pixels.data(),
                    image.width, image.height);
}

int32_t ArtWidth(int32_t art)
{
    int32_t w = 0, h = 0;
    GetGumpSize(art, &w, &h);
    return w;
}
int32_t ArtHeight(int32_t art)
{
    int32_t w = 0, h = 0;
    GetGumpSize(art, &w, &h);
    return h;
}

void DrawText(PixelBlock& image, const std::u16string& text, int32_t x, int32_t y, int32_t width)
{
    if (image.pixels.empty())
        return;
    DrawUnicodeTextWrapped(image.pixels.data(), width, image.width, text.c_str(), x, y, kTextColour,
                           ScreenRect{0, 0, image.width, image.height}, false);
}

bool EqualNoCase(std::u16string_view a, std::u16string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::towlower(a[i]) != std::towlower(b[i]))
            return false;
    return true;
}

std::u16string Widen(const std::string& text) { return std::u16string(text.begin(), text.end()); }

// The bracketed part of a directive's option name: "[...]" at its end.
std::u16string Bracketed(const std::u16string& name)
{
    size_t open = name.find(u'['), close = name.rfind(u']');
    if (open == std::u16string::npos || close == std::u16string::npos || close < open)
        return {};
    return name.substr(open + 1, close - open - 1);
}

} // namespace

// --- Rows

int32_t OptionRow::LabelHeight(int32_t width) const
{
    RowText settings;
    int32_t widest = 0, height = 0, baseline = 0;
    MeasureUnicodeText(label.c_str(), width, &widest, &height, &baseline);
    return height;
}

void OptionRow::DrawLabel(PixelBlock& image, int32_t x, int32_t y, int32_t width) const
{
    RowText settings;
    DrawText(image, label, x, y, width);
}

void OptionRow::Changed()
{
    if (gump != nullptr)
        gump->Redraw();
}

int32_t CheckboxOptionRow::Height() { return LabelHeight(kLabelWidth) + 1; }

void CheckboxOptionRow::Draw(PixelBlock& image, int32_t y)
{
    DrawArt(image, value ? 211 : 210, 70, y);
    DrawLabel(image, 96, y, kLabelWidth);
}

bool CheckboxOptionRow::Click(int32_t x, int32_t y, int32_t rowY)
{
    const int32_t art = value ? 211 : 210;
    if (x >= 70 && x < 70 + ArtWidth(art) && y >= rowY && y < rowY + ArtHeight(art)) {
        value = !value;
        Changed();
    }
    return false;
}

void CheckboxOptionRow::Apply() { SetBoolOption(option, value); }

void CheckboxOptionRow::Reset()
{
    const bool wanted = GetBoolOptionDefault(option);
    if (wanted != value && gump != nullptr)
        gump->redrawNeeded = true;
    value = wanted;
}

int32_t ColorOptionRow::Height() { return LabelHeight(kLabelWidth) + 1; }

void ColorOptionRow::Draw(PixelBlock& image, int32_t y)
{
    int32_t w = 0, h = 0;
    GetGumpSize(212, &w, &h);
    PixelBlock swatch(static_cast<uint16_t>(std::max(1, w)), static_cast<uint16_t>(std::max(1, h)));
    DrawArt(swatch, 212, 0, 0);
    // A hue outside the table leaves the swatch unpainted.
    bool paint = true;
    uint16_t colour = static_cast<uint16_t>(value);
    if (hue) {
        paint = value >= 0 && IsValidHueNumber(value);
        colour = paint ? GetHueColors(value)[0] : 0;
    }
    if (paint)
        for (uint16_t& p : swatch.pixels)
            if (p == 0)
                p = static_cast<uint16_t>(colour | 1);
    for (int32_t row = 0; row < swatch.height; ++row)
        for (int32_t col = 0; col < swatch.width; ++col)
            if (image.Contains(70 + col, y + row) && swatch.At(col, row) != 0)
                image.At(70 + col, y + row) = swatch.At(col, row);
    DrawLabel(image, 96, y, kLabelWidth);
}

bool ColorOptionRow::Click(int32_t, int32_t, int32_t)
{
    // The hue picker is not built yet: a colour row opens nothing.
    return false;
}

void ColorOptionRow::Apply() { SetColorOption(option, value); }

void ColorOptionRow::Reset()
{
    const int32_t wanted = GetColorOptionDefault(option);
    if (wanted != value && gump != nullptr)
        gump->redrawNeeded = true;
    value = wanted;
}

int32_t RadioOptionRow::Height() { return LabelHeight(kWideLabelWidth) + 25 * static_cast<int32_t>(choices.size()) + 1; }

void RadioOptionRow::Draw(PixelBlock& image, int32_t y)
{
    DrawLabel(image, 70, y, kWideLabelWidth);
    const int32_t n = static_cast<int32_t>(choices.size());
    int32_t top = y + Height() - 25 * n - 1;
    RowText settings;
    for (const std::u16string& choice : choices) {
        const int32_t art = EqualNoCase(choice, value) ? 209 : 208;
        DrawArt(image, art, 70, top);
        DrawText(image, choice, ArtWidth(art) + 76, top, kWideLabelWidth);
        top += 25;
    }
}

bool RadioOptionRow::Click(int32_t, int32_t y, int32_t rowY)
{
    const int32_t n = static_cast<int32_t>(choices.size());
    if (n == 0)
        return true;
    const int32_t index = std::clamp((25 * n + (y - rowY) - Height() + 1) / 25, 0, n - 1);
    if (!EqualNoCase(choices[static_cast<size_t>(index)], value)) {
        value = choices[static_cast<size_t>(index)];
        Changed();
    }
    return true;
}

void RadioOptionRow::Apply() { SetStringOption(option, value); }

void RadioOptionRow::Reset()
{
    const std::u16string wanted = Widen(GetStringOptionDefault(option));
    if (!EqualNoCase(wanted, value) && gump != nullptr)
        gump->redrawNeeded = true;
    value = wanted;
}

int32_t FontOptionRow::Height() { return LabelHeight(kWideLabelWidth) + 76; }

void FontOptionRow::Draw(PixelBlock& image, int32_t y)
{
    DrawLabel(image, 70, y, kWideLabelWidth);
    int32_t top = y + Height() - 76;
    RowText settings;
    for (int32_t font = 0; font < 3; ++font) {
        const int32_t art = font == value ? 209 : 208;
        DrawArt(image, art, 70, top);
        SetUnicodeFont(font);
        DrawText(image, u"This Font", ArtWidth(art) + 76, top, kWideLabelWidth);
        top += 25;
    }
}

bool FontOptionRow::Click(int32_t, int32_t y, int32_t rowY)
{
    const int32_t choice = std::clamp((y - rowY - Height() + 76) / 25, 0, 2);
    if (choice != value) {
        value = choice;
        Changed();
    }
    return true;
}

void FontOptionRow::Apply() { SetFontOption(option, value); }

void FontOptionRow::Reset()
{
    const int32_t wanted = std::clamp(GetFontOptionDefault(option), 0, 2);
    if (wanted != value && gump != nullptr)
        gump->redrawNeeded = true;
    value = wanted;
}

int32_t SliderOptionRow::BarLength() { return ArtWidth(213) + 3 * ArtWidth(214) + ArtWidth(215); }

int32_t SliderOptionRow::Height() { return LabelHeight(kWideLabelWidth) + 21; }

void SliderOptionRow::Draw(PixelBlock& image, int32_t y)
{
    DrawLabel(image, 70, y, kWideLabelWidth);
    const int32_t bar = y + Height() - 21;
    int32_t x = 70;
    DrawArt(image, 213, x, bar);
    x += ArtWidth(213);
    for (int32_t i = 0; i < 3; ++i, x += ArtWidth(214))
        DrawArt(image, 214, x, bar);
    DrawArt(image, 215, x, bar);
    x += ArtWidth(215);
    {
        RowText settings;
        DrawText(image, Widen(std::to_string(value)), x + 6, bar, 60);
    }
    // Equal bounds keep the knob at the bar's start.
    const int32_t span = maximum - minimum;
    const int32_t travel = BarLength() - ArtWidth(216);
    const int32_t knob = span != 0 ? 70 + (value - minimum) * travel / span : 70;
    DrawArt(image, 216, knob, bar);
}

bool SliderOptionRow::Click(int32_t x, int32_t, int32_t)
{
    const int32_t length = BarLength();
    int32_t wanted = value;
    if (x <= 70)
        wanted = minimum;
    else if (x >= 70 + length)
        wanted = maximum;
    else if (length > 0)
        wanted = minimum + (maximum - minimum) * (x - 70) / length;
    if (wanted != value) {
        value = wanted;
        Changed();
    }
    return true;
}

void SliderOptionRow::Apply() { SetIntOption(option, value); }

void SliderOptionRow::Reset()
{
    const int32_t wanted = GetIntOptionDefault(option);
    if (wanted != value && gump != nullptr)
        gump->redrawNeeded = true;
    value = wanted;
}

// --- The window

int32_t OptionTabArt(int32_t tab, bool selected)
{
    static constexpr int32_t kArt[kOptionTabs][2] = {{217, 218}, {219, 220}, {0, 0},     {223, 224}, {236, 237},
                                                     {225, 226}, {227, 228}, {229, 230}, {231, 232}, {234, 235}};
    if (tab < 0 || tab >= kOptionTabs)
        return 0;
    return kArt[tab][selected ? 0 : 1];
}

namespace {
void TabPlace(int32_t tab, int32_t width, int32_t& x, int32_t& y)
{
    x = tab < 5 ? 10 : width - 57;
    y = 45 + 66 * (tab < 5 ? tab : tab - 5);
}

// The window's scroll bar: its buttons step the rows, its thumb places them.
class OptionsScrollBarControl final : public ScrollBarControl {
public:
    explicit OptionsScrollBarControl(OptionsGump* options) : ScrollBarControl(options), m_options(options) {}
    void OnButton(int32_t id) override { m_options->ScrollStep(id == 1); }
    void OnScroll(int32_t position, int32_t range, Gump*) override { m_options->ScrollTo(position, range); }

private:
    OptionsGump* m_options;
};

struct BottomButton {
    int32_t x, normal, pressed, hover, id;
};
constexpr BottomButton kButtons[] = {
    {164, 243, 241, 242, 20}, {258, 239, 240, 238, 22}, {356, 246, 244, 245, 23}, {453, 249, 248, 247, 21}};
} // namespace

OptionsGump::OptionsGump()
{
    m_debugName = "OptionsGump";
    LoadLayout();
    m_width = ArtWidth(202) + ArtWidth(203) + 555;
    m_height = 480;
    m_stride = m_width;
    m_x = (BackBuffer.width - m_width) / 2;
    m_y = (BackBuffer.height - m_height) / 2;
    EnsureImageBlock(0, m_width, m_height);
    for (const BottomButton& b : kButtons) {
        auto* button = new ButtonGump(b.x, 405, ButtonGump::kClick, 0, NotifyParentOfClick, b.normal, b.pressed, 0);
        button->overArt = b.hover;
        button->buttonId = b.id;
        button->hasButtonId = 1;
        AttachGump(button, this);
    }
    if (GetGumpSize(255, nullptr, nullptr) != 0 && GetGumpSize(256, nullptr, nullptr) != 0 &&
        GetGumpSize(257, nullptr, nullptr) != 0) {
        scrollBar = new OptionsScrollBarControl(this);
        ResizeScrollBar(scrollBar, 565, 45, 360);
        // Its ends: art 257 at the top, 255 at the bottom.
        if (uint16_t* pixels = GumpBlockPixels(scrollBar->ImageBlock(0))) {
            DrawGump(SpanCopy, 257, 0, 0, pixels, scrollBar->m_stride, scrollBar->m_height);
            DrawGump(SpanCopy, 255, 0, 360 - ArtHeight(255), pixels, scrollBar->m_stride, scrollBar->m_height);
        }
    }
    SelectTab(0);
}

OptionsGump::~OptionsGump() = default;

void OptionsGump::LoadLayout()
{
    rows.clear();
    StringTable* table = GetStringTable("options", GetLanguageCode(), "options", false, false, false);
    if (table == nullptr)
        return;
    auto entry = [table](int32_t index) -> std::u16string {
        const WString* text = table->GetString(index);
        return text != nullptr ? std::u16string(text->View()) : std::u16string();
    };
    const int32_t count = table->GetCount();
    restartNotice = entry(0);
    int32_t tab = -1;
    for (int32_t i = 1; i < count;) {
        const std::u16string first = entry(i);
        if (EqualNoCase(first, u"#END"))
            break;
        if (first == u"##") {
            if (i + 3 >= count)
                break;
            const std::u16string tag = entry(i + 1);
            if (tag.size() < 5 || !EqualNoCase(tag.substr(0, 4), u"#TAB"))
                break;
            const char16_t c = tag[4];
            const int32_t number = c > 64 ? (std::towupper(c) - u'A' + 10) : c - u'0';
            if (number < 0 || number > 9)
                break;
            titles[number] = entry(i + 2);
            descriptions[number] = entry(i + 3);
            tab = number;
            i += 4;
            continue;
        }
        // A row: its label and its directive; a row before the first tab ends the reading.
        if (tab < 0 || i + 1 >= count)
            break;
        std::u16string label = first;
        if (!label.empty() && label[0] == u'#') {
            int32_t number = 0;
            for (char16_t d : label.substr(1))
                number = d >= u'0' && d <= u'9' ? number * 10 + (d - u'0') : number;
            WString text;
            GetLocalizedString(text, number, true);
            label = std::u16string(text.View());
        }
        const std::u16string directive = entry(i + 1);
        i += 2;
        const size_t percent = directive.find(u'%');
        const std::u16string name = percent == std::u16string::npos ? std::u16string() : directive.substr(percent + 1);
        auto starts = [&directive](std::u16string_view kind) {
            return directive.size() >= kind.size() && EqualNoCase(directive.substr(0, kind.size()), kind);
        };
        const std::u16string bare = name.substr(0, name.find(u'['));
        std::unique_ptr<OptionRow> row;
        if (starts(u"#CHECKBOX")) {
            if (!IsBoolOption(name))
                continue;
            auto r = std::make_unique<CheckboxOptionRow>();
            r->value = GetBoolOption(name);
            row = std::move(r);
        } else if (starts(u"#COLOR") || starts(u"#HUE")) {
            if (!IsColorOption(name))
                continue;
            auto r = std::make_unique<ColorOptionRow>();
            r->hue = starts(u"#HUE");
            r->value = GetColorOption(name);
            row = std::move(r);
        } else if (starts(u"#RADIO")) {
            auto r = std::make_unique<RadioOptionRow>();
            std::u16string list = Bracketed(name);
            for (size_t at = 0; r->choices.size() < 12;) {
                size_t bar = list.find(u'|', at);
                r->choices.push_back(list.substr(at, bar == std::u16string::npos ? std::u16string::npos : bar - at));
                if (bar == std::u16string::npos)
                    break;
                at = bar + 1;
            }
            const std::u16string current = Widen(GetStringOption(bare));
            r->value = r->choices.empty() ? current : r->choices.front();
            for (const std::u16string& choice : r->choices)
                if (EqualNoCase(choice, current))
                    r->value = choice;
            row = std::move(r);
        } else if (starts(u"#UNIFONT")) {
            auto r = std::make_unique<FontOptionRow>();
            r->value = std::clamp(GetFontOption(bare), 0, 2);
            row = std::move(r);
        } else if (starts(u"#SLIDER")) {
            auto r = std::make_unique<SliderOptionRow>();
            const std::u16string bounds = Bracketed(name);
            const size_t dash = bounds.find(u'-', 1);
            auto number = [](std::u16string_view text) {
                int32_t v = 0;
                bool negative = !text.empty() && text[0] == u'-';
                for (char16_t d : text.substr(negative ? 1 : 0))
                    if (d >= u'0' && d <= u'9')
                        v = v * 10 + (d - u'0');
                return negative ? -v : v;
            };
            if (dash != std::u16string::npos) {
                r->minimum = number(bounds.substr(0, dash));
                r->maximum = number(bounds.substr(dash + 1));
            }
            r->value = GetIntOption(bare);
            row = std::move(r);
        } else if (starts(u"#DUMMY")) {
            row = std::make_unique<DummyOptionRow>();
        } else {
            break;
        }
        row->tab = tab;
        row->label = std::move(label);
        // The options are looked up by their name alone, without the bracketed part.
        row->option = name.substr(0, name.find(u'['));
        row->gump = this;
        rows.push_back(std::move(row));
    }
}

std::vector<OptionRow*> OptionsGump::RowsOf(int32_t tab) const
{
    std::vector<OptionRow*> out;
    for (const auto& row : rows)
        if (row->tab == tab)
            out.push_back(row.get());
    return out;
}

void OptionsGump::SelectTab(int32_t tab)
{
    if (tab == currentTab)
        return;
    currentTab = tab;
    firstShown = 0;
    scrollRange = tab == 4 || tab == 9 ? 0 : std::max(0, static_cast<int32_t>(RowsOf(tab).size()) - 1);
    if (scrollBar != nullptr)
        SetScrollRange(scrollBar, 0, scrollRange);
    Redraw();
}

void OptionsGump::Redraw()
{
    PixelBlock image(static_cast<uint16_t>(m_width), static_cast<uint16_t>(m_height));
    DrawGumpFrameOrnamented(50, 0, 550, 450, 2600, image, false);
    for (int32_t tab = 0; tab < kOptionTabs; ++tab) {
        int32_t x = 0, y = 0;
        TabPlace(tab, m_width, x, y);
        if (int32_t art = OptionTabArt(tab, tab == currentTab))
            DrawArt(image, art, x, y);
    }
    if (currentTab >= 0 && currentTab < kOptionTabs) {
        RowText settings;
        int32_t w = 0, h = 0, baseline = 0;
        GetUnicodeTextExtent(titles[currentTab].c_str(), &w, &h, &baseline);
        DrawText(image, titles[currentTab], (m_width - w) / 2, 20, m_width);
        DrawText(image, descriptions[currentTab], 70, 50, m_width - 150);
    }
    std::vector<OptionRow*> shown = RowsOf(currentTab);
    int32_t y = kOptionRowsTop;
    for (size_t i = static_cast<size_t>(std::max(0, firstShown)); i < shown.size(); ++i) {
        const int32_t height = shown[i]->Height();
        if (y + height > kOptionRowsBottom)
            break;
        shown[i]->Draw(image, y);
        y += height;
    }
    if (uint16_t* pixels = GumpBlockPixels(EnsureImageBlock(0, m_width, m_height)))
        CopyPixelRows(m_height, m_width, pixels, image.pixels.data(), m_stride, m_width);
}

int32_t OptionsGump::TabAt(int32_t x, int32_t y) const
{
    for (int32_t tab = 0; tab < kOptionTabs; ++tab) {
        const int32_t art = OptionTabArt(tab, tab == currentTab);
        if (art == 0)
            continue;
        int32_t tx = 0, ty = 0, w = 0, h = 0;
        TabPlace(tab, m_width, tx, ty);
        GetGumpSize(art, &w, &h);
        if (x >= tx && y >= ty && x < tx + w && y < ty + h && GetGumpPixel(art, x - tx, y - ty) != 0)
            return tab;
    }
    return -1;
}

void OptionsGump::OnLeftButtonDown(int32_t x, int32_t y)
{
    m_buttonDown = true;
    m_pressX = x;
    m_pressY = y;
    BringToFront(0);
    if (const int32_t tab = TabAt(x, y); tab >= 0) {
        SelectTab(tab);
        return;
    }
    m_captured = nullptr;
    std::vector<OptionRow*> shown = RowsOf(currentTab);
    int32_t top = kOptionRowsTop;
    for (size_t i = static_cast<size_t>(std::max(0, firstShown)); i < shown.size(); ++i) {
        const int32_t height = shown[i]->Height();
        if (top + height > kOptionRowsBottom)
            break;
        if (y >= top && y < top + height) {
            if (shown[i]->Click(x, y, top)) {
                m_captured = shown[i];
                m_capturedY = top;
            }
            return;
        }
        top += height;
    }
}

void OptionsGump::OnMouseDrag(int32_t x, int32_t y)
{
    if (!m_buttonDown)
        return;
    if (m_captured != nullptr)
        m_captured->Click(x, y, m_capturedY);
    else if (x != m_pressX || y != m_pressY)
        MoveGumpBy(this, x - m_pressX, y - m_pressY, 1, nullptr, 1);
}

void OptionsGump::OnLeftButtonUp(int32_t, int32_t)
{
    m_buttonDown = false;
    m_captured = nullptr;
    SetCaptureGump(nullptr);
}

void OptionsGump::OnRightButtonUp(int32_t, int32_t)
{
    SetCaptureGump(nullptr);
    delete this;
}

void OptionsGump::ApplyAll()
{
    ClearAdvancedOptionsChanged();
    for (const auto& row : rows)
        row->Apply();
    SaveDesktop();
    InvalidateWholeView();
    if (AdvancedOptionsChanged())
        ShowMessage(restartNotice.c_str(), nullptr, 0, 0, 1, 0);
}

void OptionsGump::ResetTab()
{
    redrawNeeded = false;
    for (OptionRow* row : RowsOf(currentTab))
        row->Reset();
    if (redrawNeeded)
        Redraw();
}

void OptionsGump::ScrollStep(bool down)
{
    const int32_t wanted = std::clamp(firstShown + (down ? 1 : -1), 0, scrollRange);
    if (wanted == firstShown)
        return;
    firstShown = wanted;
    if (scrollBar != nullptr)
        SetScrollRange(scrollBar, firstShown, scrollRange);
    Redraw();
}

void OptionsGump::ScrollTo(int32_t position, int32_t range)
{
    if (range <= 0 || position == firstShown)
        return;
    firstShown = std::clamp(position * scrollRange / range, 0, scrollRange);
    Redraw();
}

void OptionsGump::OnButton(int32_t id)
{
    switch (id) {
    case 20:
        delete this;
        return;
    case 22:
        ApplyAll();
        return;
    case 23:
        ResetTab();
        return;
    case 21:
        ApplyAll();
        delete this;
        return;
    default:
        return;
    }
}

OptionsGump* CreateOptionsGump()
{
    auto* gump = new OptionsGump();
    AttachGump(gump, nullptr);
    return gump;
}
