// The conference chat window: frame panels around the conference and command menus, the message
// log with its scroll bar, the user list with its scroll bar and the input area, two grips (the
// window's size and the split point) and the minimised picture that lights up for unread lines.
#include "services/Chat.h"

#include "core/Memory.h"
#include "core/Options.h"
#include "core/ProgramState.h"
#include "core/TranslationServer.h"
#include "graphics/GumpArt.h"
#include "graphics/KeptArt.h"
#include "graphics/Spans.h"
#include "net/GameConnection.h"
#include "platform/Platform.h"
#include "ui/Desktop.h"
#include "ui/GumpManager.h"
#include "ui/MouseInput.h"
#include "ui/ResizeGump.h"

#include <algorithm>

namespace {

constexpr int32_t kArtAcross = 2700, kArtDown = 2701, kArtDropUp = 252, kArtDropDown = 253, kArtFiller = 256;
constexpr int32_t kArtGrip = 2703, kArtClose = 2708, kArtClosePressed = 2709, kArtMinimise = 2710,
                  kArtMinimisePressed = 2711, kArtMinimised = 2642, kArtMinimisedAlert = 2643;
// Both lie below the smallest window size (34 under 93, 90 under 98), so raising a split point to
// its minimum cannot push it out of the window.
constexpr int32_t kMinSplitX = 34, kMinSplitY = 90;
constexpr int32_t kMinWidth = 93, kMinHeight = 98;
// As large as a desktop record may make it: every part's picture is as large as the window.
constexpr int32_t kMaxSide = 4096;

// The one open chat window, or null. The constructor sets it and the destructor clears it; packet
// handlers and late translation answers ask for it anew instead of keeping a pointer.
ChatWindowGump* g_current = nullptr;

int32_t ArtWidth(int32_t id)
{
    int32_t w = 0, h = 0;
    GetGumpSize(id, &w, &h);
    return w;
}

int32_t ArtHeight(int32_t id)
{
    int32_t w = 0, h = 0;
    GetGumpSize(id, &w, &h);
    return h;
}

// The grips open their outline on the press, with the starting size as the press point.
class ChatGrip final : public ButtonGump {
public:
    // One class serves both grips: m_split chooses between moving the split point and resizing the
    // window. There is no click callback, as the work is done on the press.
    explicit ChatGrip(bool split) : ButtonGump(0, 0, kClick, 0, nullptr, kArtGrip, kArtGrip, 0), m_split(split) {}
    void OnLeftButtonDown(int32_t, int32_t) override
    {
        auto* window = GumpCast<ChatWindowGump>(m_parent);
        if (window == nullptr)
            return;
        window->BringToFront(1);
        if (m_split) {
            window->m_pressX = window->SplitX() + 5;
            window->m_pressY = window->SplitY() + 4;
            ResizeGripChatPane(window);
        } else {
            window->m_pressX = window->m_width;
            window->m_pressY = window->m_height;
            ResizeGripFree(window);
        }
    }
    void OnLeftButtonUp(int32_t, int32_t) override { SetCaptureGump(nullptr); }

private:
    bool m_split;
};

void MinimiseChatWindow(Gump* window)
{
    if (window == nullptr || !IsValidObject(window))
        return;
    // The keyboard is let go before the window shrinks to its picture, where the input is no
    // longer drawn.
    if (GetKeyboardFocusGump() == window)
        ReleaseFocus();
    window->Minimize();
}

// Deleting is all that closing takes: the destructor tells the server and clears the current
// window.
void CloseChatWindow(Gump* window)
{
    if (window != nullptr && IsValidObject(window))
        delete window;
}

// An id of 0 or more is what OnButton receives through NotifyParentOfClick. A negative id leaves
// the button without one, for callbacks that act on the window directly.
ButtonGump* MakeButton(Gump* window, int32_t art, int32_t pressed, ButtonCallback callback, int32_t id)
{
    auto* button = new ButtonGump(0, 0, ButtonGump::kClick, 0, callback, art, pressed, 0);
    if (id >= 0) {
        button->buttonId = id;
        button->hasButtonId = 1;
    }
    AttachGump(button, window);
    return button;
}

void SetOneLine(TextAreaControl* area, std::u16string_view text, int32_t colour)
{
    // Cleared first, so the label holds one line however often it is set.
    area->ClearLines();
    AddTextLine(area, std::u16string(text).c_str(), colour, colour, -1, -1, nullptr);
}

// A clicked line's translation comes as a new line in the colour of the line it translates.
void OnClickedLineTranslated(void*, int32_t colour, const char16_t*, const char16_t* text)
{
    // The window may have closed while the translation was under way.
    ChatWindowGump* window = CurrentChatWindow();
    if (window == nullptr || window->log == nullptr || text == nullptr)
        return;
    // Added without a language, so a click on the translated line does not ask for another
    // translation.
    AddTextLine(window->log, text, colour, colour, -1, -1, nullptr);
}

} // namespace

