/*
 * Runs the character creation page where a profession is chosen, or stats and skills are set by
 * hand. A released button hands itself to the screen, which replaces the buttons with the page of
 * the chosen entry, or with sliders and skill fields for the advanced choice. The fields, the
 * skill list and the up area report to one listener by number, and the handler ends each report by
 * storing the choices and redrawing. Next copies the choices into the shared creation record
 * before opening the appearance screen. The static callbacks find the screen through one file-wide
 * pointer, set by its constructor and cleared by its destructor.
 */
#include "login/ProfessionGump.h"

#include "login/CharacterCreation.h"
#include "login/CharacterSelect.h"
#include "login/LoginState.h"

#include "core/Language.h"
#include "core/LocalizedText.h"
#include "core/Session.h"
#include "net/Socket.h"
#include "core/Memory.h"
#include "core/StringTable.h"
#include "core/Utf16.h"
#include "core/WString.h"
#include "graphics/AsciiFonts.h"
#include "graphics/GumpArt.h"
#include "graphics/GumpComposition.h"
#include "graphics/Spans.h"
#include "graphics/SurfacePrimitives.h"
#include "graphics/TextStyle.h"
#include "graphics/UnicodeFonts.h"
#include "platform/Platform.h"
#include "ui/Controls.h"
#include "ui/Dialogs.h"
#include "ui/GumpManager.h"
#include "ui/Macros.h"
#include "ui/MouseInput.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

constexpr int32_t kButtonWidth = 195, kButtonHeight = 60;
constexpr int32_t kAdvancedArt = 5504;
constexpr int32_t kUpArt = 5545;
constexpr int32_t kFont = 1, kTextHue = 1;
// The detail page's values: the first line's baseline and left edge; the skills' lines lie 30
// lower, and each pair 80 below the one before.
constexpr int32_t kValuesTop = 181, kValuesLeft = 160;
// The skills' values start at kSkillValueLeft and are cut before kSkillValueRight.
constexpr int32_t kSkillValueLeft = 495, kSkillValueRight = 530;
constexpr const char* kClickHere = "Click here";

// The latest screen constructed, or null. The static Next and Back callbacks work on this one and
// ignore the gump passed to them.
ProfessionGump* g_screen = nullptr;
// Set when the advanced button is chosen and cleared by ShowCategory. It stays set while Next has
// the screen hidden, so other screens can still ask which way the character is being made.
bool g_advanced = false;

// Copies the whole composed block to the top left of the gump's picture. Each side steps by its
// own row length, so the gump's picture must be at least as large as the block; the callers use
// equal sizes.
void CopyBlock(Gump* gump, const PixelBlock& composed)
{
    uint16_t* block = gump->ImageBlock(0);
    if (block == nullptr)
        return;
    CopyPixelRows(composed.height, composed.width, GumpBlockPixels(block), composed.pixels.data(), gump->m_stride,
                  composed.width);
}

// Gives an empty string for a null text.
std::string NarrowAscii(const WString& text)
{
    // One byte more than the text length leaves room for the terminator: 5 characters get a 6-byte
    // buffer. A negative length counts as 0.
    std::string out(static_cast<size_t>(std::max(0, text.GetLength())) + 1, '\0');
    if (text.GetText() != nullptr)
        WideToAsciiOnly(out.data(), text.GetText());
    // Drops the unused tail of zero bytes, so that the string's size matches the converted text.
    out.resize(std::strlen(out.c_str()));
    return out;
}

// The advanced button's name: the first string of the professions' string table.
WString ReadAdvancedLabel()
{
    // Stays empty when the table or its first string is missing; Render copes with a label that
    // has no text.
    WString label;
    if (const StringTable* table = GetStringTable("professn", GetLanguageCode(), "professn", false, false, false))
        if (const WString* first = table->GetString(0))
            label = *first;
    return label;
}

// Professions 4 and 5 need feature 0x10, and 6 and 7 need 0x40. Each pair also needs its own
// feature flag, which edit-server mode waives; the first condition holds in either mode. All other
// numbers pass.
bool FeatureAllowsProfession(int32_t number)
{
    if (number == 4 || number == 5)
        return HasFeature(0x10) && (HasFeatureFlag(5) || IsEditServerMode());
    if (number == 6 || number == 7)
        return HasFeature(0x40) && (HasFeatureFlag(7) || IsEditServerMode());
    return true;
}

} // namespace

