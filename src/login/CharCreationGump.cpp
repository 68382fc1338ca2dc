/*
 * Builds the character creation screen, keeps the player's choices of gender, hair, facial hair
 * and colours, and paints a live preview of them. The constructor creates the child controls and
 * seeds the choices; after that, child notifications arrive in OnChildChanged or OnChildClicked
 * and button presses in the static callbacks. A handler that changes a choice stores it first and
 * then calls Redraw, which rebuilds the full 640 by 480 image from the stored state. The callbacks
 * find their screen through one file-wide pointer, and the exits to town or profession choice hide
 * the screen instead of deleting it.
 */
#include "login/CharCreationGump.h"

#include "login/CharacterCreation.h"
#include "login/LoginState.h"
#include "login/ProfessionGump.h"

#include "core/Config.h"
#include "core/Memory.h"
#include "core/NameValidation.h"
#include "core/WString.h"
#include "gumps/character/HueGump.h"
#include "graphics/GumpArt.h"
#include "graphics/GumpComposition.h"
#include "graphics/Hues.h"
#include "graphics/Spans.h"
#include "graphics/SurfacePrimitives.h"
#include "ui/ChoiceLists.h"
#include "ui/Controls.h"
#include "ui/Cursor.h"
#include "ui/GumpManager.h"
#include "ui/MouseInput.h"
#include "ui/TextEntry.h"

#include <cstring>

namespace {

// The current screen, set by the constructor. Null until one is built and again once that one is
// destroyed, so users must test it.
CharCreationGump* g_screen = nullptr;

// Shared origin of all the figure's layers, the same point at which background art 1800 is drawn,
// so body, clothes and hair line up without offsets of their own.
constexpr int32_t kPreviewX = 238, kPreviewY = 98;
constexpr int32_t kSwatchLeft = 490, kSwatchWidth = 121, kSwatchHeight = 24;

struct HairArt {
    int32_t item, male, female;
};
// Keyed by the hair item id stored in hairItem. For example, item 8251 gives art 1875 on a man and
// 1847 on a woman, while 8262 uses 1841 for both.
constexpr HairArt kHairArt[] = {{8251, 1875, 1847}, {8252, 1876, 1842}, {8253, 1879, 1845}, {8260, 1877, 1843},
                                {8261, 1871, 1844}, {8262, 1841, 1841}, {8263, 1873, 1839}, {8264, 1880, 1846},
                                {8265, 1870, 1836}, {8266, 1874, 1840}};
constexpr int32_t kFacialHairArt[][2] = {{8254, 1883}, {8255, 1885}, {8256, 1881}, {8257, 1884},
                                         {8267, 1886}, {8268, 1882}, {8269, 1887}};

// Copies the composed picture into the gump's image block 0, or does nothing when that block is
// absent. Source and destination rows advance by different strides, so the gump's m_stride need
// not equal the composed width.
void CopyBlock(Gump* gump, const PixelBlock& composed)
{
    uint16_t* block = gump->ImageBlock(0);
    if (block == nullptr)
        return;
    CopyPixelRows(composed.height, composed.width, GumpBlockPixels(block), composed.pixels.data(), gump->m_stride,
                  composed.width);
}

InputControlGump* MakeCaption(int32_t x, int32_t y, const char* text, int32_t tooltip, Gump* owner)
{
    auto* caption = new InputControlGump(x, y, uint16_t{160}, uint16_t{30}, 2, 16, 9, 1153, 0, 0, 0);
    caption->SetText(text);
    caption->m_tooltipTextId = tooltip;
    AttachGump(caption, owner);
    caption->Redraw();
    return caption;
}

// Creates the field without drawing it; callers follow with SetStyle, which fills in the text and
// redraws.
StyledInputControlGump* MakeStyleField(int32_t y, uint16_t font, int32_t tooltip, Gump* owner)
{
    auto* field = new StyledInputControlGump(97, y, 121, 24, 2, 10, font, 902, 0, 0, 0);
    field->overTextColor = 0;
    field->highlightTextColor = 0;
    field->iconArt = 253;
    field->m_tooltipTextId = tooltip;
    AttachGump(field, owner);
    return field;
}

// Puts the item id, not the table row, into value. OnChildChanged reads value as a row after a
// list choice, so this call also turns the field back to holding an item id.
void SetStyle(StyledInputControlGump* field, const CreationStyle& style)
{
    field->value = style.item;
    field->SetText(style.name);
    field->Redraw();
}

// Each button uses three consecutive art ids starting at art, with art + 1 as overArt. For 1808
// that means 1808, 1809 and 1810, so a new button needs all three in place.
ButtonGump* MakeButton(int32_t x, int32_t y, int32_t art, ButtonCallback callback, bool visible, int32_t tooltip,
                       Gump* owner)
{
    auto* button = new ButtonGump(x, y, ButtonGump::kClick, 0, callback, art, art + 2, 0);
    button->overArt = art + 1;
    button->m_visible = visible ? 1 : 0;
    button->m_tooltipTextId = tooltip;
    AttachGump(button, owner);
    return button;
}

// Walks up from the clicked gump and accepts only a pointer equal to g_screen. If the chain never
// reaches it, falls back to g_screen provided that is still a valid object; callers must handle
// null.
CharCreationGump* Self(Gump* gump)
{
    for (Gump* g = gump; g != nullptr; g = g->m_parent)
        if (g == g_screen)
            return g_screen;
    return g_screen != nullptr && IsValidObject(g_screen) ? g_screen : nullptr;
}

} // namespace

