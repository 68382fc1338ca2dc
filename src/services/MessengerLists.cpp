// The messenger's list panels and rows.
#include "services/MessengerLists.h"

#include "core/Memory.h"
#include "core/Utf16.h"
#include "graphics/ColorTables.h"
#include "graphics/GumpArt.h"
#include "graphics/Spans.h"
#include "graphics/TextStyle.h"
#include "graphics/UnicodeFonts.h"
#include "html/Html.h"
#include "platform/Platform.h"
#include "services/MessageStore.h"
#include "services/MessengerLinks.h"
#include "ui/GumpManager.h"

#include <algorithm>

namespace {

constexpr int32_t kFrameArt = 3500;
constexpr int32_t kScrollBarArt = 252;
constexpr int32_t kEscape = 27;

// Colours here are written as 555 values, so they are converted when the screen uses 565.
uint16_t Screen(uint16_t colour) { return IsUse565() ? Convert555To565(colour) : colour; }

// Shift together with Control or Alt does not count, so such a press selects normally instead of
// extending.
bool ShiftAlone()
{
    uint8_t m = platform::CurrentEventModifiers();
    return (m & platform::kModifierShift) != 0 && (m & (platform::kModifierControl | platform::kModifierAlt)) == 0;
}

// One line of text in a text style into a gump's image.
void DrawLine(Gump* gump, const char16_t* text, int32_t style, uint16_t colour, int32_t x, int32_t y)
{
    uint16_t* pixels = GumpBlockPixels(gump->ImageBlock(0));
    if (pixels == nullptr)
        return;
    // The style stays in force until it is restored, so nothing may return between the two calls.
    SetTextStyle(style);
    ScreenRect clip{0, 0, gump->m_width, gump->m_height};
    DrawUnicodeText(pixels, gump->m_stride, text, x, y, Screen(colour), clip);
    RestoreTextStyle();
}

// Every live panel of both kinds: the constructor adds it, the destructor takes it out, and the
// redraw functions at the end walk the list.
std::vector<MessengerListPanel*>& LivePanels()
{
    static std::vector<MessengerListPanel*> panels;
    return panels;
}

// A row's cell lets the panel show through where it draws no text.
class RowCell final : public HtmlGump {
public:
    RowCell(Gump* row, int32_t id, int32_t flags) : HtmlGump(row, id, flags, 0, true) {}
    bool HasTransparency() override { return true; }
};

// A run of neighbouring messages shown under one heading. first is a store index, valid only until
// the store changes; read is 0 as soon as one message in the run is unread.
struct Group {
    int32_t first = 0, count = 0, read = 0;
};

// Starts a new group wherever a message differs from the one before it, which works because the
// store is ordered by recipient. Messages without a recipient name are split by sender instead:
// two nameless ones from Bob and then Eve, followed by one for Ann, give three groups.
std::vector<Group> GroupMessages()
{
    std::lock_guard<std::recursive_mutex> lock(MessengerLock());
    std::vector<Group> groups;
    const MessageRecord* previous = nullptr;
    for (int32_t i = 0; i < MessageCount(); ++i) {
        const MessageRecord* m = MessageAt(i);
        bool same = previous != nullptr && previous->recipientName == m->recipientName &&
                    (!m->recipientName.empty() || previous->senderName == m->senderName);
        // The count starts at 0 because the new message is counted just below, like those that
        // follow it.
        if (!same)
            groups.push_back({i, 0, m->read});
        groups.back().count++;
        groups.back().read = std::min(groups.back().read, m->read);
        previous = m;
    }
    return groups;
}

} // namespace

// Gives "1 Message for Ann" or "3 Messages for Ann"; without a recipient name the sender stands
// in, as in "3 Messages from Bob".
std::u16string MessageGroupHeading(int32_t count, const std::u16string& recipient, const std::u16string& sender)
{
    std::u16string text = WidenBytes(std::to_string(count));
    if (!recipient.empty())
        return text + (count == 1 ? u" Message for " : u" Messages for ") + recipient;
    return text + (count == 1 ? u" Message from " : u" Messages from ") + sender;
}

