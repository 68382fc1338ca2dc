#include "gumps/interaction/BulletinBoard.h"

#include "core/Config.h"
#include "core/Memory.h"
#include "core/Utf16.h"
#include "graphics/AsciiFonts.h"
#include "graphics/BackBuffer.h"
#include "graphics/GumpArt.h"
#include "graphics/Spans.h"
#include "graphics/SurfacePrimitives.h"
#include "graphics/TextStyle.h"
#include "graphics/UnicodeFonts.h"
#include "net/GameConnection.h"
#include "net/Packet.h"
#include "net/PacketBuilders.h"
#include "platform/Platform.h"
#include "ui/Controls.h"
#include "ui/GumpManager.h"
#include "ui/MouseInput.h"
#include "ui/ResizeGump.h"
#include "ui/UnicodeInput.h"
#include "world/Items.h"
#include "world/WorldLists.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr uint16_t kTextColour = 0x8842;
constexpr int32_t kIconArt = 5411;
constexpr int32_t kCollapsedArt = 55;
constexpr int32_t kExpandedArt = 56;
constexpr int32_t kStripArt = 2080;
constexpr int32_t kUpArt = 2084;
constexpr int32_t kDownArt = 2085;
constexpr int32_t kCornerArt = 2091;
constexpr int32_t kResizeArt = 2094;
constexpr int32_t kResizeOverArt = 2095;
constexpr int32_t kDividerArt = 2101;
constexpr int32_t kComposeMarkArt = 2179;
constexpr int32_t kReplyArt = 2180;
constexpr int32_t kPostArt = 2182;
constexpr int32_t kThumbArt = 2088;

uint32_t SerialOf(const Item* item) { return item != nullptr ? item->Serial() : 0; }

// The message window's resize handle, drawn with its art (and its hover art) like every button:
// a press opens the resize outline over the window, which follows the drag until the release.
class ResizeGrip final : public ButtonGump {
public:
    ResizeGrip(int32_t x, int32_t y) : ButtonGump(x, y, kClick, 0, nullptr, kResizeArt, kResizeArt, 0)
    {
        overArt = kResizeOverArt;
    }
    void OnLeftButtonDown(int32_t, int32_t) override
    {
        Gump* window = m_parent;
        if (window == nullptr || !IsValidObject(window))
            return;
        window->BringToFront(0);
        // The outline starts at the window's own size, so a press without a drag changes nothing.
        window->m_pressX = window->m_width;
        window->m_pressY = window->m_height;
        ResizeGripTallBoard(window);
    }
    void OnLeftButtonUp(int32_t, int32_t) override { SetCaptureGump(nullptr); }
};

} // namespace

// --- The board window ---------------------------------------------------------------------

BulletinBoardGump::BulletinBoardGump(ContainerItem* board, std::u16string_view name)
{
    m_debugName = "bulletinboard gump";
    SetOwner(board);
    m_boardSerial = m_ownerSerial = SerialOf(board);
    int32_t w = 0, h = 0;
    GetGumpSize(kArt, &w, &h);
    m_width = std::max(w, 0);
    m_height = std::max(h, 0);
    m_stride = (m_width + 7) & ~7;
    m_x = m_restoredX = (GetBackBufferWidth() - m_width) / 2;
    m_y = m_restoredY = (GetBackBufferHeight() - m_height) / 2;
    uint16_t* block = EnsureImageBlock(0, m_width, m_height);
    if (block != nullptr) {
        uint16_t* pixels = GumpBlockPixels(block);
        DrawGump(SpanCopyOpaque, kArt, 0, 0, pixels, m_stride, m_height);
        const UnicodeFontScope font(1); // board text is in Unicode font 1
        const std::u16string title(name.substr(0, std::min<size_t>(name.size(), 31)));
        const int32_t tw = GetUnicodeTextWidth(title.c_str());
        DrawUnicodeText(pixels, m_stride, title.c_str(), 240 - tw / 2, 47 - kUnicodeLineHeight / 2, kTextColour,
                        ScreenRect{0, 0, m_width, m_height});
    }
    AttachGump(new ButtonGump(356, 144, 374, 156, ButtonGump::kRepeat, 0, BoardScrollUp, 0), this);
    AttachGump(new ButtonGump(356, 320, 374, 334, ButtonGump::kRepeat, 0, BoardScrollDown, 0), this);
    AttachGump(new ButtonGump(21, 171, 92, 250, ButtonGump::kClick, 0, BoardNewMessage, 0), this);
    m_thumb = new ThumbGump(356, 162, 1, 316, this, kThumbArt);
    AttachGump(m_thumb, this);
}