CharCreationGump* GetCharCreationGump() { return g_screen; }

// Returns 0 for an item not in the table, which Redraw takes as nothing to draw.
int32_t HairPreviewArt(int32_t item, bool female)
{
    for (const HairArt& a : kHairArt)
        if (a.item == item)
            return female ? a.female : a.male;
    return 0;
}

int32_t FacialHairPreviewArt(int32_t item)
{
    for (const auto& a : kFacialHairArt)
        if (a[0] == item)
            return a[1];
    return 0;
}

CharCreationGump::CharCreationGump()
{
    g_screen = this;
    m_debugName = "CharCreation gump";
    m_artId = -1;
    m_x = m_y = 0;
    m_width = m_stride = 640;
    m_height = 480;
    // The block must exist before the Redraw at the end of construction, since CopyBlock skips the
    // copy without it.
    EnsureImageBlock(0, 640, 480);

    struct PickerRow {
        Picker picker;
        int32_t kind;
        bool random;
        int32_t tooltip;
    };
    const PickerRow rows[] = {{kHair, 1, false, 100035},
                               {kFacialHair, 2, false, 100037},
                               {kSkin, 0, false, 100039},
                               {kShirt, 3, true, 100040},
                               {kPants, 4, true, 100041}};
    // Pickers start hidden and are stored by enumerator, so the row order above is free. Copying
    // each picker's initial selection into hues gives the first Redraw a full set of colours.
    for (const PickerRow& row : rows) {
        auto* picker = new HueControl(489, 138, 125, 280, row.kind, this, 3604, row.random);
        picker->m_visible = 0;
        picker->m_tooltipTextId = row.tooltip;
        AttachGump(picker, this);
        pickers[row.picker] = picker;
        hues[row.picker] = picker->m_selectedHue;
    }

    nameField = new InputControlGump(250, 63, uint16_t{210}, uint16_t{30}, 0, 16, 5, 902, 1, 0, 0);
    nameField->emptyArt = nameField->overArt = nameField->highlightArt = 0;
    nameField->marginX = 7;
    nameField->marginY = 2;
    nameField->nameCharsOnly = 1;
    nameField->Redraw();
    nameField->m_tooltipTextId = 100043;
    AttachGump(nameField, this);

    MakeCaption(97, 140, "Hair Style", 100036, this);
    hairField = MakeStyleField(154, 9, 100036, this);
    SetStyle(hairField, HairStyleTable[hairStyle]);
    // Read after SetStyle, which has just placed the table's item id in value.
    hairItem = hairField->value;
    facialHairCaption = MakeCaption(97, 185, "Facial Hair Style", 100037, this);
    facialHairField = MakeStyleField(199, 1, 100037, this);
    SetStyle(facialHairField, FacialHairStyleTable[facialHairStyle]);
    facialHairItem = facialHairField->value;

    struct PanelSpec {
        Panel panel;
        const char* label;
        int32_t y;
        bool visible;
        int32_t tooltip;
    };
    // Pants and skirt share y 230 because only one of them is shown at a time. Redraw paints each
    // colour swatch 14 pixels below its panel's y, for example 140 and 154 for skin, so moving a
    // panel means moving its swatch too.
    const PanelSpec panelSpecs[] = {{kSkinTone, "Skin Tone", 140, true, 100039},
                                   {kShirtColour, "Shirt Color", 185, true, 100040},
                                   {kPantsColour, "Pants Color", 230, true, 100041},
                                    {kSkirtColour, "Skirt Color", 230, false, 100042},
                                    {kHairColour, "Hair Color", 275, true, 100035},
                                   {kFacialHairColour, "Facial Hair Color", 320, true, 100037}};
    for (const PanelSpec& s : panelSpecs) {
        auto* panel = new CPanelChoiceGump(490, s.y, 130, 40, this, nullptr, 3500, 0);
        panel->m_visible = s.visible ? 1 : 0;
        panel->m_tooltipTextId = s.tooltip;
        AttachGump(panel, this);
        panel->AddChoice(1, s.label, 1153, nullptr, nullptr);
        panel->Redraw();
        panels[s.panel] = panel;
    }

    // Both gender buttons occupy the same spot and run the same callback; ToggleGender swaps which
    // one is visible.
    maleButton = MakeButton(310, 408, 1808, ToggleGender, true, 100038, this);
    femaleButton = MakeButton(310, 408, 1805, ToggleGender, false, 100038, this);
    MakeButton(610, 445, 5540, CheckCharacterName, true, 100045, this);
    MakeButton(586, 445, 5537, OpenProfessionGump, true, 100044, this);

    AddLoginScreenButtons(this);
    // Must come after both style fields exist, because Redraw writes to them through SetStyle.
    Redraw();
}