ProfessionGump* GetProfessionGump() { return g_screen; }
bool IsAdvancedProfessionMode() { return g_advanced; }

// --- ProfessionButton

ProfessionButton::ProfessionButton(const ProfessionEntry* entry, ProfessionGump* gump) : owner(gump), record(entry)
{
    m_debugName = "profession button";
    m_artId = -1;
    m_width = m_stride = kButtonWidth;
    m_height = kButtonHeight;
    // Not cleared: Render lays the screen's button frame over all of it straight away.
    EnsureImageBlock(0, kButtonWidth, kButtonHeight, BlockPixels::DrawnOver);
    Render();
}

// Rebuilds the whole picture each time: the frame is copied first and so wipes the old art and
// name, then both are drawn again. Without that copy a pressed and a released picture would mix.
void ProfessionButton::Render()
{
    // A profession's pressed art is the number after its resting art, while the advanced button's
    // lies two further: 5504 at rest, 5506 pressed.
    const int32_t art = record != nullptr ? record->buttonArt + pressed : kAdvancedArt + 2 * pressed;
    // Every button of a screen has the same frame: it is drawn once for the screen, laid under
    // each button's picture, and the art and name are drawn straight into that picture.
    static PixelBlock frame;
    // The frame is static and outlives a screen, but the flag belongs to the screen, so the first
    // button of each new screen draws it afresh. A button without a valid owner has nowhere to
    // keep the flag and draws the frame every time.
    if (owner == nullptr || !IsValidObject(owner) || !owner->buttonFrameDrawn) {
        ResetPixelBlock(frame, kButtonWidth, kButtonHeight);
        DrawGumpFrameOrnamented(10, 13, 175, 34, 3000, frame, false);
        if (owner != nullptr && IsValidObject(owner))
            owner->buttonFrameDrawn = true;
    }
    uint16_t* pixels = GetPixels();
    if (pixels == nullptr)
        return;
    CopyBlock(this, frame);
    DrawGump(SpanCopyOpaque, art, 130, 0, pixels, m_stride, kButtonHeight);
    WString label;
    if (record != nullptr)
        GetProfessionNameText(record->profession, label);
    else if (owner != nullptr && IsValidObject(owner))
        label = owner->AdvancedLabel();
    else
        label = ReadAdvancedLabel();
    if (label.GetText() != nullptr) {
        // The text style is shared state, so the previous one is put back after drawing.
        const int32_t previous = SetTextStyle(0x12);
        DrawUnicodeTextWrapped(pixels, 145, m_stride, label.GetText(), 17, 20, 0x8000,
                               ScreenRect{0, 0, kButtonWidth, kButtonHeight}, false);
        SetTextStyle(previous);
    }
}

void ProfessionButton::OnLeftButtonDown(int32_t, int32_t)
{
    pressed = 1;
    Render();
}

// The capture is released and the resting picture drawn before the owner is told, because the
// owner may delete this button during that call. Nothing here may touch the button afterwards.
void ProfessionButton::OnLeftButtonUp(int32_t, int32_t)
{
    pressed = 0;
    SetCaptureGump(nullptr);
    Render();
    if (owner != nullptr && IsValidObject(owner))
        owner->OnProfessionChosen(this);
}

// The text is empty when no screen exists. The advanced button has no record and asks for the
// description of profession 0.
WString* ProfessionButton::GetTooltipText(WString& out, int32_t, int32_t)
{
    out = WString();
    if (g_screen != nullptr)
        GetProfessionDescriptionText(record != nullptr ? record->profession : 0, out);
    return &out;
}

// --- SkillChoiceField

SkillChoiceField::SkillChoiceField(int32_t x, int32_t y, ChangeListener* sink, int32_t code)
    : StyledInputControlGump(x, y, 175, 25, 0, 30, 1, 902, 1, 0, 0), listener(sink), eventCode(code)
{
    // The field serves as a button with a text: the screen sets its caption, and a click only
    // sends the event code that opens the skill list.
    disabled = 1;
    highlightTextColor = 35;
    overTextColor = 696;
}

void SkillChoiceField::OnLeftButtonUp(int32_t, int32_t)
{
    SetCaptureGump(nullptr);
    if (listener != nullptr)
        listener->Notify(eventCode);
}

// --- ProfessionChoiceList

