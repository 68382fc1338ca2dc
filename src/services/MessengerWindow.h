// The messenger window frame: the skinned, movable, resizable and minimisable window that the
// messenger's windows and the web page window are built on (nine pieces of gump art in one of four
// styles, a title, up to fifteen frame parts along the edges, header lines, a body and one list
// panel), and the three small popups: MessengerPromptWindow (OK and cancel),
// MessengerNoticeWindow (OK) and EditDescriptionWindow (a one-line editor).
//
// A popup reports a confirmation to the window that opened it through that window's
// Gump::CloseRequest (prompt type, 0, extra), or, when the window is a MessengerWindow, through
// PromptAnswered, which also carries the edited text of EditDescriptionWindow.
//
// Name, title and header fields hold at most 255 units; the body holds what
// its view accepts. Main thread only.
#pragma once

#include "services/ServiceSocket.h"
#include "services/ServiceFrameGump.h"
#include "ui/Widgets.h"

#include <cstdint>
#include <string>
#include <string_view>

class ButtonGump;
class HtmlGump;

inline constexpr size_t kMessengerFieldUnits = 255;

class MessengerWindow : public ServiceFrameGump {
public:
    static constexpr GumpKind kKind = GumpKind::MessengerWindow;
    GumpKind Kind() const override { return kKind; }
    bool IsWidgetWindow() const override { return true; }

    static constexpr int32_t kPartKinds = 15;
    enum PartKind : int32_t {
        kPartGrip = 0, kPartMinimise = 1, kPartClose = 2, kPartOk = 3, kPartCancel = 4, kPartBack = 5,
        kPartSend = 6, kPartReply = 7, kPartDelete = 8, kPartDeleteCard = 9, kPartForward = 10,
        kPartEditDescription = 11, kPartNew = 12, kPartAddressBook = 13, kPartInclude = 14,
    };
    // The base art id of each style's nine pieces (B - 2 .. B + 6).
    static int32_t StyleBase(int32_t style);

    explicit MessengerWindow(int32_t style);
    ~MessengerWindow() override;

    // Creates the part of that kind once (later calls and kinds outside 0..14 do nothing),
    // attaches it and records its placement.
    void AddFramePart(int32_t kind, int32_t placement);
    // Composes image 0: frame, title, body text (without a view), headers.
    void RedrawFrame();
    // Places parts, header fields, panels and the body.
    void LayoutParts();
    // Recomputes which parts are disabled (before every draw).
    virtual void RefreshButtons() {}
    // The messenger's stores changed: the window lays out again.
    virtual void OnMessengerRefresh() {}
    // A popup's confirmation: the prompt type, an edited text (EditDescriptionWindow) and an extra
    // value; the default passes (type, 0, extra) to CloseRequest. True: the popup may go.
    virtual bool PromptAnswered(int32_t type, std::u16string_view text, int32_t extra);

    // The part's position for a placement in a window of width w (corner width cw, part width
    // pw, the close part's width when there is one) -- the layout rule, for the layout and tests.
    static void PlacePart(int32_t kind, int32_t placement, int32_t width, int32_t height, int32_t cornerWidth,
                          int32_t cornerHeight, int32_t partWidth, int32_t partHeight, int32_t closeWidth,
                          int32_t& x, int32_t& y);

    void Draw(const ScreenRect& clip) override;
    bool HitTest(int32_t x, int32_t y) override;
    void OnLeftButtonUp(int32_t x, int32_t y) override;
    void OnRightButtonUp(int32_t x, int32_t y) override;
    // Only a frame with a grip moves.
    bool CanDrag() const override { return parts[kPartGrip] != nullptr; }
    // A value of 0 or less keeps the current one; each is raised to the minimum.
    void SetSize(int32_t width, int32_t height, int32_t flag) override;
    void OnKeyDown(int32_t key) override;
    bool HasTransparency() override { return false; }

    int32_t CornerWidth() const;
    int32_t CornerHeight() const;
    void SetTitle(std::u16string_view text);

    ButtonGump* parts[kPartKinds] = {};
    int32_t placements[kPartKinds] = {};
    uint8_t titleCentred = 0;
    uint8_t bodyIsEditField = 0;
    std::u16string title;
    std::u16string bodyText;
    uint8_t showTo = 0, showFrom = 0, showDate = 0, showSubject = 0;
    std::u16string toText, fromText, dateText, subjectText, checkboxLabel;
    Gump* addressList = nullptr;
    Gump* messageList = nullptr;
    HtmlGump* toField = nullptr;
    HtmlGump* subjectField = nullptr;
    HtmlGump* bodyField = nullptr;
    HtmlGump* bodyView = nullptr;
    int32_t minimumWidth = 320;
    int32_t minimumHeight = 160;
    int32_t style = 0;
};

// A value of 0 or less keeps the current size; then the frame is redrawn and laid out.
void ResizeMessengerWindow(MessengerWindow* window, int32_t width, int32_t height);
// Attaches a popup to its parent, or at the top level without one.
void AttachMessengerPopup(MessengerWindow* popup, Gump* parent);
// Whether one of the three popups stands open inside the window.
bool HoldsMessengerPopup(const Gump* window);

class MessengerPromptWindow : public MessengerWindow {
public:
    MessengerPromptWindow(Gump* parent, int32_t x, int32_t y, int32_t width, int32_t height, int32_t promptType,
                          std::u16string_view text, int32_t style);
    void OnButton(int32_t id) override;

    int32_t promptType = 0;
    Gump* owner = nullptr;
    // Set by OpenMessengerPrompt: called in place of the owner's answer (each deletes the prompt).
    PromptCallback yes = nullptr;
    PromptCallback no = nullptr;
};

class MessengerNoticeWindow : public MessengerWindow {
public:
    MessengerNoticeWindow(Gump* parent, int32_t x, int32_t y, int32_t width, int32_t height, int32_t promptType,
                          std::u16string_view text);
    void OnButton(int32_t id) override;

    int32_t promptType = 0;
    Gump* owner = nullptr;
};

class EditDescriptionWindow : public MessengerWindow {
public:
    EditDescriptionWindow(Gump* parent, int32_t x, int32_t y, int32_t width, int32_t height, int32_t promptType,
                          std::u16string_view name, std::u16string_view currentText);
    void OnButton(int32_t id) override;

    int32_t promptType = 0;
    Gump* owner = nullptr;
};