CharCreationGump::~CharCreationGump()
{
    // Clears the pointer only if it still refers to this object, so destroying an older screen
    // does not lose a newer one.
    if (g_screen == this)
        g_screen = nullptr;
}

void CharCreationGump::Draw(const ScreenRect& clip)
{
    if (m_visible != 0)
        DrawWithinImage(clip);
}

void CharCreationGump::OnLeftButtonDown(int32_t, int32_t) { dragging = 1; }

void CharCreationGump::OnLeftButtonUp(int32_t, int32_t) { EndDrag(dragging); }

WString* CharCreationGump::GetTooltipText(WString& out, int32_t, int32_t)
{
    out = WString();
    return &out;
}

// Composes in a static buffer shared by all calls and reset each time, then copies the result to
// the gump. Depends on hues, female, hairItem and facialHairItem for the figure, and on the two
// style indices for the field texts.
void CharCreationGump::Redraw()
{
    // Every choice redraws the whole screen.
    static PixelBlock composed;
    ResetPixelBlock(composed, 640, 480);
    const bool isFemale = female != 0;
    const int32_t body = isFemale ? 1888 : 1889;
    int32_t w = 0, h = 0;
    // Without body art, the freshly reset block is copied as it stands and the style fields are
    // left alone.
    if (GetGumpSize(body, &w, &h) == 0) {
        CopyBlock(this, composed);
        return;
    }
    uint16_t* pixels = composed.pixels.data();
    DrawGumpFrameOrnamented(82, 125, 151, 310, 3600, composed, false);
    DrawGumpFrameOrnamented(475, 125, 151, 310, 3600, composed, false);
    DrawGump(SpanCopyOpaque, 1800, 238, 98, pixels, 640, 480);
    DrawGump(SpanCopyOpaque, 1801, 280, 53, pixels, 640, 480);
    DrawGump(SpanCopyOpaque, 1802, 240, 73, pixels, 640, 480);
    DrawGump(SpanCopyOpaque, 1803, 247, 73, pixels, 640, 480);
    DrawGump(SpanCopyOpaque, 1804, 463, 73, pixels, 640, 480);

    const ScreenRect all{0, 0, 640, 480};
    // CurrentHue is global and the drawing call takes no hue argument, so each layer sets it first
    // and the caller's value is put back after the last layer.
    const int32_t savedHue = CurrentHue;
    auto hued = [&](int32_t art, int32_t hue) {
        CurrentHue = hue;
        DrawGumpClipped(SpanHueOpaque, art, all, kPreviewX, kPreviewY, pixels, 640, 480);
    };
    // Layers go from back to front and later ones cover earlier ones: body, its unhued overlay,
    // pants or skirt, shirt, hair, then facial hair.
    hued(body, hues[kSkin]);
    DrawGumpClipped(SpanCopyOpaque, isFemale ? 1891 : 1890, all, kPreviewX, kPreviewY, pixels, 640, 480);
    hued(isFemale ? 1892 : 1848, hues[kPants]);
    hued(isFemale ? 1812 : 1849, hues[kShirt]);
    if (hairItem != 0)
        if (const int32_t art = HairPreviewArt(hairItem, isFemale); art != 0)
            hued(art, hues[kHair]);
    if (!isFemale && facialHairItem != 0)
        if (const int32_t art = FacialHairPreviewArt(facialHairItem); art != 0)
            hued(art, hues[kFacialHair]);
    CurrentHue = savedHue;

    auto swatch = [&](int32_t y, int32_t hue) {
        // The far edges are passed as the last pixel, hence the minus one: x runs from 490 to 610,
        // and a swatch at y 154 ends at 177.
        FillRect16(kSwatchLeft, y, kSwatchLeft + kSwatchWidth - 1, y + kSwatchHeight - 1, HueColor(hue, 16), composed);
    };
    swatch(154, hues[kSkin]);
    swatch(199, hues[kShirt]);
    swatch(244, hues[kPants]);
    swatch(289, hues[kHair]);
    if (!isFemale)
        swatch(334, hues[kFacialHair]);
    CopyBlock(this, composed);

    // Restores the item id in value after a list choice has left a row number there, and refreshes
    // the shown style name.
    SetStyle(hairField, HairStyleTable[hairStyle]);
    SetStyle(facialHairField, FacialHairStyleTable[facialHairStyle]);
}

