// The window of an open mahjong table: the board (the table picture with the seat labels and score
// sticks, the tiles, the dealer and wall-break indicators, the dice, a check box and the journal
// panel) and, at its right edge, the control panel of the player who controls the table. The
// movable pieces are small gumps bound to their record in the model (gumps/interaction/Mahjong.h):
// they ask the model to send a move and show what the model stores. Main thread only.
#pragma once

#include "gumps/interaction/Mahjong.h"
#include "ui/Gump.h"
#include "ui/WindowPress.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class MahjongTextGump;
class ToggleControlGump;
class MahjongPanelGump;
class DiceGump;

// What the movable pieces share: a press brings the piece to front; held past the double-click
// time it becomes a drag; the piece follows the pointer while pressed; a release ends a drag or,
// after a double click, runs the piece's action.
class MahjongPieceGump : public Gump {
public:
    void Draw(const ScreenRect& clip) override { Gump::Draw(clip); }
    bool HitTest(int32_t x, int32_t y) override;
    void OnLeftButtonDown(int32_t x, int32_t y) override;
    void OnLeftButtonUp(int32_t x, int32_t y) override;
    void OnMouseDrag(int32_t x, int32_t y) override;
    void OnMouseTick() override;

    // The double click's action.
    virtual void IconAction() {}
    // Shows the record again (position and image).
    virtual void Refresh() {}
    // The record is going: the piece forgets it.
    virtual void Detach() {}

    // A second press within the double-click time is a double click.
    WindowPress press;

protected:
    void PressTiming(int32_t x, int32_t y);
    // The board position of the piece, as the model counts it.
    MahjongPos Position() const { return {static_cast<int16_t>(m_x), static_cast<int16_t>(m_y), 0}; }
    // An image of the art turned by turn (0-3), the gump's size following it.
    void DrawTurnedArt(int32_t art, int32_t turn);
};

// The pieces' turned pictures are kept from one board to the next: each is compared with its art
// again when a board first shows it (another data folder may have been opened since).
void CheckMahjongPictures();

class MahjongTileGump final : public MahjongPieceGump {
public:
    explicit MahjongTileGump(MahjongTile* tile);
    ~MahjongTileGump() override;
    void Draw(const ScreenRect& clip) override;
    void OnLeftButtonDown(int32_t x, int32_t y) override;
    void OnLeftButtonUp(int32_t x, int32_t y) override;
    void OnRightButtonUp(int32_t x, int32_t y) override;
    void OnMouseDrag(int32_t x, int32_t y) override;
    void IconAction() override;
    void Refresh() override;
    void Detach() override { tile = nullptr; }

    // Moves the gump along a running slide (one second from start to target).
    void AdvanceSlide();
    bool Free() const;

    MahjongTile* tile = nullptr;
    int32_t moved = 0; // the press dragged the gump
    uint32_t slideStart = 0; // 0: no slide
    int32_t slideFromX = 0, slideFromY = 0, slideToX = 0, slideToY = 0, slideToZ = 0;
};

class MahjongDealerIndicatorGump final : public MahjongPieceGump {
public:
    explicit MahjongDealerIndicatorGump(MahjongIndicator* record);
    ~MahjongDealerIndicatorGump() override;
    void OnLeftButtonDown(int32_t x, int32_t y) override;
    void OnLeftButtonUp(int32_t x, int32_t y) override;
    void OnRightButtonUp(int32_t x, int32_t y) override;
    void OnMouseDrag(int32_t x, int32_t y) override;
    WString* GetTooltipText(WString& out, int32_t x, int32_t y) override;
    void IconAction() override;
    void Refresh() override;
    void Detach() override { record = nullptr; }

    MahjongIndicator* record = nullptr;
};

class MahjongWallBreakIndicatorGump final : public MahjongPieceGump {
public:
    explicit MahjongWallBreakIndicatorGump(MahjongIndicator* record);
    ~MahjongWallBreakIndicatorGump() override;
    void OnLeftButtonDown(int32_t x, int32_t y) override;
    void OnLeftButtonUp(int32_t x, int32_t y) override;
    void OnRightButtonUp(int32_t x, int32_t y) override;
    void OnMouseDrag(int32_t x, int32_t y) override;
    void IconAction() override { BringToFront(0); }
    void Refresh() override;
    void Detach() override { record = nullptr; }

    MahjongIndicator* record = nullptr;
};

// The score payment in flight: three score sticks the player drags onto another seat's area.
class MahjongScoreDragGump final : public MahjongPieceGump {
public:
    MahjongScoreDragGump(MahjongGame* model, uint32_t amount);
    ~MahjongScoreDragGump() override;
    void OnLeftButtonUp(int32_t x, int32_t y) override;
    void Detach() override { model = nullptr; }

    MahjongGame* model = nullptr;
    uint32_t amount = 0;
};

// The amount chooser of a payment: digits typed (never above the own score), Backspace, Enter or
// the OK button confirm; a right click closes it.
class MahjongAmountGump final : public Gump {
public:
    MahjongAmountGump(int32_t x, int32_t y, int32_t maximum);
    static constexpr GumpKind kKind = GumpKind::MahjongAmount;
    GumpKind Kind() const override { return kKind; }
    bool HitTest(int32_t x, int32_t y) override { return HitTestBounds(x, y); }
    void OnLeftButtonDown(int32_t x, int32_t y) override;
    void OnLeftButtonUp(int32_t x, int32_t y) override;
    void OnRightButtonUp(int32_t x, int32_t y) override;
    void OnMouseDrag(int32_t x, int32_t y) override;
    void OnKeyDown(int32_t key) override;
    void Confirm();
    void Redraw();

