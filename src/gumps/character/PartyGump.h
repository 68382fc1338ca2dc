// The party manifest (the members, tell and kick buttons, adding, leaving, the loot permission and
// the party message) and the party chat window, and the party packet that fills them. The member
// table itself is session state (core/Session.h). Main thread only.
#pragma once

#include "ui/Gump.h"
#include "ui/Widgets.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

struct KeptArt;
class ButtonGump;
class ToggleControlGump;

class PartyGump : public Gump {
public:
    // Attaches itself at the top level, centred on the screen.
    PartyGump();
    ~PartyGump() override;

    static constexpr GumpKind kKind = GumpKind::Party;
    GumpKind Kind() const override { return kKind; }
    bool ScreenClampSize(int32_t& width, int32_t& height) const override
    {
        width = 500, height = 400;
        return true;
    }
    bool StaysOpenOnDeath() const override { return true; }

    void CreateControls();
    void DrawMemberRow(int32_t row, const KeptArt& art);
    void DrawHeader();
    void DrawLabels();
    // The frame as drawn again under every place a label can take.
    void ClearLabels();
    // The ornamented frame of image 0 again; onNewPicture when image 0 was not drawn on yet (its
    // rows are then copied whole rather than pixel by pixel, and the rest of it cleared).
    void DrawFrame(bool onNewPicture = false);
    void AddKickButtons();
    void AddKickButton(int32_t row);
    void RemoveKickButtons();
    void AddLeaderButton();
    void RemoveLeaderButton();

    void Draw(const ScreenRect& clip) override;
    void SaveBackground(const ScreenRect& clip) override;
    bool HitTest(int32_t x, int32_t y) override;
    void OnLeftButtonDown(int32_t x, int32_t y) override;
    void OnLeftButtonUp(int32_t x, int32_t y) override;
    void OnMouseDrag(int32_t x, int32_t y) override;
    void OnRightButtonUp(int32_t x, int32_t y) override;
    void OnButton(int32_t id) override;
    // The part of image 0 anything was drawn on since it was made (it is clear outside).
    // tests only: tests reach this step alone; the program reaches it inside a larger one or through a sibling.
    const ScreenRect& DrawnBounds() const { return m_drawnBounds; }

    ButtonGump* kickButtons[10] = {};
    ButtonGump* leaderButton = nullptr;
    ToggleControlGump* lootToggle = nullptr;
    int32_t buttonDown = 0;

private:
    // What the rows, the header and the labels were last drawn from (the member table, the
    // leader flag and the loot toggle); empty when they must be drawn again.
    std::string m_drawnFrom;
    // Which labels the frame carries (leader flag times two plus the loot toggle), -1 while it
    // is clean.
    int32_t m_labelsDrawn = -1;
    ScreenRect m_drawnBounds{};
    // The frame draws nothing (its art is missing), under the labels either.
    bool m_frameClear = false;
    void AddDrawnBounds(const ScreenRect& area);
};

class PartyChatGump : public WidgetGump {
public:
    // Attaches itself at the top level.
    PartyChatGump(int32_t x, int32_t y, int32_t width, int32_t height, const char16_t* title);
    ~PartyChatGump() override;

    void AddLine(std::u16string_view text);
    void Relayout(int32_t width, int32_t height);

    void Draw(const ScreenRect& clip) override;
    bool HitTest(int32_t x, int32_t y) override;
    void OnLeftButtonDown(int32_t x, int32_t y) override;
    void OnLeftButtonUp(int32_t x, int32_t y) override;
    void OnMouseDrag(int32_t x, int32_t y) override;
    void OnRightButtonUp(int32_t x, int32_t y) override;
    void SetSize(int32_t width, int32_t height, int32_t flag) override;
    void OnScrollInfo(int32_t position, int32_t total, int32_t areaId) override;
    void OnScrollTo(int32_t position, int32_t range, Gump* bar) override;
    void OnScrollStep(int32_t down, Gump* bar) override;

    TextAreaControl* area = nullptr;
    ScrollBarControl* bar = nullptr;
    PanelControl* edges[4] = {};
    ButtonGump* resizeButton = nullptr;
    int32_t dragging = 0;
};

// The open windows, or null.
// tests only: lets a test read what the program keeps.
PartyGump* GetPartyGump();
// tests only: lets a test read what the program keeps.
PartyChatGump* GetPartyChatGump();
// The party packet (0xBF sub-command 6): its fields after the sub-command.
void HandlePartyCommand(std::span<const uint8_t> body);
void RegisterPartyPacketHandlers();