BulletinBoardGump::~BulletinBoardGump()
{
    m_closing = true;
    // The messages are asked for again when the board reopens.
    if (m_owner != nullptr && IsValidObject(m_owner) && m_owner->IsContainer()) {
        const int32_t was = TeardownInProgress;
        TeardownInProgress = 1;
        static_cast<ContainerItem*>(m_owner)->ClearContents();
        TeardownInProgress = was;
    }
}

void BulletinBoardGump::OnLeftButtonDown(int32_t x, int32_t y) { BeginDrag(m_dragging, x, y); }
void BulletinBoardGump::OnMouseDrag(int32_t x, int32_t y) { DragMove(m_dragging, x, y); }

void BulletinBoardGump::OnLeftButtonUp(int32_t, int32_t)
{
    EndDrag(m_dragging);
    SetCaptureGump(nullptr);
}

void BulletinBoardGump::OnRightButtonUp(int32_t, int32_t)
{
    SetCaptureGump(nullptr);
    delete this;
}

std::vector<BbLineGump*> BulletinBoardGump::ListedLines() const
{
    std::vector<BbLineGump*> listed;
    for (BbLineGump* line : m_lines)
        if (line->IsListed())
            listed.push_back(line);
    return listed;
}

// Every listed line from the first listed one down takes its row; lines outside the list area and
// lines not listed are hidden.
void BulletinBoardGump::Layout(bool placeThumb)
{
    const std::vector<BbLineGump*> listed = ListedLines();
    m_firstListed = std::clamp(m_firstListed, 0, std::max(static_cast<int32_t>(listed.size()) - 1, 0));
    for (BbLineGump* line : m_lines)
        line->m_visible = 0;
    for (size_t i = 0; i < listed.size(); ++i) {
        const int32_t row = static_cast<int32_t>(i) - m_firstListed;
        BbLineGump* line = listed[i];
        line->m_y = kListTop + kLinePitch * row;
        line->m_visible = row >= 0 && line->m_y + kLinePitch <= kListBottom ? 1 : 0;
    }
    if (placeThumb && m_thumb != nullptr)
        SetThumbPosition(m_thumb, m_firstListed, std::max(static_cast<int32_t>(listed.size()) - 1, 1));
}

void BulletinBoardGump::AddMessageLine(Item* message, Item* parent, std::u16string_view poster,
                                       std::u16string_view subject, std::u16string_view time)
{
    if (message == nullptr)
        return;
    const bool reply = parent != nullptr;
    auto* line = new BbLineGump(reply ? kListLeft + 20 : kListLeft, kListTop, reply ? 226 : 246, message, parent,
                                poster, subject, time);
    auto position = m_lines.end();
    if (reply) {
        // Behind the last line of the parent's thread.
        auto at = std::find_if(m_lines.begin(), m_lines.end(),
                               [&](BbLineGump* l) { return l->m_messageSerial == parent->Serial(); });
        if (at != m_lines.end()) {
            BbLineGump* parentLine = *at;
            ++at;
            while (at != m_lines.end() && (*at)->m_parentSerial != 0)
                ++at;
            position = at;
            if (parentLine->m_expansion == -1) {
                parentLine->m_expansion = 0;
                parentLine->Redraw();
            }
        } else {
            // A reply whose parent is not listed stands as a thread of its own.
            line->m_parentSerial = 0;
            line->m_x = kListLeft;
        }
    }
    m_lines.insert(position, line);
    AttachGump(line, this);
    Layout();
}

void BulletinBoardGump::Toggle(BbLineGump* line)
{
    if (line->m_expansion < 0)
        return;
    line->m_expansion = line->m_expansion == 0 ? 1 : 0;
    line->Redraw();
    Layout();
}

void BulletinBoardGump::ScrollBy(int32_t delta)
{
    m_firstListed += delta;
    Layout();
}

void BulletinBoardGump::OnScroll(int32_t position, int32_t range, Gump*)
{
    if (range <= 0)
        return;
    m_firstListed = position * static_cast<int32_t>(ListedLines().size()) / range;
    Layout(false);
}

void BulletinBoardGump::OnMessageRemoved(Item* message)
{
    if (m_closing || message == nullptr)
        return;
    auto at = std::find_if(m_lines.begin(), m_lines.end(),
                           [&](BbLineGump* l) { return l->m_messageSerial == message->Serial(); });
    if (at == m_lines.end())
        return;
    BbLineGump* gone = *at;
    m_lines.erase(at);
    if (gone->m_parentSerial != 0 &&
        std::none_of(m_lines.begin(), m_lines.end(), [&](BbLineGump* l) { return l->m_parentSerial == gone->m_parentSerial; }))
        for (BbLineGump* l : m_lines)
            if (l->m_messageSerial == gone->m_parentSerial) {
                l->m_expansion = -1;
                l->Redraw();
            }
    delete gone;
    Layout();
}

