// Conference chat: the server's chat events (0xB2) and lines (0xB3), the client's chat lines
// (0xB3) and open request (0xB5), the chat window with its conference and command menus, message
// log, user list and input area, and the small dialog that asks for a chat name, a new
// conference or a command's argument. Every text the player sees comes from the string table
// "chat" (a missing string reads as empty). Main thread only.
#pragma once

#include "ui/Widgets.h"
#include "ui/WindowPress.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// --- Texts, colours and the command table.

// String n of the current language's "chat" table; empty when missing. A view of the loaded
// table, valid until the table is loaded again: a window opening and each typed line read a
// dozen of them, and a copy of each was an allocation.
std::u16string_view ChatText(int32_t number);

struct ChatColours {
    int32_t text = 0;
    int32_t name = 0;
};
// The colour pair of a message kind (1 and 3 operators, 2 muted, 4 the user, 5 system, else
// plain), from the chat colour options.
ChatColours ChatKindColours(int32_t kind);

// A chat text with its placeholders filled: "%1" inserts first, '%' and any other character
// inserts second; a '%' ending the text ends it. When nameStart and nameEnd are given they
// receive the index of the first and the last character of the inserted first argument (-1 and
// -1 when it inserts nothing).
std::u16string FormatChatText(std::u16string_view pattern, std::u16string_view first, std::u16string_view second,
                              int32_t* nameStart = nullptr, int32_t* nameEnd = nullptr);

// A typed line as a command letter and its argument: the first command word of the table that
// starts the text (ASCII case aside) gives its letter and is dropped with one blank after it;
// otherwise the letter is 'a' and the text stays whole.
struct ChatCommand {
    char16_t letter = u'a';
    std::u16string argument;
};
ChatCommand ParseChatCommand(std::u16string_view typed);

// 0xB3 with the user's language, the letter and the text; nothing without a game connection.
void SendChatLine(char16_t letter, std::u16string_view text);
// 0xB5 with the chat name (cut after 30 characters); nothing without a game connection.
void SendChatOpen(std::u16string_view name);

// --- Packets from the server.
void HandleChatMessage(std::span<const uint8_t> packet); // 0xB2
void HandleChatText(std::span<const uint8_t> packet);    // 0xB3
// Registers both handlers (start-up).
void RegisterChatHandlers();

// At most this many conferences (the new-conference entry included) are listed.
inline constexpr int32_t kMaxChatConferences = 2048;

class ChatDialogGump;

class ChatWindowGump : public WidgetGump {
public:
    static constexpr GumpKind kKind = GumpKind::ChatWindow;
    GumpKind Kind() const override { return kKind; }
    bool ScreenClampSize(int32_t& width, int32_t& height) const override
    {
        width = 300, height = 200;
        return true;
    }

    // Creates the window at (x, y) of width x height, attaches it at the top level and makes it
    // the current chat window.
    ChatWindowGump(int32_t x, int32_t y, int32_t width, int32_t height, std::u16string_view ownName);
    ~ChatWindowGump() override;

    void AddConference(std::u16string_view name, bool passwordProtected);
    void RemoveConference(std::u16string_view name);
    // A line of the log in the kind's colour pair; the name range (-1 none) in the name colour.
    void AddMessage(std::u16string_view text, int32_t kind, int32_t nameStart, int32_t nameEnd, const char* language);

    Gump* FindChildAt(int32_t x, int32_t y, Gump* exclude) override;
    void Draw(const ScreenRect& clip) override;
    bool HitTest(int32_t x, int32_t y) override;
    void OnLeftButtonDown(int32_t x, int32_t y) override;
    void OnLeftButtonUp(int32_t x, int32_t y) override;
    void OnRightButtonDown(int32_t, int32_t) override {}
    void OnRightButtonUp(int32_t, int32_t) override {}
    void OnMouseDrag(int32_t x, int32_t y) override;
    void OnMouseTick() override;
    // flag 0: the window's size; 1: the split point's place.
    void SetSize(int32_t width, int32_t height, int32_t flag) override;
    void OnKeyDown(int32_t key) override;
    void OnButton(int32_t id) override;
    void OnChildNotify(const char16_t* text, Gump* child) override;
    void OnScrollInfo(int32_t position, int32_t total, int32_t areaId) override;
    bool OnTextSubmitted(const char16_t* text, Gump* area) override;
    void OnScrollTo(int32_t position, int32_t range, Gump* bar) override;
    void OnScrollStep(int32_t down, Gump* bar) override;
    void OnDialogDone(Gump* dialog, const char16_t* first, const char16_t* second) override;
    void OnFocusLost() override;
    void OnPopupClosed(Gump* popup) override;

