// The service windows as ui reaches them: their desktop records (the chat window, the
// game-master chat, the web page and the message list keep their layouts in the desktop) and
// their macro windows, registered once at start-up with the windows' record handlers; and the
// messenger's prompt other windows ask in. Every window registers from here and none calls here.
#include "services/ServiceSocket.h"

#include "core/LocalizedText.h"
#include "core/Memory.h"
#include "core/WString.h"
#include "html/Html.h"
#include "net/Dispatcher.h"
#include "net/PacketIds.h"
#include "services/Browser.h"
#include "services/Chat.h"
#include "services/GMChatGump.h"
#include "services/GmQueue.h"
#include "services/Help.h"
#include "services/Messenger.h"
#include "services/PopupText.h"
#include "services/WebPageWindow.h"
#include "ui/Desktop.h"
#include "ui/Gump.h"
#include "ui/GumpManager.h"
#include "ui/GumpRegistry.h"

namespace {

// Both checks are needed: the pointer test comes first so the open test runs only when a socket
// exists.
bool ServiceSocketUsable() { return GetServiceSocket() != nullptr && IsServiceSocketOpen(); }

// --- Desktop records. The chat window's record is written by the desktop after the windows'.

void SaveChat(Gump* g, DesktopWriter&) { RememberGumpLayout(RememberedWindow::Chat, g); }

// The layout must be read before its open flag can be tested. The existing-window check keeps a
// restore from asking for a second chat.
void RestoreChat(uint8_t, DesktopReader& r)
{
    ReadRememberedLayout(r, RememberedWindow::Chat);
    if (GetRememberedLayout(RememberedWindow::Chat).open && FindTopGumpOfKind(GumpKind::ChatWindow) == nullptr)
        SendChatOpen();
}

void SaveGMChat(Gump* g, DesktopWriter& w)
{
    RememberGumpLayout(RememberedWindow::GMChat, g);
    WriteRememberedLayout(w, kTagGMChat, RememberedWindow::GMChat);
}

// Only the layout is taken back; the window itself is not opened here, even if it was open when
// saved.
void RestoreGMChat(uint8_t, DesktopReader& r) { ReadRememberedLayout(r, RememberedWindow::GMChat); }

void SaveWebPage(Gump* g, DesktopWriter& w)
{
    RememberGumpLayout(RememberedWindow::WebPage, g);
    WriteRememberedLayout(w, kTagWebPage, RememberedWindow::WebPage);
}

// There are three outcomes for a page that was open: with an open socket it opens now, with a
// connecting one it waits, and otherwise nothing opens and only the layout is kept.
void RestoreWebPage(uint8_t, DesktopReader& r)
{
    ReadRememberedLayout(r, RememberedWindow::WebPage);
    if (!GetRememberedLayout(RememberedWindow::WebPage).open || GetWebPageWindow() != nullptr)
        return;
    if (ServiceSocketUsable())
        OpenWebPageWindow();
    else if (GetServiceSocket() != nullptr && GetServiceSocket()->IsConnecting())
        SetWebPageOpenPending(true); // opens when the connect completes
}

void SaveMessageList(Gump* g, DesktopWriter& w)
{
    RememberGumpLayout(RememberedWindow::MessageList, g);
    WriteRememberedLayout(w, kTagMessageList, RememberedWindow::MessageList);
}

// Unlike the web page, the list is not held for a connect in progress: without an open socket it
// simply stays closed.
void RestoreMessageList(uint8_t, DesktopReader& r)
{
    ReadRememberedLayout(r, RememberedWindow::MessageList);
    if (GetRememberedLayout(RememberedWindow::MessageList).open &&
        FindTopGumpOfKind(GumpKind::MessengerList) == nullptr && ServiceSocketUsable())
        OpenMessageListWindow();
}

// --- Macro windows.

void OpenChatMacro(int32_t)
{
    // An existing window is raised, and the open request is still sent in both cases.
    if (Gump* chat = FindTopGumpOfKind(GumpKind::ChatWindow))
        chat->BringToFront(0);
    SendChatOpen();
}
Gump* FindChatMacro(int32_t) { return FindTopGumpOfKind(GumpKind::ChatWindow); }

void OpenMailMacro(int32_t) { OpenMessengerWindow(); }
Gump* FindMailMacro(int32_t)
{
    // The walk stops at the first gump that fails the validity check, because its next pointer
    // could not be followed.
    for (Gump* g = GetTopGumpHead(); g != nullptr && IsValidObject(g); g = g->m_next)
        if (g->IsKind(GumpKind::MessengerList))
            return g;
    return nullptr;
}
// Uses the same call as opening, so raising the messenger may also create it.
Gump* BringUpMailMacro(int32_t) { return OpenMessengerWindow(); }

} // namespace