// --- Panels.

MessengerListPanel::MessengerListPanel(Gump* panelOwner) : owner(panelOwner)
{
    // A 1 x 1 image until SetBounds gives the real size. A null owner leaves the panel unattached.
    m_width = m_height = m_stride = 1;
    EnsureImageBlock(0, 1, 1);
    scrollBar = new ScrollBarControl(this);
    LivePanels().push_back(this);
    if (owner != nullptr)
        AttachGump(this, owner);
}

MessengerListPanel::~MessengerListPanel()
{
    auto& panels = LivePanels();
    // Without this the next RedrawMessagePanels or RedrawAddressPanels would call into a deleted
    // panel.
    panels.erase(std::remove(panels.begin(), panels.end(), this), panels.end());
}

void MessengerListPanel::SetBounds(int32_t x, int32_t y, int32_t width, int32_t height)
{
    m_x = x;
    m_y = y;
    // The stride follows the width, and the limits keep the image from being empty or excessively
    // large. Redraw is the derived panel's, so its rows are laid out again for the new size.
    m_width = m_stride = std::clamp(width, 1, 4096);
    m_height = std::clamp(height, 1, 4096);
    Redraw();
}

// Draws the frame from nine pieces, kFrameArt to kFrameArt + 8, three for each of the top, middle
// and bottom bands, and leaves a strip at the right for the scroll bar. It also sets list, the
// area inside the frame, so it must run before SetLines or any placing of rows.
void MessengerListPanel::DrawFrame()
{
    EnsureImageBlock(0, m_width, m_height);
    int32_t bar = GumpArtWidth(kScrollBarArt);
    int32_t inner = std::max(m_width - bar, 1);
    uint16_t* pixels = GumpBlockPixels(ImageBlock(0));
    ScreenRect clip{0, 0, inner, m_height};
    auto piece = [&](int32_t i, int32_t x, int32_t y) {
        DrawGumpClipped(SpanCopyOpaque, kFrameArt + i, clip, x, y, pixels, m_stride, m_height);
    };
    auto row = [&](int32_t left, int32_t middle, int32_t right, int32_t y) {
        piece(left, 0, y);
        int32_t step = GumpArtWidth(kFrameArt + middle);
        int32_t end = inner - GumpArtWidth(kFrameArt + right);
        // The middle piece is tiled and its last copy may run too far, so the right piece is drawn
        // afterwards to cover it. A step of 0 would never end the loop, hence the test.
        for (int32_t x = GumpArtWidth(kFrameArt + left); step > 0 && x < end; x += step)
            piece(middle, x, y);
        piece(right, end, y);
    };
    int32_t top = GumpArtHeight(kFrameArt + 1), bottom = GumpArtHeight(kFrameArt + 7);
    row(0, 1, 2, 0);
    // The shortest of the three side pieces sets the step, so none of them leaves a gap. The bands
    // may overlap, and the bottom one, drawn last, covers any overrun.
    int32_t band = std::min({GumpArtHeight(kFrameArt + 3), GumpArtHeight(kFrameArt + 4), GumpArtHeight(kFrameArt + 5)});
    for (int32_t y = top; band > 0 && y < m_height - bottom; y += band)
        row(3, 4, 5, y);
    row(6, 7, 8, m_height - bottom);
    list = ScreenRect{GumpArtWidth(kFrameArt + 3), GumpArtHeight(kFrameArt + 1), inner - GumpArtWidth(kFrameArt + 5),
                      m_height - GumpArtHeight(kFrameArt + 7)};
    if (scrollBar != nullptr)
        ResizeScrollBar(scrollBar, inner, 0, m_height);
}

