// The designer's tool window: pages of catalogue cells, the erase and pick tools, floors and
// floor views, roof height, the counters and cost, and the whole-design requests.
#pragma once

#include "ui/Gump.h"
#include "ui/GumpKind.h"

#include <cstdint>

class ButtonGump;
class TextButtonGump;
class ToggleControlGump;

class HtmlGump;
class HouseCustomizationGump final : public Gump {
public:
    static constexpr int32_t kWidth = 640, kHeight = 172;
    HouseCustomizationGump(int32_t x, int32_t y);
    ~HouseCustomizationGump() override;

    void Draw(const ScreenRect& clip) override;
    bool HitTest(int32_t x, int32_t y) override;
    void OnLeftButtonDown(int32_t x, int32_t y) override;
    void OnLeftButtonUp(int32_t x, int32_t y) override;
    void OnRightButtonUp(int32_t x, int32_t y) override;
    void OnMouseDrag(int32_t x, int32_t y) override;
    void OnChildChanged(Gump* child) override;
    WString* GetTooltipText(WString& out, int32_t x, int32_t y) override;
    static constexpr GumpKind kKind = GumpKind::HouseCustomization;
    GumpKind Kind() const override { return kKind; }

    void Refresh();
    void OpenPage(int32_t page);
    // Opens a list button's page; the walls, misc and roof buttons also reset their position.
    void OpenListPage(int32_t page);
    void StepPage(int32_t delta);
    void Back();
    void ShowRequests();
    void PickTool();
    void Cancel();
    void SelectTool(int32_t graphic, int32_t type, int32_t category, int32_t rowId, bool variant);
    // The cell under a press point, -1 outside the cell area.
    int32_t CellAt(int32_t x, int32_t y) const;
    void ClickCell(int32_t x, int32_t y);

    int32_t Page() const { return m_pageShown; }
    // tests only: tests reach this step alone; the program reaches it inside a larger one or through a sibling.
    int32_t Category() const { return m_category; }
    int32_t Position() const;
    // tests only: lets a test read what the program keeps.
    int32_t PageCount() const { return m_pageCount; }
    // tests only: tests reach this step alone; the program reaches it inside a larger one or through a sibling.
    const int32_t* Cells() const { return m_cells; }
    bool EraseOn() const;
    bool RowAvailable() const;
    // tests only: tests reach this step alone; the program reaches it inside a larger one or through a sibling.
    ButtonGump* FloorButton(int32_t floor, bool large) const { return large ? m_large[floor - 1] : m_small[floor - 1]; }
    // tests only: tests reach this step alone; the program reaches it inside a larger one or through a sibling.
    ButtonGump* ViewButton(int32_t floor) const { return m_views[floor - 1]; }
    // tests only: tests reach this step alone; the program reaches it inside a larger one or through a sibling.
    TextButtonGump* RequestButton(int32_t index) const { return m_requests[index]; }
    // tests only: tests reach this step alone; the program reaches it inside a larger one or through a sibling.
    ButtonGump* RoofUp() const { return m_roofUp; }
    // tests only: tests reach this step alone; the program reaches it inside a larger one or through a sibling.
    HtmlGump* StairCaption(int32_t row) const { return m_stairCaptions[row]; }
    // tests only: tests reach this step alone; the program reaches it inside a larger one or through a sibling.
    ButtonGump* NextArrow() const { return m_nextArrow; }
    // tests only: tests reach this step alone; the program reaches it inside a larger one or through a sibling.
    ButtonGump* BackButton() const { return m_back; }
    // tests only: tests reach this step alone; the program reaches it inside a larger one or through a sibling.
    ToggleControlGump* EraseToggle() const { return m_erase; }

private:
    int32_t& PositionRef();
    int32_t CountForList() const;
    void FillCells();
    void UpdateFloorButtons();
    void UpdateViewButtons();
    void ComposeImage();
    void DrawCellPreview(uint16_t* pixels, int32_t cell, int32_t graphic, bool greyed);
    void SetEraseOff();
    void ShowRequestButtons(bool show);

    int32_t m_category = -1;
    int32_t m_pageShown = 0;
    int32_t m_cells[16] = {};
    int32_t m_tooltips[16] = {};
    int32_t m_feature = 0;
    int32_t m_positions[7] = {};
    int32_t m_pageCount = 0;
    ToggleControlGump* m_erase = nullptr;
    ToggleControlGump* m_variant = nullptr;
    ButtonGump* m_back = nullptr;
    ButtonGump* m_roofUp = nullptr;
    // The stairs page's captions of its two cell rows.
    HtmlGump* m_stairCaptions[2] = {};
    ButtonGump* m_roofDown = nullptr;
    ButtonGump* m_prevArrow = nullptr;
    ButtonGump* m_nextArrow = nullptr;
    ButtonGump* m_views[4] = {};
    ButtonGump* m_large[4] = {};
    ButtonGump* m_small[4] = {};
    TextButtonGump* m_requests[6] = {};
    int32_t m_pressPointX = 0, m_pressPointY = 0;
    bool m_dragging = false;
    bool m_sixteen = true;
};

// The one toolbar, or null.
HouseCustomizationGump* TheHouseToolbar();
// The toolbar is about to be deleted by the designer, which leaves design mode itself.
void ForgetHouseToolbar();
// The bounding box of the nonzero pixels (left, top, right, bottom); the whole image when none.
void OpaqueBounds(const uint16_t* pixels, int32_t width, int32_t height, int32_t out[4]);