ChatWindowGump* CurrentChatWindow() { return g_current; }

ChatWindowGump::ChatWindowGump(int32_t x, int32_t y, int32_t width, int32_t height, std::u16string_view ownName)
    : m_ownName(ownName)
{
    // Set before the parts are made, so CurrentChatWindow answers from here on.
    g_current = this;
    m_x = m_restoredX = x;
    m_y = m_restoredY = y;
    // Sizes may come from a remembered layout, so they are brought into range before anything is
    // laid out or allocated from them.
    m_width = std::clamp(width, kMinWidth, kMaxSide);
    m_height = std::clamp(height, kMinHeight, kMaxSide);
    PaintMinimisedImage(kArtMinimised);

    const RememberedLayout& remembered = GetRememberedLayout(RememberedWindow::Chat);
    // An x of -1 marks a layout that was never remembered; the split distances then keep their
    // defaults.
    if (remembered.x != -1) {
        rightSplit = remembered.panelA;
        bottomSplit = remembered.panelB;
    }

    // Drawn back to front in the order made: the frame, the areas, then the buttons over them.
    for (PanelControl*& panel : panels)
        panel = new PanelControl(this);
    conferenceLabel = new TextAreaControl(this, 0, 0, 1, 0, GetOption(ColorOpt::ChatColorConferenceMenuBackground));
    commandLabel = new TextAreaControl(this, 0, 0, 1, 1, GetOption(ColorOpt::ChatColorCommandMenuBackground));
    // The number before the colour is the area's id: OnScrollInfo recognises the log by 2 and the
    // user list by 4, so these must change together.
    log = new TextAreaControl(this, 1, 0, 256, 2, GetOption(ColorOpt::ChatColorTextBackground));
    input = new TextAreaControl(this, 1, 0, 12, 3, GetOption(ColorOpt::ChatColorInputBackground));
    users = new TextAreaControl(this, 0, 1, 3000, 4, GetOption(ColorOpt::ChatColorUserListBackground));
    logBar = new ScrollBarControl(this);
    userBar = new ScrollBarControl(this);
    conferenceButton = MakeButton(this, kArtDropUp, kArtDropDown, NotifyParentOfClick, 0);
    commandButton = MakeButton(this, kArtDropUp, kArtDropDown, NotifyParentOfClick, 1);
    minimiseButton = MakeButton(this, kArtMinimise, kArtMinimisePressed, MinimiseChatWindow, -1);
    closeButton = MakeButton(this, kArtClose, kArtClosePressed, CloseChatWindow, -1);
    resizeGrip = new ChatGrip(false);
    AttachGump(resizeGrip, this);
    splitGrip = new ChatGrip(true);
    AttachGump(splitGrip, this);

    // Entry 0 is the fixed line that opens the dialog for a new conference. It has no command, and
    // AddConference and RemoveConference start at index 1 to leave it alone.
    m_conferences.emplace_back(ChatText(0), std::u16string());
    // Pairs of label text and command text. The position matters: PickCommand packs the index into
    // the dialog's kind, and OnDialogDone treats index 0 differently. The command texts are among
    // those ParseChatCommand looks for, so a picked command is read like a typed one.
    constexpr std::pair<int32_t, int32_t> kCommandTexts[] = {{3, 68},  {4, 71},  {5, 84},  {6, 83},  {7, 80},
                                                             {9, 72},  {10, 73}, {11, 75}, {12, 76}, {14, 85}};
    m_commands.reserve(std::size(kCommandTexts));
    for (const auto& [label, command] : kCommandTexts)
        m_commands.emplace_back(ChatText(label), ChatText(command));

    // The areas need their sizes before lines go in, as a line is wrapped to the width of its
    // area.
    Layout();
    AddMessage(ChatText(94), 5, -1, -1, nullptr);
    input->SetEditText(u"");
    input->lastLine->color = GetOption(ColorOpt::ChatColorInput);
    SetOneLine(conferenceLabel, ChatText(1), GetOption(ColorOpt::ChatColorMenuOption));
    SetOneLine(commandLabel, ChatText(2), GetOption(ColorOpt::ChatColorMenuOption));
    // Attached last, when all the parts are made and placed.
    AttachGump(this, nullptr);
}

