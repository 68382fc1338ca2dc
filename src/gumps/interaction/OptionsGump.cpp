#include "gumps/interaction/OptionsGump.h"

#include "gumps/interaction/InteractionGumps.h"
#include "gumps/interaction/OptionsText.h"

#include "core/CheckedMath.h"
#include "core/FilterPassword.h"
#include "core/Language.h"
#include "core/LocalizedText.h"
#include "core/Memory.h"
#include "core/Options.h"
#include "core/StringTable.h"
#include "core/Utf16.h"
#include "core/WString.h"
#include "core/WordFilters.h"
#include "graphics/AsciiFonts.h"
#include "graphics/BackBuffer.h"
#include "graphics/GumpArt.h"
#include "graphics/GumpComposition.h"
#include "graphics/Hues.h"
#include "graphics/KeptArt.h"
#include "graphics/Spans.h"
#include "graphics/SurfacePrimitives.h"
#include "graphics/TextStyle.h"
#include "graphics/UnicodeFonts.h"
#include "platform/KeyNames.h"
#include "ui/Controls.h"
#include "ui/Desktop.h"
#include "ui/DumbGump.h"
#include "ui/EditLists.h"
#include "ui/GumpManager.h"
#include "ui/MacroEditor.h"
#include "ui/MouseInput.h"
#include "ui/TextEntry.h"
#include "ui/UnicodeInput.h"
#include "ui/Widgets.h"
#include "ui/WindowServices.h"
#include "world/View.h"

#include <algorithm>
#include <cwctype>
#include <iterator>
#include <utility>

using namespace options_text;

namespace {

// The bracketed part of a directive's option name: "[...]" at its end.
std::u16string_view Bracketed(std::u16string_view name)
{
    size_t open = name.find(u'['), close = name.rfind(u']');
    if (open == std::u16string_view::npos || close == std::u16string_view::npos || close < open)
        return {};
    return name.substr(open + 1, close - open - 1);
}

} // namespace

// --- The colour rows' hue picker, one for the window

namespace {
// The colour row waiting for the open picker's hue, and that picker.
ColorOptionRow* g_waitingRow = nullptr;
Gump* g_huePicker = nullptr;

bool HuePickerOpen() { return g_huePicker != nullptr && IsValidObject(g_huePicker); }
} // namespace

bool ColorOptionRow::Click(int32_t x, int32_t y, int32_t rowY)
{
    // A second click while the picker is open only brings it back on screen: closing it here
    // would hand its unchosen hue to the row that waits.
    if (HuePickerOpen()) {
        ClampGumpToScreen(g_huePicker);
        g_huePicker->BringToFront(0);
        return false;
    }
    if (x < 70 || x >= 70 + GumpArtWidth(212) || y < rowY || y >= rowY + Height())
        return false;
    g_huePicker = GetCharacterActions().OpenOptionsHuePicker();
    g_waitingRow = g_huePicker != nullptr ? this : nullptr;
    return false;
}

void FinishOptionHuePick(int32_t hue)
{
    ColorOptionRow* row = g_waitingRow;
    g_waitingRow = nullptr;
    g_huePicker = nullptr;
    if (row == nullptr || hue == -1)
        return;
    // A colour row takes the colour its swatch showed: the middle colour of the picked record.
    const int32_t value = row->hue ? hue : GetHueColors(hue - 1)[16];
    if (value == row->value)
        return;
    row->value = value;
    if (row->gump != nullptr)
        row->gump->ComposeLater();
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
constexpr int32_t kOptionsFrameTag = INT32_MIN + 0x4F50;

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

// The macro page's key field: it shows the key's name and is never typed into, since the window
// procedure catches every key while it holds the focus.
class KeyCaptureField final : public InputControlGump {
public:
    KeyCaptureField(int32_t x, int32_t y) : InputControlGump(x, y, 2443, 0, 0, 20, 1, 902, 1, 0, 0) {}
    void OnKeyDown(int32_t) override {}
};

ButtonGump* PageButton(Gump* parent, int32_t page, int32_t x, int32_t y, int32_t normal, int32_t pressed,
                       int32_t hover, int32_t id, int32_t mode = ButtonGump::kClick)
{
    auto* button = new ButtonGump(x, y, mode, 0, NotifyParentOfClick, normal, pressed, 0);
    button->overArt = hover;
    button->buttonId = id;
    button->hasButtonId = 1;
    button->m_page = static_cast<uint8_t>(page);
    AttachGump(button, parent);
    return button;
}

ToggleControlGump* PageBox(Gump* parent, int32_t page, int32_t x, int32_t y, bool on)
{
    auto* box = new ToggleControlGump(x, y, 2151, 2153, 1, 0, nullptr, on ? 1 : 0, 0, 0);
    box->overOffArt = 2152;
    box->overOnArt = 2154;
    box->m_page = static_cast<uint8_t>(page);
    AttachGump(box, parent);
    // Drawn when made: the hover art set since shows only once the pointer is over the box.
    return box;
}

InputControlGump* PasswordField(Gump* parent, int32_t page, int32_t x, int32_t y)
{
    auto* field = new InputControlGump(x, y, 2440, 0, 0, 16, 1, 902, 1, 0, 0);
    // Made empty and without the focus: its picture shows no text to hide, the same with the
    // password flag set as without it.
    field->password = 1;
    field->m_page = static_cast<uint8_t>(page);
    AttachGump(field, parent);
    return field;
}

void SetFieldText(InputControlGump* field, const char* text)
{
    if (field == nullptr)
        return;
    field->SetText(text);
    field->caret = field->Length();
    field->scrollOffset = 0;
    field->Redraw();
}

std::string FieldText(const InputControlGump* field)
{
    return field != nullptr ? std::string(field->text, static_cast<size_t>(field->Length())) : std::string();
}

struct BottomButton {
    int32_t x, normal, pressed, hover, id;
};
constexpr BottomButton kButtons[] = {
    {164, 243, 241, 242, 20}, {258, 239, 240, 238, 22}, {356, 246, 244, 245, 23}, {453, 249, 248, 247, 21}};
} // namespace