ProfessionChoiceList::ProfessionChoiceList(int32_t frameArt, int32_t width, int32_t height)
{
    // The list's layout is worked out from its size. At 200 by 215 the rows fill x 20 to 180 and y
    // 10 to 190, and the scroll track starts at x 181 and ends at y 194.
    Clear();
    closedWithoutChoice = 1;
    m_artId = frameArt;
    m_width = m_stride = width;
    m_height = height;
    // Not cleared: the list's first composition, at the end of this, is copied over all of it.
    EnsureImageBlock(0, width, height, BlockPixels::DrawnOver);
    listLeft = 20;
    listTop = 10;
    listRight = width - 20;
    listBottom = height - 25;
    trackX = width - 19;
    trackTop = 0;
    trackBottom = height - 21;
    thumb = new ThumbGump(trackX - 1, trackTop + 21, 1, trackBottom, this, 254);
    AttachGump(thumb, this);
    upArrow = new ButtonGump(trackX - 1, trackTop, ButtonGump::kRepeat, 0, ScrollChoiceGump::ScrollUp, 250, 251, 0);
    upArrow->overArt = 250;
    AttachGump(upArrow, this);
    downArrow =
        new ButtonGump(trackX - 1, trackBottom, ButtonGump::kRepeat, 0, ScrollChoiceGump::ScrollDown, 252, 253, 0);
    downArrow->overArt = 252;
    AttachGump(downArrow, this);
    // The list has no rows yet, but this composition is what first fills the uncleared picture.
    // Whoever adds rows must rebuild it again, as the screen's constructor does.
    RebuildChoiceList(this);
}

void ProfessionChoiceList::Draw(const ScreenRect& clip)
{
    if (m_visible != 0)
        ScrollChoiceGump::Draw(clip);
}

// Closes the list without notifying the listener, so the field being chosen keeps its skill.
void ProfessionChoiceList::OnRightButtonUp(int32_t, int32_t)
{
    if (closeOnRightClick == 0)
        return;
    SetCaptureGump(nullptr);
    closedWithoutChoice = 1;
    m_visible = 0;
}

// Points outside the row area and rows past the last one are ignored and leave the list open.
void ProfessionChoiceList::SelectRowAt(int32_t x, int32_t y)
{
    if (x < listLeft || x > listRight || y < listTop || y > listBottom)
        return;
    // The row on screen plus the scroll offset gives the row of the list. With rows 15 high, y 40
    // and firstRow 2, this is (40 - 10) / 15 + 2 = 4.
    const int32_t row = (y - listTop) / RowHeight() + firstRow;
    if (row >= rowCount)
        return;
    m_visible = 0;
    if (changeListener != nullptr) {
        // Must be set before the notification, since the screen reads chosenRow while handling it.
        chosenRow = row;
        changeListener->Notify(eventCode);
    }
}

// --- ProfessionGump