ChatWindowGump::~ChatWindowGump()
{
    // Leaves the pointer alone if another window has become current.
    if (g_current == this)
        g_current = nullptr;
    // Leaving chat is told to the server only from the world.
    if (IsInWorld() && GetMainConnection() != nullptr)
        SendChatLine(u'X', u"");
}

// Returns the single chat window, making it if needed, at the remembered place or else at 640 by
// 480 in the corner.
ChatWindowGump* OpenChatWindow(std::u16string_view ownName)
{
    // A second open request reuses the open window under the new name.
    if (ChatWindowGump* open = CurrentChatWindow()) {
        open->SetOwnName(ownName);
        open->BringToFront(0);
        return open;
    }
    const RememberedLayout& l = GetRememberedLayout(RememberedWindow::Chat);
    ChatWindowGump* window = l.x != -1 ? new ChatWindowGump(l.x, l.y, l.width, l.height, ownName)
                                       : new ChatWindowGump(0, 0, 640, 480, ownName);
    // A place remembered at a larger screen size: the window comes up inside this one.
    ClampGumpToScreen(window);
    // The constructor stored the place before it was clamped, so the place to restore to is taken
    // again. This comes before Minimize, while m_x and m_y still describe the open window.
    window->m_restoredX = window->m_x;
    window->m_restoredY = window->m_y;
    if (l.x != -1 && l.minimised != 0)
        window->Minimize();
    return window;
}

// The split is kept as a distance from the right and bottom edges, so resizing the window keeps
// the user list's width and the input's height. With a width of 640 and a rightSplit of 200 it
// lies at 440; at a width of 200 it would be 0 and is raised to 34.
int32_t ChatWindowGump::SplitX() const { return std::max(m_width - rightSplit, kMinSplitX); }
int32_t ChatWindowGump::SplitY() const { return std::max(m_height - bottomSplit, kMinSplitY); }

void ChatWindowGump::PaintMinimisedImage(int32_t art)
{
    int32_t w = 0, h = 0;
    GetGumpSize(art, &w, &h);
    // Art without a size still gets a block of one pixel, so HitTest has a picture to read.
    w = std::max(w, 1);
    h = std::max(h, 1);
    m_minimisedWidth = w;
    m_minimisedHeight = h;
    // The window keeps no stride of its own, so the picture's rows are its width. The art's kept
    // decoding is as large as the picture and copied over all of it.
    uint16_t* block = EnsureImageBlock(0, w, h, BlockPixels::DrawnOver);
    LayKeptDecodedArt(art, GumpBlockPixels(block), w, w, h);
}

void ChatWindowGump::Alert()
{
    // The flag keeps further unread lines from painting the picture again; the double click that
    // restores the window resets it.
    m_alerted = true;
    PaintMinimisedImage(kArtMinimisedAlert);
}