// Tells the children apart by pointer. A picker delivers a new colour, a colour panel opens its
// picker, and a style field delivers a row from its list.
void CharCreationGump::OnChildChanged(Gump* child)
{
    auto open = [&](Picker p) {
        HueControl* picker = pickers[p];
        picker->m_visible = 1;
        picker->ComposeLater();
        picker->BringToFront(0);
    };
    // Pickers and hues share the same index, so the position of the matching picker is also the
    // slot to update.
    for (int32_t p = 0; p < kPickerCount; ++p)
        if (child == pickers[p]) {
            hues[p] = pickers[p]->m_selectedHue;
            Redraw();
            return;
        }
    if (child == panels[kHairColour])
        open(kHair);
    else if (child == panels[kFacialHairColour]) {
        if (female == 0)
            open(kFacialHair);
    } else if (child == panels[kSkinTone])
        open(kSkin);
    else if (child == panels[kShirtColour])
        open(kShirt);
    else if (child == panels[kPantsColour] || child == panels[kSkirtColour])
        open(kPants);
    else if (child == hairField) {
        // The list writes the row number; a row the table lacks keeps the old style.
        const int32_t row = hairField->value;
        // Row 10 is accepted only for a woman. A refused row leaves hairStyle and hairItem
        // untouched, and the Redraw below then puts the old style back in the field.
        if (row >= 0 && row < static_cast<int32_t>(std::size(HairStyleTable)) && (row != 10 || female != 0)) {
            hairStyle = row;
            hairItem = HairStyleTable[row].item;
        }
        Redraw();
    } else if (child == facialHairField) {
        const int32_t row = facialHairField->value;
        if (row >= 0 && row < static_cast<int32_t>(std::size(FacialHairStyleTable))) {
            facialHairStyle = row;
            facialHairItem = FacialHairStyleTable[row].item;
        }
        Redraw();
    }
}