namespace {
// The picture of the window closed last, for the next window handed the same block: where the
// last picture drew over the frame, the frame it was laid on and its tabs. The list of areas to
// put back is kept with its room either way.
struct LastPicture {
    const uint16_t* pixels = nullptr;
    uint64_t blockEvents = 0;
    int32_t width = 0, height = 0, stride = 0;
    uint32_t generation = 0;
    int32_t tabArt[kOptionTabs] = {};
    ScreenRect tabPlaced[kOptionTabs] = {};
};
LastPicture g_lastPicture;
std::vector<ScreenRect> g_lastDrawnRects, g_keptRestore;
} // namespace

OptionsGump::OptionsGump()
{
    m_debugName = "OptionsGump";
    m_restore.swap(g_keptRestore);
    m_restore.clear();
    LoadLayout();
    m_width = GumpArtWidth(202) + GumpArtWidth(203) + 555;
    m_height = 480;
    m_stride = m_width;
    m_x = (BackBuffer.width - m_width) / 2;
    m_y = (BackBuffer.height - m_height) / 2;
    // Not cleared: the first composition lays the frame over all of it, and the picture is read
    // (drawn or hit) only after composing.
    const uint16_t* block = EnsureImageBlock(0, m_width, m_height, BlockPixels::DrawnOver);
    // The block of the window closed last, handed back untouched since: its picture is this
    // window's last one, and the first composition puts back only what differs from it.
    const LastPicture last = std::exchange(g_lastPicture, LastPicture{});
    if (block != nullptr && last.pixels == GumpBlockPixels(block) && LargeGumpBlockEvents() == last.blockEvents + 2 &&
        last.width == m_width && last.height == m_height && last.stride == m_stride) {
        composedPixels = last.pixels;
        composedStride = last.stride;
        composedGeneration = last.generation;
        std::copy(std::begin(last.tabArt), std::end(last.tabArt), tabArtShown);
        std::copy(std::begin(last.tabPlaced), std::end(last.tabPlaced), tabPlaced);
    } else {
        g_lastDrawnRects.clear();
    }
    drawnRects.swap(g_lastDrawnRects);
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
            DrawGump(SpanCopy, 255, 0, 360 - GumpArtHeight(255), pixels, scrollBar->m_stride, scrollBar->m_height);
        }
    }
    BuildFilterPage();
    BuildMacroPage();
    SelectTab(0);
}

OptionsGump::~OptionsGump()
{
    // The picker reports to nobody once the rows are gone.
    g_waitingRow = nullptr;
    if (HuePickerOpen())
        delete g_huePicker;
    g_huePicker = nullptr;
    // The picture as the last composition left it, for a next window handed this block back.
    const uint16_t* block = ImageBlock(0);
    if (composedPixels != nullptr && composedPixels == GumpBlockPixels(block) && composedStride == m_stride &&
        GumpBlockWidth(block) == m_width && GumpBlockHeight(block) == m_height) {
        g_lastPicture = {composedPixels, LargeGumpBlockEvents(), m_width, m_height, composedStride, composedGeneration};
        std::copy(std::begin(tabArtShown), std::end(tabArtShown), g_lastPicture.tabArt);
        std::copy(std::begin(tabPlaced), std::end(tabPlaced), g_lastPicture.tabPlaced);
        drawnRects.swap(g_lastDrawnRects);
    } else {
        // A picture left by an earlier window is not described by this window's list.
        g_lastPicture = {};
        if (drawnRects.capacity() > g_lastDrawnRects.capacity()) {
            drawnRects.clear();
            drawnRects.swap(g_lastDrawnRects);
        }
    }
    if (m_restore.capacity() > g_keptRestore.capacity())
        m_restore.swap(g_keptRestore);
}