    int32_t amount = 0;
    int32_t maximum = 0;
    int32_t dragging = 0;
};

// Starts the payment: the chooser at the screen point with the own score as its maximum.
void StartMahjongPayment(int32_t x, int32_t y);
// The chooser confirmed an amount: the score sticks at the screen point, pressed and dragging.
void StartMahjongScoreDrag(uint32_t amount, int32_t x, int32_t y);

// A row of dice; a double click runs the action (by default a local roll).
class DiceGump final : public MahjongPieceGump {
public:
    using Action = void (*)(DiceGump* dice);
    DiceGump(int32_t x, int32_t y, int32_t count);

    void OnRightButtonUp(int32_t x, int32_t y) override;
    void OnMouseDrag(int32_t x, int32_t y) override;
    void IconAction() override;

    // Ignores an index outside the dice; redraws all when asked.
    void SetDiceFace(int32_t index, int32_t face, bool redraw);
    void DrawDice();

    std::vector<int32_t> faces;
    Action action = nullptr;
};
void RollDiceLocally(DiceGump* dice);

class MahjongBoardGump final : public Gump {
public:
    explicit MahjongBoardGump(uint32_t serial);
    ~MahjongBoardGump() override;

    static constexpr GumpKind kKind = GumpKind::MahjongBoard;
    GumpKind Kind() const override { return kKind; }

    void BringToFront(int32_t keepFocus) override;
    void Draw(const ScreenRect& clip) override;
    bool HitTest(int32_t x, int32_t y) override { return HitTestBounds(x, y); }
    // A table composed from a cloth that covers it all is laid on the screen row by row, not
    // pixel by pixel.
    bool HasTransparency() override { return m_tableStale || !m_opaque; }
    void OnLeftButtonDown(int32_t x, int32_t y) override;
    void OnLeftButtonUp(int32_t x, int32_t y) override;
    void OnRightButtonUp(int32_t x, int32_t y) override;
    void OnMouseOver(int32_t x, int32_t y) override;
    void OnMouseDrag(int32_t x, int32_t y) override;
    void OnMouseTick() override;
    void OnChildChanged(Gump* child) override;
    bool CloseRequest(int32_t a, int32_t b, int32_t c) override;
    WString* GetTooltipText(WString& out, int32_t x, int32_t y) override;

    // The table picture, sticks and labels, the dice and the toggles from the model.
    void Redraw();
    // The table picture; with labelsOnly, the seat labels and what lies under them.
    void DrawTable(bool labelsOnly = false);
    // The pieces to the front in their stacking order; the panel follows the board.
    void Restack();
    void PlacePanel();
    // The own score sticks (tooltip, payment).
    bool OnOwnSticks(int32_t x, int32_t y) const;

    MahjongGame* model = nullptr;
    MahjongTextGump* text = nullptr;
    MahjongPanelGump* panel = nullptr;
    DiceGump* dice = nullptr;
    ToggleControlGump* toggle = nullptr;
    Gump* leavePrompt = nullptr;
    // A second press within the double-click time is a double click.
    WindowPress press;

private:
    // The table art and the score sticks over area of the picture, cleared first.
    void DrawCloth(const ScreenRect& area);

    // The table's picture (cloth, sticks and seat labels), or only its labels, is out of date
    // (ComposeLater): composed at the next draw, once for however many packets changed it since.
    void Compose() override;
    // The whole table waits, not only its labels: until it is first composed.
    bool m_tableStale = true;
    // No pixel of the composed table is clear (the seat labels are laid opaque over the cloth).
    bool m_opaque = false;
};

class MahjongPanelGump final : public Gump {
public:
    explicit MahjongPanelGump(MahjongBoardGump* board);
    void BringToFront(int32_t keepFocus) override;
    bool HitTest(int32_t x, int32_t y) override { return HitTestBounds(x, y); }
    void OnLeftButtonDown(int32_t x, int32_t y) override;
    void OnLeftButtonUp(int32_t x, int32_t y) override;
    void OnRightButtonUp(int32_t x, int32_t y) override;
    void OnMouseDrag(int32_t x, int32_t y) override;
    void OnChildChanged(Gump* child) override;

    MahjongBoardGump* board = nullptr;
    ToggleControlGump* options[2] = {};
    int32_t pressed = 0;
};

// The open board, or null.
// tests only: lets a test read what the program keeps.
MahjongBoardGump* GetMahjongBoard();
// Makes the board of a table and attaches it at the front.
void OpenMahjongBoard(uint32_t serial);
// Deletes the open board; with leave, the server hears that the player left (6), else the model
// goes first and nothing is sent.
void CloseMahjongBoard(bool leave);
// What the model asks of a piece's gump (null does nothing).
void RefreshMahjongPiece(Gump* piece);
void DetachMahjongPiece(Gump* piece);
// Start-up: a table item leaving the world closes its board.
void RegisterMahjongNotices();