// Opens a drop-down list over the clicked style field. Any other child, or the facial hair field
// while female is set, leaves list null and does nothing.
void CharCreationGump::OnChildClicked(Gump* child)
{
    FramedListBoxControlGump* list = nullptr;
    if (child == hairField) {
        list = new FramedListBoxControlGump(97, 154, 3000, 130, 30, 1, 902, 0);
        // A woman gets rows 0 to 10 and a man 0 to 9, matching the row 10 test in OnChildChanged.
        // Rows are added under their table index, which is the number that comes back.
        const int32_t rows = female != 0 ? 11 : 10;
        for (int32_t i = 0; i < rows; ++i)
            AddListBoxItem(list, i, HairStyleTable[i].name);
    } else if (child == facialHairField && female == 0) {
        list = new FramedListBoxControlGump(100, 199, 3000, 170, 30, 1, 902, 0);
        for (int32_t i = 0; i < static_cast<int32_t>(std::size(FacialHairStyleTable)); ++i)
            AddListBoxItem(list, i, FacialHairStyleTable[i].name);
    }
    if (list == nullptr)
        return;
    list->Redraw(-1);
    list->m_visible = 1;
    AttachGump(list, nullptr);
    // Ties the list to the field that opened it, so the choice lands in that field's value.
    list->target = child;
    SetCaptureGump(list);
    int32_t x = 0, y = 0;
    GetCursorPoint(x, y);
    ScreenToGump(list, x, y);
    // Passes the current cursor position, converted to list coordinates, straight to the list so
    // it need not wait for the next mouse movement.
    list->OnMouseDrag(x, y);
}

// Flips the gender and shows the controls that belong to it. The facial hair style and all hues
// are kept while the figure is female, so switching back brings them into view again.
void CharCreationGump::ToggleGender(Gump* gump)
{
    CharCreationGump* self = Self(gump);
    if (self == nullptr)
        return;
    self->female = self->female == 0 ? 1 : 0;
    if (self->female != 0) {
        self->maleButton->m_visible = 0;
        self->facialHairField->m_visible = 0;
        self->facialHairCaption->m_visible = 0;
        self->panels[kFacialHairColour]->m_visible = 0;
        self->panels[kPantsColour]->m_visible = 0;
        self->femaleButton->m_visible = 1;
        self->panels[kSkirtColour]->m_visible = 1;
    } else {
        self->maleButton->m_visible = 1;
        self->femaleButton->m_visible = 0;
        // Hair row 10 is not offered to men, so it falls back to row 0 with item 0, which draws no
        // hair. Rows 0 to 9 survive a switch in either direction.
        if (self->hairStyle == 10) {
            self->hairStyle = 0;
            self->hairItem = 0;
        }
        self->facialHairField->m_visible = 1;
        self->facialHairField->Redraw();
        self->panels[kFacialHairColour]->m_visible = 1;
        self->panels[kFacialHairColour]->Redraw();
        self->facialHairCaption->m_visible = 1;
        self->facialHairCaption->Redraw();
        self->panels[kPantsColour]->m_visible = 1;
        self->panels[kSkirtColour]->m_visible = 0;
    }
    // Runs last so the picture uses the new gender and any reset hair style.
    self->Redraw();
}

// Tests length first, so a one-character name gets the length message and never reaches
// ValidateCharacterName, where a nonzero result means refusal.
void CharCreationGump::CheckCharacterName(Gump* gump)
{
    CharCreationGump* self = Self(gump);
    if (self == nullptr)
        return;
    const char* name = self->nameField->text;
    const char* message = nullptr;
    if (std::strlen(name) < 2)
        message = "Your character name is too short.";
    else if (ValidateCharacterName(name) != 0)
        message = "Unacceptable name.";
    // Hides the screen on success and failure alike. It is not deleted, so name, which points into
    // the field's own text, stays usable below.
    self->m_visible = 0;
    if (message != nullptr) {
        ShowMessage(message, self, 1, 0, 0, 0);
        return;
    }
    SetCharacterName(name);
    OpenTownChoice();
}

void CharCreationGump::OpenProfessionGump(Gump* gump)
{
    CharCreationGump* self = Self(gump);
    if (self == nullptr)
        return;
    // In advanced mode a live profession gump is shown again with its state intact. Otherwise it
    // is deleted before a new one is built, so the two never exist together.
    if (ProfessionGump* old = GetProfessionGump(); old != nullptr && IsValidObject(old)) {
        if (IsAdvancedProfessionMode()) {
            old->m_visible = 1;
            self->m_visible = 0;
            return;
        }
        delete old;
    }
    AttachGump(new ProfessionGump, nullptr);
    self->m_visible = 0;
}
