// The game-master chat window.
#include "services/GMChatGump.h"

#include "core/Memory.h"
#include "core/Options.h"
#include "core/TranslationServer.h"
#include "graphics/GumpArt.h"
#include "graphics/Spans.h"
#include "platform/Platform.h"
#include "services/ServiceSocket.h"
#include "ui/Controls.h"
#include "ui/Desktop.h"
#include "ui/GumpBlit.h"
#include "ui/GumpManager.h"
#include "ui/MouseInput.h"
#include "ui/ResizeGump.h"

#include <algorithm>
#include <string>

namespace {

constexpr int32_t kMinimisedArt = 2642, kBarArt = 2700, kSideArt = 2701, kTrackArt = 252, kTitleSideArt = 256;
// These ids come back as areaId in OnScrollInfo, which tells the log's reports from those of the
// title and the entry.
constexpr int32_t kTitleArea = 0, kLogArea = 1, kEntryArea = 2;

// The one live window. The constructor sets it and the destructor clears it; code that may run
// after a close must go through GetGMChatGump and accept null.
GMChatGump* g_chat = nullptr;

int32_t Colour(const char16_t* option) { return GetColorOption(option); }

void MinimiseChat(Gump* window)
{
    if (window != nullptr && IsValidObject(window) && window->m_minimised == 0)
        window->Minimize();
}

// The delete runs the destructor, which reports the end of the chat, so the window must not be
// used after this returns.
void CloseChat(Gump* window)
{
    if (window != nullptr && IsValidObject(window))
        delete window;
}

// Holds no pointer to the chat: an answer that comes after the window closed finds none in
// AddGMChatLine and is dropped. Type 5 gives it the system message colour.
void ShowTranslatedLine(void*, int32_t, const char16_t*, const char16_t* text)
{
    if (text != nullptr)
        AddGMChatLine(text, 5, -1, -1, nullptr);
}

// Digits and the minus sign are ASCII, so widening byte by byte is exact.
std::u16string Decimal(int32_t value)
{
    std::string text = std::to_string(value);
    return std::u16string(text.begin(), text.end());
}

} // namespace

GMChatGump* GetGMChatGump() { return g_chat; }

// The window registers itself first, then builds its parts, then lays them out and attaches
// itself, so a caller need not keep the pointer. The name is cut to 255 units.
GMChatGump::GMChatGump(int32_t x, int32_t y, int32_t width, int32_t height, int32_t number, std::u16string_view gmName)
    : chatNumber(number), name(gmName.substr(0, 255))
{
    g_chat = this;
    m_x = x;
    m_y = y;
    // Image 1: the minimised form.
    const int32_t iw = std::max(GumpArtWidth(kMinimisedArt), 1), ih = std::max(GumpArtHeight(kMinimisedArt), 1);
    m_minimisedWidth = iw;
    m_minimisedHeight = ih;
    m_width = std::max(width, 1);
    m_height = std::max(height, 1);
    // Rounds the row length up to a multiple of 8: a width of 637 gives 640, and 640 stays 640.
    m_stride = (m_width + 7) & ~7;
    // The full-size form is drawn by the children, so image 0 is only a single pixel.
    EnsureImageBlock(0, 1, 1);
    uint16_t* icon = EnsureImageBlock(1, iw, ih);
    DrawGumpClipped(SpanCopy, kMinimisedArt, ScreenRect{0, 0, iw, ih}, 0, 0, GumpBlockPixels(icon),
                    std::max(m_stride, iw), ih);

    topBar = new GMChatPanelControl(this);
    bottomBar = new GMChatPanelControl(this);
    titleBar = new GMChatPanelControl(this);
    entryBar = new GMChatPanelControl(this);
    leftBar = new GMChatPanelControl(this);
    rightBar = new GMChatPanelControl(this);
    titleSideBar = new GMChatPanelControl(this);
    minimiseButton = new ButtonGump(0, 0, ButtonGump::kClick, 0, MinimiseChat, 2710, 2711, 0);
    AttachGump(minimiseButton, this);
    closeButton = new ButtonGump(0, 0, ButtonGump::kClick, 0, CloseChat, 2708, 2709, 0);
    AttachGump(closeButton, this);
    logBar = new GMChatScrollBarControl(this);
    titleLine = new GMChatTextAreaControl(this, 0, 0, 1, kTitleArea, Colour(u"ChatColorConferenceMenuBackground"));
    log = new GMChatTextAreaControl(this, 1, 0, kLogLines, kLogArea, Colour(u"ChatColorTextBackground"));
    entry = new GMChatTextAreaControl(this, 1, 0, kEntryLines, kEntryArea, Colour(u"ChatColorInputBackground"));
    const int32_t system = Colour(u"ChatColorSystemMessage");
    AddTextLine(titleLine, u"VELMORA ONLINE GM CHAT", system, system, -1, -1, nullptr);
    AddTextLine(log, u"Welcome to Velmora Online GM chat!", system, system, -1, -1, nullptr);
    const int32_t input = Colour(u"ChatColorInput");
    AddTextLine(entry, u"", input, input, -1, -1, nullptr);
    resizeGrip = new ButtonGump(0, 0, ButtonGump::kClick, 0, ResizeGripFree, 2703, 2703, 0);
    AttachGump(resizeGrip, this);

    // Layout reads through every child pointer, so it must wait until all of them, the resize grip
    // included, have been created.
    Layout();
    AttachGump(this, nullptr);
    SendServiceCommandW(10, Decimal(chatNumber) + u" " + name);
}

