// Bulletin boards: the board window listing a board item's messages as threads (replies under the
// message they answer, collapsible), one summary line per message, and the message window that
// shows a message or composes a new one or a reply. Everything travels in 0x71: the server opens
// the board (0), sends summaries (1) and whole messages (2); the client asks for a message (3) and
// posts one (5). The board item is a container whose children are the message items. Main thread.
#pragma once

#include "ui/Gump.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class ContainerItem;
class Item;
class UnicodeInputControl;
class BbLineGump;
class ThumbGump;

class BulletinBoardGump : public Gump {
public:
    static constexpr int32_t kArt = 2170;
    static constexpr int32_t kListLeft = 109, kListTop = 159, kListRight = 354, kListBottom = 324;
    static constexpr int32_t kLinePitch = 18;
    // A message request unanswered for this long no longer blocks the next one.
    static constexpr uint32_t kRequestTimeout = 10000;

    // Centred on the screen; the caller attaches it.
    BulletinBoardGump(ContainerItem* board, std::u16string_view name);
    ~BulletinBoardGump() override;

    static constexpr GumpKind kKind = GumpKind::BulletinBoard;
    GumpKind Kind() const override { return kKind; }

    void OnLeftButtonDown(int32_t x, int32_t y) override;
    void OnLeftButtonUp(int32_t x, int32_t y) override;
    void OnRightButtonUp(int32_t x, int32_t y) override;
    void OnMouseDrag(int32_t x, int32_t y) override;
    void OnScroll(int32_t position, int32_t range, Gump* source) override;

    void AddMessageLine(Item* message, Item* parent, std::u16string_view poster, std::u16string_view subject,
                        std::u16string_view time);
    // The message item left the world: its line goes.
    void OnMessageRemoved(Item* message);
    void Toggle(BbLineGump* line);
    // Moves the first listed line by delta listed lines.
    void ScrollBy(int32_t delta);
    // A double click on a line: 0x71 3, unless a request is pending (answered by any message of
    // this board, or older than kRequestTimeout, or the window closed).
    void RequestMessage(BbLineGump* line);
    void MessageArrived() { m_requestPending = false; }

    // Lines in list order (threads, each followed by its replies).
    const std::vector<BbLineGump*>& Lines() const { return m_lines; }
    std::vector<BbLineGump*> ListedLines() const;

    uint32_t m_boardSerial = 0;
    int32_t m_firstListed = 0; // index into ListedLines()
    int32_t m_dragging = 0;
    bool m_closing = false;
    bool m_requestPending = false;
    uint32_t m_requestTick = 0;
    uint32_t m_threadSerial = 0; // remembered with the last request
    ThumbGump* m_thumb = nullptr;

private:
    // placeThumb: the thumb follows the first listed line (not while the thumb itself scrolls).
    void Layout(bool placeThumb = true);
    std::vector<BbLineGump*> m_lines;
};

class BbLineGump : public Gump {
public:
    BbLineGump(int32_t x, int32_t y, int32_t width, Item* message, Item* parent, std::u16string_view poster,
               std::u16string_view subject, std::u16string_view time);

    static constexpr GumpKind kKind = GumpKind::BbLine;
    GumpKind Kind() const override { return kKind; }

    bool HitTest(int32_t x, int32_t y) override;
    void OnLeftButtonDown(int32_t x, int32_t y) override;
    void OnLeftButtonUp(int32_t x, int32_t y) override;
    void OnRightButtonUp(int32_t x, int32_t y) override;
    void OnMouseDrag(int32_t x, int32_t y) override;
    void OnMouseTick() override;

    BulletinBoardGump* Board() const;
    // Shown in the list: a thread start, or a reply whose thread is expanded.
    bool IsListed() const;
    void Redraw();

    uint32_t m_messageSerial = 0;
    uint32_t m_parentSerial = 0; // 0 for a thread start
    int32_t m_expansion = -1;    // -1 no replies, 0 collapsed, 1 expanded
    std::u16string m_text;
    int32_t m_buttonDown = 0;
    int32_t m_clickState = 0;
    uint32_t m_firstPressTick = 0;
    int32_t m_held = 0;
    bool m_pressInBox = false;
};

class BbMsgGump : public Gump {
public:
    static constexpr int32_t kMaxLines = 80;
    static constexpr int32_t kMaxLineLength = 80;
    static constexpr int32_t kTextLeft = 30, kTextTop = 120, kTextRight = 245;
    static constexpr int32_t kWrapWidth = kTextRight - kTextLeft - 2;

    // item: the message viewed, or the board a new message is written on (composing).
    BbMsgGump(Item* item, uint32_t threadSerial, std::u16string_view poster, std::u16string_view subject,
              std::u16string_view time, bool composing);

    static constexpr GumpKind kKind = GumpKind::BbMsg;
    GumpKind Kind() const override { return kKind; }

    bool HitTest(int32_t x, int32_t y) override { return HitTestBounds(x, y); }
    void OnLeftButtonDown(int32_t x, int32_t y) override;
    void OnLeftButtonUp(int32_t x, int32_t y) override;
    void OnRightButtonUp(int32_t x, int32_t y) override;
    void OnMouseDrag(int32_t x, int32_t y) override;
    void OnKeyDown(int32_t key) override;
    void OnScroll(int32_t position, int32_t range, Gump* source) override;
    // A new height (at least 260; the width stays the strip's): the lower half's children move
    // with the bottom, the thumb's track stretches, the images are drawn again.
    void SetSize(int32_t width, int32_t height, int32_t flag) override;

    static constexpr int32_t kMinHeight = 260;

    void AddBodyLine(std::u16string_view text);
    void ScrollBy(int32_t delta);
    // Post: 0x71 5 with the subject and the body, then the window closes.
    void Post();
    // Reply: a composing window on the message's board ("Re: " and the subject); nothing when the
    // board has no open window.
    void Reply();
    std::u16string Subject() const;

    bool m_composing = false;
    uint32_t m_threadSerial = 0;
    std::u16string m_poster, m_subject, m_time;
    std::vector<std::u16string> m_lines;
    int32_t m_firstShown = 0;
    int32_t m_caretLine = 0, m_caretColumn = 0;
    int32_t m_lineHeight = 0;
    int32_t m_textBottom = 0;
    int32_t m_dragging = 0;
    UnicodeInputControl* m_subjectEntry = nullptr;
    ThumbGump* m_thumb = nullptr;

private:
    void DrawBackground();
    void Rewrap(int32_t line);
    void KeepCaretShown();
    friend void LayoutBoardText(Gump* gump);
};

// The buttons' callbacks (each takes the button's window): the board's Post area and arrows, the
// message window's Post and Reply buttons and body arrows.
void BoardNewMessage(Gump* board);
void BoardScrollUp(Gump* board);
void BoardScrollDown(Gump* board);
void BoardPostMessage(Gump* message);
void BoardReplyMessage(Gump* message);
void BoardTextScrollUp(Gump* message);
void BoardTextScrollDown(Gump* message);

// Draws a message window's body again (after lines were added, a scroll or a key).
void LayoutBoardText(Gump* gump);
// A composing message window for the board window's board: the player's name as poster, "-/-" as
// the time; attached at the top level.
BbMsgGump* ComposeBoardMessage(BulletinBoardGump* board, uint32_t threadSerial, std::u16string_view subject);
// The open board window of the board item, or null.
BulletinBoardGump* FindBoardWindow(const Item* board);
void HandleBulletinBoard(std::span<const uint8_t> packet);