void BulletinBoardGump::RequestMessage(BbLineGump* line)
{
    const uint32_t now = platform::GetTickCount();
    if (m_requestPending && now - m_requestTick < kRequestTimeout)
        return;
    m_requestPending = true;
    m_requestTick = now;
    m_threadSerial = line->m_parentSerial;
    SendPacket(BuildBoardRequest(3, m_boardSerial, line->m_messageSerial));
}

BulletinBoardGump* FindBoardWindow(const Item* board)
{
    if (board == nullptr)
        return nullptr;
    for (Gump* g = GetTopGumpHead(); g != nullptr && IsValidObject(g); g = g->m_next)
        if (auto* window = GumpCast<BulletinBoardGump>(g); window != nullptr && window->m_owner == board)
            return window;
    return nullptr;
}

// --- Summary lines ------------------------------------------------------------------------

BbLineGump::BbLineGump(int32_t x, int32_t y, int32_t width, Item* message, Item* parent, std::u16string_view poster,
                       std::u16string_view subject, std::u16string_view time)
{
    m_debugName = "bbline gump";
    m_x = x;
    m_y = y;
    SetOwner(message);
    m_messageSerial = m_ownerSerial = SerialOf(message);
    m_parentSerial = SerialOf(parent);
    m_width = width;
    m_height = BulletinBoardGump::kLinePitch;
    m_stride = (m_width + 7) & ~7;
    m_text = std::u16string(poster) + u" - " + std::u16string(subject) + u" [" + std::u16string(time) + u"]";
    EnsureImageBlock(0, m_width, m_height);
    Redraw();
}

BulletinBoardGump* BbLineGump::Board() const { return GumpCast<BulletinBoardGump>(m_parent); }

bool BbLineGump::IsListed() const
{
    if (m_parentSerial == 0)
        return true;
    const BulletinBoardGump* board = Board();
    if (board == nullptr)
        return false;
    for (const BbLineGump* line : board->Lines())
        if (line->m_messageSerial == m_parentSerial)
            return line->m_expansion == 1 && line->IsListed();
    return false;
}

void BbLineGump::Redraw()
{
    uint16_t* block = ImageBlock(0);
    if (block == nullptr)
        return;
    uint16_t* pixels = GumpBlockPixels(block);
    FillPixels(pixels, static_cast<size_t>(m_stride) * m_height, uint16_t{0});
    DrawGump(SpanCopyOpaque, kIconArt, 18, 0, pixels, m_stride, m_height);
    if (m_expansion >= 0)
        DrawGump(SpanCopyOpaque, m_expansion == 0 ? kCollapsedArt : kExpandedArt, 0, 0, pixels, m_stride, m_height);
    const UnicodeFontScope font(1); // board text is in Unicode font 1
    DrawUnicodeTextEllipsis(pixels, m_stride, m_text.c_str(), GumpArtWidth(kIconArt) + 24, 0, kTextColour,
                            ScreenRect{0, 0, m_width, m_height});
}

bool BbLineGump::HitTest(int32_t x, int32_t y) { return m_visible != 0 && x >= 0 && y >= 0 && x < m_width && y < m_height; }

void BbLineGump::OnLeftButtonDown(int32_t x, int32_t y)
{
    if (BulletinBoardGump* board = Board())
        board->BringToFront(0);
    m_pressX = x;
    m_pressY = y;
    m_buttonDown = 1;
    m_pressInBox = x < 22;
    if (m_clickState == 1) {
        m_clickState = 2;
    } else {
        m_clickState = 1;
        m_firstPressTick = platform::GetTickCount();
    }
}

void BbLineGump::OnLeftButtonUp(int32_t, int32_t)
{
    m_buttonDown = 0;
    SetCaptureGump(nullptr);
    BulletinBoardGump* board = Board();
    if (board == nullptr)
        return;
    if (m_pressInBox) {
        m_clickState = 0;
        board->Toggle(this);
    } else if (m_clickState == 2) {
        m_clickState = 0;
        board->RequestMessage(this);
    } else if (m_held != 0) {
        m_held = 0;
        m_clickState = 0;
    }
}

void BbLineGump::OnMouseTick()
{
    if (m_clickState != 1 || platform::GetTickCount() - m_firstPressTick <= platform::GetDoubleClickTime())
        return;
    m_clickState = 0;
    if (m_buttonDown != 0)
        m_held = 1;
}