ProfessionGump::ProfessionGump()
{
    g_screen = this;
    m_artId = -1;
    m_width = m_stride = 640;
    m_height = 480;
    // Covered whole by the background the first page lays into it.
    EnsureImageBlock(0, 640, 480, BlockPixels::DrawnOver);
    AddLoginScreenButtons(this);

    auto* caption = new InputControlGump(155, 124, uint16_t{400}, uint16_t{30}, 2, 16, 2, 847, 0, 0, 0);
    WString text;
    GetLocalizedString(text, 3000326, true);
    caption->SetText(NarrowAscii(text).c_str());
    caption->Redraw(); // setting the text draws nothing by itself
    AttachGump(caption, this);

    // Both calls must come before the first page is shown: the top-level page lists the loaded
    // entries, and going up follows the parent links.
    LoadProfessions();
    LinkProfessionParents();
    // The picture is drawn once, by the top-level page shown at the end.

    const int32_t statValues[3] = {60, 10, 10};
    // The starting stats add up to 80 and the starting skill values to 100. Each group of three
    // sliders shares its own balancer.
    const int32_t skillValues[3] = {50, 50, 0};
    for (int32_t i = 0; i < 3; ++i) {
        SliderGump* s = statSliders[i] = new SliderGump;
        s->id = i + 1;
        s->minimum = 10;
        s->maximum = 60;
        s->SetValue(statValues[i]);
        s->target = &statBalancer;
        s->m_x = 160;
        s->m_y = 191 + 80 * i;
        s->m_visible = 0;
        s->PlaceThumb();
        AttachGump(s, this);
        statBalancer.Add(s);
    }
    for (int32_t i = 0; i < 3; ++i) {
        SliderGump* s = skillSliders[i] = new SliderGump;
        s->id = i + 4;
        s->maximum = 50;
        s->SetValue(skillValues[i]);
        s->target = &skillBalancer;
        s->m_x = 340;
        s->m_y = 201 + 80 * i;
        s->m_visible = 0;
        s->PlaceThumb();
        AttachGump(s, this);
        skillBalancer.Add(s);
    }
    // The fields send 7, 8 and 9, from which the listener works out the field's index. Each sits
    // 30 above its skill slider.
    for (int32_t i = 0; i < 3; ++i) {
        SkillChoiceField* f = skillFields[i] = new SkillChoiceField(340, 171 + 80 * i, &listener, 7 + i);
        f->SetText(kClickHere);
        f->m_visible = 0;
        AttachGump(f, this);
    }

    skillList = new ProfessionChoiceList(3000, 200, 215);
    skillList->rowFont = 9;
    skillList->eventCode = 10;
    skillList->changeListener = &listener;
    // Skills not open at creation are left out, so a row number is not a skill number: if skill 1
    // is missing, row 1 holds skill 2. The skill number is therefore passed along as the row's
    // value.
    for (int32_t i = 0; i < SkillNameTable.count && i < kMaxSkillNames; ++i)
        if (IsSkillAvailableAtCreation(i))
            skillList->AddChoice(i, SkillNameTable.entries[i].name, 0, nullptr, nullptr);
    skillList->m_visible = 0;
    RebuildChoiceList(skillList);
    AttachGump(skillList, this);
    MoveGumpTo(skillList, 320, 168, 1, nullptr, 0);

    auto* next = new ButtonGump(610, 445, ButtonGump::kClick, 0, Next, 5540, 5542, 0);
    next->overArt = 5541;
    AttachGump(next, this);
    auto* back = new ButtonGump(586, 445, ButtonGump::kClick, 0, Back, 5537, 5539, 0);
    back->overArt = 5538;
    AttachGump(back, this);

    // Needs the sliders and fields to exist already, because showing a page begins by hiding them.
    ShowCategory(nullptr);
    // Three equal numbers fail the check in Next, so the advanced page cannot be left before
    // skills are picked.
    for (int32_t& skill : chosenSkills)
        skill = 0;
    CreationChoices().skill1 = CreationChoices().skill2 = CreationChoices().skill3 = 0;
}

ProfessionGump::~ProfessionGump()
{
    // A newer screen may already have taken the pointer over in its constructor, and then it must
    // stay.
    if (g_screen == this)
        g_screen = nullptr;
}

void ProfessionGump::Draw(const ScreenRect& clip)
{
    if (m_visible != 0)
        Gump::Draw(clip);
}