// Computes the place of each part from the window size and the split point alone, so it can be run
// again after either changes. h0 and w1 are the thicknesses of the frame strips, bw and bh the
// size of the menu buttons.
void ChatWindowGump::Layout()
{
    const int32_t W = m_width, H = m_height, SX = SplitX(), SY = SplitY();
    const int32_t h0 = ArtHeight(kArtAcross), w1 = ArtWidth(kArtDown);
    const int32_t bw = ArtWidth(kArtDropUp), bh = ArtHeight(kArtDropUp);
    // The least size follows the split point and so moves with it.
    m_minWidth = SX;
    m_minHeight = SY;

    SetTiledGump(panels[0], 0, kArtAcross, 0, 0, W);
    SetTiledGump(panels[1], 0, kArtAcross, 0, H - h0, W);
    SetTiledGump(panels[2], 0, kArtAcross, w1, h0 + bh, W - 2 * w1);
    // This strip divides the log from the input, and panel 6 the left column from the user list.
    SetTiledGump(panels[3], 0, kArtAcross, w1, SY, SX - w1);
    SetTiledGump(panels[4], 1, kArtDown, 0, h0, H - 2 * h0);
    SetTiledGump(panels[5], 1, kArtDown, W - w1, h0, H - 2 * h0);
    SetTiledGump(panels[6], 1, kArtDown, SX, h0, H - 2 * h0);
    SetTiledGump(panels[7], 1, kArtFiller, w1, h0, bh);
    SetTiledGump(panels[8], 1, kArtFiller, SX + w1, h0, bh);

    // Placed from right to left: the minimise button hangs on the close button, and the command
    // label further down ends where the minimise button begins.
    closeButton->m_x = W - closeButton->m_width - w1;
    closeButton->m_y = h0;
    minimiseButton->m_x = closeButton->m_x - minimiseButton->m_width;
    minimiseButton->m_y = h0;
    conferenceButton->m_x = w1;
    conferenceButton->m_y = h0;
    commandButton->m_x = SX + w1;
    commandButton->m_y = h0;
    resizeGrip->m_x = W - w1 - resizeGrip->m_width;
    resizeGrip->m_y = H - h0 - resizeGrip->m_height;
    splitGrip->m_x = SX - splitGrip->m_width;
    splitGrip->m_y = SY - splitGrip->m_height;

    SetTextAreaRect(conferenceLabel, w1 + bw, h0, SX - bw - w1, bh);
    SetTextAreaRect(commandLabel, SX + bw + w1, h0, minimiseButton->m_x - (SX + bw + w1), bh);
    // The log runs from below the menu row to the split strip. With h0 4, bh 20 and SY 300 it
    // starts at 28, is 272 high and ends at 300.
    ResizeScrollBar(logBar, w1, 2 * h0 + bh, SY - 2 * h0 - bh);
    SetTextAreaRect(log, w1 + bw, 2 * h0 + bh, SX - bw - w1, SY - 2 * h0 - bh);
    // The user column is not split and runs down to the bottom strip: with H 480 and the same art
    // it starts at 28, is 448 high and ends at 476.
    ResizeScrollBar(userBar, SX + w1, 2 * h0 + bh, H - 3 * h0 - bh);
    SetTextAreaRectAtTop(users, SX + bw + w1, 2 * h0 + bh, W - 2 * w1 - SX - bw, H - 3 * h0 - bh);
    SetTextAreaRect(input, w1, SY + h0, SX - w1, H - 2 * h0 - SY);
    // An open command menu follows the split point; the conference menu stays at the left edge and
    // needs no move.
    if (commandPopup != nullptr)
        commandPopup->m_x = SX;
}

void ChatWindowGump::SetSize(int32_t width, int32_t height, int32_t flag)
{
    // Flag 0 sets the window size and keeps the split distances. Any other flag takes width and
    // height as the new split point: in a window 640 wide, a width of 440 stores a rightSplit of
    // 200.
    if (flag == 0) {
        m_width = std::clamp(width, kMinWidth, kMaxSide);
        m_height = std::clamp(height, kMinHeight, kMaxSide);
    } else {
        // The split point stays inside the window.
        rightSplit = std::max(m_width - width, 0);
        bottomSplit = std::max(m_height - height, 0);
        // Changed on a copy of the whole record, so the remembered place and size stay as they
        // were.
        RememberedLayout layout = GetRememberedLayout(RememberedWindow::Chat);
        layout.panelA = rightSplit;
        layout.panelB = bottomSplit;
        SetRememberedLayout(RememberedWindow::Chat, layout);
    }
    Layout();
    // The popups fit themselves to their parent, so they come after the new layout.
    if (conferencePopup != nullptr)
        conferencePopup->FitToParent();
    if (commandPopup != nullptr)
        commandPopup->FitToParent();
}

