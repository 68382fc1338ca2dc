// The appearance screen of character creation: the name, the gender, hair and facial hair styles
// picked from drop-down lists, and five hues picked on palettes, over a preview of the figure.
// Next checks the name and goes on to the town choice; Back returns to the profession screen.
// One screen at most; it stays in the tree while hidden so its choices survive a trip back.
// Main thread only.
#pragma once

#include "ui/Gump.h"

#include <cstdint>

class InputControlGump;
class StyledInputControlGump;
class ButtonGump;
class CPanelChoiceGump;
class HueControl;

struct CreationStyle {
    const char* name;
    int32_t item;
};
// Row 10 ("Buns") is offered to a female only.
inline constexpr CreationStyle HairStyleTable[11] = {
    {"NONE", 0},    {"Short", 8251},   {"Long", 8252},     {"Pony Tail", 8253}, {"Mohawk", 8260}, {"Pageboy", 8261},
    {"Topknot", 8266}, {"Curly", 8263}, {"Receding", 8264}, {"2 Tails", 8265},   {"Buns", 8262}};
inline constexpr CreationStyle FacialHairStyleTable[8] = {
    {"NONE", 0},        {"Goatee", 8256},         {"Long beard", 8254},           {"Short beard", 8255},
    {"Moustache", 8257}, {"Short beard/moustache", 8267}, {"Long beard/moustache", 8268}, {"Vandyke", 8269}};

// The preview art of a hair item for a gender, 0 when none.
int32_t HairPreviewArt(int32_t item, bool female);
int32_t FacialHairPreviewArt(int32_t item);

class CharCreationGump : public Gump {
public:
    enum Picker { kSkin, kHair, kFacialHair, kShirt, kPants, kPickerCount };
    enum Panel { kHairColour, kFacialHairColour, kSkinTone, kShirtColour, kPantsColour, kSkirtColour, kPanelCount };

    CharCreationGump();
    ~CharCreationGump() override;

    static constexpr GumpKind kKind = GumpKind::CharCreation;
    GumpKind Kind() const override { return kKind; }
    bool IsFrontLocked() override { return true; }
    void Draw(const ScreenRect& clip) override;
    bool HitTest(int32_t x, int32_t y) override { return HitTestBounds(x, y); }
    void OnLeftButtonDown(int32_t x, int32_t y) override;
    void OnLeftButtonUp(int32_t x, int32_t y) override;
    void OnRightButtonUp(int32_t x, int32_t y) override { ReleaseCaptureOnUp(x, y); }
    void OnChildChanged(Gump* child) override;
    void OnChildClicked(Gump* child) override;
    void OnEnterKey() override { CheckCharacterName(this); }
    void OnEscapeKey() override { OpenProfessionGump(this); }
    WString* GetTooltipText(WString& out, int32_t x, int32_t y) override;
    bool IsInGameArea() override { return true; }
    bool IsClosable() override { return false; }

    void Redraw();
    static void ToggleGender(Gump* gump);
    static void CheckCharacterName(Gump* gump);
    static void OpenProfessionGump(Gump* gump);

    int32_t dragging = 0;
    StyledInputControlGump* hairField = nullptr;
    StyledInputControlGump* facialHairField = nullptr;
    InputControlGump* nameField = nullptr;
    ButtonGump* maleButton = nullptr;
    ButtonGump* femaleButton = nullptr;
    HueControl* pickers[kPickerCount] = {};
    CPanelChoiceGump* panels[kPanelCount] = {};
    InputControlGump* facialHairCaption = nullptr;
    // Hue numbers as the pickers give them, by Picker.
    int32_t hues[kPickerCount] = {};
    int32_t hairStyle = 1, facialHairStyle = 0;
    int32_t hairItem = 8251, facialHairItem = 0;
    int32_t female = 0;
};

// The one appearance screen, or null.
CharCreationGump* GetCharCreationGump();
