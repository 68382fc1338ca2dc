// The game-master chat window: a private chat between the player and a game master over the
// service channel. Opened when the player accepts the "/i" invitation; lines from the game master
// ("/m") go to its log, typed lines leave as "/m " commands, and closing it (or "/e" from the game
// master) ends the chat with "/e ". At most one exists. Built from the widget family's
// game-master twins (ui/Widgets.h), which this window owns as its own parts.
#pragma once

#include "services/ServiceFrameGump.h"

#include <cstdint>
#include <string>
#include <string_view>

class ButtonGump;

class GMChatGump : public ServiceFrameGump {
public:
    static constexpr GumpKind kKind = GumpKind::GMChat;
    GumpKind Kind() const override { return kKind; }
    bool IsWidgetWindow() const override { return true; }

    static constexpr int32_t kEntryHeight = 120;
    static constexpr int32_t kLogLines = 256;
    static constexpr int32_t kEntryLines = 12;

    // Builds the window, attaches it at the top level and queues "/i " with the number and name.
    GMChatGump(int32_t x, int32_t y, int32_t width, int32_t height, int32_t chatNumber, std::u16string_view name);
    ~GMChatGump() override;

    void Draw(const ScreenRect& clip) override;
    bool HitTest(int32_t x, int32_t y) override;
    void OnLeftButtonUp(int32_t x, int32_t y) override;
    void SetSize(int32_t width, int32_t height, int32_t flag) override;
    void OnKeyDown(int32_t key) override;
    void OnButton(int32_t id) override {}
    bool HasTransparency() override { return false; }

    void OnChildNotify(const char16_t* code, Gump* child) override;
    bool OnTextSubmitted(const char16_t* text, Gump* area) override;
    void OnFocusLost() override;
    // The log's scroll bar follows the log.
    void OnScrollInfo(int32_t position, int32_t total, int32_t areaId) override;
    void OnScrollTo(int32_t position, int32_t range, Gump* bar) override;
    void OnScrollStep(int32_t down, Gump* bar) override;

    // Places the frame and children for the current size.
    void Layout();

    GMChatPanelControl* topBar = nullptr;
    GMChatPanelControl* bottomBar = nullptr;
    GMChatPanelControl* titleBar = nullptr;
    GMChatPanelControl* entryBar = nullptr;
    GMChatPanelControl* leftBar = nullptr;
    GMChatPanelControl* rightBar = nullptr;
    GMChatPanelControl* titleSideBar = nullptr;
    ButtonGump* minimiseButton = nullptr;
    ButtonGump* closeButton = nullptr;
    ButtonGump* resizeGrip = nullptr;
    GMChatTextAreaControl* titleLine = nullptr;
    GMChatTextAreaControl* log = nullptr;
    GMChatTextAreaControl* entry = nullptr;
    GMChatScrollBarControl* logBar = nullptr;
    int32_t chatNumber = 0;
    std::u16string name;
    int32_t entryHeight = kEntryHeight;
};

// The open GM chat gump, or null.
GMChatGump* GetGMChatGump();
// Appends a line to the GM chat log in the colours of its type (nothing without the window).
void AddGMChatLine(std::u16string_view text, int32_t type, int32_t first, int32_t second, const char* language);