// The closing command is sent here so that any path that deletes the window ends the chat, not
// just the close button.
GMChatGump::~GMChatGump()
{
    // The comparison keeps a window that is no longer the registered one from clearing another's
    // pointer.
    if (g_chat == this)
        g_chat = nullptr;
    SendServiceCommandW(11, Decimal(chatNumber) + u" " + name);
}

// Works from top to bottom: title row, bar, log, bar at g, entry. With h = 5, t = 20, H = 480 and
// entryHeight 120, the title spans 5 to 25, the log 30 to 360, the entry 365 to 475, and the
// bottom bar fills the last 5.
void GMChatGump::Layout()
{
    const int32_t W = m_width, H = m_height;
    const int32_t h = GumpArtHeight(kBarArt), v = GumpArtWidth(kSideArt), t = GumpArtHeight(kTrackArt), s = GumpArtWidth(kTrackArt);
    // The top of the bar above the entry. It never rises above 90, so a low window takes height
    // from the entry first: H = 200 gives 80, raised to 90.
    const int32_t g = std::max(H - entryHeight, 90);
    SetTiledGump(topBar, 0, kBarArt, 0, 0, W);
    SetTiledGump(bottomBar, 0, kBarArt, 0, H - h, W);
    SetTiledGump(titleBar, 0, kBarArt, v, h + t, W - 2 * v);
    SetTiledGump(entryBar, 0, kBarArt, v, g, W - 2 * v);
    SetTiledGump(leftBar, 1, kSideArt, 0, h, H - 2 * h);
    SetTiledGump(rightBar, 1, kSideArt, W - v, h, H - 2 * h);
    SetTiledGump(titleSideBar, 1, kTitleSideArt, v, h, t);
    // The buttons are packed from the right edge. The close button must be placed first because
    // the minimise button's position is taken from it.
    closeButton->m_x = W - closeButton->m_width - v;
    closeButton->m_y = h;
    minimiseButton->m_x = closeButton->m_x - minimiseButton->m_width;
    minimiseButton->m_y = h;
    resizeGrip->m_x = W - resizeGrip->m_width - v;
    resizeGrip->m_y = H - resizeGrip->m_height - h;
    // The width left after both buttons makes the title end exactly where the minimise button
    // begins.
    SetTextAreaRect(titleLine, v, h, W - 2 * v - closeButton->m_width - minimiseButton->m_width, t);
    // The scroll bar and the log share the same top and height; the log starts two pixels to the
    // right of the track.
    logBar->SetBounds(v, 2 * h + t, g - 2 * h - t);
    SetTextAreaRect(log, v + s + 2, 2 * h + t, W - 2 * v - s - 2, g - 2 * h - t);
    SetTextAreaRect(entry, v, g + h, W - 2 * v, H - 2 * h - g);
}