// Works out how far the lines reach below the visible area, counted from firstTop, where the first
// row starts. Redraw calls it before placing rows, since it may change scrollPosition.
void MessengerListPanel::SetLines(int32_t lines, int32_t firstTop)
{
    int32_t range = lines * kMessengerRowHeight + firstTop - list.bottom;
    // Rounds up to whole rows, because a row that only partly fits is not drawn. With rows 20
    // high, a range of 50 becomes 60 and the last line can be scrolled fully into view.
    if (range % kMessengerRowHeight != 0 && range > 0)
        range += kMessengerRowHeight - range % kMessengerRowHeight;
    scrollRange = range > 0 ? range : 1;
    scrollPosition = std::clamp(scrollPosition, 0, scrollRange);
    if (scrollBar != nullptr)
        SetScrollRange(scrollBar, scrollPosition, scrollRange);
}

// Called at the start of every Redraw, so no pointer to a row may be kept across one. A row that
// is already gone is skipped.
void MessengerListPanel::DeleteRows()
{
    for (Gump* row : rows)
        if (IsValidObject(row))
            delete row;
    rows.clear();
}

void MessengerListPanel::Draw(const ScreenRect& clip)
{
    // Carries out a redraw put off by ComposeLater before the image is shown.
    ComposeIfPending();
    WidgetGump::Draw(clip);
}

void MessengerListPanel::ScrollTo(int32_t position)
{
    position = std::clamp(position, 0, std::max(scrollRange, 0));
    // Snaps down to a row boundary: with rows 20 high, a request for 55 scrolls to 40. If that is
    // the current position, nothing is redrawn.
    position -= position % kMessengerRowHeight;
    if (position == scrollPosition)
        return;
    scrollPosition = position;
    Redraw();
}

void MessengerListPanel::OnScrollTo(int32_t position, int32_t range, Gump*)
{
    // Scales the bar's position to the panel's range: 30 of 120 with a scrollRange of 400 gives
    // 100. The product is made in 64 bits so it cannot overflow, and a range of 0 is never divided
    // by.
    if (range > 0)
        ScrollTo(static_cast<int32_t>(int64_t{position} * scrollRange / range));
}

void MessengerListPanel::OnScrollStep(int32_t down, Gump*)
{
    ScrollTo(scrollPosition + (down != 0 ? kMessengerRowHeight : -kMessengerRowHeight));
}

// Presses, releases and drags go on to the window, which may be dragged by its content.
void MessengerListPanel::OnLeftButtonDown(int32_t x, int32_t y)
{
    // Adding the panel's position gives the owner's coordinates: (5, 7) in a panel at (20, 30)
    // becomes (25, 37).
    if (owner != nullptr && IsValidObject(owner))
        owner->OnLeftButtonDown(x + m_x, y + m_y);
}
void MessengerListPanel::OnLeftButtonUp(int32_t x, int32_t y)
{
    if (owner != nullptr && IsValidObject(owner))
        owner->OnLeftButtonUp(x + m_x, y + m_y);
}
void MessengerListPanel::OnRightButtonUp(int32_t x, int32_t y)
{
    if (owner != nullptr && IsValidObject(owner))
        owner->OnRightButtonUp(x + m_x, y + m_y);
}
void MessengerListPanel::OnMouseDrag(int32_t x, int32_t y)
{
    if (owner != nullptr && IsValidObject(owner))
        owner->OnMouseDrag(x + m_x, y + m_y);
}
void MessengerListPanel::OnKeyDown(int32_t key)
{
    if (key == kEscape)
        ReleaseFocus();
}

// --- The message list.

MessageListGump::MessageListGump(Gump* panelOwner) : MessengerListPanel(panelOwner) {}
MessageListGump::~MessageListGump() = default;

// Looks up the two selected ids afresh on each call, because a new list can move the messages. If
// the start is gone there is no selection and the outputs are left untouched; if only the end is
// gone, the start alone counts. The result runs from low to high whichever end was chosen first.
bool MessageListGump::SelectedRange(int32_t* start, int32_t* end) const
{
    int32_t a = FindMessageById(selectionStartId);
    if (a < 0)
        return false;
    int32_t b = FindMessageById(selectionEndId);
    if (b < 0)
        b = a;
    *start = std::min(a, b);
    *end = std::max(a, b);
    return true;
}

