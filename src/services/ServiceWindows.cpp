// The service windows as ui reaches them: their desktop records (the chat window, the
// game-master chat, the web page and the message list keep their layouts in the desktop) and
// their macro windows, registered once at start-up.
#include "services/ServiceSocket.h"

#include "core/Memory.h"
#include "ui/Desktop.h"
#include "ui/Gump.h"
#include "ui/GumpManager.h"
#include "ui/GumpRegistry.h"

namespace {

bool ServiceSocketUsable() { return GetServiceSocket() != nullptr && IsServiceSocketOpen(); }

// A service window at its remembered rectangle and state, or at its default rectangle.
void CreateAtRememberedLayout(ServiceWindow kind, RememberedWindow window, int32_t x, int32_t y, int32_t width,
                              int32_t height)
{
    const RememberedLayout& l = GetRememberedLayout(window);
    bool remembered = l.x != -1;
    CreateServiceWindow(kind, remembered ? l.x : x, remembered ? l.y : y, remembered ? l.width : width,
                        remembered ? l.height : height, remembered && l.minimised);
}

// --- Desktop records. The chat window's record is written by the desktop after the windows'.

void SaveChat(Gump* g, DesktopWriter&) { RememberGumpLayout(RememberedWindow::Chat, g); }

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

void RestoreGMChat(uint8_t, DesktopReader& r) { ReadRememberedLayout(r, RememberedWindow::GMChat); }

void SaveWebPage(Gump* g, DesktopWriter& w)
{
    RememberGumpLayout(RememberedWindow::WebPage, g);
    WriteRememberedLayout(w, kTagWebPage, RememberedWindow::WebPage);
}

void RestoreWebPage(uint8_t, DesktopReader& r)
{
    ReadRememberedLayout(r, RememberedWindow::WebPage);
    if (GetRememberedLayout(RememberedWindow::WebPage).open &&
        FindTopGumpOfKind(GumpKind::MessengerWindow) == nullptr && ServiceSocketUsable())
        OpenWebPageWindow();
}

void SaveMessageList(Gump* g, DesktopWriter& w)
{
    RememberGumpLayout(RememberedWindow::MessageList, g);
    WriteRememberedLayout(w, kTagMessageList, RememberedWindow::MessageList);
}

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
    if (Gump* chat = FindTopGumpOfKind(GumpKind::ChatWindow))
        chat->BringToFront(0);
    SendChatOpen();
}
Gump* FindChatMacro(int32_t) { return FindTopGumpOfKind(GumpKind::ChatWindow); }

void OpenMailMacro(int32_t) { OpenMessengerWindow(); }
Gump* FindMailMacro(int32_t)
{
    for (Gump* g = GetTopGumpHead(); g != nullptr && IsValidObject(g); g = g->m_next)
        if (g->IsKind(GumpKind::MessengerList) || g->IsKind(GumpKind::MessengerWindow))
            return g;
    return nullptr;
}
Gump* BringUpMailMacro(int32_t) { return OpenMessengerWindow(); }

} // namespace

void OpenGMChatGump()
{
    if (Gump* open = FindTopGumpOfKind(GumpKind::GMChat)) {
        open->BringToFront(0);
        return;
    }
    if (!ServiceSocketUsable())
        return;
    CreateAtRememberedLayout(ServiceWindow::GMChat, RememberedWindow::GMChat, 0, 0, 640, 480);
}

void OpenWebPageWindow()
{
    if (Gump* open = FindTopGumpOfKind(GumpKind::MessengerWindow)) {
        open->BringToFront(0);
        return;
    }
    CreateAtRememberedLayout(ServiceWindow::WebPage, RememberedWindow::WebPage, 0, 0, 640, 480);
    SendServiceCommand(1, u"");
}

void OpenMessageListWindow()
{
    SendServiceCommand(9, u"");
    if (Gump* open = FindTopGumpOfKind(GumpKind::MessengerList)) {
        if (open->m_minimised != 0)
            open->Restore();
        open->BringToFront(0);
        return;
    }
    CreateAtRememberedLayout(ServiceWindow::MessageList, RememberedWindow::MessageList, 120, 90, 400, 400);
}

void RegisterServiceWindows()
{
    RegisterDesktopTag(kTagChat, {GumpKind::ChatWindow, 32, SaveChat, RestoreChat});
    RegisterDesktopTag(kTagGMChat, {GumpKind::GMChat, 24, SaveGMChat, RestoreGMChat});
    RegisterDesktopTag(kTagWebPage, {GumpKind::MessengerWindow, 24, SaveWebPage, RestoreWebPage});
    RegisterDesktopTag(kTagMessageList, {GumpKind::MessengerList, 24, SaveMessageList, RestoreMessageList});

    RegisterMacroWindow(6, {OpenChatMacro, FindChatMacro, nullptr});
    RegisterMacroWindow(9, {OpenMailMacro, FindMailMacro, BringUpMailMacro});
}
