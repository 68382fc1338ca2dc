// The service-channel socket (help mail and the game-master queue), created at start-up and
// deleted at shutdown.
#pragma once

#include <cstdint>
#include <string_view>

class CGMSSock {
public:
    CGMSSock();
    ~CGMSSock();
    void Poll();

private:
    uint32_t m_localAddress = 0;
};

// The one service socket, or null.
CGMSSock* GetServiceSocket();
// Deletes any existing service socket and creates a new one.
void RecreateServiceSocket();
void DeleteServiceSocket();
// Start-up: the socket is polled after each pass of the network pump (net/GameConnection.h).
void RegisterServiceSocketObserver();

// True while the service socket exists with an open connection.
bool IsServiceSocketOpen();
// A service command with its text (1 the messenger's default page, 9 the message list, 10 a
// game-master chat).
void SendServiceCommand(int32_t command, std::u16string_view text);

class Gump;
// The conference chat's open request (0xB5) with the stored chat name.
void SendChatOpen();
// The windows of the service connection at a rectangle (minimised when asked), attached at the
// top level; null when they cannot be made.
enum class ServiceWindow : int32_t { GMChat, WebPage, MessageList };
Gump* CreateServiceWindow(ServiceWindow kind, int32_t x, int32_t y, int32_t width, int32_t height, bool minimised);
// The messenger window: brought up (opened when needed); null when there is none.
Gump* OpenMessengerWindow();
// The service windows at their remembered rectangles (ui/Desktop.h), or at their defaults; an open
// one comes to the front instead. The game-master chat needs a usable service socket; the web page
// asks for the messenger's default page (command 1), the message list for the list (command 9).
void OpenGMChatGump();
void OpenWebPageWindow();
void OpenMessageListWindow();

// Registers the service windows with ui at start-up: their desktop records and macro windows
// (ui/GumpRegistry.h).
void RegisterServiceWindows();
