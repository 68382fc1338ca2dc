// The help system: the topic index of "helpindx.dat", the pages built from it, the recent topics
// and the page history, the server's help requests and the context-help window.
#include "services/Help.h"

#include "core/FileManager.h"
#include "core/LocalizedText.h"
#include "core/Memory.h"
#include "core/Utf16.h"
#include "core/WString.h"
#include "graphics/BackBuffer.h"
#include "graphics/GumpArt.h"
#include "graphics/GumpComposition.h"
#include "graphics/Hues.h"
#include "graphics/Spans.h"
#include "graphics/SurfacePrimitives.h"
#include "graphics/TextStyle.h"
#include "graphics/UnicodeFonts.h"
#include "html/Html.h"
#include "net/Dispatcher.h"
#include "ui/Controls.h"
#include "ui/GumpBlit.h"
#include "ui/GumpManager.h"
#include "ui/MouseInput.h"
#include "ui/UnicodeInput.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The test runs before the push, so the list tops out at 16 ids: with 16 held and a new id, one is
// dropped and one added.
constexpr size_t kMaxRecent = 15;  // trimmed to this many before the new one is added
// Works the same way in OpenHelpPage, which leaves at most 31 records.
constexpr size_t kMaxHistory = 30;
constexpr int32_t kWindowWidth = 400, kWindowHeight = 300;
// kFirstButtonLabel starts a run of four consecutive messages; button k of the window takes
// message 3010002 + k.
constexpr int32_t kRelatedLabel = 3010007, kNoResults = 3010011, kTitleMessage = 3010000,
                  kFirstButtonLabel = 3010002;
constexpr int32_t kLinkBlue = 31;

// What the help functions share. The window and button pointers can outlive their objects, so
// users check them for null and with IsValidObject first.
struct HelpState {
    std::map<int32_t, HelpTopic> topics;
    std::deque<int32_t> recent;
    // The front record is the page on display or next to be shown; Back pops it to reach the one
    // behind it.
    std::deque<HelpPageRecord> history;
    std::vector<int32_t> results;
    // Set by whoever creates the window, not by its constructor, and cleared by its destructor.
    ContextHelpGump* window = nullptr;
    TextButtonGump* button = nullptr;
    // Kept apart from the button, so the state survives while there is no button and can be
    // applied to the next one.
    bool waiting = false;
};

HelpState& State()
{
    static HelpState state;
    return state;
}

// A message without text gives an empty string, so callers can concatenate the result without a
// null check.
std::u16string Localized(int32_t number)
{
    WString text;
    GetLocalizedString(text, number, true);
    return text.GetText() != nullptr ? std::u16string(text.GetText()) : std::u16string();
}

std::u16string Upper(std::u16string text)
{
    WString w(text.c_str());
    w.ToUpper();
    return w.GetText() != nullptr ? std::u16string(w.GetText()) : std::u16string();
}

std::u16string Lower(std::u16string_view text)
{
    std::u16string copy(text);
    WString w(copy.c_str());
    w.ToLower();
    return w.GetText() != nullptr ? std::u16string(w.GetText()) : std::u16string();
}

std::u16string Number(int32_t n)
{
    std::string digits = std::to_string(n);
    return {digits.begin(), digits.end()};
}

// The target is "?" and the decimal id, for example "?12", which ContextHelpGump::OnLink parses
// back; the two must change together.
std::u16string TopicLink(int32_t id, const std::u16string& title)
{
    return u"<A HREF=\"?" + Number(id) + u"\">" + title + u"</A>";
}

// The index and related-topics row of a topic: "[+]" before it when it has related topics.
std::u16string TopicRow(int32_t id, const HelpTopic& topic)
{
    const std::u16string title = Localized(topic.title);
    if (!topic.related.empty())
        return u"<A HREF=\"?RelatedTopics" + Number(id) + u"\">[+]</A> " + TopicLink(id, title) + u"<BR>";
    return u"   " + TopicLink(id, title) + u"<BR>";
}

// Erasing the id first keeps the list free of duplicates and moves a topic seen again to the
// front. With 16 ids held, seeing one of them again goes 16, 15, 16 and drops no other topic.
void RememberRecent(int32_t topic)
{
    std::deque<int32_t>& recent = State().recent;
    std::erase(recent, topic);
    if (recent.size() > kMaxRecent)
        recent.pop_back();
    recent.push_front(topic);
}

