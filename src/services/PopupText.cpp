// Popup help: the object text the server sends for a hovered object (0xB7), shown in a small
// framed, scrollable window at the cursor; and the popup-help state the options drive.
#include "services/PopupText.h"

#include "core/Language.h"
#include "core/Memory.h"
#include "core/Options.h"
#include "graphics/GumpArt.h"
#include "net/Dispatcher.h"
#include "net/Packet.h"
#include "net/PacketIds.h"
#include "services/Help.h"
#include "ui/Cursor.h"
#include "ui/Desktop.h"
#include "ui/GumpManager.h"
#include "world/WorldLists.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

namespace {

constexpr int32_t kEdgeTop = 2700, kEdgeSide = 2701, kScrollBarArt = 252;

struct PopupHelpState {
    bool configured = false; // the configuration gave PopupHelpEnabled
    bool languageTested = false;
    int32_t colour = 0x7FFF;
    int32_t font = 1;
    bool sticky = false;
    bool persistent = true;
    int32_t delay = 1000;
};
PopupHelpState& State()
{
    static PopupHelpState state;
    return state;
}

int32_t ArtSize(int32_t art, bool height)
{
    int32_t w = 0, h = 0;
    GetGumpSize(art, &w, &h);
    return height ? h : w;
}

// The text area's updates run with the popup mark set, so it uses the popup-help font.
struct PopupUpdating {
    bool was = IsWidgetPopupTextActive();
    PopupUpdating() { SetWidgetPopupTextActive(true); }
    ~PopupUpdating() { SetWidgetPopupTextActive(was); }
};

} // namespace

PopupTextWindow::PopupTextWindow(int32_t x, int32_t y, int32_t width, int32_t height, std::u16string_view text)
{
    PopupUpdating updating;
    m_x = x;
    m_y = y;
    m_width = m_stride = std::max(width, 1);
    m_height = std::max(height, 1);
    EnsureImageBlock(0, 1, 1);
    // A dark ground under the light popup-help colour.
    area = new TextAreaControl(this, 1, 0, 64, 0, 0x0C63);
    scrollBar = new ScrollBarControl(this);
    top = new PanelControl(this);
    bottom = new PanelControl(this);
    left = new PanelControl(this);
    right = new PanelControl(this);
    std::u16string line(text);
    AddTextLine(area, line.c_str(), State().colour, State().colour, -1, -1, nullptr);
    int32_t h0 = ArtSize(kEdgeTop, true), w1 = ArtSize(kEdgeSide, false), ws = ArtSize(kScrollBarArt, false);
    SetTiledGump(top, 0, kEdgeTop, 0, 0, m_width);
    SetTiledGump(bottom, 0, kEdgeTop, 0, m_height - h0, m_width);
    SetTiledGump(left, 1, kEdgeSide, 0, h0, m_height - 2 * h0);
    SetTiledGump(right, 1, kEdgeSide, m_width - w1, h0, m_height - 2 * h0);
    ResizeScrollBar(scrollBar, w1, h0, m_height - 2 * h0);
    SetTextAreaRectAtTop(area, w1 + ws, h0, m_width - 2 * w1 - ws, m_height - 2 * h0);
    AttachGump(this, nullptr);
    if (State().sticky) {
        int32_t px = -1, py = -1;
        GetPopupTextPosition(px, py);
        if (px != -1) {
            m_x = px;
            m_y = py;
        }
    }
}

PopupTextWindow::~PopupTextWindow()
{
    if (PopupTextGump == this)
        PopupTextGump = nullptr;
}

void PopupTextWindow::Draw(const ScreenRect& clip)
{
    // No picture of its own: the edges, the bar and the text are the children's.
    if (m_visible == 0)
        return;
    for (Gump* child = m_lastChild; child != nullptr && IsValidObject(child); child = child->m_prev)
        child->Draw(clip);
}

bool PopupTextWindow::HitTest(int32_t x, int32_t y)
{
    for (Gump* child = m_firstChild; child != nullptr && IsValidObject(child); child = child->m_next)
        if (child->HitTest(x - child->m_x, y - child->m_y))
            return true;
    return false;
}