void BbLineGump::OnRightButtonUp(int32_t x, int32_t y)
{
    if (BulletinBoardGump* board = Board())
        board->OnRightButtonUp(x + m_x, y + m_y);
}

void BbLineGump::OnMouseDrag(int32_t x, int32_t y)
{
    if (m_buttonDown != 0)
        if (BulletinBoardGump* board = Board())
            MoveGumpBy(board, x - m_pressX, y - m_pressY, 1, nullptr, 1);
}

// --- The message window -------------------------------------------------------------------

BbMsgGump::BbMsgGump(Item* item, uint32_t threadSerial, std::u16string_view poster, std::u16string_view subject,
                     std::u16string_view time, bool composing)
    : m_composing(composing), m_threadSerial(threadSerial), m_poster(poster.substr(0, std::min<size_t>(poster.size(), 29))),
      m_subject(subject.substr(0, std::min<size_t>(subject.size(), 59))), m_time(time.substr(0, std::min<size_t>(time.size(), 79)))
{
    m_debugName = "bbmsg gump";
    SetOwner(item);
    m_ownerSerial = SerialOf(item);
    m_width = GumpArtWidth(kStripArt);
    m_height = 300;
    m_stride = (m_width + 7) & ~7;
    m_x = m_restoredX = (GetBackBufferWidth() - m_width) / 2;
    m_y = m_restoredY = (GetBackBufferHeight() - m_height) / 2;
    int32_t w = 0, baseline = 0;
    GetAsciiTextExtent(9, "Aq", &w, &m_lineHeight, &baseline);
    m_lineHeight = std::max(m_lineHeight, 1);
    const int32_t h94 = GumpArtHeight(kResizeArt);
    m_textBottom = m_height - h94 - 50;
    if (m_composing) {
        const UnicodeFontScope font(1); // board text is in Unicode font 1
        const int32_t labelWidth = GetUnicodeTextWidth(u"Subject:");
        m_subjectEntry = new UnicodeInputControl(kTextLeft + labelWidth + 4, 74, static_cast<uint16_t>(kTextRight - kTextLeft - labelWidth - 4),
                                                 static_cast<uint16_t>(kUnicodeLineHeight), static_cast<uint8_t>(0),
                                                 60, static_cast<uint16_t>(1), 0, 1, 0, 0);
        m_subjectEntry->SetText(m_subject.c_str());
        m_subjectEntry->caret = m_subjectEntry->Length();
        m_subjectEntry->Refresh();
        AttachGump(m_subjectEntry, this);
    }
    AttachGump(new ButtonGump(246, 106, ButtonGump::kRepeat, 0, BoardTextScrollUp, kUpArt, kUpArt, 0), this);
    AttachGump(new ButtonGump(246, m_height - h94 - 52, ButtonGump::kRepeat, 0, BoardTextScrollDown, kDownArt, kDownArt, 0),
               this);
    AttachGump(m_composing ? new ButtonGump(37, m_height - h94 - 24, ButtonGump::kClick, 0, BoardPostMessage, kPostArt,
                                            kPostArt, 0)
                           : new ButtonGump(37, m_height - h94 - 24, ButtonGump::kClick, 0, BoardReplyMessage,
                                            kReplyArt, kReplyArt, 0),
               this);
    m_thumb = new ThumbGump(254, kTextTop, 1, m_textBottom - GumpArtHeight(kThumbArt), this, kThumbArt);
    AttachGump(m_thumb, this);
    AttachGump(new ResizeGrip(139, m_height - h94 - 3), this);
    DrawBackground();
    LayoutBoardText(this);
}

