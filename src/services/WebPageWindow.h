// The web page window: pages of the service server inside the game. The client asks for an
// address with "/g " and the server answers with the page's HTML ("/h") or "/f"; in-game links
// ask for further pages the same way and are kept in a program-wide history of 500 addresses that
// the back button walks. The body is read-only with links.
#pragma once

#include "services/MessengerWindow.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class WebPageWindow : public MessengerWindow {
public:
    static constexpr GumpKind kKind = GumpKind::WebPage;
    GumpKind Kind() const override { return kKind; }

    WebPageWindow(int32_t x, int32_t y, int32_t width, int32_t height);
    ~WebPageWindow() override;

    void OnButton(int32_t id) override;
    void RefreshButtons() override;
    bool CloseRequest(int32_t, int32_t, int32_t) override { return true; }
};

// The open web page window, or null.
WebPageWindow* GetWebPageWindow();
// Shows a page: the body's text, the title from the document, a new layout.
void SetWebPageHtml(std::u16string_view html);

// The history: 500 slots used as a ring, the count of addresses ever stored and the current
// index (-1 none).
struct WebHistory {
    static constexpr int32_t kSlots = 500;
    std::vector<std::u16string> slots = std::vector<std::u16string>(kSlots);
    int32_t count = 0;
    int32_t index = -1;
};
WebHistory& GetWebHistory();
// "http://", the start-page host setting and "/default.htm".
std::u16string WebStartPageAddress();

// The channel's connect completed: a web page window the desktop asked for meanwhile opens.
void OnServiceChannelConnected();
void SetWebPageOpenPending(bool pending);