void OptionsGump::AddSectionLabels(int32_t tab)
{
    static constexpr int32_t kMacroPlaces[][2] = {{147, 135}, {212, 163}, {294, 135}, {294, 163}, {294, 191}, {147, 215}};
    static constexpr int32_t kFilterPlaces[][2] = {{162, 115}, {312, 115}, {162, 247}, {332, 247}};
    const size_t places = tab == 4 ? std::size(kMacroPlaces) : std::size(kFilterPlaces);
    size_t n = 0;
    for (const auto& shown : rows) {
        OptionRow* row = shown.get();
        if (row->tab != tab)
            continue;
        if (n >= places)
            break;
        const int32_t* at = tab == 4 ? kMacroPlaces[n] : kFilterPlaces[n];
        ++n;
        int32_t w = 0, h = 0, baseline = 0;
        PixelBlock block;
        {
            RowText settings;
            GetUnicodeTextExtent(row->label.c_str(), &w, &h, &baseline);
            if (w <= 0 || h <= 0)
                continue;
            // A caption never outgrows the page, however long the table's text.
            w = std::min(w, 500);
            h = std::min(h, 400);
            block = PixelBlock(static_cast<uint16_t>(w), static_cast<uint16_t>(h));
            DrawText(block, row->label, 0, 0, w + 1);
        }
        auto* label = new DumbGump(at[0], at[1], this, w, h, 0, block.pixels.data(), -1);
        label->m_page = static_cast<uint8_t>(tab);
        AttachGump(label, this);
    }
}

void OptionsGump::BuildMacroPage()
{
    macros = MacroList();
    if (macros.empty())
        macros.emplace_back();
    currentMacro = 0;
    AddSectionLabels(4);
    macroList = new MacroListGump(130, 220, 314, 70, 0, 10);
    macroList->m_page = 4;
    AttachGump(macroList, this);
    PageButton(this, 4, 162, 111, 2460, 2461, 2462, 10);
    PageButton(this, 4, 215, 111, 2463, 2464, 2465, 11);
    PageButton(this, 4, 283, 111, 2466, 2467, 2468, 12, ButtonGump::kRepeat);
    PageButton(this, 4, 367, 111, 2469, 2470, 2471, 13, ButtonGump::kRepeat);
    shiftBox = PageBox(this, 4, 258, 130, false);
    altBox = PageBox(this, 4, 258, 158, false);
    ctrlBox = PageBox(this, 4, 258, 186, false);
    keyField = new KeyCaptureField(143, 163);
    keyField->m_page = 4;
    AttachGump(keyField, this);
    ShowMacro();
}

void OptionsGump::ShowMacro()
{
    const MacroRecord* macro =
        currentMacro >= 0 && currentMacro < static_cast<int32_t>(macros.size()) ? &macros[static_cast<size_t>(currentMacro)] : nullptr;
    std::string name;
    if (macro != nullptr)
        name = std::string(platform::GetKeyNameText(macro->keyData & ~(1u << 30)).substr(0, 20));
    SetFieldText(keyField, name.c_str());
    const std::pair<ToggleControlGump*, int32_t> boxes[] = {
        {shiftBox, macro != nullptr ? macro->shift : 0},
        {altBox, macro != nullptr ? macro->alt : 0},
        {ctrlBox, macro != nullptr ? macro->ctrl : 0}};
    // A box already showing the macro's state keeps its picture (it follows every change of it).
    for (const auto& [box, on] : boxes) {
        if (box == nullptr || box->isOn == (on != 0 ? 1 : 0))
            continue;
        box->isOn = on != 0 ? 1 : 0;
        RedrawToggle(box);
    }
    if (macroList == nullptr)
        return;
    for (MacroCmdGump* row : macroList->Rows())
        delete row;
    macroList->upButton->m_visible = 0;
    macroList->downButton->m_visible = 0;
    const int32_t count = macro != nullptr ? std::clamp(macro->actionCount, 0, kMaxMacroActions) : 0;
    for (int32_t i = 0; i < count; ++i) {
        const MacroAction& action = macro->actions[i];
        macroList->AddCommandRow(action.type, action.value, action.hasText ? action.text.c_str() : nullptr);
    }
    if (count < kMaxMacroActions)
        macroList->AddCommandRow(0, 0, nullptr);
}

