// The options window: up to ten tabs on both sides of a framed page, each showing the rows the
// localized "options" table assigns to it (a small layout language: tab items "##", "#TABn",
// title, description; row items label and directive "#CHECKBOX%Name", "#COLOR%", "#HUE%",
// "#RADIO%Name[a|b]", "#UNIFONT%", "#SLIDER%Name[min-max]", "#DUMMY%"; "#END" or anything else
// ends the reading). Rows edit working copies; Apply writes them to the options, Defaults resets
// the tab's rows, close drops what was not applied. Main thread only.
#pragma once

#include "gumps/interaction/OptionRows.h"

#include "ui/Gump.h"
#include "ui/Macros.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct PixelBlock;
class OptionsGump;

inline constexpr int32_t kOptionTabs = 10;
inline constexpr int32_t kOptionRowsTop = 104;
inline constexpr int32_t kOptionRowsBottom = 400;

class ScrollBarControl;
class ButtonGump;
class DumbGump;
class EditListGump;
class InputControlGump;
class MacroListGump;
class ToggleControlGump;
class UnicodeEditListGump;

class OptionsGump : public Gump {
public:
    OptionsGump();
    ~OptionsGump() override;

    void OnLeftButtonDown(int32_t x, int32_t y) override;
    void OnLeftButtonUp(int32_t x, int32_t y) override;
    void OnRightButtonUp(int32_t x, int32_t y) override;
    void OnMouseDrag(int32_t x, int32_t y) override;
    void OnButton(int32_t id) override;
    void OnChildChanged(Gump* child) override;
    // The image, then the children whose page is 0 or the window's page (none while minimised).
    void Draw(const ScreenRect& clip) override;
    bool HitTest(int32_t x, int32_t y) override;
    static constexpr GumpKind kKind = GumpKind::Options;
    GumpKind Kind() const override { return kKind; }
    bool ScreenClampSize(int32_t& width, int32_t& height) const override
    {
        width = 500, height = 400;
        return true;
    }

    // Reads the "options" table into the rows, tab titles and descriptions.
    void LoadLayout();
    void SelectTab(int32_t tab);
    void ApplyAll();
    void ResetTab();
    void ScrollStep(bool down);
    void ScrollTo(int32_t position, int32_t range);
    // The rows of a tab in table order.
    std::vector<OptionRow*> RowsOf(int32_t tab) const;
    // The macro page shows the current macro: its key's name, its modifier boxes and one action
    // row per action, with an empty row for a new one while it has fewer than 10.
    void ShowMacro();

    std::vector<std::unique_ptr<OptionRow>> rows;
    std::u16string titles[kOptionTabs], descriptions[kOptionTabs], restartNotice;
    int32_t currentTab = -1;
    int32_t firstShown = 0;
    int32_t scrollRange = 0;
    bool redrawNeeded = false;
    // The frame under every picture is drawn once for the window.
    bool frameDrawn = false;
    // Where the last picture drew over the frame, in the block it was laid in.
    std::vector<ScreenRect> drawnRects;
    const uint16_t* composedPixels = nullptr;
    int32_t composedStride = 0;
    uint32_t composedGeneration = 0;
    // The art each tab shows in the picture (0: none) and where it lies.
    int32_t tabArtShown[kOptionTabs] = {};
    ScreenRect tabPlaced[kOptionTabs] = {};
    ScrollBarControl* scrollBar = nullptr;

    // The macro page (tab 4): the edited copy of the macro list and the shown macro (-1: none).
    std::vector<MacroRecord> macros;
    int32_t currentMacro = -1;
    MacroListGump* macroList = nullptr;
    InputControlGump* keyField = nullptr;
    ToggleControlGump* shiftBox = nullptr;
    ToggleControlGump* altBox = nullptr;
    ToggleControlGump* ctrlBox = nullptr;
    // What the window procedure caught while the key field held the focus.
    uint32_t capturedKey = 0, capturedKeyData = 0;

    // The filter page (tab 9; sub-pages 50 set password, 60 unlock, 99 hidden).
    ToggleControlGump* obscenityBox = nullptr;
    ToggleControlGump* lockBox = nullptr;
    EditListGump* ignoreList = nullptr;
    UnicodeEditListGump* wordList = nullptr;
    ButtonGump* wordListButton = nullptr;
    DumbGump* wordListCaption = nullptr;
    InputControlGump* newPassword = nullptr;
    InputControlGump* confirmPassword = nullptr;
    InputControlGump* unlockField = nullptr;
    // The lock was opened in this window (it shows page 9 from then on).
    bool filterUnlocked = false;

private:
    // A tab switch, a scroll step or a changed row asks for the whole picture again
    // (ComposeLater): it is laid once, when the window is next drawn while shown or hit, however
    // many changes came between two frames (a reset of a tab or a click on a slider's track makes
    // several).
    void Compose() override;
    void BuildMacroPage();
    void BuildFilterPage();
    void AddSectionLabels(int32_t tab);
    void MacroButton(int32_t id);
    void FilterButton(int32_t id);
    void ApplyMacros();
    void ApplyFilters();
    void ResetFilters();
    // The tab whose art holds a drawn pixel at the point, or -1.
    int32_t TabAt(int32_t x, int32_t y) const;
    // The areas a picture puts back from the frame (kept for its room).
    std::vector<ScreenRect> m_restore;
    bool m_buttonDown = false;
    OptionRow* m_captured = nullptr;
    int32_t m_capturedY = 0;
};

// The window as the factory opens it (kind 5000).
OptionsGump* CreateOptionsGump();
// The art of a tab (selected or not), 0 for a tab without art.
int32_t OptionTabArt(int32_t tab, bool selected);
