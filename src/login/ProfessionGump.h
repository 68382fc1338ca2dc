// The profession screen, the first of character creation: the buttons of the profession tree of
// "prof.txt" (categories open their children, a profession takes its preset stats and skills),
// and the advanced panel with three stat sliders kept at 80, three skill fields picked from a
// list and three skill sliders kept at 100. Everything chosen lands in CreationChoices. One
// screen at most. Main thread only.
#pragma once

#include "core/WString.h"
#include "login/CreationControls.h"
#include "login/Professions.h"
#include "ui/ChoiceLists.h"
#include "ui/TextEntry.h"

#include <cstdint>
#include <vector>

class ProfessionGump;

class ProfessionButton : public Gump {
public:
    // record null: the advanced button.
    ProfessionButton(const ProfessionEntry* record, ProfessionGump* owner);

    void Draw(const ScreenRect& clip) override { DrawImageOnly(clip); }
    bool HitTest(int32_t x, int32_t y) override { return x >= 0 && y >= 0 && x < m_width && y < m_height; }
    void OnLeftButtonDown(int32_t x, int32_t y) override;
    void OnLeftButtonUp(int32_t x, int32_t y) override;
    WString* GetTooltipText(WString& out, int32_t x, int32_t y) override;
    bool IsClosable() override { return false; }

    void Render();

    ProfessionGump* owner = nullptr;
    const ProfessionEntry* record = nullptr;
    uint8_t pressed = 0;
};

// A read-only field that reports a click to its listener.
class SkillChoiceField : public StyledInputControlGump {
public:
    SkillChoiceField(int32_t x, int32_t y, ChangeListener* listener, int32_t eventCode);
    void OnLeftButtonDown(int32_t, int32_t) override {}
    void OnLeftButtonUp(int32_t x, int32_t y) override;

    ChangeListener* listener = nullptr;
    int32_t eventCode = 0;
};

// The skill list: a choice hides the list and tells the listener the event code.
class ProfessionChoiceList : public ScrollChoiceGump {
public:
    ProfessionChoiceList(int32_t frameArt, int32_t width, int32_t height);
    void Draw(const ScreenRect& clip) override;
    void OnRightButtonUp(int32_t x, int32_t y) override;
    bool IsInGameArea() override { return true; }
    void SelectRowAt(int32_t x, int32_t y) override;

    ChangeListener* changeListener = nullptr;
    int32_t eventCode = 0;
    int32_t chosenRow = -1;
};

class ProfessionGump : public Gump {
public:
    ProfessionGump();
    ~ProfessionGump() override;

    void Draw(const ScreenRect& clip) override;
    bool HitTest(int32_t x, int32_t y) override { return true; }
    void OnLeftButtonDown(int32_t x, int32_t y) override;
    void OnLeftButtonUp(int32_t x, int32_t y) override;
    bool IsClosable() override { return false; }

    void Redraw();
    void ShowCategory(const ProfessionEntry* record);
    void AddProfessionButton(const ProfessionEntry* record, int32_t n);
    void OnProfessionChosen(ProfessionButton* button);
    void StoreChoices();
    void OnListenerCode(int32_t code);
    // The advanced button's name, read when the screen first asks for it.
    const WString& AdvancedLabel();
    static void Next(Gump* gump);
    static void Back(Gump* gump);

    class Listener : public ChangeListener {
    public:
        explicit Listener(ProfessionGump* gump) : m_gump(gump) {}
        void Notify(int32_t code) override { m_gump->OnListenerCode(code); }

    private:
        ProfessionGump* m_gump;
    };

    Listener listener{this};
    ProfessionChoiceList* skillList = nullptr;
    int32_t fieldBeingChosen = 0;
    SkillChoiceField* skillFields[3] = {};
    SliderBalancer statBalancer{80, 11, &listener};
    SliderGump* statSliders[3] = {};
    SliderBalancer skillBalancer{100, 12, &listener};
    SliderGump* skillSliders[3] = {};
    int32_t chosenSkills[3] = {};
    int32_t profession = 0;
    uint8_t detailShown = 0;
    // The frame and art under the page, drawn once when the screen first shows a page.
    bool backgroundDrawn = false;
    // Set while the picture holds a detail page's values over the frame, and the rows they
    // reach above and below their baselines.
    bool valuesDrawn = false;
    int32_t valuesAbove = 0, valuesBelow = 0;
    // The buttons' frame, the same for every button, is drawn once for the screen.
    bool buttonFrameDrawn = false;
    const ProfessionEntry* current = nullptr;
    const ProfessionEntry* previous = nullptr;
    std::vector<ProfessionButton*> buttons;

private:
    WString advancedLabel;
    bool advancedLabelRead = false;

    void DeleteButtons();
    void ShowDetail(bool advancedFields);
};

// The one profession screen, or null.
ProfessionGump* GetProfessionGump();
// Set while the advanced panel is shown.
bool IsAdvancedProfessionMode();
