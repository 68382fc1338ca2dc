// The messenger's list panels and their rows: the message list, grouped by recipient with one
// group open, and the address list. A panel is the content of its window (its owner), which
// places it; rows are made for the visible lines only and made anew at every rebuild.
//
// Selections hold message ids (an address by its entry text), so a list arriving between a
// selection and the action on it never makes the action reach another message.
#pragma once

#include "graphics/ScreenRect.h"
#include "ui/Widgets.h"

#include <cstdint>
#include <string>
#include <vector>

class HtmlGump;

inline constexpr int32_t kMessengerRowHeight = 18;
// Flags of the row cells: one plain read-only line that shrinks and ends in "..."; unread rows
// are italic.
inline constexpr int32_t kMessengerCellFlags = 439;
inline constexpr int32_t kMessengerUnreadCellFlags = 4535;

// Shared by both panels: the nine-piece frame, the list rectangle, scrolling.
class MessengerListPanel : public WidgetGump {
public:
    explicit MessengerListPanel(Gump* owner);
    ~MessengerListPanel() override;

    bool HitTest(int32_t x, int32_t y) override { return HitTestBounds(x, y); }
    void Draw(const ScreenRect& clip) override;
    void OnLeftButtonDown(int32_t x, int32_t y) override;
    void OnLeftButtonUp(int32_t x, int32_t y) override;
    void OnRightButtonUp(int32_t x, int32_t y) override;
    void OnMouseDrag(int32_t x, int32_t y) override;
    void OnKeyDown(int32_t key) override;
    void OnScrollTo(int32_t position, int32_t range, Gump* bar) override;
    void OnScrollStep(int32_t down, Gump* bar) override;
    // The window's layout gives the panel its size (its place set before): it redraws.
    void SetSize(int32_t width, int32_t height, int32_t flag) override { SetBounds(m_x, m_y, width, height); }

    // Places the panel in its owner and redraws it.
    void SetBounds(int32_t x, int32_t y, int32_t width, int32_t height);
    // Composes the image and makes the rows again from the store. A rebuild asked for by
    // ComposeLater waits for the next draw (a row asking for one may be the row it deletes).
    virtual void Redraw() = 0;
    void DeleteRows();

    Gump* owner = nullptr;
    ScreenRect list{0, 0, 0, 0}; // inside the panel
    int32_t scrollRange = 1;
    int32_t scrollPosition = 0;
    ScrollBarControl* scrollBar = nullptr;
    std::vector<Gump*> rows;

protected:
    // Frame, list rectangle and scroll bar for the current size.
    void DrawFrame();
    // Scroll range for that many lines below a first line at firstTop.
    void SetLines(int32_t lines, int32_t firstTop);
    void ScrollTo(int32_t position);
    void Compose() override { Redraw(); }
};

class MessageListGump final : public MessengerListPanel {
public:
    static constexpr GumpKind kKind = GumpKind::MessengerListPanel;
    GumpKind Kind() const override { return kKind; }
    explicit MessageListGump(Gump* owner);
    ~MessageListGump() override;

    void Redraw() override;

    // A press on a message row (with Shift alone: extend the selection) or a group heading.
    void PressMessage(int32_t index, bool extend);
    void PressGroup(int32_t firstIndex);
    // The selected range as store indices (start <= end), false when nothing is selected.
    bool SelectedRange(int32_t* start, int32_t* end) const;
    // The ids of the selected messages, in store order.
    std::vector<int32_t> SelectedIds() const;
    void Select(int32_t startId, int32_t endId);

    int32_t selectionStartId = -1, selectionEndId = -1;
    int32_t senderColumn = -1, subjectColumn = -1, dateColumn = -1; // relative to list.left; -1 default
    int32_t senderAt = 0, subjectAt = 0, dateAt = 0;                 // the columns the last rebuild used
    int32_t lineCount = 0;
};

class AddressListGump final : public MessengerListPanel {
public:
    static constexpr GumpKind kKind = GumpKind::MessengerAddressPanel;
    GumpKind Kind() const override { return kKind; }
    AddressListGump(Gump* owner, int32_t flag);
    ~AddressListGump() override;

    void Redraw() override;
    void PressAddress(int32_t index);
    // The selected entry's index in the store, or -1.
    int32_t SelectedIndex() const;

    std::u16string selectedEntry; // the entry as FormatAddressEntry writes it; empty: none
    int32_t flag = 0;
};

// A row: its cells are HTML views; presses go to the panel, which may rebuild.
class MessengerRowGump : public WidgetGump {
public:
    MessengerRowGump(MessengerListPanel* list, int32_t index, int32_t width);
    bool HasTransparency() override { return true; }
    bool HitTest(int32_t x, int32_t y) override { return HitTestBounds(x, y); }
    void Draw(const ScreenRect& clip) override;
    void OnLeftButtonUp(int32_t x, int32_t y) override;
    void OnRightButtonUp(int32_t x, int32_t y) override;
    void OnMouseDrag(int32_t x, int32_t y) override;
    HtmlGump* AddCell(int32_t id, int32_t flags, int32_t x, int32_t right, const std::u16string& text);
    void SetSelected(bool on);

    MessengerListPanel* list = nullptr;
    int32_t index = 0;
    uint8_t selected = 0;
    std::vector<HtmlGump*> cells;
};

class MessageRowGump final : public MessengerRowGump {
public:
    MessageRowGump(MessageListGump* list, int32_t index, const std::u16string& sender, const std::u16string& subject,
                   const std::u16string& date, int32_t read);
    void OnLeftButtonDown(int32_t x, int32_t y) override;
};

class MessageGroupRowGump final : public MessengerRowGump {
public:
    MessageGroupRowGump(MessageListGump* list, int32_t firstIndex, const std::u16string& heading, int32_t read);
    void OnLeftButtonDown(int32_t x, int32_t y) override;
    uint8_t expanded = 0;
};

class AddressRowGump final : public MessengerRowGump {
public:
    AddressRowGump(AddressListGump* list, int32_t index, const std::u16string& text);
    void OnLeftButtonDown(int32_t x, int32_t y) override;
};

// The heading of a group of count messages to (or, without a recipient, from) name.
std::u16string MessageGroupHeading(int32_t count, const std::u16string& recipient, const std::u16string& sender);