void OptionsGump::BuildFilterPage()
{
    AddSectionLabels(9);
    obscenityBox = PageBox(this, 9, 128, 110, GetOption(BoolOpt::ObscenityFilter));
    lockBox = PageBox(this, 9, 128, 242, GetOption(BoolOpt::FilterPWOn));

    ignoreList = new EditListGump(291, 141, 2433, kMaxIgnoreEntries);
    ignoreList->m_page = 9;
    AttachGump(ignoreList, this);
    for (const IgnoreEntry& entry : GetIgnoreList())
        ignoreList->AddEntry(entry.name, static_cast<int32_t>(entry.serial));
    ignoreList->AddEntry("(new)", 0);

    wordListButton = new ButtonGump(122, 141, 210, 211, ButtonGump::kClick, 0, NotifyParentOfClick, 0);
    wordListButton->buttonId = 2;
    wordListButton->hasButtonId = 1;
    wordListButton->m_page = 9;
    AttachGump(wordListButton, this);
    {
        const char* caption = "Click to edit Profanity List";
        int32_t widest = 0, h = 0, baseline = 0;
        const bool font = IsAsciiFontLoaded(1);
        if (font)
            GetAsciiWrappedExtent(1, caption, 152, &widest, &h, &baseline, 0);
        h = std::max(h, 1);
        PixelBlock block(152, static_cast<uint16_t>(h));
        if (font)
            DrawAsciiTextWrapped(0, 0, 1, 902, caption, 152, block.pixels.data(), 152,
                                 ScreenRect{0, 0, 152, h}, 0, 0, true);
        wordListCaption = new DumbGump(132, 160, this, 152, h, 0, block.pixels.data(), -1);
        wordListCaption->m_page = 9;
        AttachGump(wordListCaption, this);
    }
    wordList = new UnicodeEditListGump(122, 141, 2431, kMaxObsceneWords, kObsceneWordUnits);
    wordList->m_page = 99;
    AttachGump(wordList, this);
    for (int32_t i = 0; i < GetObsceneWordCount(); ++i)
        wordList->AddLine(GetObsceneWord(i), nullptr);
    wordList->AddLine(u"", nullptr);

    PageButton(this, 9, 300, 242, 2472, 2473, 2474, 3);
    newPassword = PasswordField(this, 50, 213, 145);
    confirmPassword = PasswordField(this, 50, 212, 193);
    PageButton(this, 50, 234, 227, 2455, 2454, 2453, 4);
    PageButton(this, 50, 305, 226, 2450, 2451, 2452, 5);
    if (GetOption(BoolOpt::FilterPWOn)) {
        unlockField = PasswordField(this, 60, 210, 171);
        PageButton(this, 60, 272, 203, 2450, 2451, 2452, 1);
    }
}