void GMChatGump::SetSize(int32_t width, int32_t height, int32_t)
{
    m_width = std::max(width, 1);
    m_height = std::max(height, 1);
    m_stride = (m_width + 7) & ~7;
    Layout();
}

void GMChatGump::Draw(const ScreenRect& clip)
{
    if (m_visible == 0)
        return;
    if (m_minimised != 0) {
        int32_t sx = 0, sy = 0;
        GumpToScreen(this, sx, sy);
        const uint16_t* icon = ImageBlock(1);
        BlitGumpPixels(GumpBlockPixels(icon), std::max(m_stride, GumpBlockWidth(icon)), GumpBlockWidth(icon),
                       GumpBlockHeight(icon), sx, sy, clip, GumpBlit::SkipZero);
        return;
    }
    // Children are drawn from last to first, so the first child ends up on top. HitTest walks the
    // other way to ask the topmost one first.
    for (Gump* child = m_lastChild; child != nullptr && IsValidObject(child); child = child->m_prev)
        child->Draw(clip);
}

bool GMChatGump::HitTest(int32_t x, int32_t y)
{
    // A minimised window is hit only on the icon's non-zero pixels, the same ones that Draw's
    // SkipZero blit shows.
    if (m_minimised != 0) {
        const uint16_t* icon = ImageBlock(1);
        const int32_t w = GumpBlockWidth(icon), h = GumpBlockHeight(icon);
        if (x < 0 || y < 0 || x >= w || y >= h)
            return false;
        return GumpBlockPixels(icon)[static_cast<size_t>(y) * std::max(m_stride, w) + x] != 0;
    }
    // Each child gets the point relative to its own corner. A point that no child claims is not
    // part of the window.
    for (Gump* child = m_firstChild; child != nullptr && IsValidObject(child); child = child->m_next)
        if (child->HitTest(x - child->m_x, y - child->m_y))
            return true;
    return false;
}

// How the press ended picks the action: a double click restores a minimised window, a drag does
// nothing more, and another release on the full window may move the focus and ask for a
// translation.
void GMChatGump::OnLeftButtonUp(int32_t x, int32_t y)
{
    const PressEnd end = press.Release();
    if (end == PressEnd::DoubleClick && m_minimised != 0) {
        Restore();
        uint16_t* icon = ImageBlock(1);
        const int32_t w = GumpBlockWidth(icon), h = GumpBlockHeight(icon);
        DrawGumpClipped(SpanCopy, kMinimisedArt, ScreenRect{0, 0, w, h}, 0, 0, GumpBlockPixels(icon),
                        std::max(m_stride, w), h);
    } else if (end != PressEnd::Drag && m_minimised == 0) {
        // The far edges are excluded, so a point at m_x + m_width is already outside the title.
        const bool overTitle = x >= titleLine->m_x && y >= titleLine->m_y && x < titleLine->m_x + titleLine->m_width &&
                               y < titleLine->m_y + titleLine->m_height;
        if (overTitle) {
            // OnButton is empty in this class, so a click on the title just leaves the focus where
            // it was.
            OnButton(0);
        } else {
            ReleaseFocus();
            // The window itself takes the focus, not the entry; OnKeyDown then passes the keys on
            // to the entry.
            SetFocusGump(this);
            entry->CaretToEnd();
            entry->Redraw();
        }
        // A line of another language under the pointer goes to the translator; its answer joins
        // the log.
        if (TextLine* line = log->LineAt(x - log->m_x, y - log->m_y);
            line != nullptr && TranslationServer::IsEnabled() && TranslationServer::SetSourceLanguage(line->language))
            TranslationServer::RequestTranslation(nullptr, line->text.c_str(), ShowTranslatedLine, nullptr, 0);
    }
    // Runs for every outcome, drags included; otherwise the mouse would stay tied to this window
    // after the release.
    SetCaptureGump(nullptr);
}

void GMChatGump::OnKeyDown(int32_t key)
{
    if (entry != nullptr)
        entry->OnKeyDown(key);
}

void GMChatGump::OnChildNotify(const char16_t* code, Gump*)
{
    if (code == nullptr)
        return;
    // The text joins whatever is already typed and is marked as coming from the server rather than
    // the keyboard. The caret then moves behind it so that typing continues there.
    entry->AppendEditText(code, EditTextOrigin::Server);
    SetFocusGump(this);
    entry->CaretToEnd();
    entry->Redraw();
}