std::vector<int32_t> MessageListGump::SelectedIds() const
{
    // Held over both the lookup and the reading, so the indices still fit the store when MessageAt
    // is dereferenced.
    std::lock_guard<std::recursive_mutex> lock(MessengerLock());
    std::vector<int32_t> ids;
    int32_t start = 0, end = 0;
    if (SelectedRange(&start, &end))
        for (int32_t i = start; i <= end; ++i)
            ids.push_back(MessageAt(i)->id);
    return ids;
}

void MessageListGump::Select(int32_t startId, int32_t endId)
{
    selectionStartId = startId;
    selectionEndId = endId;
    // The redraw is put off, because a press arrives through a row and Redraw deletes the rows.
    ComposeLater();
}

// Three outcomes: with extend the range is stretched or shortened, a press on the only selected
// message goes to the window, and any other press selects that one message.
void MessageListGump::PressMessage(int32_t index, bool extend)
{
    MessageRecord* m = MessageAt(index);
    if (m == nullptr)
        return;
    int32_t id = m->id;
    int32_t start = 0, end = 0;
    bool any = SelectedRange(&start, &end);
    if (extend && any) {
        // The range runs between the lowest selected index and the pressed one. From 2 to 5, a
        // press on 3 leaves 2 to 3, and a press on 0 gives 0 to 2.
        int32_t first = std::min(start, index), last = std::max(start, index);
        Select(MessageAt(first)->id, MessageAt(last)->id);
        return;
    }
    if (any && start == index && end == index) {
        if (owner != nullptr && IsValidObject(owner))
            owner->OnButton(49);
        return;
    }
    Select(id, id);
}

void MessageListGump::PressGroup(int32_t firstIndex)
{
    int32_t start = 0, end = 0;
    bool any = SelectedRange(&start, &end);
    // The groups are formed again from the store, so if none starts at firstIndex any more, the
    // press does nothing.
    for (const Group& g : GroupMessages()) {
        if (g.first != firstIndex)
            continue;
        // The open group's heading closes it; another heading opens its group at its first
        // message. (A group whose first message is the one selected is the open one.)
        if (any && start >= g.first && start < g.first + g.count) {
            // Stored ids are positive, so -1 matches no message and means no selection.
            Select(-1, -1);
        } else {
            int32_t id = MessageAt(g.first)->id;
            Select(id, id);
        }
        return;
    }
}