    // The minimised image shows the unread-line art (once until restored).
    void Alert();
    bool IsAlerted() const { return m_alerted; }
    // The split point (SX, SY).
    int32_t SplitX() const;
    int32_t SplitY() const;
    // Lays every part out for the current size and split.
    void Layout();
    // The window takes the keyboard focus with the caret at the end of the input.
    void FocusInput();
    // In the click-translation mode: the log line under a window point goes to the translation
    // server when it is in another language; the answer comes as a new line.
    void TranslateLogLineAt(int32_t x, int32_t y);
    // Closes the conference and command menus that are open.
    void CloseMenus();

    const std::u16string& OwnName() const { return m_ownName; }
    void SetOwnName(std::u16string_view name) { m_ownName = name; }
    // tests only: tests reach this step alone; the program reaches it inside a larger one or through a sibling.
    const std::vector<std::pair<std::u16string, std::u16string>>& Conferences() const { return m_conferences; }
    // tests only: tests reach this step alone; the program reaches it inside a larger one or through a sibling.
    const std::vector<std::pair<std::u16string, std::u16string>>& Commands() const { return m_commands; }

    ButtonGump* minimiseButton = nullptr;
    ButtonGump* resizeGrip = nullptr;
    ButtonGump* splitGrip = nullptr;
    ButtonGump* closeButton = nullptr;
    ButtonGump* conferenceButton = nullptr;
    ButtonGump* commandButton = nullptr;
    TextAreaControl* conferenceLabel = nullptr;
    TextAreaControl* commandLabel = nullptr;
    TextAreaControl* input = nullptr;
    TextAreaControl* users = nullptr;
    TextAreaControl* log = nullptr;
    ScrollBarControl* logBar = nullptr;
    ScrollBarControl* userBar = nullptr;
    PanelControl* panels[9] = {};
    PopupListControl* conferencePopup = nullptr;
    PopupListControl* commandPopup = nullptr;
    int32_t bottomSplit = 120;
    int32_t rightSplit = 200;

private:
    void PaintMinimisedImage(int32_t art);
    void PickConference(const char16_t* text);
    void PickCommand(const char16_t* text);
    void PickUser(const char16_t* text);
    // Puts a command into the input; one ending with '$' is sent at once.
    void PutCommand(const std::u16string& command);

    WindowPress m_press;
    std::vector<std::pair<std::u16string, std::u16string>> m_conferences;
    std::vector<std::pair<std::u16string, std::u16string>> m_commands;
    std::u16string m_ownName;
    bool m_alerted = false;
};

// The current chat window (the newest one), or null.
ChatWindowGump* CurrentChatWindow();
// Opens the chat window for the own name at the remembered place (minimised when it was saved
// so), else at (0, 0) 640 x 480; an open one takes the name and comes to the front.
ChatWindowGump* OpenChatWindow(std::u16string_view ownName);

class ChatDialogGump : public WidgetGump {
public:
    static constexpr GumpKind kKind = GumpKind::ChatDialog;
    GumpKind Kind() const override { return kKind; }

    // kindValue: -1 for the name and new-conference dialogs, 2i + 1 for command entry i's
    // argument. A second label (not null) adds a second entry, shown as stars. Attaches itself to
    // the parent (or the top level), centred on it (or on a 640 x 480 screen).
    ChatDialogGump(Gump* parent, int32_t kindValue, std::u16string_view message, std::u16string_view label1,
                   const char16_t* label2);
    ~ChatDialogGump() override;

    void OnLeftButtonDown(int32_t x, int32_t y) override;
    void OnLeftButtonUp(int32_t x, int32_t y) override;
    void OnRightButtonUp(int32_t x, int32_t y) override;
    void OnKeyDown(int32_t key) override;
    void OnButton(int32_t id) override;
    bool OnTextSubmitted(const char16_t* text, Gump* area) override;
    void OnDialogCancelled(Gump*) override {}
    void OnDialogDone(Gump*, const char16_t*, const char16_t*) override {}
    void OnFocusLost() override;

    int32_t kindValue = -1;
    int32_t cancelled = 1;
    TextAreaControl* message = nullptr;
    TextAreaControl* label1 = nullptr;
    TextAreaControl* entry1 = nullptr;
    TextAreaControl* label2 = nullptr;
    TextAreaControl* entry2 = nullptr;
    TextAreaControl* current = nullptr;
    std::vector<PanelControl*> panels;
    ButtonGump* cancelButton = nullptr;
    ButtonGump* okButton = nullptr;
};