// Stores the flag even without a button, then mirrors it into the button's flashArt when one is
// alive.
void SetWaiting(bool waiting)
{
    HelpState& s = State();
    s.waiting = waiting;
    if (s.button != nullptr && IsValidObject(s.button))
        s.button->flashArt = waiting ? 1 : 0;
}

int32_t AtoI(const char* text) { return static_cast<int32_t>(std::strtol(text, nullptr, 10)); }

// Covers the first three buttons (Back, Index, Recent). The fourth stays visible because it also
// submits the search typed in the entry.
void HideButtons(ContextHelpGump& window, bool hidden)
{
    for (int32_t k = 0; k < 3; ++k)
        if (window.buttons[k] != nullptr)
            window.buttons[k]->m_visible = hidden ? 0 : 1;
}

// The shared callback of the four window buttons: it passes the pressed button's id on to the
// window's OnButton. The parent is checked because it may already be gone.
void HelpButtonPressed(Gump* parent)
{
    if (parent != nullptr && IsValidObject(parent))
        parent->OnButton(parent->m_lastButtonId);
}

} // namespace

// --- Index

namespace {

// Parses tab-separated lines of id, title, keyword and text message numbers, followed by any
// number of related topic ids. Lines starting with '#' are skipped, and entries are merged into
// the topics already held.
void ReadHelpIndex(FILE* file)
{
    std::map<int32_t, HelpTopic>& topics = State().topics;
    char piece[512];
    while (std::fgets(piece, sizeof piece, file) != nullptr) {
        const size_t length = std::strlen(piece);
        if (length > 510 || piece[0] == '#')
            continue;
        // '@' marks a topic left out of the index page; it can still be reached by link, search or
        // request. The mark is stepped over so that the id parses as a number.
        const bool unlisted = piece[0] == '@';
        std::vector<int32_t> fields;
        const char* at = piece + (unlisted ? 1 : 0);
        for (;;) {
            fields.push_back(AtoI(at));
            const char* tab = std::strchr(at, '\t');
            if (tab == nullptr)
                break;
            at = tab + 1;
        }
        // Tested before the map is touched, so a short or blank line creates no topic.
        if (fields.size() < 4)
            continue;
        const int32_t id = fields[0];
        HelpTopic& topic = topics[id];
        // A line with a zero among its first four fields leaves the title, keyword, text and
        // listing as they are and just adds related topics. For example, fields 5, 0, 0, 0, 7
        // append topic 7 to topic 5.
        if (fields[0] != 0 && fields[1] != 0 && fields[2] != 0 && fields[3] != 0) {
            topic.title = fields[1];
            topic.keyword = fields[2];
            topic.text = fields[3];
            topic.listed = !unlisted;
        }
        // Appends rather than replaces, so several lines for one id add up. With exactly four
        // fields the range is empty.
        topic.related.insert(topic.related.end(), fields.begin() + 4, fields.end());
    }
}

} // namespace

// A missing file is not an error: the topics stay as they were, and the index page is then built
// from an empty map.
void LoadHelpIndex()
{
    FILE* file = FileOpen("helpindx.dat", "rb");
    if (file == nullptr)
        return;
    ReadHelpIndex(file);
    FileClose(file);
}

bool LoadHelpIndexFile(const char* path)
{
    FILE* file = std::fopen(path, "rb");
    if (file == nullptr)
        return false;
    ReadHelpIndex(file);
    std::fclose(file);
    return true;
}

// The default record is an index page, so the history has a current page before any topic is
// opened.
void InitHelp()
{
    LoadHelpIndex();
    OpenHelpPage(HelpPageRecord{});
}

// --- Pages

void BuildTopicPage(int32_t id, std::u16string& text)
{
    // Cleared before the lookup, so an unknown id yields an empty page, which OpenHelpTopic takes
    // as a sign to leave the view alone.
    text.clear();
    auto found = State().topics.find(id);
    if (found == State().topics.end())
        return;
    const HelpTopic& topic = found->second;
    text = u"<U>" + Upper(Localized(topic.title)) + u"</U>";
    if (!topic.related.empty())
        text += u" <A HREF=\"?RelatedTopics" + Number(id) + u"\">" + Localized(kRelatedLabel) + u"</A>";
    text += u"<BR>" + Localized(topic.text);
}

// Heads the page with a link back to the topic itself, then adds one row per related id in file
// order.
void BuildRelatedTopicsPage(int32_t id, std::u16string& text)
{
    text.clear();
    std::map<int32_t, HelpTopic>& topics = State().topics;
    auto found = topics.find(id);
    if (found == topics.end())
        return;
    text = TopicLink(id, Upper(Localized(found->second.title))) + u"<BR>";
    const std::vector<int32_t> related = found->second.related;
    for (int32_t other : related)
        text += TopicRow(other, topics[other]);
}