bool PopupTextWindow::PassesPressesAt(int32_t x, int32_t y)
{
    // Opened centred on the pointer, the text covers the object the pointer rested on; a sticky
    // popup stands where the player put it, and a press there is meant for it. The frame and the
    // scroll bar stay the popup's either way, to drag and scroll it.
    return !State().sticky && area != nullptr && IsValidObject(area) && area->HitTest(x - area->m_x, y - area->m_y);
}

void PopupTextWindow::OnLeftButtonDown(int32_t x, int32_t y)
{
    dragging = 1;
    pressX = x;
    pressY = y;
}

void PopupTextWindow::OnLeftButtonUp(int32_t, int32_t) { dragging = 0; }

void PopupTextWindow::OnMouseDrag(int32_t x, int32_t y)
{
    if (dragging)
        MoveGumpBy(this, x - pressX, y - pressY, 1, nullptr, 0);
    SetPopupTextPosition(m_x, m_y);
}

void PopupTextWindow::OnScrollInfo(int32_t position, int32_t total, int32_t)
{
    SetScrollRange(scrollBar, position, total);
}

void PopupTextWindow::OnScrollTo(int32_t position, int32_t range, Gump*)
{
    PopupUpdating updating;
    ScrollTextByRatio(area, position, range);
}

void PopupTextWindow::OnScrollStep(int32_t down, Gump*)
{
    PopupUpdating updating;
    ScrollTextByLine(area, down);
}

void CheckEnglishClient()
{
    PopupHelpState& state = State();
    if (state.languageTested)
        return;
    state.languageTested = true;
    InitLanguage();
    const char* name = GetCurrentLanguageName();
    bool english = name != nullptr && strcasecmp(name, "english") == 0;
    if (!state.configured)
        SetBoolOption(u"PopupHelpEnabled", !english);
}

void ResetPopupHelpForTesting()
{
    if (PopupTextGump != nullptr && IsValidObject(PopupTextGump))
        delete PopupTextGump;
    PopupTextGump = nullptr;
    State() = PopupHelpState{};
}

void ShowObjectText(uint32_t serial, std::u16string_view text)
{
    if (FindObjectBySerial(serial) == nullptr)
        return;
    CheckEnglishClient();
    if (!GetBoolOption(u"PopupHelpEnabled"))
        return;
    if (PopupTextGump != nullptr && IsValidObject(PopupTextGump) && State().persistent)
        return;
    int32_t x = 0, y = 0;
    GetCursorPoint(x, y);
    // The text was asked for the world under the pointer; a window opened there since (the menu
    // or the amount box a click brought) must not be covered by it.
    if (WindowStandsAt(x, y, PopupTextGump))
        return;
    if (PopupTextGump != nullptr && IsValidObject(PopupTextGump))
        delete PopupTextGump;
    PopupTextGump = nullptr;
    auto* popup = new PopupTextWindow(x, y, 160, 100, text);
    PopupTextGump = popup;
    if (!State().sticky) {
        popup->m_x -= 80;
        popup->m_y -= 50;
    }
}

void HandleObjectText(std::span<const uint8_t> packet)
{
    if (packet.size() < 7)
        return;
    PacketReader reader(packet);
    uint32_t serial = reader.U32();
    std::u16string text = reader.Utf16UpToNul();
    if (!reader.ok())
        return;
    ShowObjectText(serial, text);
}

void RegisterPopupTextHandler() { SetPacketHandler(PacketId::ObjectText, HandleObjectText); }

// --- The popup-help state the options drive (services/Help.h).

void SetPopupHelpShown(bool shown)
{
    if (!shown && PopupTextGump != nullptr && IsValidObject(PopupTextGump)) {
        delete PopupTextGump;
        PopupTextGump = nullptr;
    }
}
void SetPopupHelpFirstUse(bool firstUse) { State().configured = firstUse; }
void SetPopupHelpSticky(bool sticky) { State().sticky = sticky; }
void SetPopupHelpPersistent(bool persistent) { State().persistent = persistent; }
void SetPopupHelpDelay(int32_t delay) { State().delay = std::max(delay, 100); }
void SetPopupHelpFont(int32_t font) { State().font = std::clamp(font, 0, 2); }
void SetPopupHelpColor(int32_t colour) { State().colour = colour; }