void BbMsgGump::DrawBackground()
{
    uint16_t* block = EnsureImageBlock(1, m_width, m_height);
    EnsureImageBlock(0, m_width, m_height);
    if (block == nullptr)
        return;
    uint16_t* pixels = GumpBlockPixels(block);
    const int32_t stripHeight = GumpArtHeight(kStripArt);
    for (int32_t y = 0; stripHeight > 0 && y < m_height; y += stripHeight)
        DrawGump(SpanCopyOpaque, kStripArt, 0, y, pixels, m_stride, m_height);
    const int32_t h94 = GumpArtHeight(kResizeArt);
    if (m_composing)
        DrawGump(SpanCopyOpaque, kComposeMarkArt, 97, 12, pixels, m_stride, m_height);
    DrawGump(SpanCopyOpaque, kCornerArt, 30, 34, pixels, m_stride, m_height);
    DrawGump(SpanCopyOpaque, kCornerArt, 30, m_height - h94 - 48, pixels, m_stride, m_height);
    const UnicodeFontScope font(1); // board text is in Unicode font 1
    const ScreenRect whole{0, 0, m_width, m_height};
    const std::u16string labels[3] = {u"Author:", u"Time:", u"Subject:"};
    const std::u16string* values[3] = {&m_poster, &m_time, &m_subject};
    for (int32_t i = 0; i < 3; ++i) {
        const int32_t y = 40 + 18 * i;
        DrawUnicodeText(pixels, m_stride, labels[i].c_str(), kTextLeft, y, kTextColour, whole);
        if (i < 2 || !m_composing)
            DrawUnicodeText(pixels, m_stride, values[i]->c_str(), kTextLeft + GetUnicodeTextWidth(labels[i].c_str()) + 4, y,
                            kTextColour, whole);
    }
    const int32_t dividerWidth = GumpArtWidth(kDividerArt);
    for (int32_t x = kTextLeft; dividerWidth > 0 && x < kTextRight; x += dividerWidth)
        DrawGumpClipped(SpanCopyOpaque, kDividerArt, ScreenRect{kTextLeft, 110, kTextRight, 120}, x, 110, pixels,
                        m_stride, m_height);
}

void LayoutBoardText(Gump* gump)
{
    auto* msg = GumpCast<BbMsgGump>(gump);
    if (msg == nullptr)
        return;
    uint16_t* image = msg->ImageBlock(0);
    const uint16_t* background = msg->ImageBlock(1);
    if (image == nullptr || background == nullptr)
        return;
    const size_t count = static_cast<size_t>(msg->m_stride) * msg->m_height;
    std::copy(GumpBlockPixels(background), GumpBlockPixels(background) + count, GumpBlockPixels(image));
    uint16_t* pixels = GumpBlockPixels(image);
    const UnicodeFontScope font(1); // board text is in Unicode font 1
    const ScreenRect area{BbMsgGump::kTextLeft, BbMsgGump::kTextTop, BbMsgGump::kTextRight, msg->m_textBottom};
    int32_t y = BbMsgGump::kTextTop;
    for (int32_t i = msg->m_firstShown; i < static_cast<int32_t>(msg->m_lines.size()) && y + msg->m_lineHeight <= msg->m_textBottom;
         ++i, y += msg->m_lineHeight) {
        DrawUnicodeTextEllipsis(pixels, msg->m_stride, msg->m_lines[static_cast<size_t>(i)].c_str(), BbMsgGump::kTextLeft, y,
                                kTextColour, area);
        if (FocusGump == msg && i == msg->m_caretLine) {
            const int32_t cx = BbMsgGump::kTextLeft +
                               GetUnicodeTextWidthN(msg->m_caretColumn, msg->m_lines[static_cast<size_t>(i)].c_str());
            DrawUnicodeText(pixels, msg->m_stride, u"_", cx, y + 3, kTextColour, area);
        }
    }
}

void BbMsgGump::AddBodyLine(std::u16string_view text)
{
    if (static_cast<int32_t>(m_lines.size()) >= kMaxLines)
        return;
    m_lines.emplace_back(text.substr(0, std::min<size_t>(text.size(), kMaxLineLength)));
}

void BbMsgGump::ScrollBy(int32_t delta)
{
    m_firstShown = std::clamp(m_firstShown + delta, 0, std::max(static_cast<int32_t>(m_lines.size()) - 1, 0));
    SetThumbPosition(m_thumb, m_firstShown, static_cast<int32_t>(m_lines.size()));
    LayoutBoardText(this);
}

void BbMsgGump::SetSize(int32_t, int32_t height, int32_t)
{
    height = std::max(height, kMinHeight);
    const int32_t delta = height - m_height;
    if (delta == 0)
        return;
    for (Gump* child = m_firstChild; child != nullptr; child = child->m_next) {
        if (child == m_thumb)
            m_thumb->maxY += delta;
        else if (child->m_y > m_height / 2)
            child->m_y += delta;
    }
    m_height = height;
    m_textBottom = m_height - GumpArtHeight(kResizeArt) - 50;
    DrawBackground();
    KeepCaretShown();
    SetThumbPosition(m_thumb, m_firstShown, static_cast<int32_t>(m_lines.size()));
    LayoutBoardText(this);
}

void BbMsgGump::OnScroll(int32_t position, int32_t range, Gump*)
{
    if (range <= 0)
        return;
    m_firstShown = std::clamp(position * static_cast<int32_t>(m_lines.size()) / range, 0,
                              std::max(static_cast<int32_t>(m_lines.size()) - 1, 0));
    LayoutBoardText(this);
}