// Rows come out in ascending topic id, the order of the map, not in the order of the file or by
// title.
void BuildHelpIndexPage(std::u16string& text)
{
    text.clear();
    for (const auto& [id, topic] : State().topics)
        if (topic.listed)
            text += TopicRow(id, topic);
}

void BuildRecentTopicsPage(std::u16string& text)
{
    text.clear();
    const std::map<int32_t, HelpTopic>& topics = State().topics;
    // The list holds bare ids, so each is looked up again and one without a topic is passed over.
    for (int32_t id : State().recent)
        if (auto found = topics.find(id); found != topics.end())
            text += TopicLink(id, Localized(found->second.title)) + u"<BR>";
}

// Shows what the last SearchHelp left behind, so the search has to run first.
void BuildSearchResultsPage(std::u16string& text)
{
    text.clear();
    const std::map<int32_t, HelpTopic>& topics = State().topics;
    for (int32_t id : State().results)
        if (auto found = topics.find(id); found != topics.end())
            text += TopicLink(id, Localized(found->second.title)) + u"<BR>";
    if (State().results.empty())
        text = Localized(kNoResults);
}

// Splits the text at blanks and tabs and matches each word as a substring, ignoring case, so "art"
// also finds "start". One matching word is enough. Results are ordered by the first word that
// found them, then by id.
int32_t SearchHelp(std::u16string_view text)
{
    std::vector<int32_t>& results = State().results;
    results.clear();
    const std::u16string lowered = Lower(text);
    std::vector<std::u16string> words;
    size_t start = 0;
    // Runs one step past the end so that the last word is closed like the others. For "red  door"
    // (9 characters), i = 3 stores "red", i = 4 finds an empty word and stores nothing, and i = 9
    // stores "door".
    for (size_t i = 0; i <= lowered.size(); ++i)
        if (i == lowered.size() || lowered[i] == u'\t' || lowered[i] == u' ') {
            // An empty word (two blanks in a row) would match every topic.
            if (i > start)
                words.push_back(lowered.substr(start, i - start));
            start = i + 1;
        }
    int32_t added = 0;
    for (const std::u16string& word : words)
        for (const auto& [id, topic] : State().topics) {
            const bool match = Lower(Localized(topic.title)).find(word) != std::u16string::npos ||
                               Lower(Localized(topic.keyword)).find(word) != std::u16string::npos ||
                               Lower(Localized(topic.text)).find(word) != std::u16string::npos;
            // A topic matched by several words is listed and counted once.
            if (match && std::find(results.begin(), results.end(), id) == results.end()) {
                results.push_back(id);
                ++added;
            }
        }
    return added;
}

// Rebuilds the page from its record each time; the history keeps no HTML.
void BuildHelpPage(const HelpPageRecord& record, std::u16string& text)
{
    text.clear();
    switch (record.kind) {
    case HelpPageKind::Index: BuildHelpIndexPage(text); break;
    case HelpPageKind::Topic: BuildTopicPage(record.topic, text); break;
    case HelpPageKind::Related: BuildRelatedTopicsPage(record.topic, text); break;
    case HelpPageKind::Search:
        // An empty search text gives an empty page, not the "no results" message.
        if (!record.text.empty()) {
            // The record holds the search text, not the hits, so going back to a search page runs
            // the search again and replaces the stored results.
            SearchHelp(record.text);
            BuildSearchResultsPage(text);
        }
        break;
    }
}

// --- History

void OpenHelpPage(const HelpPageRecord& record)
{
    // Recents are updated here and not while building, so reaching a topic again through Back does
    // not reorder them.
    if (record.kind == HelpPageKind::Topic)
        RememberRecent(record.topic);
    std::deque<HelpPageRecord>& history = State().history;
    if (history.size() > kMaxHistory)
        history.pop_back();
    history.push_front(record);
}

void HelpBack(std::u16string& text)
{
    std::deque<HelpPageRecord>& history = State().history;
    // The last record is kept: with one left, Back shows the index and leaves the history
    // unchanged.
    if (history.size() >= 2) {
        history.pop_front();
        BuildHelpPage(history.front(), text);
    } else {
        BuildHelpIndexPage(text);
    }
}

