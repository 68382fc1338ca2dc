// The web page window and its history.
#include "services/WebPageWindow.h"

#include "core/Config.h"
#include "core/Memory.h"
#include "core/ProgramState.h"
#include "html/Html.h"
#include "ui/Controls.h"
#include "services/ServiceSocket.h"
#include "ui/Desktop.h"
#include "ui/GumpManager.h"

#include <algorithm>

namespace {

// Set by the constructor and cleared by the destructor, so a null here means no page can be shown.
WebPageWindow* g_window = nullptr;
// Set when the desktop restores the window during a connect; cleared when the connect completes or
// the socket is recreated.
bool g_openWhenConnected = false;

// Goes through the same parser as a server page, so its TITLE also gives the window its first
// title.
constexpr const char16_t* kLoadingPage = u"<TITLE>LOADING</TITLE><BODY>Loading page, please wait...</BODY>";

// Must run after the body's text is set, since it reads the parsed document. Titles are cut to 256
// units, and a body without a document gives an empty title.
void TakeTitleFromDocument(WebPageWindow& window)
{
    if (window.bodyField != nullptr && window.bodyField->document)
        window.SetTitle(std::u16string_view(window.bodyField->document->title).substr(0, 256));
    else
        window.SetTitle(u"");
}

} // namespace

WebPageWindow* GetWebPageWindow() { return g_window; }

// Created on first use and kept outside the window, so closing the window does not lose the
// history.
WebHistory& GetWebHistory()
{
    static WebHistory history;
    return history;
}

std::u16string WebStartPageAddress()
{
    const std::string& host = GetConfigSettings().serviceStartPageHost;
    std::u16string address = u"http://";
    // The step through unsigned char stops sign extension: byte 0xE9 becomes 0x00E9, not 0xFFE9.
    for (char c : host)
        address.push_back(static_cast<char16_t>(static_cast<unsigned char>(c)));
    address += u"/default.htm";
    return address;
}

WebPageWindow::WebPageWindow(int32_t x, int32_t y, int32_t width, int32_t height) : MessengerWindow(0)
{
    g_window = this;
    m_x = x;
    m_y = y;
    titleCentred = 1;
    // Pages come from the server: shown read-only, links followed.
    bodyField = new HtmlGump(this, 0, kHtmlReadOnly, 0, true);
    bodyField->placeholder = 0;
    SetHtmlText(bodyField, kLoadingPage, 1);
    TakeTitleFromDocument(*this);
    WebHistory& history = GetWebHistory();
    // Seeds the start page only into an empty history, so a reopened window keeps the addresses
    // already stored.
    if (history.count == 0) {
        history.slots[0] = WebStartPageAddress();
        history.index = 0;
        history.count = 1;
    }
    AddFramePart(kPartClose, 0);
    AddFramePart(kPartGrip, 0);
    AddFramePart(kPartBack, 5);
    SetSize(width, height, 0);
    AttachGump(this, nullptr);
}

WebPageWindow::~WebPageWindow()
{
    // The pointer is cleared only if it still names this window, so a newer window stays
    // reachable.
    if (g_window == this)
        g_window = nullptr;
    if (IsInWorld())
        SendServiceCommand(0, "leaving");
}

void WebPageWindow::OnButton(int32_t id)
{
    if (id != kPartBack)
        return;
    WebHistory& history = GetWebHistory();
    // The index counts addresses rather than slots, so the remainder finds the slot: index 500
    // reads slot 0. A negative index sends nothing.
    if (history.index >= 0)
        SendServiceCommandW(1, history.slots[static_cast<size_t>(history.index % WebHistory::kSlots)]);
    if (history.count == history.index + 1)
        --history.index;
    else
        ++history.index;
}

// Enables every part first, then disables back alone when the index is negative. Parts a window
// did not add are null.
void WebPageWindow::RefreshButtons()
{
    for (ButtonGump* part : parts)
        if (part != nullptr)
            part->disabled = 0;
    if (parts[kPartBack] != nullptr)
        parts[kPartBack]->disabled = GetWebHistory().index < 0 ? 1 : 0;
}

// The order matters: the text builds the document, the document gives the title, and the layout
// comes last.
void SetWebPageHtml(std::u16string_view html)
{
    WebPageWindow* window = GetWebPageWindow();
    if (window == nullptr || window->bodyField == nullptr)
        return;
    SetHtmlText(window->bodyField, html, 1);
    TakeTitleFromDocument(*window);
    ResizeMessengerWindow(window, 0, 0);
}

// The index is taken before the count grows, so it names the address before the new one: from
// count 1, the link goes to slot 1, the index becomes 0 and the count 2. Once 500 are stored, the
// next overwrites slot 0.
void FollowInGameLink(std::u16string_view address)
{
    SendServiceCommandW(1, address);
    WebHistory& history = GetWebHistory();
    const size_t slot = static_cast<size_t>(history.count % WebHistory::kSlots);
    history.slots[slot] = std::u16string(address);
    history.index = history.count - 1;
    ++history.count;
}

void FreeWebHistory()
{
    WebHistory& history = GetWebHistory();
    // Swapping with a temporary gives the memory back, which clearing a string need not do. The
    // 500 slots themselves remain, so indexing stays valid.
    for (std::u16string& slot : history.slots)
        std::u16string().swap(slot);
    history.count = 0;
    history.index = -1;
}

void SetWebPageOpenPending(bool pending) { g_openWhenConnected = pending; }

void OnServiceChannelConnected()
{
    if (!g_openWhenConnected)
        return;
    // Cleared before opening, so one request opens the window once.
    g_openWhenConnected = false;
    OpenWebPageWindow();
}

// Reuses the open window or builds one from the remembered layout, then asks for the start page
// either way. The request follows the window's creation because replies are dropped while there is
// none.
void OpenWebPageWindow()
{
    if (WebPageWindow* open = GetWebPageWindow()) {
        open->BringToFront(0);
    } else {
        const RememberedLayout l = RememberedLayoutOr(RememberedWindow::WebPage, 0, 0, 640, 480);
        auto* window = new WebPageWindow(l.x, l.y, l.width, l.height);
        MinimiseRestoredGump(window, l.minimised != 0);
    }
    SendServiceCommandW(1, WebStartPageAddress());
}

namespace {

void ShowPage(std::u16string_view argument)
{
    if (GetWebPageWindow() != nullptr)
        SetWebPageHtml(argument);
}

// The server's argument is ignored; the message replaces the page and its title is taken anew.
void ShowPageFailed(std::u16string_view)
{
    if (GetWebPageWindow() != nullptr)
        SetWebPageHtml(u"Cannot load the requested page.");
}

class WebPageChannelObserver final : public ServiceChannelObserver {
public:
    void OnServiceChannelConnected() override { ::OnServiceChannelConnected(); }
    // A pending open belonged to the old socket, so it is dropped with it.
    void OnServiceSocketRecreated() override { SetWebPageOpenPending(false); }
};

} // namespace

void RegisterWebPageRecords()
{
    SetServiceRecordHandler(u'h', ShowPage);
    SetServiceRecordHandler(u'f', ShowPageFailed);
    // Static because the channel is given its address, which must stay valid after this returns.
    static WebPageChannelObserver observer;
    AddServiceChannelObserver(&observer);
}