void OptionsGump::LoadLayout()
{
    rows.clear();
    StringTable* table = GetStringTable("options", GetLanguageCode(), "options", false, false, false);
    if (table == nullptr)
        return;
    // The table's texts are read in place: it stays loaded while the layout is read.
    auto entry = [table](int32_t index) -> std::u16string_view {
        const WString* text = table->GetString(index);
        return text != nullptr ? text->View() : std::u16string_view();
    };
    const int32_t count = table->GetCount();
    restartNotice = entry(0);
    int32_t tab = -1;
    for (int32_t i = 1; i < count;) {
        const std::u16string_view first = entry(i);
        if (EqualNoCase(first, u"#END"))
            break;
        if (first == u"##") {
            if (i + 3 >= count)
                break;
            const std::u16string_view tag = entry(i + 1);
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
        std::u16string label(first);
        if (!label.empty() && label[0] == u'#') {
            int32_t number = 0;
            for (char16_t d : first.substr(1))
                number = d >= u'0' && d <= u'9' ? AppendDecimalDigit(number, d - u'0') : number;
            WString text;
            GetLocalizedString(text, number, true);
            label = std::u16string(text.View());
        }
        const std::u16string_view directive = entry(i + 1);
        i += 2;
        const size_t percent = directive.find(u'%');
        const std::u16string_view name = percent == std::u16string_view::npos ? std::u16string_view() : directive.substr(percent + 1);
        auto starts = [&directive](std::u16string_view kind) {
            return directive.size() >= kind.size() && EqualNoCase(directive.substr(0, kind.size()), kind);
        };
        const std::u16string_view bare = name.substr(0, name.find(u'['));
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
            const std::u16string_view list = Bracketed(name);
            for (size_t at = 0; r->choices.size() < 12;) {
                size_t bar = list.find(u'|', at);
                r->choices.emplace_back(list.substr(at, bar == std::u16string_view::npos ? std::u16string_view::npos : bar - at));
                if (bar == std::u16string_view::npos)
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
            const std::u16string_view bounds = Bracketed(name);
            const size_t dash = bounds.find(u'-', 1);
            auto number = [](std::u16string_view text) {
                int32_t v = 0;
                bool negative = !text.empty() && text[0] == u'-';
                for (char16_t d : text.substr(negative ? 1 : 0))
                    if (d >= u'0' && d <= u'9')
                        v = AppendDecimalDigit(v, d - u'0');
                return negative ? -v : v;
            };
            if (dash != std::u16string_view::npos) {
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
        row->option = bare;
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
    if (currentTab == 4 || currentTab == 9)
        m_page = 0;
    currentTab = tab;
    firstShown = 0;
    const auto count = std::count_if(rows.begin(), rows.end(), [tab](const auto& row) { return row->tab == tab; });
    scrollRange = tab == 4 || tab == 9 ? 0 : std::max(0, static_cast<int32_t>(count) - 1);
    if (scrollBar != nullptr)
        SetScrollRange(scrollBar, 0, scrollRange);
    ComposeLater();
    if (tab == 4)
        m_page = 4;
    else if (tab == 9)
        // The lock keeps the filters behind the unlock page until the password is given.
        m_page = GetOption(BoolOpt::FilterPWOn) && !filterUnlocked && unlockField != nullptr ? 60 : 9;
}

void OptionsGump::Draw(const ScreenRect& clip)
{
    if (m_visible == 0)
        return;
    ComposeIfPending();
    DrawImageOnly(clip);
    if (m_minimised != 0)
        return;
    for (Gump* child = m_lastChild; child != nullptr && IsValidObject(child); child = child->m_prev)
        if (child->m_page == 0 || child->m_page == m_page)
            child->Draw(clip);
}

bool OptionsGump::HitTest(int32_t x, int32_t y)
{
    // The picture's clear pixels let clicks through: they are those of the window as it stands.
    ComposeIfPending();
    return Gump::HitTest(x, y);
}

void OptionsGump::Compose()
{
    // The frame is drawn once for the window and laid under every picture; the rest is drawn
    // straight into the window's own picture, which keeps its block.
    static PixelBlock frame;
    // Bumped whenever the shared frame is drawn again (its ornaments fall anew).
    static uint32_t frameGeneration = 0;
    // The plain frame's making the shared one was copied from, and where its ornaments lie.
    static uint64_t plainMade = 0;
    static std::vector<ScreenRect> ornaments;
    // When the last drawing of the frame only moved its ornaments: the generation it started from
    // and where the ornaments lay before and lie now, the only places the frame changed.
    static bool moved = false;
    static uint32_t movedFrom = 0;
    static std::vector<ScreenRect> movedRects;
    if (!frameDrawn || frame.width != m_width || frame.height != m_height) {
        // Its plain part is composed once while its art holds; each window lays its own
        // ornaments over it, the last window's put back from the plain copy first, rather than
        // clearing and drawing the whole frame again.
        const auto width = static_cast<uint16_t>(m_width), height = static_cast<uint16_t>(m_height);
        constexpr int32_t kFrameArt = 2600;
        const int32_t key[] = {kOptionsFrameTag, kFrameArt, width, height};
        int32_t arts[9];
        for (int32_t i = 0; i < 9; ++i)
            arts[i] = kFrameArt + i;
        const KeptArt& plain = KeptComposedArt(key, arts, width, height, [width, height](uint16_t* to) {
            PixelBlock block(width, height);
            DrawGumpFrameOrnamented(50, 0, 550, 450, kFrameArt, block, true);
            std::copy(block.pixels.begin(), block.pixels.end(), to);
        });
        movedRects.clear();
        if (plain.made != plainMade || frame.width != width || frame.height != height ||
            frame.pixels.size() != plain.pixels.size()) {
            frame.width = width;
            frame.height = height;
            frame.pixels.assign(plain.pixels.begin(), plain.pixels.end());
            moved = false;
        } else {
            for (const ScreenRect& r : ornaments)
                CopyPixelRows(r.bottom - r.top, r.right - r.left, frame.pixels.data() + static_cast<size_t>(r.top) * width + r.left,
                              plain.pixels.data() + static_cast<size_t>(r.top) * width + r.left, width, width);
            moved = true;
            movedFrom = frameGeneration;
            movedRects = ornaments;
        }
        plainMade = plain.made;
        ornaments.clear();
        DrawGumpFrameOrnaments(50, 0, 550, 450, kFrameArt, frame, ornaments);
        movedRects.insert(movedRects.end(), ornaments.begin(), ornaments.end());
        frameDrawn = true;
        ++frameGeneration;
    }
    bool whole = frameGeneration != composedGeneration;
    // A picture laid on the frame as it stood before its ornaments last moved differs from the
    // frame only where they lay and lie.
    const bool ornamentsMoved = whole && moved && composedGeneration == movedFrom && frameGeneration == movedFrom + 1;
    if (ornamentsMoved)
        whole = false;
    uint16_t* block = ImageBlock(0);
    if (GumpBlockWidth(block) != m_width || GumpBlockHeight(block) != m_height) {
        block = EnsureImageBlock(0, m_width, m_height, BlockPixels::DrawnOver);
        whole = true;
    }
    uint16_t* pixels = GumpBlockPixels(block);
    if (pixels == nullptr || frame.pixels.empty()) {
        // The block was handed over uncleared for the frame to cover.
        if (pixels != nullptr)
            FillPixels(pixels, static_cast<size_t>(std::max(m_stride, GumpBlockWidth(block))) * GumpBlockHeight(block),
                       0);
        composedPixels = nullptr;
        return;
    }
    // The frame is put back only where the last picture drew over it, and where a tab changes its
    // art; a new picture, block or frame takes it whole. The tabs stay where they are drawn and
    // are drawn again only over what was put back.
    const bool fresh = whole || pixels != composedPixels || m_stride != composedStride;
    // The window's own list, swapped with the drawn one: both keep their room from picture to
    // picture instead of growing afresh at each.
    std::vector<ScreenRect>& restore = m_restore;
    restore.clear();
    if (fresh) {
        CopyPixelRows(m_height, m_width, pixels, frame.pixels.data(), m_stride, m_width);
    } else {
        restore.swap(drawnRects);
        if (ornamentsMoved)
            for (const ScreenRect& r : movedRects)
                if (ScreenRect inside; ClipRect(r, ScreenRect{0, 0, m_width, m_height}, inside))
                    restore.push_back(inside);
    }
    const ScreenRect inside{0, 0, m_width, m_height};
    for (int32_t tab = 0; tab < kOptionTabs; ++tab) {
        const int32_t art = OptionTabArt(tab, tab == currentTab);
        if (!fresh && art == tabArtShown[tab])
            continue;
        ScreenRect placed{0, 0, 0, 0};
        GumpArtRecord record;
        if (art != 0 && FindGumpArt(art, record)) {
            int32_t x = 0, y = 0;
            TabPlace(tab, m_width, x, y);
            placed = ScreenRect{x, y, x + record.width, y + record.height};
        }
        ScreenRect before, after;
        const bool wasPlaced = !fresh && ClipRect(tabPlaced[tab], inside, before);
        if (wasPlaced)
            restore.push_back(before);
        // New art within the old art's rectangle (a tab selected or let go keeps its place) is
        // put back and drawn there once, not twice over the same pixels.
        const auto within = [](const ScreenRect& a, const ScreenRect& b) {
            return a.left >= b.left && a.top >= b.top && a.right <= b.right && a.bottom <= b.bottom;
        };
        if (ClipRect(placed, inside, after) && !(wasPlaced && within(after, before)))
            restore.push_back(after);
        tabArtShown[tab] = art;
        tabPlaced[tab] = placed;
    }
    if (fresh)
        restore.assign(1, inside);
    else
        for (const ScreenRect& r : restore)
            CopyPixelRows(r.bottom - r.top, r.right - r.left, pixels + static_cast<size_t>(r.top) * m_stride + r.left,
                          frame.pixels.data() + static_cast<size_t>(r.top) * m_width + r.left, m_stride, m_width);
    composedPixels = pixels;
    composedStride = m_stride;
    composedGeneration = frameGeneration;
    drawnRects.clear();
    // Each tab over what was put back, in order, so tabs that overlap lie as they always do.
    for (int32_t tab = 0; tab < kOptionTabs; ++tab) {
        GumpArtRecord record;
        bool found = false;
        for (const ScreenRect& r : restore) {
            ScreenRect clip;
            if (!ClipRect(tabPlaced[tab], r, clip))
                continue;
            if (!found && !FindGumpArt(tabArtShown[tab], record))
                break;
            found = true;
            DrawGumpRecord(SpanCopyOpaque, record, &clip, tabPlaced[tab].left, tabPlaced[tab].top, pixels, m_stride,
                           m_height);
        }
    }
    OptionImage image(pixels, m_width, m_height, m_stride);
    image.drawn = &drawnRects;
    if (currentTab >= 0 && currentTab < kOptionTabs) {
        RowText settings;
        int32_t w = 0, h = 0, baseline = 0;
        GetUnicodeTextExtent(titles[currentTab].c_str(), &w, &h, &baseline);
        DrawText(image, titles[currentTab], (m_width - w) / 2, 20, m_width);
        DrawText(image, descriptions[currentTab], 70, 50, m_width - 150);
    }
    // The tab's rows from the first shown, walked in place.
    int32_t y = kOptionRowsTop;
    size_t index = 0;
    for (const auto& row : rows) {
        if (row->tab != currentTab || index++ < static_cast<size_t>(std::max(0, firstShown)))
            continue;
        const int32_t height = row->Height();
        if (y + height > kOptionRowsBottom)
            break;
        row->Draw(image, y);
        y += height;
    }
    restore.clear();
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
    ApplyMacros();
    ApplyFilters();
    SaveDesktop();
    InvalidateWholeView();
    if (AdvancedOptionsChanged())
        ShowMessage(restartNotice.c_str(), nullptr, 0, 0, 1, 0);
}

void OptionsGump::ResetTab()
{
    redrawNeeded = false;
    // Walked in place: a reset changes a row's value, never the list.
    for (const auto& row : rows)
        if (row->tab == currentTab)
            row->Reset();
    if (currentTab == 9)
        ResetFilters();
    if (redrawNeeded)
        ComposeLater();
}

void OptionsGump::ApplyMacros()
{
    MacroList() = macros;
    (void)SaveMacros();
}

void OptionsGump::ApplyFilters()
{
    if (lockBox != nullptr)
        SetOption(BoolOpt::FilterPWOn, lockBox->isOn != 0);
    if (obscenityBox != nullptr)
        SetOption(BoolOpt::ObscenityFilter, obscenityBox->isOn != 0);
    // A list is written only when it changed: its file lies in the data folder.
    if (ignoreList != nullptr) {
        const std::vector<uint8_t> before = IgnoreListToBytes();
        ClearIgnoreList();
        for (EditListEntry* entry = ignoreList->firstEntry; entry != nullptr && entry != ignoreList->lastEntry;
             entry = entry->next)
            if (const InputControlGump* field = GumpCast<InputControlGump>(entry->field))
                AddIgnoreEntry(field->text, static_cast<uint32_t>(field->value));
        if (IgnoreListToBytes() != before)
            (void)SaveWordList(1);
    }
    if (wordList != nullptr) {
        const std::vector<uint8_t> before = ObsceneWordsToBytes();
        ClearObsceneWords();
        for (EditListEntry* entry = wordList->firstEntry; entry != nullptr && entry != wordList->lastEntry;
             entry = entry->next)
            if (const UnicodeInputControl* field = GumpCast<UnicodeInputControl>(entry->field))
                AddObsceneWord(field->text);
        if (ObsceneWordsToBytes() != before)
            (void)SaveWordList(0);
    }
}

void OptionsGump::ResetFilters()
{
    if (obscenityBox != nullptr) {
        const bool wanted = GetBoolOptionDefault(u"ObscenityFilter");
        if ((obscenityBox->isOn != 0) != wanted) {
            obscenityBox->isOn = wanted ? 1 : 0;
            RedrawToggle(obscenityBox);
        }
    }
    if (wordList == nullptr)
        return;
    // The saved list comes back rather than none, so that Apply never saves an empty one.
    while (wordList->firstEntry != nullptr)
        wordList->RemoveLine(wordList->firstEntry);
    for (int32_t i = 0; i < GetObsceneWordCount(); ++i)
        wordList->AddLine(GetObsceneWord(i), nullptr);
    wordList->AddLine(u"", nullptr);
}

void OptionsGump::OnChildChanged(Gump* child)
{
    if (child == nullptr || !IsValidObject(child))
        return;
    MacroRecord* macro =
        currentMacro >= 0 && currentMacro < static_cast<int32_t>(macros.size()) ? &macros[static_cast<size_t>(currentMacro)] : nullptr;
    if (child == keyField) {
        if (macro != nullptr) {
            macro->virtualKey = capturedKey;
            macro->keyData = capturedKeyData;
        }
        ShowMacro();
        return;
    }
    if (macro == nullptr)
        return;
    if (child == shiftBox || child == altBox || child == ctrlBox) {
        const int32_t on = static_cast<ToggleControlGump*>(child)->isOn != 0 ? 1 : 0;
        (child == shiftBox ? macro->shift : child == altBox ? macro->alt : macro->ctrl) = on;
        return;
    }
    if (child == macroList) {
        std::vector<MacroAction> actions = ReadMacroRows(macroList);
        macro->actionCount = 0;
        for (MacroAction& action : actions) {
            if (macro->actionCount >= kMaxMacroActions)
                break;
            macro->actions[macro->actionCount++] = std::move(action);
        }
        for (int32_t i = macro->actionCount; i < kMaxMacroActions; ++i)
            macro->actions[i] = MacroAction{};
    }
}

void OptionsGump::MacroButton(int32_t id)
{
    if (keyField != nullptr && FocusGump == keyField)
        ReleaseFocus();
    const int32_t count = static_cast<int32_t>(macros.size());
    switch (id) {
    case 10:
        macros.emplace_back();
        currentMacro = static_cast<int32_t>(macros.size()) - 1;
        break;
    case 11:
        if (currentMacro < 0 || currentMacro >= count)
            return;
        macros.erase(macros.begin() + currentMacro);
        if (currentMacro >= static_cast<int32_t>(macros.size()))
            currentMacro = static_cast<int32_t>(macros.size()) - 1;
        break;
    case 12:
        if (currentMacro <= 0)
            return;
        --currentMacro;
        break;
    case 13:
        if (currentMacro < 0 || currentMacro + 1 >= count)
            return;
        ++currentMacro;
        break;
    default:
        return;
    }
    ShowMacro();
}

void OptionsGump::FilterButton(int32_t id)
{
    switch (id) {
    case 1:
        if (unlockField != nullptr && CheckFilterPassword(FieldText(unlockField))) {
            filterUnlocked = true;
            m_page = 9;
        } else {
            ShowMessage(u"Password incorrect!", nullptr, 0, 0, 1, 0);
        }
        SetFieldText(unlockField, "");
        return;
    case 2:
        if (wordList != nullptr)
            wordList->m_page = 9;
        if (wordListButton != nullptr)
            wordListButton->m_page = 99;
        if (wordListCaption != nullptr)
            wordListCaption->m_page = 99;
        return;
    case 3:
        m_page = 50;
        SetFieldText(newPassword, "");
        SetFieldText(confirmPassword, "");
        return;
    case 4:
        m_page = 9;
        return;
    case 5:
        if (FieldText(newPassword) == FieldText(confirmPassword)) {
            if (!SetFilterPassword(FieldText(newPassword)))
                ShowMessage(u"The password could not be stored.", nullptr, 0, 0, 1, 0);
            m_page = 9;
        } else {
            ShowMessage(u"Passwords did not match!", nullptr, 0, 0, 1, 0);
        }
        SetFieldText(newPassword, "");
        SetFieldText(confirmPassword, "");
        return;
    default:
        return;
    }
}

void OptionsGump::ScrollStep(bool down)
{
    const int32_t wanted = std::clamp(firstShown + (down ? 1 : -1), 0, scrollRange);
    if (wanted == firstShown)
        return;
    firstShown = wanted;
    if (scrollBar != nullptr)
        SetScrollRange(scrollBar, firstShown, scrollRange);
    ComposeLater();
}

void OptionsGump::ScrollTo(int32_t position, int32_t range)
{
    if (range <= 0 || position == firstShown)
        return;
    firstShown = std::clamp(position * scrollRange / range, 0, scrollRange);
    ComposeLater();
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
    case 10:
    case 11:
    case 12:
    case 13:
        MacroButton(id);
        return;
    default:
        FilterButton(id);
        return;
    }
}

OptionsGump* CreateOptionsGump()
{
    auto* gump = new OptionsGump();
    AttachGump(gump, nullptr);
    return gump;
}

Gump* FindOptionsGumpCapturing(Gump* focus)
{
    if (focus == nullptr || !IsValidObject(focus) || focus->m_parent == nullptr || !IsValidObject(focus->m_parent))
        return nullptr;
    auto* options = GumpCast<OptionsGump>(focus->m_parent);
    return options != nullptr && options->keyField == focus ? options : nullptr;
}

void StoreCapturedKey(Gump* optionsGump, uint32_t virtualKey, uint32_t keyFlags)
{
    if (auto* options = GumpCast<OptionsGump>(optionsGump)) {
        options->capturedKey = virtualKey;
        options->capturedKeyData = keyFlags;
    }
}