std::u16string BbMsgGump::Subject() const
{
    return m_subjectEntry != nullptr ? std::u16string(m_subjectEntry->text) : m_subject;
}

void BbMsgGump::Post()
{
    const Item* board = m_owner != nullptr && IsValidObject(m_owner) && m_owner->IsItem() ? static_cast<Item*>(m_owner) : nullptr;
    if (board != nullptr)
        SendPacket(BuildBoardPost(5, board->Serial(), m_threadSerial, Subject(), m_lines));
    delete this;
}

void BbMsgGump::Reply()
{
    if (m_owner == nullptr || !IsValidObject(m_owner) || !m_owner->IsItem())
        return;
    auto* message = static_cast<Item*>(m_owner);
    BulletinBoardGump* board = FindBoardWindow(message->m_parent);
    if (board == nullptr)
        return;
    ComposeBoardMessage(board, m_threadSerial != 0 ? m_threadSerial : message->Serial(), u"Re: " + m_subject);
}

void BbMsgGump::OnLeftButtonDown(int32_t x, int32_t y)
{
    BeginDrag(m_dragging, x, y);
    if (!m_composing || x < kTextLeft || x >= kTextRight || y < kTextTop || y >= m_textBottom)
        return;
    m_dragging = 0;
    if (m_lines.empty())
        m_lines.emplace_back();
    m_caretLine = std::min(m_firstShown + (y - kTextTop) / m_lineHeight, static_cast<int32_t>(m_lines.size()) - 1);
    const UnicodeFontScope font(1); // board text is in Unicode font 1
    m_caretColumn = std::min(CountUnicodeCharsFitting(m_lines[static_cast<size_t>(m_caretLine)].c_str(), x - kTextLeft),
                             static_cast<int32_t>(m_lines[static_cast<size_t>(m_caretLine)].size()));
    SetFocusGump(this);
    LayoutBoardText(this);
}

void BbMsgGump::OnLeftButtonUp(int32_t, int32_t)
{
    EndDrag(m_dragging);
    SetCaptureGump(nullptr);
}

void BbMsgGump::OnMouseDrag(int32_t x, int32_t y) { DragMove(m_dragging, x, y); }

void BbMsgGump::OnRightButtonUp(int32_t, int32_t)
{
    SetCaptureGump(nullptr);
    delete this;
}

// While a line is wider than the text area it breaks after its last space that fits (the space
// moves with the break) and the rest goes in front of the next line; past 80 lines it is cut.
void BbMsgGump::Rewrap(int32_t line)
{
    const UnicodeFontScope font(1); // board text is in Unicode font 1
    for (int32_t i = line; i < static_cast<int32_t>(m_lines.size()); ++i) {
        std::u16string& s = m_lines[static_cast<size_t>(i)];
        if (GetUnicodeTextWidth(s.c_str()) <= kWrapWidth && static_cast<int32_t>(s.size()) <= kMaxLineLength)
            return;
        int32_t b = FindUnicodeLineBreak(s.c_str(), kWrapWidth);
        size_t keep = b >= 0 ? static_cast<size_t>(b) + 1 : 1;
        keep = std::min<size_t>(keep, kMaxLineLength);
        if (keep >= s.size())
            return;
        std::u16string rest = s.substr(keep);
        s.resize(keep);
        if (m_caretLine == i + 1)
            m_caretColumn += static_cast<int32_t>(rest.size());
        if (m_caretLine == i && m_caretColumn > static_cast<int32_t>(keep)) {
            m_caretLine = i + 1;
            m_caretColumn -= static_cast<int32_t>(keep);
        }
        if (i + 1 < static_cast<int32_t>(m_lines.size())) {
            m_lines[static_cast<size_t>(i) + 1] = rest + m_lines[static_cast<size_t>(i) + 1];
        } else if (static_cast<int32_t>(m_lines.size()) < kMaxLines) {
            m_lines.push_back(rest);
        } else {
            m_caretLine = std::min(m_caretLine, i);
            m_caretColumn = std::min(m_caretColumn, static_cast<int32_t>(s.size()));
            return;
        }
    }
}

void BbMsgGump::KeepCaretShown()
{
    const int32_t rows = std::max((m_textBottom - kTextTop) / m_lineHeight, 1);
    if (m_caretLine < m_firstShown)
        m_firstShown = m_caretLine;
    else if (m_caretLine >= m_firstShown + rows)
        m_firstShown = m_caretLine - rows + 1;
}