// --- Lists

void ChatWindowGump::AddConference(std::u16string_view name, bool passwordProtected)
{
    // The command's last character tells PickConference what to do: '$' sends the join at once, a
    // space waits for a password.
    const char16_t last = passwordProtected ? u' ' : u'$';
    // A name already listed keeps its place and just has its protection updated, so the menu shows
    // no duplicates.
    for (size_t i = 1; i < m_conferences.size(); ++i) {
        if (m_conferences[i].first != name)
            continue;
        if (!m_conferences[i].second.empty())
            m_conferences[i].second.back() = last;
        return;
    }
    // The count includes the fixed entry 0. Past the limit new conferences are left out.
    if (static_cast<int32_t>(m_conferences.size()) >= kMaxChatConferences)
        return;
    // The command is text 65, the name in quotes and the mark: an open conference Tavern ends in
    // "Tavern"$ with the quotes included.
    std::u16string command(ChatText(65));
    command += u'"';
    command += name;
    command += u'"';
    command += last;
    m_conferences.emplace_back(std::u16string(name), std::move(command));
}

void ChatWindowGump::RemoveConference(std::u16string_view name)
{
    if (m_conferences.size() < 2)
        return;
    for (size_t i = 1; i < m_conferences.size(); ++i)
        if (m_conferences[i].first == name) {
            // The loop is left right after the erase, since the later entries have moved down by
            // one.
            m_conferences.erase(m_conferences.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
}

void ChatWindowGump::AddMessage(std::u16string_view text, int32_t kind, int32_t nameStart, int32_t nameEnd,
                                const char* language)
{
    // The kind gives two colours: the name colour for nameStart to nameEnd, as found by
    // FormatChatText, and the text colour for the rest.
    const ChatColours colours = ChatKindColours(kind);
    AddTextLine(log, std::u16string(text).c_str(), colours.text, colours.name, nameStart, nameEnd, language);
}

// --- Drawing and hits

Gump* ChatWindowGump::FindChildAt(int32_t x, int32_t y, Gump* exclude)
{
    // While minimised the window takes the hits itself, so that the hidden parts cannot be
    // clicked.
    if (m_minimised != 0)
        return HitTest(x, y) ? this : nullptr;
    return Gump::FindChildAt(x, y, exclude);
}

void ChatWindowGump::Draw(const ScreenRect& clip)
{
    if (m_visible == 0)
        return;
    // Image block 0 holds the minimised picture. The open window has no picture of its own and
    // draws just its children.
    if (m_minimised != 0) {
        DrawImageOnly(clip);
        return;
    }
    for (Gump* child = m_lastChild; child != nullptr && IsValidObject(child); child = child->m_prev)
        child->Draw(clip);
}

bool ChatWindowGump::HitTest(int32_t x, int32_t y)
{
    if (m_minimised != 0) {
        const uint16_t* block = ImageBlock(0);
        // The bounds are tested before the pixel is read. A pixel of 0 counts as see-through, so
        // clicks on it miss the picture.
        if (x < 0 || y < 0 || x >= GumpBlockWidth(block) || y >= GumpBlockHeight(block))
            return false;
        return GumpBlockPixels(block)[static_cast<size_t>(y) * GumpBlockWidth(block) + x] != 0;
    }
    return HitsVisibleChild(x, y);
}

// --- Mouse

void ChatWindowGump::OnLeftButtonDown(int32_t x, int32_t y)
{
    BringToFront(GetKeyboardFocusGump() == this ? 1 : 0);
    m_pressX = x;
    m_pressY = y;
    // Clicks are counted only on the minimised window: a double click restores it.
    m_press.held = 1;
    if (m_minimised != 0)
        m_press.Count();
}

void ChatWindowGump::OnMouseTick() { m_press.Tick(); }

void ChatWindowGump::OnMouseDrag(int32_t x, int32_t y) { DragMove(m_press.held, x, y); }

void ChatWindowGump::OnLeftButtonUp(int32_t x, int32_t y)
{
    const PressEnd end = m_press.Release();
    // Restoring also ends the alert, and the plain picture is painted now, ready for the next time
    // the window is minimised.
    if (end == PressEnd::DoubleClick && m_minimised != 0) {
        Restore();
        m_alerted = false;
        PaintMinimisedImage(kArtMinimised);
    } else if (end != PressEnd::Drag && m_minimised == 0) {
        // A click on a label works like one on the button beside it. The right and bottom edges
        // are exclusive, so neighbouring parts do not both match.
        const bool overConference = x >= conferenceLabel->m_x && x < conferenceLabel->m_x + conferenceLabel->m_width &&
                                    y >= conferenceLabel->m_y && y < conferenceLabel->m_y + conferenceLabel->m_height;
        const bool overCommand = x >= commandLabel->m_x && x < commandLabel->m_x + commandLabel->m_width &&
                                 y >= commandLabel->m_y && y < commandLabel->m_y + commandLabel->m_height;
        // A menu opened by a click takes the keyboard with the window, so Escape reaches it.
        if (overConference || overCommand)
            SetKeyboardFocusGump(this);
        if (overConference)
            OnButton(0);
        else if (overCommand)
            OnButton(1);
        else {
            // A click elsewhere folds open menus and returns the keyboard to the input.
            CloseMenus();
            FocusInput();
        }
        if (TranslationServer::IsClickMode())
            TranslateLogLineAt(x, y);
    }
    // Reached on each path, so the mouse is released after a drag as well.
    SetCaptureGump(nullptr);
}

void ChatWindowGump::TranslateLogLineAt(int32_t x, int32_t y)
{
    if (log == nullptr || !IsValidObject(log))
        return;
    // From window to log coordinates, as LineAt expects; points outside the log are turned away
    // first.
    const int32_t lx = x - log->m_x, ly = y - log->m_y;
    if (lx < 0 || ly < 0 || lx >= log->m_width || ly >= log->m_height)
        return;
    const TextLine* line = log->LineAt(lx, ly);
    // A line in the reader's own language (or of no known language) needs no translation.
    if (line == nullptr || !TranslationServer::SetSourceLanguage(line->language))
        return;
    // The line's colour travels as the request's value and comes back as the colour of the
    // translated line.
    TranslationServer::RequestTranslation(nullptr, line->text.c_str(), OnClickedLineTranslated, nullptr, line->color);
}

// --- Keys and focus

void ChatWindowGump::FocusInput()
{
    // The window itself holds the keyboard focus and passes keys on to the input, which lets
    // OnKeyDown catch Escape for the menus.
    SetKeyboardFocusGump(this);
    input->CaretToEnd();
    // Painted when next drawn: a pick from a menu also lays out or fills the input before then.
    input->ComposeLater();
}

void ChatWindowGump::OnKeyDown(int32_t key)
{
    // Escape folds an open menu first; with none open it goes to the input as before.
    constexpr int32_t kEscape = 27;
    if (key == kEscape && (conferencePopup != nullptr || commandPopup != nullptr)) {
        CloseMenus();
        return;
    }
    input->OnKeyDown(key);
}

void ChatWindowGump::CloseMenus()
{
    // The popups' destructors clear the members through OnPopupClosed.
    if (conferencePopup != nullptr)
        delete conferencePopup;
    // Tested separately because both menus can be open at once: OnButton toggles one without
    // closing the other.
    if (commandPopup != nullptr)
        delete commandPopup;
}

void ChatWindowGump::OnFocusLost() { input->OnFocusLost(); }

bool ChatWindowGump::OnTextSubmitted(const char16_t* text, Gump* area)
{
    const std::u16string typed = text != nullptr ? text : u"";
    // Lines from the input are searched for command words; text from another area goes out as
    // plain speech. This happens before the masking below, so the server gets the password and not
    // the stars.
    ChatCommand command = area == input ? ParseChatCommand(typed) : ChatCommand{u'a', typed};
    // A password typed after a join stays out of the lines kept above the edit line.
    if (area == input && input->maskFrom >= 0 && input->lastLine != nullptr) {
        input->lastLine->text = input->ShownText(*input->lastLine);
        // Ends the masking, so the next line typed is readable again.
        input->maskFrom = -1;
    }
    SendChatLine(command.letter, command.argument);
    return true;
}

// --- Menus

void ChatWindowGump::OnButton(int32_t id)
{
    const int32_t h0 = ArtHeight(kArtAcross), bh = ArtHeight(kArtDropUp);
    // A reference to the member itself, so that opening and closing below work the same for both
    // menus. It is bound before the id test, but other ids return before it is used.
    PopupListControl*& popup = id == 0 ? conferencePopup : commandPopup;
    if (id != 0 && id != 1)
        return;
    // A second click on the same button folds the menu.
    if (popup != nullptr) {
        delete popup;
        popup = nullptr;
        return;
    }
    const auto& list = id == 0 ? m_conferences : m_commands;
    std::vector<const char16_t*> items;
    items.reserve(list.size());
    for (const auto& entry : list)
        items.push_back(entry.first.c_str());
    const int32_t background = GetOption(id == 0 ? ColorOpt::ChatColorConferenceMenuBackground
                                                 : ColorOpt::ChatColorCommandMenuBackground);
    popup = new PopupListControl(this, items.data(), static_cast<int32_t>(items.size()), background);
    // The same x that Layout gives an open command menu.
    popup->m_x = id == 0 ? 0 : SplitX();
    popup->m_y = h0 + bh;
}

void ChatWindowGump::OnPopupClosed(Gump* popup)
{
    // Called while a popup is being destroyed. Clearing the member here keeps CloseMenus and
    // OnChildNotify from deleting it twice.
    if (popup == conferencePopup)
        conferencePopup = nullptr;
    if (popup == commandPopup)
        commandPopup = nullptr;
}

void ChatWindowGump::PutCommand(const std::u16string& command)
{
    // A mask left from a join that was not finished would otherwise cover the new command.
    input->maskFrom = -1;
    input->SetEditText(command.c_str(), EditTextOrigin::Client);
}

void ChatWindowGump::PickConference(const char16_t* text)
{
    const std::u16string_view name(text != nullptr ? text : u"");
    for (size_t i = 0; i < m_conferences.size(); ++i) {
        if (m_conferences[i].first != name)
            continue;
        // The fixed entry asks for a name and a password. Its kind of -1 makes OnDialogDone send
        // the answer as a new conference instead of filling the input.
        if (i == 0) {
            const std::u16string password(ChatText(20));
            new ChatDialogGump(this, -1, ChatText(18), ChatText(19), password.c_str());
            return;
        }
        // A copy, so the test of its last character does not depend on the list after PutCommand
        // has run.
        const std::u16string command = m_conferences[i].second;
        PutCommand(command);
        // A protected conference waits for its password, which shows as stars.
        if (!command.empty() && command.back() != u'$' && input->lastLine != nullptr)
            input->maskFrom = static_cast<int32_t>(input->lastLine->text.size());
        // The mask begins at the end of the command, so a line of 12 units is masked from 12 on
        // and just the password is hidden. It was set after the text, hence the new composing.
        input->ComposeLater();
        return;
    }
}

void ChatWindowGump::PickCommand(const char16_t* text)
{
    const std::u16string_view label(text != nullptr ? text : u"");
    // Counts the commands before the picked one that need an argument, since the prompts from text
    // 96 on exist for those alone: with two such commands before it, the pick uses text 98.
    int32_t withArgument = 0;
    for (size_t i = 0; i < m_commands.size(); ++i) {
        const std::u16string& command = m_commands[i].second;
        const bool sentAtOnce = !command.empty() && command.back() == u'$';
        if (m_commands[i].first != label) {
            if (!sentAtOnce)
                ++withArgument;
            continue;
        }
        if (sentAtOnce) {
            PutCommand(command);
            return;
        }
        // The kind carries the index: entry 3 gives 7, and OnDialogDone gets back (7 - 1) / 2 = 3.
        // The empty label and the null second one leave a single entry over the full width.
        new ChatDialogGump(this, static_cast<int32_t>(2 * i + 1), ChatText(96 + withArgument), u"", nullptr);
        return;
    }
}

void ChatWindowGump::PickUser(const char16_t* text)
{
    const std::u16string name(text != nullptr ? text : u"");
    // On an empty line the name becomes the target of the command in text 68, with a space ready
    // for the message; otherwise it is added to what is being typed.
    if (input->GetEditText().empty())
        input->AppendEditText((std::u16string(ChatText(68)) + name + u' ').c_str());
    else
        input->AppendEditText(name.c_str());
}

void ChatWindowGump::OnChildNotify(const char16_t* text, Gump* child)
{
    // Copied because the popup that sent the text is deleted below.
    const std::u16string picked(text != nullptr ? text : u"");
    bool dialogOpened = false;
    if (child != nullptr && child == conferencePopup) {
        // Worked out before the pick. A dialog takes the keyboard for its own entry, and
        // FocusInput at the end would take it back.
        dialogOpened = !m_conferences.empty() && picked == m_conferences[0].first;
        PickConference(picked.c_str());
        // Asked again after the pick, as the popup may be gone by then and the member cleared.
        if (conferencePopup != nullptr)
            delete conferencePopup;
    } else if (child != nullptr && child == commandPopup) {
        for (const auto& [label, command] : m_commands)
            if (label == picked) {
                // The same test as in PickCommand: without a closing '$' the command opens a
                // dialog. The two must agree, or the focus ends up in the wrong place.
                dialogOpened = command.empty() || command.back() != u'$';
                break;
            }
        PickCommand(picked.c_str());
        if (commandPopup != nullptr)
            delete commandPopup;
    } else if (child != nullptr && child == users) {
        PickUser(picked.c_str());
    } else {
        return;
    }
    // The pick can lead to other code being run, so the window is checked before it is used again.
    if (!dialogOpened && IsValidObject(this))
        FocusInput();
}

// Called from the dialog's destructor when it was not cancelled. Kind -1 is a new conference, sent
// directly; an odd kind names a menu command, which is put together in the input with the answer
// as its argument.
void ChatWindowGump::OnDialogDone(Gump* dialog, const char16_t* first, const char16_t* second)
{
    const auto* chatDialog = GumpCast<ChatDialogGump>(dialog);
    const int32_t kindValue = chatDialog != nullptr ? chatDialog->kindValue : -1;
    const std::u16string a = first != nullptr ? first : u"";
    const std::u16string b = second != nullptr ? second : u"";
    if (kindValue == -1) {
        // The password follows the name in braces: Tavern and abc give Tavern{abc}, and without a
        // password the name stands alone.
        std::u16string text = a;
        if (!b.empty())
            text += u'{' + b + u'}';
        SendChatLine(u'c', text);
    } else {
        const size_t i = static_cast<size_t>((kindValue - 1) / 2);
        // Kinds that name no command are dropped before the index is used.
        if (kindValue < 0 || i >= m_commands.size())
            return;
        input->maskFrom = -1;
        input->SetEditText(m_commands[i].second.c_str(), EditTextOrigin::Server);
        input->AppendEditText(a.c_str(), EditTextOrigin::Server);
        // The first command ends in a space, leaving room for more typing; the others end in '$',
        // the mark of a command sent at once. Just this last piece goes in as Client, after the
        // command and the answer are in place.
        input->AppendEditText(i == 0 ? u" " : u"$", EditTextOrigin::Client);
    }
    FocusInput();
}

// --- Scrolling

void ChatWindowGump::OnScrollInfo(int32_t position, int32_t total, int32_t areaId)
{
    // The way from text to bar: an area reports its position by id. OnScrollTo and OnScrollStep go
    // the other way, from bar to text.
    if (areaId == 2)
        SetScrollRange(logBar, position, total);
    else if (areaId == 4)
        SetScrollRange(userBar, position, total);
}

void ChatWindowGump::OnScrollTo(int32_t position, int32_t range, Gump* bar)
{
    if (bar == logBar)
        ScrollTextByRatio(log, position, range);
    else if (bar == userBar)
        ScrollTextByRatio(users, position, range);
}

void ChatWindowGump::OnScrollStep(int32_t down, Gump* bar)
{
    // Bars are told apart by pointer, and a notice from any other gump is ignored.
    if (bar == logBar)
        ScrollTextByLine(log, down);
    else if (bar == userBar)
        ScrollTextByLine(users, down);
}