void ProfessionGump::Redraw()
{
    // Every page shown and every choice redraws the screen: the frame and art under it are drawn
    // once into a kept picture and laid into the screen's picture, and after that only the rows
    // the last page's values were drawn on are laid again before this page draws its own. A
    // category page draws no values and leaves the picture as it is.
    static PixelBlock background;
    if (!backgroundDrawn) {
        ResetPixelBlock(background, 640, 480);
        DrawGumpFrameOrnamented(100, 80, 470, 372, 2600, background, false);
        DrawGump(SpanCopy, 1419, 213, 57, background.pixels.data(), 640, 480);
        DrawGump(SpanCopyOpaque, 1417, 290, 44, background.pixels.data(), 640, 480);
        DrawGump(SpanCopyOpaque, 5546, 299, 53, background.pixels.data(), 640, 480);
        backgroundDrawn = true;
        // The full copy below removes any values drawn earlier, so there are no rows left to lay
        // back.
        valuesDrawn = false;
        CopyBlock(this, background);
    }
    uint16_t* pixels = GetPixels();
    if (pixels == nullptr)
        return;
    if (valuesDrawn) {
        // Each pair's two lines apart: the stat's name and value from the values' left edge on,
        // the skill's value only in its column (its text is cut at kSkillValueRight).
        auto layBack = [&](int32_t baseline, int32_t left, int32_t right) {
            // The band runs from valuesAbove over the baseline to valuesBelow under it, with
            // bottom exclusive. For baseline 181, 12 above and 3 below, rows 169 to 184 are
            // restored. Clamping keeps the copy inside the 480 rows.
            const int32_t top = std::clamp(baseline - valuesAbove, 0, 480);
            const int32_t bottom = std::clamp(baseline + valuesBelow + 1, 0, 480);
            if (top < bottom)
                CopyPixelRows(bottom - top, right - left, pixels + static_cast<size_t>(top) * m_stride + left,
                              background.pixels.data() + static_cast<size_t>(top) * 640 + left, m_stride, 640);
        };
        for (int32_t i = 0; i < 3; ++i) {
            layBack(kValuesTop + 80 * i, kValuesLeft, 640);
            layBack(kValuesTop + 30 + 80 * i, kSkillValueLeft, kSkillValueRight);
        }
        valuesDrawn = false;
    }
    if (detailShown != 0) {
        const ScreenRect all{0, 0, 640, 480};
        const char* names[3] = {"Strength", "Dexterity", "Intelligence"};
        // Three texts for each pair: the stat's name, its value, and the value of the skill beside
        // it.
        std::string texts[9];
        for (int32_t i = 0; i < 3; ++i) {
            texts[3 * i] = names[i];
            texts[3 * i + 1] = std::to_string(statSliders[i]->value);
            texts[3 * i + 2] = std::to_string(skillSliders[i]->value);
        }
        // The rows the values reach round their baselines, laid again before the next page's:
        // a glyph's rows end its descent below the baseline.
        valuesAbove = valuesBelow = 0;
        // Measured over every text drawn, so that one band fits all lines. The dots are included
        // because a skill value too wide for its column is drawn with an ellipsis. A glyph 16 high
        // with descent 3 reaches 12 rows above the baseline and 3 below.
        if (const AsciiFont* font = GetAsciiFont(kFont))
            for (const std::string& text : texts)
                for (const char c : text + "...")
                    if (const auto at = static_cast<uint8_t>(c) - 32; at >= 0 && font->glyphs[at].width != 0) {
                        valuesAbove = std::max(valuesAbove, font->glyphs[at].height - 1 - font->descent[at]);
                        valuesBelow = std::max(valuesBelow, font->descent[at]);
                    }
        for (int32_t i = 0; i < 3; ++i) {
            DrawAsciiText(kValuesLeft, kValuesTop + 80 * i, kFont, kTextHue, texts[3 * i].c_str(), pixels, m_stride,
                          all);
            DrawAsciiText(285, kValuesTop + 80 * i, kFont, kTextHue, texts[3 * i + 1].c_str(), pixels, m_stride, all);
            DrawAsciiTextEllipsis(kSkillValueLeft, kValuesTop + 30 + 80 * i, kFont, kTextHue,
                                  texts[3 * i + 2].c_str(), pixels, m_stride, ScreenRect{0, 0, kSkillValueRight, 480});
        }
        valuesDrawn = true;
    }
}

const WString& ProfessionGump::AdvancedLabel()
{
    // Looked up once for the screen: a missing table was searched for on disk again at every
    // press and release of the button.
    if (!advancedLabelRead) {
        advancedLabel = ReadAdvancedLabel();
        // Set even when the label came back empty, so a failed lookup is not repeated either.
        advancedLabelRead = true;
    }
    return advancedLabel;
}

// Every pointer to a button is dead after this, including that of the button whose click led here.
void ProfessionGump::DeleteButtons()
{
    for (ProfessionButton* b : buttons)
        if (IsValidObject(b))
            delete b;
    buttons.clear();
}

// Places button n, counted from 0, in two columns, row by row: n = 3 goes to x 330, y 225. The
// record must outlive the button, which keeps the bare pointer; null makes the advanced button.
void ProfessionGump::AddProfessionButton(const ProfessionEntry* record, int32_t n)
{
    auto* b = new ProfessionButton(record, this);
    b->m_x = n % 2 == 0 ? 135 : 330;
    b->m_y = 155 + 70 * (n / 2);
    AttachGump(b, this);
    buttons.push_back(b);
}

// Only changes what is visible. The caller redraws afterwards, and detailShown then makes Redraw
// draw the values.
void ProfessionGump::ShowDetail(bool advancedFields)
{
    for (int32_t i = 0; i < 3; ++i) {
        statSliders[i]->m_visible = 1;
        skillSliders[i]->m_visible = 1;
        if (advancedFields)
            skillFields[i]->m_visible = 1;
    }
    detailShown = 1;
}