void ShowCurrentHelpPage(std::u16string& text)
{
    if (State().history.empty())
        BuildHelpIndexPage(text);
    else
        BuildHelpPage(State().history.front(), text);
}

// Records the topic first, whether or not a window can show it. When the request only makes the
// button blink, the topic is therefore the newest history page, ready for ShowCurrentHelpPage.
void OpenHelpTopic(int32_t topic, bool force)
{
    if (topic == 0)
        return;
    OpenHelpPage(HelpPageRecord{HelpPageKind::Topic, topic, {}});
    std::u16string page;
    BuildHelpPage(State().history.front(), page);
    HelpState& s = State();
    if (s.window == nullptr || !IsValidObject(s.window)) {
        if (!force) {
            // Creating the window ends this state again, since its constructor calls
            // ClearHelpWaiting.
            SetWaiting(true);
            return;
        }
        s.window = new ContextHelpGump();
    }
    // Through the window's own setter, so the page's links keep the window's dark blue.
    if (!page.empty())
        s.window->ShowText(page);
    ClampGumpToScreen(s.window);
    s.window->BringToFront(0);
}

void PassContextHelpLink(std::u16string_view target)
{
    if (ContextHelpGump* window = State().window; window != nullptr && IsValidObject(window))
        window->OnLink(target);
}

Gump* GetContextHelpGump()
{
    ContextHelpGump* window = State().window;
    return window != nullptr && IsValidObject(window) ? window : nullptr;
}

// Shows the given text without recording it, so the history still points at the page before it.
Gump* OpenContextHelpGump(const std::u16string& text)
{
    HelpState& s = State();
    if (s.window == nullptr || !IsValidObject(s.window))
        s.window = new ContextHelpGump();
    s.window->ShowText(text);
    return s.window;
}


// --- Waiting and the server's requests

void ClearHelpWaiting() { SetWaiting(false); }

// Reapplies the stored state, so a button created while a topic is waiting starts blinking at
// once.
void SetHelpButton(TextButtonGump* button)
{
    State().button = button;
    SetWaiting(State().waiting);
}

// The first byte is the kind and the length is checked per kind; a body that is too short is
// dropped. Kinds 3 to 5 also need an open window and are otherwise ignored, not remembered for the
// next one.
void HandleHelpRequest(std::span<const uint8_t> body)
{
    if (body.empty())
        return;
    const uint8_t kind = body[0];
    if (kind == 1) {
        if (body.size() < 6)
            return;
        // The topic is big-endian, followed by the force byte: 01 00 00 01 2C 01 opens topic 300
        // even when no window is open.
        const uint32_t topic = uint32_t{body[1]} << 24 | uint32_t{body[2]} << 16 | uint32_t{body[3]} << 8 | body[4];
        OpenHelpTopic(static_cast<int32_t>(topic), body[5] != 0);
        return;
    }
    if (kind == 2) {
        ClearHelpWaiting();
        return;
    }
    ContextHelpGump* window = State().window;
    if (kind < 3 || kind > 5 || body.size() < 2 || window == nullptr || !IsValidObject(window))
        return;
    const uint8_t value = body[1];
    if (kind == 3) {
        const int32_t w = BackBuffer.width, h = BackBuffer.height;
        // Cells count from 1, left to right and then down. Value 6 gives column 2, row 1; on an
        // 800 x 600 screen that is x = 800 - 400 = 400 and y = (600 - 300) / 2 = 150. Other values
        // keep the position, but the window is still clamped and raised.
        if (value >= 1 && value <= 9) {
            const int32_t column = (value - 1) % 3, row = (value - 1) / 3;
            window->m_x = column == 0 ? 0 : column == 1 ? (w - kWindowWidth) / 2 : w - kWindowWidth;
            window->m_y = row == 0 ? 0 : row == 1 ? (h - kWindowHeight) / 2 : h - kWindowHeight;
        }
        ClampGumpToScreen(window);
        window->BringToFront(0);
    } else if (kind == 4) {
        // The two flags have opposite senses: a nonzero value locks the dragging here and sets
        // noRightClose below.
        window->movable = value == 0;
    } else {
        window->noRightClose = value != 0;
    }
}

void RegisterHelpHandlers() { SetGeneralInfoHandler(GeneralInfoCommand::HelpRequest, HandleHelpRequest); }

const std::map<int32_t, HelpTopic>& HelpTopics() { return State().topics; }
const std::deque<int32_t>& RecentHelpTopics() { return State().recent; }
const std::deque<HelpPageRecord>& HelpHistory() { return State().history; }
const std::vector<int32_t>& HelpSearchResults() { return State().results; }