void BbMsgGump::OnKeyDown(int32_t key)
{
    if (!m_composing)
        return;
    if (m_lines.empty())
        m_lines.emplace_back();
    m_caretLine = std::clamp(m_caretLine, 0, static_cast<int32_t>(m_lines.size()) - 1);
    std::u16string& line = m_lines[static_cast<size_t>(m_caretLine)];
    m_caretColumn = std::clamp(m_caretColumn, 0, static_cast<int32_t>(line.size()));
    const int32_t last = static_cast<int32_t>(m_lines.size()) - 1;
    switch (key) {
    case 8:
        if (m_caretColumn > 0) {
            line.erase(static_cast<size_t>(m_caretColumn) - 1, 1);
            --m_caretColumn;
        } else if (m_caretLine > 0) {
            std::u16string& before = m_lines[static_cast<size_t>(m_caretLine) - 1];
            const int32_t join = static_cast<int32_t>(before.size());
            before += line;
            m_lines.erase(m_lines.begin() + m_caretLine);
            --m_caretLine;
            m_caretColumn = join;
            Rewrap(m_caretLine);
        }
        break;
    case 13:
        if (static_cast<int32_t>(m_lines.size()) >= kMaxLines - 1)
            break;
        m_lines.insert(m_lines.begin() + m_caretLine + 1, line.substr(static_cast<size_t>(m_caretColumn)));
        m_lines[static_cast<size_t>(m_caretLine)].resize(static_cast<size_t>(m_caretColumn));
        ++m_caretLine;
        m_caretColumn = 0;
        break;
    case 0xE021: m_caretLine = std::max(m_caretLine - std::max((m_textBottom - kTextTop) / m_lineHeight, 1), 0); break;
    case 0xE022: m_caretLine = std::min(m_caretLine + std::max((m_textBottom - kTextTop) / m_lineHeight, 1), last); break;
    case 0xE023: m_caretColumn = static_cast<int32_t>(line.size()); break;
    case 0xE024: m_caretColumn = 0; break;
    case 0xE025:
        if (m_caretColumn > 0)
            --m_caretColumn;
        else if (m_caretLine > 0)
            m_caretColumn = static_cast<int32_t>(m_lines[static_cast<size_t>(--m_caretLine)].size());
        break;
    case 0xE027:
        if (m_caretColumn < static_cast<int32_t>(line.size()))
            ++m_caretColumn;
        else if (m_caretLine < last) {
            ++m_caretLine;
            m_caretColumn = 0;
        }
        break;
    case 0xE026: m_caretLine = std::max(m_caretLine - 1, 0); break;
    case 0xE028: m_caretLine = std::min(m_caretLine + 1, last); break;
    default:
        if (key < 32 || key >= 0xE000)
            return;
        {
            const UnicodeFontScope font(1); // board text is in Unicode font 1
            if (key != ' ' && !HasUnicodeGlyph(static_cast<char16_t>(key)))
                return;
        }
        line.insert(static_cast<size_t>(m_caretColumn), 1, static_cast<char16_t>(key));
        ++m_caretColumn;
        Rewrap(m_caretLine);
        break;
    }
    m_caretLine = std::clamp(m_caretLine, 0, static_cast<int32_t>(m_lines.size()) - 1);
    m_caretColumn = std::clamp(m_caretColumn, 0, static_cast<int32_t>(m_lines[static_cast<size_t>(m_caretLine)].size()));
    KeepCaretShown();
    SetThumbPosition(m_thumb, m_firstShown, static_cast<int32_t>(m_lines.size()));
    LayoutBoardText(this);
}

void BoardNewMessage(Gump* board) { ComposeBoardMessage(GumpCast<BulletinBoardGump>(board), 0, u""); }
void BoardScrollUp(Gump* board)
{
    if (auto* b = GumpCast<BulletinBoardGump>(board))
        b->ScrollBy(-1);
}
void BoardScrollDown(Gump* board)
{
    if (auto* b = GumpCast<BulletinBoardGump>(board))
        b->ScrollBy(1);
}
void BoardPostMessage(Gump* message)
{
    if (auto* m = GumpCast<BbMsgGump>(message))
        m->Post();
}
void BoardReplyMessage(Gump* message)
{
    if (auto* m = GumpCast<BbMsgGump>(message))
        m->Reply();
}
void BoardTextScrollUp(Gump* message)
{
    if (auto* m = GumpCast<BbMsgGump>(message))
        m->ScrollBy(-1);
}
void BoardTextScrollDown(Gump* message)
{
    if (auto* m = GumpCast<BbMsgGump>(message))
        m->ScrollBy(1);
}