// Rebuilds the whole panel: old rows go, the frame is drawn, then either one line of status text
// or the column titles and rows. Only lines in view become row gumps, so each scroll step comes
// through here again.
void MessageListGump::Redraw()
{
    DeleteRows();
    DrawFrame();
    // A closed channel overrides whatever state was set, so the panel reports the messenger as
    // unavailable even if messages are still stored.
    bool open = IsMessengerChannelOpen();
    if (!open)
        SetMessengerListState(0);
    int32_t state = GetMessengerListState();
    int32_t width = list.right - list.left;
    int32_t dateWidth = 0;
    {
        SetTextStyle(2);
        // A sample date with trailing blanks sets the width reserved for the date column.
        dateWidth = GetUnicodeTextWidth(u"12/30/99    ");
        RestoreTextStyle();
    }
    // A negative column stands for the default. With a width of 400 and a date width of 80, the
    // sender starts at 0, the date at 320 and the subject midway at 160.
    int32_t sender = senderColumn >= 0 ? senderColumn : 0;
    int32_t date = dateColumn >= 0 ? dateColumn : width - dateWidth;
    int32_t subject = subjectColumn >= 0 ? subjectColumn : (sender + date) / 2;
    // MessageRowGump reads these while it is being built, so they must be set before the rows are
    // created.
    senderAt = sender;
    subjectAt = subject;
    dateAt = date;
    int32_t textX = list.left + sender + 2;
    int32_t count = MessageCount();
    lineCount = 0;
    if (state == 0) {
        DrawLine(this, u"Velmora Messenger not available", 4, 0x3C00, textX, list.top);
    } else if (state == 1) {
        DrawLine(this, u"Waiting for messages...", 4, 0x3DEF, textX, list.top);
    } else if (state == 3) {
        DrawLine(this, u"Processing...", 4, 0x3DEF, textX, list.top);
    } else if (count == 0) {
        DrawLine(this, u"You have no messages.", 4, 1, textX, list.top);
    } else {
        DrawLine(this, u"From", 36, 0x3DEF, list.left + sender + 2, list.top);
        DrawLine(this, u"Subject", 36, 0x3DEF, list.left + subject + 2, list.top);
        DrawLine(this, u"Date", 36, 0x3DEF, list.left + date + 2, list.top);

        // One line of the list, copied from the store. For a heading, index is the group's first
        // message and expanded means the group is open; for a message, expanded means it is
        // selected.
        struct Line {
            bool heading;
            int32_t index;
            std::u16string a, b, c;
            int32_t read;
            bool expanded;
        };
        std::vector<Line> lines;
        {
            // The texts are copied under the lock, so the rows can be built after it is released
            // without touching a record.
            std::lock_guard<std::recursive_mutex> lock(MessengerLock());
            int32_t start = 0, end = 0;
            bool any = SelectedRange(&start, &end);
            for (const Group& g : GroupMessages()) {
                const MessageRecord* first = MessageAt(g.first);
                // Only the group that holds the start of the selection is open. A selection that
                // runs on into the next group leaves that one closed.
                bool expanded = any && start >= g.first && start < g.first + g.count;
                lines.push_back({true, g.first,
                                 MessageGroupHeading(g.count, first->recipientName, first->senderName), {}, {},
                                 g.read, expanded});
                if (!expanded)
                    continue;
                for (int32_t i = g.first; i < g.first + g.count; ++i) {
                    const MessageRecord* m = MessageAt(i);
                    lines.push_back({false, i, m->senderName, m->subject, m->dateText, m->read,
                                     any && i >= start && i <= end});
                }
            }
        }
        // The column titles take the first row's place, so the lines start one row lower and
        // SetLines counts from there.
        int32_t firstTop = list.top + kMessengerRowHeight;
        lineCount = static_cast<int32_t>(lines.size());
        SetLines(lineCount, firstTop);
        int32_t headings = 0, messageRows = 0;
        for (int32_t n = 0; n < lineCount; ++n) {
            int32_t y = firstTop + n * kMessengerRowHeight - scrollPosition;
            // A line that does not fit completely is left out, so no row covers the titles or the
            // frame.
            if (y < firstTop || y + kMessengerRowHeight > list.bottom)
                continue;
            const Line& line = lines[static_cast<size_t>(n)];
            MessengerRowGump* row = nullptr;
            if (line.heading) {
                // The two caps count only lines in view, because those outside were passed over
                // above.
                if (headings++ >= 1000)
                    continue;
                auto* group = new MessageGroupRowGump(this, line.index, line.a, line.read);
                group->expanded = line.expanded ? 1 : 0;
                row = group;
            } else {
                if (messageRows++ >= 500)
                    continue;
                auto* message = new MessageRowGump(this, line.index, line.a, line.b, line.c, line.read);
                if (line.expanded)
                    message->SetSelected(true);
                row = message;
            }
            row->m_x = list.left;
            row->m_y = y;
            rows.push_back(row);
        }
        // Skips the SetLines below, which would set the line count back to none.
        return;
    }
    // Status texts come without rows, so the scroll range is reset as for an empty list.
    SetLines(0, list.top);
}

// --- The address list.

AddressListGump::AddressListGump(Gump* panelOwner, int32_t panelFlag) : MessengerListPanel(panelOwner), flag(panelFlag)
{
}
AddressListGump::~AddressListGump() = default;