// Builds a messenger prompt from a localized text number. The callbacks are stored after
// construction, so the constructor cannot use them. The returned pointer is the new prompt.
Gump* OpenMessengerPrompt(Gump* owner, int32_t x, int32_t y, int32_t width, int32_t height, int32_t kind,
                          int32_t textNumber, PromptCallback yes, PromptCallback no)
{
    WString text;
    GetLocalizedString(text, textNumber, true);
    const char16_t* units = text.GetText();
    // GetText may give null, so an empty text stands in for it.
    auto* prompt = new MessengerPromptWindow(owner, x, y, width, height, 0, units != nullptr ? units : u"", kind);
    prompt->yes = yes;
    prompt->no = no;
    return prompt;
}

namespace {

// Adapter through which HTML views reach the services. The leading :: in the overrides picks the
// free function; without it each would call itself without end.
class ServiceLinks final : public HtmlLinkServices {
public:
    void OpenHelpTopic(int32_t topic, bool force) override { ::OpenHelpTopic(topic, force); }
    void PassContextHelpLink(std::u16string_view target) override { ::PassContextHelpLink(target); }
    void FollowInGameLink(std::u16string_view target) override { ::FollowInGameLink(target); }
    void OpenExternalLink(const std::string& address) override
    {
        // Full screen is left before the address is tested, so it happens for an empty address
        // too.
        LeaveFullScreen();
        if (!address.empty())
            OpenUrl(address.c_str());
    }
    void OpenCallMenu(HtmlGump* view) override { GmCallMenu(view); }
};

} // namespace

void RegisterServiceLinks()
{
    // Static because its address is handed over and must outlive this call.
    static ServiceLinks links;
    SetHtmlLinkServices(&links);
}

// Connects the record letters of the messenger, web page and game-master chat; chat is not among
// them and has its handlers set with the packet handlers.
void RegisterServiceRecordHandlers()
{
    RegisterMessengerRecords();
    RegisterWebPageRecords();
    RegisterGMChatRecords();
}

// Each desktop tag pairs a window kind with its save and restore functions, so a tag must keep the
// same pair for stored layouts to read back.
void RegisterServiceWindows()
{
    RegisterServiceLinks();
    RegisterServiceRecordHandlers();
    RegisterDesktopTag(kTagChat, {GumpKind::ChatWindow, 32, SaveChat, RestoreChat});
    RegisterDesktopTag(kTagGMChat, {GumpKind::GMChat, 24, SaveGMChat, RestoreGMChat});
    RegisterDesktopTag(kTagWebPage, {GumpKind::WebPage, 24, SaveWebPage, RestoreWebPage});
    RegisterDesktopTag(kTagMessageList, {GumpKind::MessengerList, 24, SaveMessageList, RestoreMessageList});

    // The chat entry leaves the third function null, while mail supplies one that returns the
    // window.
    RegisterMacroWindow(6, {OpenChatMacro, FindChatMacro, nullptr});
    RegisterMacroWindow(9, {OpenMailMacro, FindMailMacro, BringUpMailMacro});
}

// Separate from RegisterServiceWindows: this sets packet handlers, that one sets records, desktop
// tags and macros.
void RegisterServicePacketHandlers()
{
    SetPacketHandler(PacketId::WebPage, HandleWebPage);
    RegisterPopupTextHandler();
    RegisterGmQueueHandlers();
    RegisterHelpHandlers();
    RegisterMessengerPackets();
    RegisterChatHandlers();
}