BbMsgGump* ComposeBoardMessage(BulletinBoardGump* board, uint32_t threadSerial, std::u16string_view subject)
{
    if (board == nullptr || board->m_owner == nullptr || !IsValidObject(board->m_owner) || !board->m_owner->IsItem())
        return nullptr;
    auto* msg = new BbMsgGump(static_cast<Item*>(board->m_owner), threadSerial, WidenBytes(GetCharacterName()),
                              subject, u"-/-", true);
    AttachGump(msg, nullptr);
    return msg;
}

// --- 0x71 -----------------------------------------------------------------------------------

namespace {

// A text as a u8 length and that many UTF-8 bytes, decoded within them into at most limit
// characters.
std::u16string CountedText(PacketReader& r, size_t limit)
{
    const uint8_t length = r.U8();
    const std::span<const uint8_t> bytes = r.Bytes(length);
    if (!r.ok())
        return {};
    std::string text;
    for (uint8_t b : bytes) {
        if (b == 0)
            break;
        text.push_back(static_cast<char>(b));
    }
    std::u16string out(limit + 1, u'\0');
    Utf8ToWide(out.data(), text.c_str(), out.size());
    out.resize(std::char_traits<char16_t>::length(out.c_str()));
    return out;
}

} // namespace

void HandleBulletinBoard(std::span<const uint8_t> packet)
{
    PacketReader r(packet);
    const uint8_t command = r.U8();
    const uint32_t boardSerial = r.U32();
    if (!r.ok())
        return;
    Item* boardItem = FindObjectBySerial(boardSerial);
    switch (command) {
    case 0: {
        const std::span<const uint8_t> name = r.Bytes(30);
        if (!r.ok() || boardItem == nullptr || !boardItem->IsContainer())
            return;
        if (BulletinBoardGump* open = FindBoardWindow(boardItem)) {
            open->BringToFront(0);
            ClampGumpToScreen(open);
            return;
        }
        std::string text;
        for (uint8_t b : name) {
            if (b == 0)
                break;
            text.push_back(static_cast<char>(b));
        }
        char16_t decoded[32] = {};
        Utf8ToWide(decoded, text.c_str(), std::size(decoded));
        auto* window = new BulletinBoardGump(static_cast<ContainerItem*>(boardItem), decoded);
        AttachGump(window, nullptr);
        break;
    }
    case 1: {
        const uint32_t messageSerial = r.U32(), parentSerial = r.U32();
        const std::u16string poster = CountedText(r, 29), subject = CountedText(r, 79), time = CountedText(r, 79);
        if (!r.ok() || boardItem == nullptr || !boardItem->IsContainer())
            return;
        BulletinBoardGump* window = FindBoardWindow(boardItem);
        Item* message = FindObjectBySerial(messageSerial);
        if (window == nullptr || message == nullptr)
            return;
        window->AddMessageLine(message, parentSerial != 0 ? FindObjectBySerial(parentSerial) : nullptr, poster, subject,
                               time);
        break;
    }
    case 2: {
        // Any message for the board ends its pending request, shown or not.
        BulletinBoardGump* window = boardItem != nullptr ? FindBoardWindow(boardItem) : nullptr;
        if (window != nullptr)
            window->MessageArrived();
        const uint32_t messageSerial = r.U32();
        const std::u16string poster = CountedText(r, 29), subject = CountedText(r, 79), time = CountedText(r, 79);
        r.U16();
        r.U16();
        const uint8_t equipment = r.U8();
        r.Skip(4u * equipment);
        const uint8_t lineCount = r.U8();
        Item* message = FindObjectBySerial(messageSerial);
        if (!r.ok() || message == nullptr)
            return;
        auto* msg = new BbMsgGump(message, window != nullptr ? window->m_threadSerial : 0, poster, subject, time, false);
        for (int32_t i = 0; i < lineCount; ++i) {
            const uint8_t length = r.U8();
            const std::span<const uint8_t> bytes = r.Bytes(length);
            if (!r.ok())
                break;
            if (i >= BbMsgGump::kMaxLines)
                continue;
            std::string text(bytes.begin(), bytes.end());
            text.resize(length > 0 ? length - 1u : 0u);
            const size_t nul = text.find('\0');
            if (nul != std::string::npos)
                text.resize(nul);
            char16_t decoded[BbMsgGump::kMaxLineLength + 1] = {};
            Utf8ToWide(decoded, text.c_str(), std::size(decoded));
            msg->AddBodyLine(decoded);
        }
        LayoutBoardText(msg);
        AttachGump(msg, nullptr);
        break;
    }
    default: break;
    }
}