// Deletes the window before the state is replaced, because its destructor reads that state. The
// button pointer is carried over, as the button is not deleted here.
void ResetHelpForTesting()
{
    if (State().window != nullptr && IsValidObject(State().window))
        delete State().window;
    TextButtonGump* button = State().button;
    State() = HelpState{};
    State().button = button;
}

// --- The window

ContextHelpGump::ContextHelpGump()
{
    m_debugName = "Context Help";
    m_width = m_stride = kWindowWidth;
    m_height = kWindowHeight;
    // Image 0 gets the frame copied over it whole below, before anything reads it.
    EnsureImageBlock(0, kWindowWidth, kWindowHeight, BlockPixels::DrawnOver);
    EnsureImageBlock(1, kWindowWidth, kWindowHeight);
    m_currentImage = 0;
    m_x = (BackBuffer.width - kWindowWidth) / 2;
    m_y = (BackBuffer.height - kWindowHeight) / 2;

    view = new HtmlGump(this, 0, kHtmlFrame3000 | kHtmlReadOnly, 0, true);
    SetHtmlText(view, u" ", 1, kLinkBlue);
    SetHtmlBounds(view, 20, 42, 362, 216);

    int32_t art = 2445, w = 0;
    GetGumpSize(art, &w, nullptr);
    // Four buttons must fit between margins of 42 pixels on each side, so art 79 or more pixels
    // wide is replaced by art 2443 and measured again.
    if (4 * w + 84 >= kWindowWidth) {
        art = 2443;
        GetGumpSize(art, &w, nullptr);
    }
    // Spreads the slack of four 79-pixel slots over the three gaps. With w = 70 the gap is 36 / 3
    // = 12, the buttons start at 42, 124, 206 and 288, and the last ends at 358, 42 short of the
    // window's edge.
    const int32_t gap = ((79 - w) * 4) / 3;
    for (int32_t k = 0; k < 4; ++k) {
        auto* button = new TextButtonGump(42 + k * (gap + w), 260, ButtonGump::kClick, 0, HelpButtonPressed, art, art, 0);
        // Ids 0 to 3 are the cases of OnButton, so the order of creation fixes which button does
        // what.
        button->buttonId = k;
        button->hasButtonId = 1;
        button->SetLocalizedText(kFirstButtonLabel + k);
        AttachGump(button, this);
        buttons[k] = button;
    }
    int32_t searchArtWidth = 0;
    GetGumpSize(3507, &searchArtWidth, nullptr);
    // Art of this width placed at searchX ends 4 pixels before the fourth button: with w = 70 and
    // a gap of 12 that is 284 against 288. The entry thus takes the place of the three hidden
    // buttons.
    searchX = 3 * gap + 3 * w - searchArtWidth + 38;
    searchY = 258;

    AttachGump(this, nullptr);
    if (uint16_t* pixels = GumpBlockPixels(ImageBlock(0))) {
        // One picture of the window's size for every window opened: a new one was mapped and
        // faulted in each time.
        static PixelBlock frame;
        ResetPixelBlock(frame, kWindowWidth, kWindowHeight);
        DrawGumpFrameOrnamented(0, 0, kWindowWidth, kWindowHeight, 2600, frame, false);
        // The static frame and image 0 must have the same dimensions, since the whole frame is
        // copied without a bounds check.
        std::copy(frame.pixels.begin(), frame.pixels.end(), pixels);
    }
    // The player now has the window open, so the menu bar's button stops blinking.
    ClearHelpWaiting();
}

// Compares before clearing, so deleting another instance leaves the registered window alone.
ContextHelpGump::~ContextHelpGump()
{
    if (State().window == this)
        State().window = nullptr;
}

// Writes the title into image 0, blits both images with zero pixels left out, then draws the
// children on top.
void ContextHelpGump::Draw(const ScreenRect& clip)
{
    if (m_visible == 0)
        return;
    if (uint16_t* pixels = GumpBlockPixels(ImageBlock(0))) {
        // Font and text style are shared drawing state, so both are put back before the children
        // draw.
        const int32_t savedFont = SetUnicodeFont(0);
        SetTextStyle(0);
        const std::u16string title = Localized(kTitleMessage);
        DrawUnicodeTextWrapped(pixels, kWindowWidth, kWindowWidth, title.c_str(), 0, 20, HueColor(902, 30),
                               ScreenRect{0, 20, kWindowWidth, 40}, true);
        RestoreTextStyle();
        SetUnicodeFont(savedFont);
    }
    int32_t sx = 0, sy = 0;
    GumpToScreen(this, sx, sy);
    for (int32_t image = 0; image < 2; ++image)
        if (const uint16_t* block = ImageBlock(image))
            BlitGumpPixels(GumpBlockPixels(block), kWindowWidth, GumpBlockWidth(block), GumpBlockHeight(block), sx, sy,
                           clip, GumpBlit::SkipZero);
    for (Gump* child = m_lastChild; child != nullptr && IsValidObject(child); child = child->m_prev)
        child->Draw(clip);
}