// The selection is the entry's formatted text, not an index, so it still finds its entry after the
// book is filled again or reordered. Of identical entries the first is returned.
int32_t AddressListGump::SelectedIndex() const
{
    if (selectedEntry.empty())
        return -1;
    std::lock_guard<std::recursive_mutex> lock(MessengerLock());
    for (int32_t i = 0; i < AddressCount(); ++i)
        if (FormatAddressEntry(*AddressAt(i)) == selectedEntry)
            return i;
    return -1;
}

void AddressListGump::PressAddress(int32_t index)
{
    std::lock_guard<std::recursive_mutex> lock(MessengerLock());
    // An index that is no longer in the book gives null and leaves the selection as it was.
    if (const AddressEntry* entry = AddressAt(index)) {
        selectedEntry = FormatAddressEntry(*entry);
        ComposeLater();
    }
}

void AddressListGump::Redraw()
{
    DeleteRows();
    DrawFrame();
    std::vector<std::u16string> texts;
    {
        // Only the display texts are taken under the lock; the rows are built from these copies.
        std::lock_guard<std::recursive_mutex> lock(MessengerLock());
        for (int32_t i = 0; i < AddressCount(); ++i)
            texts.push_back(AddressDisplayText(*AddressAt(i)));
    }
    int32_t selected = SelectedIndex();
    SetLines(static_cast<int32_t>(texts.size()), list.top);
    // rows holds only what was built in this pass, so the limit applies to visible rows and not to
    // the length of the book.
    for (size_t n = 0; n < texts.size() && rows.size() < 500; ++n) {
        int32_t y = list.top + static_cast<int32_t>(n) * kMessengerRowHeight - scrollPosition;
        if (y < list.top || y + kMessengerRowHeight > list.bottom)
            continue;
        auto* row = new AddressRowGump(this, static_cast<int32_t>(n), texts[n]);
        row->m_x = list.left;
        row->m_y = y;
        if (static_cast<int32_t>(n) == selected)
            row->SetSelected(true);
        rows.push_back(row);
    }
}

// --- Rows.

MessengerRowGump::MessengerRowGump(MessengerListPanel* panel, int32_t rowIndex, int32_t width)
    : list(panel), index(rowIndex)
{
    m_width = m_stride = std::max(width, 1);
    m_height = kMessengerRowHeight;
    EnsureImageBlock(0, m_width, m_height);
    // The row attaches itself, but its position and its place in the panel's rows are set by the
    // Redraw that creates it.
    AttachGump(this, panel);
}

// right is the edge where the cell ends, not its width: x 30 and right 130 give a cell 100 wide.
// Columns that cross still give a width of 1.
HtmlGump* MessengerRowGump::AddCell(int32_t id, int32_t flags, int32_t x, int32_t right, const std::u16string& text)
{
    auto* cell = new RowCell(this, id, flags);
    SetHtmlBounds(cell, x, 0, std::max(right - x, 1), kMessengerRowHeight);
    SetHtmlText(cell, text, 1);
    cell->placeholder = 0;
    cells.push_back(cell);
    return cell;
}

void MessengerRowGump::SetSelected(bool on)
{
    selected = on ? 1 : 0;
    // Reaches only cells that already exist, so it has to be called after they are added. Each is
    // redrawn because the highlight is part of its image.
    for (HtmlGump* cell : cells) {
        cell->highlighted = selected;
        cell->Redraw();
    }
}

// Draws the cells but not the row's own image, so the panel's background stays visible between the
// texts.
void MessengerRowGump::Draw(const ScreenRect& clip)
{
    if (m_visible == 0)
        return;
    for (Gump* child = m_lastChild; child != nullptr && IsValidObject(child); child = child->m_prev)
        child->Draw(clip);
}

// These three pass the event to the panel in the panel's coordinates, and the panel passes it on
// to the window in the same way.
void MessengerRowGump::OnLeftButtonUp(int32_t x, int32_t y) { list->OnLeftButtonUp(x + m_x, y + m_y); }
void MessengerRowGump::OnRightButtonUp(int32_t x, int32_t y) { list->OnRightButtonUp(x + m_x, y + m_y); }
void MessengerRowGump::OnMouseDrag(int32_t x, int32_t y) { list->OnMouseDrag(x + m_x, y + m_y); }