// Shows one of three pages: the top level for null, the children of a category, or the sliders
// filled from a profession. It only adds buttons, so the caller deletes the old ones first. The
// buttons and the current entry point into the profession list's vector, which must not be
// reloaded or resized while they are in use.
void ProfessionGump::ShowCategory(const ProfessionEntry* record)
{
    for (int32_t i = 0; i < 3; ++i)
        statSliders[i]->m_visible = skillSliders[i]->m_visible = skillFields[i]->m_visible = 0;
    detailShown = 0;
    g_advanced = false;
    const std::vector<ProfessionEntry>& list = ProfessionList();
    if (record == nullptr) {
        int32_t n = 0;
        for (const ProfessionEntry& r : list)
            if (r.topLevel != 0)
                AddProfessionButton(&r, n++);
        // After the loop n is the number of top-level professions, so the advanced button takes
        // the next free place.
        AddProfessionButton(nullptr, n);
        Redraw();
        return;
    }
    if (record->category != 0) {
        int32_t n = 0;
        for (const std::string& child : record->children) {
            const ProfessionEntry* found = FindProfession(child);
            if (found == nullptr) {
                platform::GetBackend().ShowMessageBox("Couldn't find Profession " + child +
                                                          " in profession.txt.  Please insure that QV is fully "
                                                          "installed on your computer.",
                                                      "Profession Gump", platform::MessageBoxIcon::Error);
                return;
            }
            AddProfessionButton(found, n++);
        }
        Redraw();
        return;
    }
    ShowDetail(false);
    const int32_t stats[3] = {record->strength, record->dexterity, record->intelligence};
    for (int32_t i = 0; i < 3; ++i)
        statSliders[i]->SetValue(stats[i]);
    // A profession with fewer than three skills gives skill 0 at 0 for the missing ones.
    for (int32_t i = 0; i < 3; ++i) {
        const bool has = static_cast<size_t>(i) < record->skills.size();
        skillSliders[i]->SetValue(has ? record->skills[static_cast<size_t>(i)].value : 0);
        chosenSkills[i] = has ? record->skills[static_cast<size_t>(i)].skill : 0;
    }
    // The thumbs are placed once all six sliders have their final values.
    for (int32_t i = 0; i < 3; ++i) {
        statSliders[i]->PlaceThumb();
        skillSliders[i]->PlaceThumb();
    }
    Redraw();
    profession = record->profession;
}

// Called from the button's own mouse handler. The advanced choice opens the editable page, a
// locked profession only gives a message and leaves the page standing, and any other entry becomes
// the current one.
void ProfessionGump::OnProfessionChosen(ProfessionButton* button)
{
    if (button->record == nullptr) {
        g_advanced = true;
        DeleteButtons();
        ShowDetail(true);
        // Skills left over from a profession viewed earlier must not count as chosen here, so
        // numbers and captions both start again.
        for (int32_t i = 0; i < 3; ++i) {
            chosenSkills[i] = 0;
            skillFields[i]->SetText(kClickHere);
            skillFields[i]->Redraw();
        }
        Redraw();
        return;
    }
    // Taken before DeleteButtons, which destroys the button; the record itself belongs to the
    // profession list and survives.
    const ProfessionEntry* record = button->record;
    if (!FeatureAllowsProfession(record->profession)) {
        WString text;
        // Only professions 4 to 7 can be refused, so the first message covers 4 and 5 and the
        // second 6 and 7.
        GetLocalizedString(text, record->profession <= 5 ? 1062042 : 1063016, true);
        ShowMessage(text.GetText() != nullptr ? text.GetText() : u"", nullptr, 1, 0, 1, 0);
        return;
    }
    DeleteButtons();
    ShowCategory(record);
    if (previous != current)
        previous = current;
    current = record;
    // The page was drawn as it was shown; stepping on changes nothing on it.
    Next(this);
}

// The up area is a plain rectangle of the screen, not a gump of its own, so the hit is tested here
// against the size of its art.
void ProfessionGump::OnLeftButtonDown(int32_t x, int32_t y)
{
    int32_t w = 0, h = 0;
    GetGumpSize(kUpArt, &w, &h);
    // The edges do not count: art 40 wide accepts x from 232 to 270. If the size stays 0 by 0, no
    // point can hit.
    if (x > 231 && x < 231 + w && y > 51 && y < 51 + h)
        listener.Notify(0);
}