void ContextHelpGump::OnLeftButtonDown(int32_t x, int32_t y)
{
    m_pressX = x;
    m_pressY = y;
    dragging = 1;
    BringToFront(0);
}

// Moves by the distance from the press point; locking the window through kind 4 takes effect even
// in the middle of a drag.
void ContextHelpGump::OnMouseDrag(int32_t x, int32_t y)
{
    if (dragging != 0 && movable)
        MoveGumpBy(this, x - m_pressX, y - m_pressY, 1, nullptr, 1);
}

void ContextHelpGump::OnLeftButtonUp(int32_t, int32_t)
{
    dragging = 0;
    SetCaptureGump(nullptr);
}

void ContextHelpGump::OnRightButtonUp(int32_t, int32_t)
{
    // The capture is released before the delete so that it does not keep pointing at a dead
    // window. Nothing may touch the members after the delete.
    SetCaptureGump(nullptr);
    if (!noRightClose)
        delete this;
}

void ContextHelpGump::ShowText(std::u16string_view page)
{
    SetHtmlText(view, page, 1, kLinkBlue);
}

// Picks the page for a button and shows it; unknown ids leave the view alone. Index and Search
// record a history page, while Recent does not, so the current record stays the page shown before
// it.
void ContextHelpGump::OnButton(int32_t id)
{
    std::u16string page;
    switch (id) {
    case 0: HelpBack(page); break;
    case 1:
        OpenHelpPage(HelpPageRecord{});
        ShowCurrentHelpPage(page);
        break;
    case 2: BuildRecentTopicsPage(page); break;
    case 3:
        // Search takes two presses: the first opens the entry and returns with the page unchanged,
        // the second runs the search. Enter takes the same path through OnEnterKey.
        if (searchEntry == nullptr || !IsValidObject(searchEntry)) {
            searchEntry = new UnicodeInputControl(searchX, searchY, 3507, 3507, 0, 80, 0, 902, 1, 0, 0);
            AttachGump(searchEntry, this);
            HideButtons(*this, true);
            // Gives the new entry a press and release of its own, as if the player had clicked it.
            searchEntry->OnLeftButtonDown(1, 1);
            searchEntry->OnLeftButtonUp(1, 1);
            return;
        }
        // The text is copied into the record before the entry is deleted below.
        OpenHelpPage(HelpPageRecord{HelpPageKind::Search, 0, std::u16string(searchEntry->text)});
        ShowCurrentHelpPage(page);
        delete searchEntry;
        searchEntry = nullptr;
        HideButtons(*this, false);
        break;
    default: return;
    }
    ShowText(page);
}

// Handles the links that the page builders write: each one is recorded as a new page and then
// shown, so Back can return from it.
void ContextHelpGump::OnLink(std::u16string_view target)
{
    auto startsWith = [&](std::u16string_view prefix) { return target.substr(0, prefix.size()) == prefix; };
    // WideToInt gets a bare pointer and a view need not end in a null, so the parsing works on an
    // owned copy.
    std::u16string owned(target);
    if (startsWith(u"?RelatedTopics")) {
        // 14 is the length of "?RelatedTopics", so "?RelatedTopics12" yields topic 12.
        OpenHelpPage(HelpPageRecord{HelpPageKind::Related, WideToInt(owned.c_str() + 14), {}});
    } else if (startsWith(u"?Index")) {
        OpenHelpPage(HelpPageRecord{});
    } else {
        // The number starts after the "?". A target of one character or none counts as topic 0,
        // which is ignored without adding to the history.
        const int32_t topic = owned.size() > 1 ? WideToInt(owned.c_str() + 1) : 0;
        if (topic == 0)
            return;
        OpenHelpPage(HelpPageRecord{HelpPageKind::Topic, topic, {}});
    }
    std::u16string page;
    ShowCurrentHelpPage(page);
    ShowText(page);
}