MessageRowGump::MessageRowGump(MessageListGump* panel, int32_t rowIndex, const std::u16string& sender,
                               const std::u16string& subject, const std::u16string& date, int32_t read)
    : MessengerRowGump(panel, rowIndex, panel->list.right - panel->list.left)
{
    int32_t flags = read != 0 ? kMessengerCellFlags : kMessengerUnreadCellFlags;
    // Each cell ends where the next column begins. The sender is indented by 30, further than the
    // 15 of a group heading.
    AddCell(0, flags, panel->senderAt + 30, panel->subjectAt, sender);
    AddCell(1, flags, panel->subjectAt, panel->dateAt, subject);
    AddCell(2, flags, panel->dateAt, m_width, date);
}

void MessageRowGump::OnLeftButtonDown(int32_t x, int32_t y)
{
    auto* panel = static_cast<MessageListGump*>(list);
    // Everything needed later is copied first, because the window's handler may redraw the panel
    // and so delete this row. After the call below no member of the row is used.
    int32_t px = x + m_x, py = y + m_y, at = index;
    bool extend = ShiftAlone();
    // Names the base class to run the plain forwarding to the window. That may also delete the
    // panel, hence the check before the selection changes.
    panel->MessengerListPanel::OnLeftButtonDown(px, py);
    if (IsValidObject(panel))
        panel->PressMessage(at, extend);
}

MessageGroupRowGump::MessageGroupRowGump(MessageListGump* panel, int32_t firstIndex, const std::u16string& heading,
                                         int32_t read)
    : MessengerRowGump(panel, firstIndex, panel->list.right - panel->list.left)
{
    // One cell across nearly the whole row; it uses the unread flags when any message of the group
    // is unread.
    AddCell(0, read != 0 ? kMessengerCellFlags : kMessengerUnreadCellFlags, 15, m_width - 2, heading);
}

void MessageGroupRowGump::OnLeftButtonDown(int32_t x, int32_t y)
{
    auto* panel = static_cast<MessageListGump*>(list);
    // Copied before the window is called, as in MessageRowGump, since this row may not outlive
    // that call.
    int32_t px = x + m_x, py = y + m_y, at = index;
    panel->MessengerListPanel::OnLeftButtonDown(px, py);
    if (IsValidObject(panel))
        panel->PressGroup(at);
}

AddressRowGump::AddressRowGump(AddressListGump* panel, int32_t rowIndex, const std::u16string& text)
    : MessengerRowGump(panel, rowIndex, panel->list.right - panel->list.left)
{
    AddCell(0, kMessengerCellFlags, 2, m_width, text);
}

void AddressRowGump::OnLeftButtonDown(int32_t x, int32_t y)
{
    auto* panel = static_cast<AddressListGump*>(list);
    // Again taken before the forwarding, so the press can still be handled if this row has been
    // deleted meanwhile.
    int32_t px = x + m_x, py = y + m_y, at = index;
    panel->MessengerListPanel::OnLeftButtonDown(px, py);
    if (IsValidObject(panel))
        panel->PressAddress(at);
}

// --- Redraws the stores ask for.

void RedrawMessagePanels()
{
    // Walks a copy, so a panel created or destroyed during a redraw does not invalidate the loop.
    // The registry holds both kinds of panel, hence the test of the kind.
    for (MessengerListPanel* panel : std::vector<MessengerListPanel*>(LivePanels()))
        if (panel->IsKind(GumpKind::MessengerListPanel))
            panel->Redraw();
}

void RedrawAddressPanels()
{
    // Works like RedrawMessagePanels, for the address panels.
    for (MessengerListPanel* panel : std::vector<MessengerListPanel*>(LivePanels()))
        if (panel->IsKind(GumpKind::MessengerAddressPanel))
            panel->Redraw();
}