void ProfessionGump::OnLeftButtonUp(int32_t, int32_t) { SetCaptureGump(nullptr); }

// Codes are 0 for the up area, 7 to 9 for the skill fields and 10 for a row picked in the list.
// Each one, even an unknown code, ends in storing and redrawing.
void ProfessionGump::OnListenerCode(int32_t code)
{
    switch (code) {
    case 0:
        // Going up from a top-level entry gives null, which shows the top level again; a further
        // step up stays there.
        if (current != nullptr)
            current = current->parent;
        DeleteButtons();
        ShowCategory(current);
        break;
    case 7:
    case 8:
    case 9:
        skillList->m_visible = 1;
        // Remembers which field the list was opened for, since code 10 does not say: code 8 means
        // field 1.
        fieldBeingChosen = code - 7;
        skillList->BringToFront(0);
        break;
    case 10:
        // Both indexes are checked before use, because fieldBeingChosen and chosenRow were set by
        // earlier events.
        if (fieldBeingChosen >= 0 && fieldBeingChosen < 3 && skillList->chosenRow >= 0 &&
            skillList->chosenRow < skillList->rowCount) {
            const int32_t row = skillList->chosenRow;
            chosenSkills[fieldBeingChosen] = skillList->values[row];
            skillFields[fieldBeingChosen]->SetText(skillList->captions[row]);
            skillFields[fieldBeingChosen]->Redraw();
        }
        break;
    default:
        break;
    }
    StoreChoices();
    Redraw();
}

// Copies the page's state into the record shared by the creation screens. The fields are single
// bytes, so skill numbers and values must stay below 256.
void ProfessionGump::StoreChoices()
{
    CreationChoicesRecord& c = CreationChoices();
    c.skill1Value = static_cast<uint8_t>(skillSliders[0]->value);
    c.skill2Value = static_cast<uint8_t>(skillSliders[1]->value);
    c.skill3Value = static_cast<uint8_t>(skillSliders[2]->value);
    c.skill1 = static_cast<uint8_t>(chosenSkills[0]);
    c.skill2 = static_cast<uint8_t>(chosenSkills[1]);
    c.skill3 = static_cast<uint8_t>(chosenSkills[2]);
    // Stats are raised to at least 10, whatever a profession's entry gave the slider: 0 is stored
    // as 10. Skill values have no such floor.
    c.strength = static_cast<uint8_t>(std::max(statSliders[0]->value, 10));
    c.dexterity = static_cast<uint8_t>(std::max(statSliders[1]->value, 10));
    c.intelligence = static_cast<uint8_t>(std::max(statSliders[2]->value, 10));
    c.profession = static_cast<uint32_t>(profession);
}

// Goes on only with three different skills; 25, 40, 25 is refused with a message. It also runs
// directly after a profession is chosen, not just from the arrow button.
void ProfessionGump::Next(Gump* gump)
{
    auto* self = g_screen;
    if (self == nullptr || !IsValidObject(self))
        return;
    (void)gump;
    const int32_t* s = self->chosenSkills;
    if (s[0] != s[1] && s[0] != s[2] && s[1] != s[2]) {
        // The choices are stored and the screen steps aside for the appearance screen.
        self->m_visible = 0;
        self->StoreChoices();
        OpenAppearanceScreen();
        return;
    }
    self->m_visible = 0;
    ShowMessage("You must have three unique skills chosen!", self, 1, 0, 0, 0);
}

void ProfessionGump::Back(Gump*)
{
    ProfessionGump* self = g_screen;
    if (self == nullptr || !IsValidObject(self))
        return;
    // From the advanced page, Back returns to the top level and keeps the screen. ShowCategory
    // clears the flag, so a second Back leaves the screen.
    if (g_advanced) {
        self->DeleteButtons();
        self->ShowCategory(nullptr);
        return;
    }
    // The character list is shown again only if it has named rows. The count is 0 when it was
    // taken for another list, and then the login server is contacted anew.
    if (LoginGump* login = Login().loginGump; login != nullptr && IsValidObject(login) && GetCharacterCount() > 0)
        login->m_visible = 1;
    else
        ConnectToLoginServer(self);
    delete self;
}