// Sends number, name and text, such as "7 Ann hello", with a null text sent as empty. Nothing is
// added to the log here.
bool GMChatGump::OnTextSubmitted(const char16_t* text, Gump*)
{
    SendServiceCommandW(12, Decimal(chatNumber) + u" " + name + u" " + std::u16string(text != nullptr ? text : u""));
    return true;
}

void GMChatGump::OnFocusLost()
{
    if (entry != nullptr)
        entry->OnFocusLost();
}

// The log drives its bar here, and the bar drives the log through OnScrollTo and OnScrollStep. The
// title and the entry have no bar, so their reports are ignored.
void GMChatGump::OnScrollInfo(int32_t position, int32_t total, int32_t areaId)
{
    if (areaId == kLogArea)
        SetScrollRange(logBar, position, total);
}

void GMChatGump::OnScrollTo(int32_t position, int32_t range, Gump*) { ScrollTextByRatio(log, position, range); }

void GMChatGump::OnScrollStep(int32_t down, Gump*) { ScrollTextByLine(log, down); }

void AddGMChatLine(std::u16string_view text, int32_t type, int32_t first, int32_t second, const char* language)
{
    GMChatGump* chat = GetGMChatGump();
    if (chat == nullptr)
        return;
    // These two stay in force for types outside 1 to 5, such as the 0 that AddChatRecord passes.
    const char16_t* textOption = u"ChatColorText";
    const char16_t* nameOption = u"ChatColorName";
    switch (type) {
    case 1: case 3: textOption = u"ChatColorOpsText"; nameOption = u"ChatColorOpsName"; break;
    case 2: textOption = u"ChatColorMutedText"; nameOption = u"ChatColorMutedName"; break;
    case 4: textOption = u"ChatColorSelfText"; nameOption = u"ChatColorSelfName"; break;
    case 5: textOption = nameOption = u"ChatColorSystemMessage"; break;
    default: break;
    }
    // A view need not end in a zero, so the text is copied to get a terminated string for
    // AddTextLine.
    const std::u16string line(text);
    AddTextLine(chat->log, line.c_str(), Colour(textOption), Colour(nameOption), first, second, language);
}

// --- The GM chat's record and its opener

namespace {

bool ServiceSocketUsable() { return GetServiceSocket() != nullptr && IsServiceSocketOpen(); }

// "/m": the chat number and the sender's name come before the text; the log shows
// "name: text" (the whole argument when the two words are missing).
void AddChatRecord(std::u16string_view argument)
{
    if (GetGMChatGump() == nullptr)
        return;
    size_t first = argument.find(u' ');
    // The second search runs only if a first space exists. "7 Ann hello there" has spaces at 1 and
    // 5 and becomes "Ann: hello there"; "7 Ann" has no second space and is shown whole.
    size_t second = first == std::u16string_view::npos ? first : argument.find(u' ', first + 1);
    std::u16string line;
    if (second == std::u16string_view::npos) {
        line = std::u16string(argument);
    } else {
        line = std::u16string(argument.substr(first + 1, second - first - 1));
        line += u": ";
        line += argument.substr(second + 1);
    }
    AddGMChatLine(line, 0, -1, -1, nullptr);
}

} // namespace

// An open chat is only brought to the front, so a second window is never made. Without an open
// service socket nothing happens.
void OpenGMChatGump()
{
    if (GMChatGump* open = GetGMChatGump()) {
        open->BringToFront(0);
        return;
    }
    if (!ServiceSocketUsable())
        return;
    const RememberedLayout l = RememberedLayoutOr(RememberedWindow::GMChat, 0, 0, 640, 480);
    const GMChatInvitation& invitation = GetGMChatInvitation();
    auto* chat = new GMChatGump(l.x, l.y, l.width, l.height, invitation.number, invitation.name);
    // The window is built at its full size first and only then minimised, so a later restore has a
    // size to return to.
    MinimiseRestoredGump(chat, l.minimised != 0);
    SendServiceCommandW(10, Decimal(invitation.number) + u" " + invitation.name);
}

void RegisterGMChatRecords() { SetServiceRecordHandler(u'm', AddChatRecord); }
